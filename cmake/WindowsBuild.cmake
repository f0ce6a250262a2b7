# The Windows build (mingw-w64, cmake/toolchains/): the core, mailsend.exe and the core's test
# programs, which run under Wine. The windows (app/, platform/ui, platform/shell) stay Linux
# and Qt, and so does the project's own sockets library: on Windows the core binds the
# system's WSOCK32.DLL.
find_package(Threads REQUIRED)

add_compile_options(-Wall -Wextra -Wpedantic)
if(GORVANE_WERROR)
  add_compile_options(-Werror)
endif()
# The ANSI functions, no min and max macros, and no <winsock.h> inside <windows.h>: the core
# has its own declarations of the sockets interface. Windows 10 and later.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
include_directories(${PROJECT_SOURCE_DIR})

include(GNUInstallDirs)
# A program goes to bin/; nothing needs a search path, since Windows looks beside the program.
function(gorvane_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
endfunction()
function(gorvane_install_library target)
  install(TARGETS ${target} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
endfunction()

add_subdirectory(platform)
add_subdirectory(net)
add_subdirectory(mime)
add_subdirectory(mail)
add_subdirectory(tools)

if(BUILD_TESTING)
  enable_testing()
  # GoogleTest and GoogleMock from Debian's sources, built with this toolchain.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

  add_subdirectory(tests/support/win32 ${PROJECT_BINARY_DIR}/tests/support)

  # gorvane_add_test(NAME SOURCES... LIBRARIES...): one test program, run by ctest under Wine.
  function(gorvane_add_test name)
    cmake_parse_arguments(ARG "OWN_NETWORK;SERVER_NETWORK;KEYRING" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE test_support ${ARG_LIBRARIES})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  endfunction()

  # The core's test programs; each folder says which of its tests are Linux only.
  add_subdirectory(tests/platform/ansi)
  add_subdirectory(tests/platform/files)
  add_subdirectory(tests/platform/loader)
  add_subdirectory(tests/platform/messages)
  add_subdirectory(tests/platform/registry)
  add_subdirectory(tests/platform/secrets)
  add_subdirectory(tests/platform/winsock/conformance)
  add_subdirectory(tests/mime)
  add_subdirectory(tests/mail)

  # mailsend.exe delivers to aiosmtpd on 127.0.0.1 through the system's WSOCK32.DLL.
  add_test(NAME mailsend_delivery
    COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/tools/mailsend_delivery.py
      ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:mailsend>)
  set_tests_properties(mailsend_delivery PROPERTIES TIMEOUT 300)
endif()
