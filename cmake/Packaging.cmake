# A Debian package of the installed layout: `cpack -G DEB` in a build folder, or
# scripts/package.sh, which also has lintian look at it. The dependencies on shared libraries
# are computed by dpkg-shlibdeps; the project's own libraries lie in its private folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gorvane)
set(CPACK_PACKAGE_VENDOR "Vorlak")
set(CPACK_PACKAGE_CONTACT "Gorvane developers <gorvane@vorlak.example.org>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ban a sender in a mail client's rule file and tell them so")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vorlak.example.org/")
# CPack puts the summary above this as the description's first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Gorvane is a small desktop utility for one person who wants to stop
receiving mail from a sender. Pick the mail client, type the sender's
address and press Reject!: Gorvane appends a ban rule for that address to
the client's own rule file (Pegasus Mail, Eudora Pro or Netscape, also
inside a Wine prefix, or Thunderbird) or to the Sieve script on the mail
server, and can mail the banned sender a short notice through an SMTP
server.
.
The package also holds mailsend, a console program that sends one message
through Gorvane's mail sender and prints each of its events.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_INSTALL_FULL_LIBDIR}/gorvane")
# The windows need a display plug-in, and "Edit..." and the about box's links the desktop's
# opener; neither is a library that the programs link.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# What an installation holds, built on its own by scripts/package.sh; installing and packaging
# take what is built and build nothing themselves, so that the tests need not be built first.
add_custom_target(installed DEPENDS gorvane mailsend wsock32 gorvane_tls gorvane_keyring platform_messages icons documents)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(FILES "${PROJECT_SOURCE_DIR}/packaging/lintian-overrides"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME gorvane)

include(CPack)
