# vsthost.exe's own pieces, run under Wine: WAV files read and written
# without libsndfile, the errors for files it cannot use, and the output
# staged beside its target and moved into place.
add_executable(vsthost_windows_tests windows_audio_file_test.cpp)
target_include_directories(vsthost_windows_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(vsthost_windows_tests PRIVATE GTest::gtest_main vsthost_lib)
# Listing the tests may be the first program to start Wine, which then makes its prefix.
gtest_discover_tests(vsthost_windows_tests TEST_PREFIX "vsthost." DISCOVERY_TIMEOUT 60
                     PROPERTIES TIMEOUT 120)

# A plug-in with a plain Win32 editor, for vsthost.exe gui under Wine and a
# private X server (vsthost.WindowsGui in the Linux build's tests).
add_library(vsthost_windows_editor_probe MODULE windows_editor_probe.cpp)
target_include_directories(vsthost_windows_editor_probe PRIVATE ${PROJECT_SOURCE_DIR})
set_target_properties(vsthost_windows_editor_probe PROPERTIES PREFIX "")

# Opens and closes an editor many times in vsthost.exe's window, counting what
# could leak (vsthost.WindowsEditor in the Linux build's tests).
add_executable(vsthost_windows_editor_cycles windows_editor_cycles.cpp)
target_include_directories(vsthost_windows_editor_cycles PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(vsthost_windows_editor_cycles PRIVATE vsthost_lib psapi)
