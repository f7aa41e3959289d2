# Cross-building for 64-bit Windows with Debian's mingw-w64 compilers
# (g++-mingw-w64-x86-64-posix: the POSIX thread model, which std::thread and
# std::mutex need).
#
# Everything is linked statically, the C++ runtime and winpthreads included,
# so a built DLL or program needs no DLL beside it. Libraries built for
# Windows outside Debian's packages (GoogleTest, by scripts/build-windows.sh)
# are found under -DBRASSVELOUR_WINDOWS_PREFIX=<folder>, the editor's
# libraries (cairo, pixman, libpng: scripts/build-windows-deps.sh) under
# -DBRASSVELOUR_WINDOWS_DEPS_PREFIX=<folder>. Programs built here
# run under Wine, in a Wine prefix of the build's own
# (scripts/windows/wine-run.sh), when the build or the tests run them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# try_compile projects read this file again and need the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BRASSVELOUR_WINDOWS_PREFIX
     BRASSVELOUR_WINDOWS_DEPS_PREFIX)

# Libraries, headers and packages from the Windows side only; programs (such
# as pkg-config itself) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${BRASSVELOUR_WINDOWS_PREFIX}
    ${BRASSVELOUR_WINDOWS_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config sees the Windows libraries alone, never the host's (zlib's is
# Debian's mingw-w64 package).
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(ENV{PKG_CONFIG_LIBDIR} "${BRASSVELOUR_WINDOWS_PREFIX}/lib/pkgconfig:${BRASSVELOUR_WINDOWS_DEPS_PREFIX}/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig")

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)

# The prefix lives in the build folder: scripts/windows/wine-run.sh makes it.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../scripts/windows/wine-run.sh
    ${CMAKE_BINARY_DIR}/wine-prefix)
