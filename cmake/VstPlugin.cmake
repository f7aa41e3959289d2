# add_vst_plugin(<target> BUNDLE <Name> [SOURCES ...] LIBRARIES ...)
#
# Builds a VST 2.4 plug-in as a shared object inside a Linux bundle:
#   <build>/<Name>.vst/Contents/<arch>-linux/<Name>.so
# where <arch> is the target's processor (x86_64, aarch64, ...).
# The entry point VSTPluginMain and its `main` alias are compiled into the
# plug-in itself; the libraries are linked as usual, so the linker takes what
# the entry point reaches (createEffectInstance and all it needs). A version
# script exports only the two entry points.
include(BundleArchitecture)

function(add_vst_plugin target)
  cmake_parse_arguments(ARG "" "BUNDLE" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_BUNDLE)
    set(ARG_BUNDLE ${target})
  endif()
  add_library(${target} MODULE ${ARG_SOURCES} $<TARGET_OBJECTS:brassvelour_vst_main_alias>)
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES})
  set(bundle_dir ${CMAKE_BINARY_DIR}/${ARG_BUNDLE}.vst)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${ARG_BUNDLE}
    LIBRARY_OUTPUT_DIRECTORY ${bundle_dir}/Contents/${BRASSVELOUR_BUNDLE_ARCH}
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/vst_exports.map)
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/vst_exports.map)
  # Clang leaves the sanitizer runtime out of shared objects (the host program
  # brings it), so only then may the plug-in have undefined symbols.
  if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (BRASSVELOUR_SANITIZE OR BRASSVELOUR_TSAN)))
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  set_property(TARGET ${target} PROPERTY VST_BUNDLE_DIR ${bundle_dir})
endfunction()
