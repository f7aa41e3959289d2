# BRASSVELOUR_BUNDLE_ARCH: the folder of a plug-in bundle that holds the
# binary for the processor being built for (Name.vst/Contents/<folder>/Name.so),
# named after the machine as `uname -m` names it on Linux.
if(WIN32)
  # The folder names Windows bundles use elsewhere (x86_64-win, x86-win).
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(BRASSVELOUR_BUNDLE_ARCH x86-win)
  else()
    set(BRASSVELOUR_BUNDLE_ARCH x86_64-win)
  endif()
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(BRASSVELOUR_BUNDLE_ARCH i386-linux)
  else()
    set(BRASSVELOUR_BUNDLE_ARCH x86_64-linux)
  endif()
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  set(BRASSVELOUR_BUNDLE_ARCH aarch64-linux)
else()
  set(BRASSVELOUR_BUNDLE_ARCH ${CMAKE_SYSTEM_PROCESSOR}-linux)
endif()
