// A power-of-two ring buffer of samples with a fractional read delay.
#pragma once

#include <memory>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#else
#include <cmath>
#endif

// Nearest integer in the processor's current rounding mode (ties to even).
// The SSE conversion is what lrintf does on x86-64, without the library call;
// out-of-range values give INT_MIN, which the callers mask into the buffer.
inline int round_to_int(float x) {
#if defined(__SSE__) || defined(__x86_64__)
  return _mm_cvtss_si32(_mm_set_ss(x));
#else
  return static_cast<int>(std::lrintf(x));
#endif
}

// Returns the value at `position` on the straight line through the slots
// round(position) and round(position) + 1; the base slot comes from rounding,
// so a negative fraction extrapolates beyond the base slot.
inline float linear_interpolation(const float* buffer, unsigned long mask, float position) {
  const int i = round_to_int(position);
  const float f = position - static_cast<float>(i);
  const unsigned long base = static_cast<unsigned long>(static_cast<long>(i));
  return (1.0f - f) * buffer[base & mask] + f * buffer[(base + 1) & mask];
}

class DelayLine {
 public:
  // Builds a zeroed ring of twice the power of two nearest to maxSize slots.
  DelayLine(float delay, long maxSize);
  virtual ~DelayLine();

  DelayLine(const DelayLine&) = delete;
  DelayLine& operator=(const DelayLine&) = delete;

  // Number of slots the sizing rule gives for a requested length: twice the
  // power of two nearest to it (at least 2, at most kMaxSizeSlots).
  static int size_for(long requestedSamples);

  // Replaces the ring by a zeroed one sized for n samples; the read delay is
  // kept. Returns false, keeping the old ring, when memory is exhausted.
  bool resize(long n);

  // A zeroed ring of `slots` samples, or null when memory is exhausted.
  static std::unique_ptr<float[]> allocate_ring(int slots);
  // Takes over `ring` of `slots` samples (a power of two) as a fresh, empty line.
  void adopt_ring(std::unique_ptr<float[]> ring, int slots);

  // Zeroes every slot and lastOutput; the write position stays where it is.
  void clear();

  // Writes one sample and returns the sample written `delay` ticks ago,
  // linearly interpolated (a delay of 0 returns the input itself).
  float tick(float input) {
    lastOutput = tick_ring(buffer.get(), writeIndex, size, input, delay);
    return lastOutput;
  }

  // One tick on a ring given by its parts, for loops that keep them in
  // registers: writes `input` at writeIndex, advances it, and returns the
  // sample written `delaySamples` ticks ago.
  static float tick_ring(float* ring, int& writeIndex, int size, float input, float delaySamples) {
    ring[writeIndex] = input;
    const float position = static_cast<float>(writeIndex + size) - delaySamples;
    writeIndex = (writeIndex + 1) & (size - 1);
    return linear_interpolation(ring, static_cast<unsigned long>(size - 1), position);
  }

  // The longest delay in samples that reads the ring without wrapping into
  // newer samples; the margin covers the float rounding of the read position.
  double longest_delay_samples() const { return static_cast<double>(size - kReadMarginSlots); }

  static constexpr int kMaxSizeSlots = 1 << 24;
  static constexpr int kReadMarginSlots = 2;

  std::unique_ptr<float[]> buffer;
  float lastOutput = 0.0f;
  float delay = 0.0f;  // read delay in samples; may be fractional
  int writeIndex = 0;  // slot the next tick writes
  int mask = 0;        // size - 1
  int size = 0;        // number of slots, a power of two
};
