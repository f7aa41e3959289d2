// The process-wide handle on the plug-in's own bundle folder, through which
// the GUI finds its image resources.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

class BundleRef {
 public:
  // Holds one reference for its creator.
  explicit BundleRef(std::string bundlePath);
  BundleRef(const BundleRef&) = delete;
  BundleRef& operator=(const BundleRef&) = delete;

  void retain();
  // Deletes the handle when the last reference goes.
  void release();
  int retainCount() const;

  // The bundle folder (the one holding Contents/).
  const std::string& path() const;
  // "<bundle>/Contents/Resources/<name>.<ext>" if that file exists, else empty.
  std::string resourcePath(std::string_view name, std::string_view ext) const;

 private:
  ~BundleRef();  // clears gBundleRef when it points here

  std::string bundlePath_;
  std::atomic<int> references_{1};
};

// Null while no editor holds the bundle open.
extern BundleRef* gBundleRef;

// Retains gBundleRef, or creates it from the folder three levels above this
// plug-in's own file. Leaves it null when that folder cannot be found.
void InitMachOLibrary();
// Releases one reference; gBundleRef becomes null with the last one.
void ExitMachOLibrary();
