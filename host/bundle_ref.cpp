#include "bundle_ref.h"
#include "bundle_platform.h"

#include <mutex>
#include <optional>

BundleRef* gBundleRef = nullptr;

namespace {
// Editors of several effects may be created on different host threads.
std::mutex gBundleMutex;

// The folder holding `path`, or nothing when `path` has no parent folder.
std::optional<std::string> parentFolder(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const auto slash = path.rfind('/');
  if (slash == std::string::npos || path == "/") return std::nullopt;
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}
}  // namespace

BundleRef::BundleRef(std::string bundlePath) : bundlePath_(std::move(bundlePath)) {}

BundleRef::~BundleRef() {
  if (gBundleRef == this) gBundleRef = nullptr;
}

void BundleRef::retain() { references_.fetch_add(1, std::memory_order_relaxed); }

void BundleRef::release() {
  if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

int BundleRef::retainCount() const { return references_.load(std::memory_order_relaxed); }

const std::string& BundleRef::path() const { return bundlePath_; }

std::string BundleRef::resourcePath(std::string_view name, std::string_view ext) const {
  std::string file = bundlePath_;
  file.append("/Contents/Resources/").append(name).append(".").append(ext);
  return isRegularFile(file) ? file : std::string();
}

void InitMachOLibrary() {
  std::lock_guard lock(gBundleMutex);
  if (gBundleRef) {
    gBundleRef->retain();
    return;
  }
  // This plug-in's own file: <bundle>/Contents/<arch>/<name>.so when installed.
  std::optional<std::string> folder = ownBinaryPath();
  if (!folder) return;
  // The file, then the architecture folder and Contents/.
  for (int level = 0; level < 3 && folder; ++level) folder = parentFolder(*folder);
  if (!folder) return;
  gBundleRef = new BundleRef(*folder);
}

void ExitMachOLibrary() {
  std::lock_guard lock(gBundleMutex);
  if (gBundleRef) gBundleRef->release();
}
