# The Win32 programs (cmake/win32/) need the mingw-w64 cross compiler, so
# they are a build of their own inside ours. Without that compiler the
# program is built without its Wine helper: Windows programs' windows are
# then never found, and the Wine tests skip.
include(ExternalProject)
find_program(MURMELO_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++)
set(MURMELO_WINE_HELPER ${CMAKE_BINARY_DIR}/app/murmelo-wine-helper.exe)
set(MURMELO_STANDIN_DIR ${CMAKE_BINARY_DIR}/tests/wine)
if(MURMELO_MINGW_CXX)
  ExternalProject_Add(murmelo_win32
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/cmake/win32
    BINARY_DIR ${CMAKE_BINARY_DIR}/win32
    CMAKE_ARGS -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_CXX_COMPILER=${MURMELO_MINGW_CXX}
               -DCMAKE_BUILD_TYPE=Release -DMURMELO_SOURCE_DIR=${CMAKE_SOURCE_DIR}
               -DMURMELO_WERROR=${MURMELO_WERROR} -DMURMELO_HELPER_DIR=${CMAKE_BINARY_DIR}/app
               -DMURMELO_STANDIN_DIR=${MURMELO_STANDIN_DIR}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${MURMELO_WINE_HELPER})
else()
  message(STATUS "No mingw-w64 compiler: building without the Wine helper")
  add_custom_target(murmelo_win32)
endif()
