# add_vst_plugin(<target> BUNDLE <Name> [INSTALL] [SOURCES ...] LIBRARIES ...)
#
# Builds a VST 2.4 plug-in as a shared object inside a Linux bundle:
#   <build>/<Name>.vst/Contents/<arch>-linux/<Name>.so
# where <arch> is the target's processor (x86_64, aarch64, ...); for Windows
# <build>/<Name>.vst/Contents/x86_64-win/<Name>.dll, in the same layout, so
# that the bundle's resources are found the same way.
# The entry point VSTPluginMain and its `main` alias are compiled into the
# plug-in itself; the libraries are linked as usual, so the linker takes what
# the entry point reaches (createEffectInstance and all it needs). A version
# script exports only the two entry points.
#
# With INSTALL, installing puts the bundle into BRASSVELOUR_VST_INSTALL_DIR (lib/vst under
# the prefix: /usr/lib/vst is where Linux hosts look for system-wide plug-ins).
set(BRASSVELOUR_VST_INSTALL_DIR lib/vst CACHE STRING
    "Folder (under the install prefix) that receives the VST 2.4 bundles")
include(BundleArchitecture)

function(add_vst_plugin target)
  cmake_parse_arguments(ARG "INSTALL" "BUNDLE" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_BUNDLE)
    set(ARG_BUNDLE ${target})
  endif()
  add_library(${target} MODULE ${ARG_SOURCES} $<TARGET_OBJECTS:brassvelour_vst_main_alias>)
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES})
  set(bundle_dir ${CMAKE_BINARY_DIR}/${ARG_BUNDLE}.vst)
  set(binary_folder ${BRASSVELOUR_BUNDLE_ARCH})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${ARG_BUNDLE}
    LIBRARY_OUTPUT_DIRECTORY ${bundle_dir}/Contents/${binary_folder}
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/vst_exports.map)
  # A DLL exports only what its code marks for export: the entry point.
  if(NOT WIN32)
    target_link_options(${target} PRIVATE
      -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/vst_exports.map)
  endif()
  # Clang leaves the sanitizer runtime out of shared objects (the host program
  # brings it), so only then may the plug-in have undefined symbols.
  if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (BRASSVELOUR_SANITIZE OR BRASSVELOUR_TSAN)))
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  set_property(TARGET ${target} PROPERTY VST_BUNDLE_DIR ${bundle_dir})

  if(ARG_INSTALL)
    set(installed_bundle ${BRASSVELOUR_VST_INSTALL_DIR}/${ARG_BUNDLE}.vst)
    install(TARGETS ${target} LIBRARY DESTINATION ${installed_bundle}/Contents/${binary_folder})
    # The resources the build rendered into the bundle, whatever they are.
    install(DIRECTORY ${bundle_dir}/Contents/Resources DESTINATION ${installed_bundle}/Contents
            OPTIONAL)
  endif()
endfunction()
