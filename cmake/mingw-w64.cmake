# hdrvue.exe, the command line for 64-bit Windows, cross-built with Debian's mingw-w64 (the posix
# threads flavour, whose C++ library has std::thread and friends). Libraries are looked for in the
# toolchain's own root and in HDRVUE_WINDOWS_DEPS, where tools/windows builds libpng, nettle and
# GoogleTest with this same toolchain (pkg-config looks there alone); programs are the build
# machine's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MingwTriple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MingwTriple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MingwTriple}-g++-posix)
set(CMAKE_RC_COMPILER ${MingwTriple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${MingwTriple} ${HDRVUE_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# zlib as the static library, so that the program is one file.
set(ZLIB_USE_STATIC_LIBS ON)
# The compiler checks read this file again in projects of their own, in the same process: they
# are handed the deps folder, and the environment is set only where it is known, so that a check
# cannot point pkg-config at a folder that is not there.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HDRVUE_WINDOWS_DEPS)
# pkg-config finds the libraries built for Windows, never the build machine's.
if(HDRVUE_WINDOWS_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} "${HDRVUE_WINDOWS_DEPS}/lib/pkgconfig")
else()
  set(ENV{PKG_CONFIG_LIBDIR} "/nonexistent")
endif()
set(ENV{PKG_CONFIG_PATH} "")
