# Cross-building for 64-bit ARM Linux (Raspberry Pi 4/5, ARM laptops) with
# Debian's cross compiler (g++-aarch64-linux-gnu).
#
# The arm64 libraries come from one of two places:
#  - a sysroot, a folder with Debian's arm64 packages unpacked into it
#    (scripts/build-arm64.sh makes one): -DBRASSVELOUR_ARM64_SYSROOT=<folder>;
#  - without it, the host's own arm64 packages installed through multiarch
#    (dpkg --add-architecture arm64; apt-get install libcairo2-dev:arm64 ...).
# Either way pkg-config is pointed at the arm64 libraries alone, never at the
# host's. Programs built here run under qemu-aarch64 (qemu-user) when the
# build or the tests run them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# try_compile projects read this file again and need the sysroot too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BRASSVELOUR_ARM64_SYSROOT)

if(BRASSVELOUR_ARM64_SYSROOT)
  set(CMAKE_SYSROOT ${BRASSVELOUR_ARM64_SYSROOT})
  set(CMAKE_FIND_ROOT_PATH ${BRASSVELOUR_ARM64_SYSROOT})
  set(arm64_root ${BRASSVELOUR_ARM64_SYSROOT})
  set(ENV{PKG_CONFIG_SYSROOT_DIR} ${BRASSVELOUR_ARM64_SYSROOT})
else()
  set(arm64_root "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
# Libraries, headers and packages from the arm64 side only; programs (such as
# pkg-config itself) from the host.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# PKG_CONFIG_LIBDIR replaces pkg-config's default search path (the host's).
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_LIBDIR}
    "${arm64_root}/usr/lib/aarch64-linux-gnu/pkgconfig:${arm64_root}/usr/share/pkgconfig")

# qemu finds the arm64 loader and libraries in the sysroot, or where the
# multiarch packages put them.
if(BRASSVELOUR_ARM64_SYSROOT)
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${BRASSVELOUR_ARM64_SYSROOT})
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
endif()
