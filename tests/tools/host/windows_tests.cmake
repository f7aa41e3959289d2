# vsthost.exe's own pieces, run under Wine: WAV files read and written
# without libsndfile, the errors for files it cannot use, and the output
# staged beside its target and moved into place.
add_executable(vsthost_windows_tests windows_audio_file_test.cpp)
target_include_directories(vsthost_windows_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(vsthost_windows_tests PRIVATE GTest::gtest_main vsthost_lib)
gtest_discover_tests(vsthost_windows_tests TEST_PREFIX "vsthost." PROPERTIES TIMEOUT 120)
