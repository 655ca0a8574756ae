# Cross-builds for 64-bit Windows with Debian's mingw-w64 posix-thread compilers (std::thread and
# std::mutex need them). Qt for Windows is found through ZELMO_QT_PREFIX (scripts/windows/build-qt.sh
# prints it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZELMO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZELMO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZELMO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZELMO_MINGW_TRIPLE}-windres)

# Headers, libraries and CMake packages come from the Windows roots only, never from the build
# machine; programs run during the build are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${ZELMO_MINGW_TRIPLE})
if(ZELMO_QT_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH "${ZELMO_QT_PREFIX}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZELMO_QT_PREFIX)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
