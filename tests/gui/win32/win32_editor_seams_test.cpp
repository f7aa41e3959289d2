// The editor's Windows seams: the scale a DPI asks for, where the settings
// file lives, and how it is read and replaced.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "editor_scale.h"
#include "launch_url.h"
#include "settings_file.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder of this test's own under the system's temporary folder.
class SettingsFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("brassvelour-seams-" + std::to_string(GetCurrentProcessId()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string path(const std::string& relative) const {
    return (folder / fs::path(relative).make_preferred()).string();
  }
  fs::path folder;
};

TEST(Win32EditorScale, TheDpiChoosesTheNearestSupportedScale) {
  EXPECT_EQ(scaleForDpi(96), 1.0);
  EXPECT_EQ(scaleForDpi(144), 1.5);
  EXPECT_EQ(scaleForDpi(192), 2.0);
  EXPECT_EQ(scaleForDpi(168), 1.5);  // 175 %: nearer 1.5 than 2
  EXPECT_EQ(scaleForDpi(288), 2.0);  // beyond the largest
  // No DPI (a failed query) is the plain scale.
  EXPECT_EQ(scaleForDpi(0), 1.0);
  EXPECT_EQ(scaleForDpi(-96), 1.0);
  EXPECT_EQ(scaleForDpi(std::numeric_limits<double>::quiet_NaN()), 1.0);
}

TEST(Win32EditorScale, TheScreenScaleIsASupportedOne) {
  const double scale = screenScale();
  EXPECT_TRUE(scale == 1.0 || scale == 1.5 || scale == 2.0) << scale;
}

TEST(Win32EditorScale, SettingsLiveInTheRoamingApplicationData) {
  const std::string path = scaleSettingsPath();
  ASSERT_FALSE(path.empty());
  const std::string tail = "\\Brassvelour\\editor.conf";
  ASSERT_GT(path.size(), tail.size());
  EXPECT_EQ(path.substr(path.size() - tail.size()), tail);
  // An absolute path on a drive, in the folder %APPDATA% names.
  EXPECT_EQ(path[1], ':');
  if (const char* appData = std::getenv("APPDATA")) {
    EXPECT_EQ(path.substr(0, path.size() - tail.size()), appData);
  }
}

TEST_F(SettingsFolder, TheChoiceIsWrittenIntoANewFolderAndReadBack) {
  const std::string file = path("Brassvelour/editor.conf");
  fs::create_directories(folder);
  ASSERT_TRUE(writeScaleSetting(file, ScaleSetting{false, 1.5}));
  ScaleSetting read = readScaleSetting(file);
  EXPECT_FALSE(read.followScreen);
  EXPECT_EQ(read.scale, 1.5);
  // A second choice replaces the first whole, and leaves nothing beside it.
  ASSERT_TRUE(writeScaleSetting(file, ScaleSetting{true, 1.0}));
  read = readScaleSetting(file);
  EXPECT_TRUE(read.followScreen);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder / "Brassvelour")) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(SettingsFolder, OnlyPlainFilesAreReadAndOnlyTheirBeginning) {
  fs::create_directories(folder / "a-folder");
  EXPECT_FALSE(readSettingsFile(path("a-folder")));
  EXPECT_FALSE(readSettingsFile(path("missing.conf")));
  EXPECT_FALSE(readSettingsFile(""));
  const std::string large = path("large.conf");
  {
    std::ofstream out(large, std::ios::binary);
    out << "scale=2\n" << std::string(kMaxSettingsFileBytes * 2, '#');
  }
  const std::optional<std::string> text = readSettingsFile(large);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->size(), kMaxSettingsFileBytes);
  EXPECT_EQ(text->substr(0, 8), "scale=2\n");
}

TEST_F(SettingsFolder, AFailedReplacementKeepsTheOldFile) {
  // The folder does not exist and is not made by replaceSettingsFile: the
  // write fails and says so.
  EXPECT_FALSE(replaceSettingsFile(path("nowhere/editor.conf"), "scale=2\n"));
  fs::create_directories(folder);
  const std::string file = path("editor.conf");
  ASSERT_TRUE(replaceSettingsFile(file, "scale=1.5\n"));
  // A folder where the file should go cannot be replaced by it.
  fs::create_directories(folder / "taken.conf");
  EXPECT_FALSE(replaceSettingsFile(path("taken.conf"), "scale=2\n"));
  EXPECT_EQ(readSettingsFile(file).value_or(""), "scale=1.5\n");
}

TEST(Win32LaunchUrl, OnlyWebAddressesGoToTheShell) {
  EXPECT_EQ(launch_url(nullptr), 3);
  // Refused before the shell sees them (the shell would start a program).
  EXPECT_EQ(launch_url("C:\\Windows\\notepad.exe"), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(launch_url("file:///C:/Windows/notepad.exe"), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(launch_url("javascript:alert(1)"), ERROR_INVALID_PARAMETER);
}

}  // namespace
