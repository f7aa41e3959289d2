#include "noise.h"

#include <atomic>

namespace vorn {
namespace {
// The sequence is process-wide by design (one noise stream for all instances);
// it starts at 1 when the plug-in is loaded.
std::atomic<std::uint32_t> rand_state{1u};
}  // namespace

std::uint32_t noise_skip_frames(std::uint32_t state, std::uint32_t frames) {
  // Compose the affine map s -> m*s + c with itself by repeated squaring.
  std::uint32_t m = kNoiseFrameMultiplier;
  std::uint32_t c = kNoiseFrameIncrement;
  while (frames != 0) {
    if (frames & 1u) state = state * m + c;
    c = c * m + c;
    m = m * m;
    frames >>= 1;
  }
  return state;
}

std::uint32_t claim_noise_frames(std::uint32_t frames) {
  std::uint32_t start = rand_state.load(std::memory_order_relaxed);
  if (frames == 0) return start;
  while (!rand_state.compare_exchange_weak(start, noise_skip_frames(start, frames),
                                           std::memory_order_relaxed)) {
  }
  return start;
}

}  // namespace vorn
