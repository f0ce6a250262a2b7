# Where an installed Gorvane keeps its pieces, under any prefix:
#   bin/                       the program and mailsend
#   lib/<multiarch>/gorvane/   the project's own shared libraries, the sockets library among them
#   share/gorvane/             read-only data: the default notice text
# The programs find their libraries through a RUNPATH relative to $ORIGIN, and the loader and
# the notice text's look-up go from the program's folder the same way, so an installed tree
# works wherever it is unpacked. The build tree keeps its own layout (everything in bin/).

set(GORVANE_INSTALL_PRIVATE_LIBDIR "${CMAKE_INSTALL_LIBDIR}/gorvane")
set(GORVANE_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/gorvane")

file(RELATIVE_PATH GORVANE_LIBDIR_FROM_BINDIR
  "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}/gorvane")
file(RELATIVE_PATH GORVANE_DATADIR_FROM_BINDIR
  "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/gorvane")

# CMake's own rewriting of a RUNPATH at install pads the build tree's one with ":" to make
# room, and every empty entry is the current folder, in which anyone's libssl.so.3 would then
# be loaded. So each file is linked with its search path whole: a library's is "$ORIGIN" in
# both trees; a program's is the build's bin/ (a copy of it still finds the libraries) followed
# by the installed path, which the install then sets alone, in the room that the first left.

# A program of the package: installed in bin/, finding the project's libraries in the private
# folder.
function(gorvane_install_program target)
  set(installed "$ORIGIN/${GORVANE_LIBDIR_FROM_BINDIR}")
  set_target_properties(${target} PROPERTIES
    BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "${CMAKE_LIBRARY_OUTPUT_DIRECTORY}:${installed}")
  install(TARGETS ${target} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  install(CODE "file(RPATH_SET FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\"
    NEW_RPATH \"${installed}\")")
endfunction()

# A shared library of the project: in the private folder, finding its fellows beside it, as it
# does in the build tree's bin/.
function(gorvane_install_library target)
  set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${target} LIBRARY DESTINATION "${GORVANE_INSTALL_PRIVATE_LIBDIR}")
endfunction()
