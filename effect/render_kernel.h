// The ways the delay's block renderer can run its per-frame loop. Every
// kernel gives the same bits; they differ only in speed and in the
// processors that run them. The fastest available one is used unless a test
// or benchmark forces another.
#pragma once

namespace vorn {

enum class Kernel {
  kScalar,  // the plain loop, one frame and one channel after the other; any processor
  kSse2,    // the packed loop with SSE2, the x86-64 baseline
  kAvx,     // the packed loop with VEX encodings and a four-double mix
  kNeon,    // the packed loop in NEON registers, on every 64-bit ARM processor
};

inline constexpr Kernel kAllKernels[] = {Kernel::kScalar, Kernel::kSse2, Kernel::kAvx,
                                         Kernel::kNeon};

// Short lower-case name: "scalar", "sse2", "avx", "neon".
constexpr const char* kernel_name(Kernel kernel) {
  switch (kernel) {
    case Kernel::kScalar:
      return "scalar";
    case Kernel::kSse2:
      return "sse2";
    case Kernel::kAvx:
      return "avx";
    case Kernel::kNeon:
      return "neon";
  }
  return "unknown";
}

// Whether this build contains the kernel and this processor can run it.
bool kernel_available(Kernel kernel);

// The fastest kernel available.
Kernel fastest_kernel();

}  // namespace vorn
