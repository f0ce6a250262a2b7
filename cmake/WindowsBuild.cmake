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
# has its own declarations of the sockets interface.
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
include_directories(${PROJECT_SOURCE_DIR})

add_subdirectory(platform/error)
add_subdirectory(platform/seam)
add_subdirectory(platform/messages/win32)
add_subdirectory(platform/loader/win32)
# The interface of the sockets library alone: on Windows the system's WSOCK32.DLL implements it.
add_library(platform_winsock_api STATIC platform/winsock/EntryTable.cpp)
target_link_libraries(platform_winsock_api PUBLIC platform_messages)

if(BUILD_TESTING)
  enable_testing()
  # GoogleTest and GoogleMock from Debian's sources, built with this toolchain.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

  add_subdirectory(tests/support/win32 ${PROJECT_BINARY_DIR}/tests/support)
  # Test programs that use peers on 127.0.0.1 link these, as on Linux.
  add_library(test_loopback STATIC tests/support/Loopback.h tests/support/win32/Loopback.cpp)
  target_link_libraries(test_loopback PUBLIC ws2_32)
  target_link_libraries(test_support PUBLIC test_loopback)

  # gorvane_add_test(NAME SOURCES... LIBRARIES...): one test program, run by ctest under Wine.
  function(gorvane_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE test_support ${ARG_LIBRARIES})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  endfunction()

  add_subdirectory(tests/platform/messages/win32 ${PROJECT_BINARY_DIR}/tests/platform/messages)
  add_subdirectory(tests/platform/loader/win32 ${PROJECT_BINARY_DIR}/tests/platform/loader)
  add_subdirectory(tests/platform/winsock/conformance ${PROJECT_BINARY_DIR}/tests/platform/winsock/conformance)

  # mailsend.exe delivers to aiosmtpd on 127.0.0.1 through the system's WSOCK32.DLL.
  if(TARGET mailsend)
    add_test(NAME mailsend_delivery
      COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/tools/mailsend_delivery.py
        ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:mailsend>)
    set_tests_properties(mailsend_delivery PROPERTIES TIMEOUT 300)
  endif()
endif()
