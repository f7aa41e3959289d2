# add_vst_plugin(<target> BUNDLE <Name> [SOURCES ...] LIBRARIES ...)
#
# Builds a VST 2.4 plug-in as a shared object inside a Linux bundle:
#   <build>/<Name>.vst/Contents/x86_64-linux/<Name>.so
# The libraries are linked whole (the entry point VSTPluginMain lives in
# brassvelour_host), the `main` alias of the entry point is added, and a
# version script exports only those two.
function(add_vst_plugin target)
  cmake_parse_arguments(ARG "" "BUNDLE" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_BUNDLE)
    set(ARG_BUNDLE ${target})
  endif()
  add_library(${target} MODULE ${ARG_SOURCES} $<TARGET_OBJECTS:brassvelour_vst_main_alias>)
  foreach(lib ${ARG_LIBRARIES})
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
  set(bundle_dir ${CMAKE_BINARY_DIR}/${ARG_BUNDLE}.vst)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${ARG_BUNDLE}
    LIBRARY_OUTPUT_DIRECTORY ${bundle_dir}/Contents/x86_64-linux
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
