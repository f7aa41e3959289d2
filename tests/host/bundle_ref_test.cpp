// The bundle handle: resource lookup and its reference counting across
// editors.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "bundle_ref.h"

namespace fs = std::filesystem;

namespace {
// A bundle folder with one resource file, removed afterwards.
class TemporaryBundle {
 public:
  TemporaryBundle() {
    // The folder name carries the process id, and the bundle uses the Contents/Resources layout
    // that resourcePath searches.
    root_ = fs::temp_directory_path() / ("bundle_ref_test_" + std::to_string(getpid()));
    fs::create_directories(root_ / "Contents" / "Resources");
    std::ofstream(root_ / "Contents" / "Resources" / "bmp01004.png") << "png";
  }
  // Removes the whole tree, resource file included.
  ~TemporaryBundle() { fs::remove_all(root_); }
  std::string path() const { return root_.string(); }

 private:
  fs::path root_;
};
}  // namespace

TEST(BundleRef, ResourcePathNamesOnlyFilesThatExist) {
  TemporaryBundle bundle;
  // The handle is made with new and ended with release() instead of delete.
  auto* handle = new BundleRef(bundle.path());
  EXPECT_EQ(handle->path(), bundle.path());
  // A found resource is the bundle path with /Contents/Resources/ and then name.extension; a wrong
  // extension, a missing name or empty strings give "".
  EXPECT_EQ(handle->resourcePath("bmp01004", "png"),
            bundle.path() + "/Contents/Resources/bmp01004.png");
  EXPECT_EQ(handle->resourcePath("bmp01004", "bmp"), "");
  EXPECT_EQ(handle->resourcePath("bmp01005", "png"), "");
  EXPECT_EQ(handle->resourcePath("", ""), "");
  handle->release();
}

TEST(BundleRef, LastExitClearsTheGlobalHandle) {
  // gBundleRef starts null; each InitMachOLibrary takes one reference, and each ExitMachOLibrary
  // gives one back.
  ASSERT_EQ(gBundleRef, nullptr);
  InitMachOLibrary();
  ASSERT_NE(gBundleRef, nullptr);  // the test program's own folder, three levels up
  BundleRef* first = gBundleRef;
  InitMachOLibrary();
  EXPECT_EQ(gBundleRef, first);
  // Two inits share one handle, which now holds two references.
  EXPECT_EQ(gBundleRef->retainCount(), 2);
  ExitMachOLibrary();
  EXPECT_EQ(gBundleRef, first);
  ExitMachOLibrary();
  // The last exit clears the global.
  EXPECT_EQ(gBundleRef, nullptr);
  ExitMachOLibrary();  // one exit too many stays harmless
  EXPECT_EQ(gBundleRef, nullptr);
}

TEST(BundleRef, HandleKeptByAnotherOwnerOutlivesTheEditors) {
  InitMachOLibrary();
  BundleRef* handle = gBundleRef;
  // A reference taken outside the init/exit pairs keeps the handle alive, and keeps gBundleRef
  // set, after the matching exit.
  handle->retain();
  ExitMachOLibrary();
  EXPECT_EQ(gBundleRef, handle);
  // Dropping that last reference clears gBundleRef as well.
  handle->release();
  EXPECT_EQ(gBundleRef, nullptr);
}
