# Where an installed Gorvane keeps its pieces, under any prefix:
#   bin/                       the program and mailsend
#   lib/<multiarch>/gorvane/   the project's own shared libraries, the sockets library among them
#   share/gorvane/             read-only data: the default notice text
# The programs find their libraries through a RUNPATH relative to $ORIGIN, and the loader and
# the notice text's look-up go from the program's folder the same way, so an installed tree
# works wherever it is unpacked. The build tree keeps its own layout (everything in bin/), with
# a link in the private folder's place that leads there.

set(GORVANE_INSTALL_PRIVATE_LIBDIR "${CMAKE_INSTALL_LIBDIR}/gorvane")
set(GORVANE_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/gorvane")

file(RELATIVE_PATH GORVANE_LIBDIR_FROM_BINDIR
  "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}/gorvane")
file(RELATIVE_PATH GORVANE_DATADIR_FROM_BINDIR
  "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/gorvane")

# The build tree's programs and libraries carry the installed RUNPATH as it is, so that the
# install copies them unchanged: rewriting a RUNPATH in place needs room for the longer one,
# which CMake pads with ":", and every empty entry that padding makes is the current folder, in
# which a libssl.so.3 of anyone's would then be loaded. The programs' way to the libraries, from
# bin/ to the private folder, leads to bin/ itself in the build tree.
cmake_path(SET GORVANE_BUILD_PRIVATE_LIBDIR NORMALIZE "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${GORVANE_LIBDIR_FROM_BINDIR}")
if(NOT IS_SYMLINK "${GORVANE_BUILD_PRIVATE_LIBDIR}")
  cmake_path(GET GORVANE_BUILD_PRIVATE_LIBDIR PARENT_PATH private_libdir_parent)
  file(MAKE_DIRECTORY "${private_libdir_parent}")
  file(CREATE_LINK "${CMAKE_LIBRARY_OUTPUT_DIRECTORY}" "${GORVANE_BUILD_PRIVATE_LIBDIR}" SYMBOLIC)
endif()

# A program of the package: installed in bin/, finding the project's libraries through the
# private folder.
function(gorvane_install_program target)
  set_target_properties(${target} PROPERTIES
    INSTALL_RPATH "$ORIGIN/${GORVANE_LIBDIR_FROM_BINDIR}" BUILD_WITH_INSTALL_RPATH ON)
  install(TARGETS ${target} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
endfunction()

# A shared library of the project: in the private folder, finding its fellows beside it, as it
# does in the build tree's bin/.
function(gorvane_install_library target)
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
  install(TARGETS ${target} LIBRARY DESTINATION "${GORVANE_INSTALL_PRIVATE_LIBDIR}")
endfunction()
