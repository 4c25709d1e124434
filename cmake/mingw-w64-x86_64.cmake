# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads
# flavour, so that std::thread and std::mutex work). scripts/windows.sh passes it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)
set(CMAKE_AR ${_triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${_triple}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the MinGW sysroot and from the prefix that
# scripts/windows.sh builds libjpeg, libpng and GoogleTest into; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${_triple} ${ZELPHORAN_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZELPHORAN_WINDOWS_PREFIX)

# Static: no MinGW runtime DLL to ship beside the programs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# JUCE's CMake package is the host's: its modules are sources, compiled here for Windows,
# and its juceaide runs on the host.
file(GLOB _juce_package /usr/lib/*/cmake/JUCE-*)
if(_juce_package AND NOT JUCE_DIR)
    list(GET _juce_package 0 _juce_package)
    set(JUCE_DIR ${_juce_package} CACHE PATH "JUCE's CMake package (the host's)" FORCE)
endif()
