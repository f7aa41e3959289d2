// A power-of-two ring buffer of samples with a fractional read delay, for one
// channel or for several that move together (frame-interleaved).
#pragma once

#include <memory>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#else
#include <cmath>
#endif

// Nearest integer, ties to even (the default rounding mode, which the effect
// never changes). The SSE and ARM conversions are what lrintf does there,
// without the library call; out-of-range values give INT_MIN on x86 and the
// nearest int on ARM, which the callers mask into the buffer either way.
inline int round_to_int(float x) {
#if defined(__SSE__) || defined(__x86_64__)
  return _mm_cvtss_si32(_mm_set_ss(x));
#elif defined(__aarch64__)
  return vcvtns_s32_f32(x);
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

// Where a read `delaySamples` behind the slot just written falls in a ring of
// `size` slots: the value is rest * slot[at] + fraction * slot[next].
struct ReadPoint {
  int at;
  int next;
  float rest;  // 1 - fraction
  float fraction;
};

// The read point of a ring whose newest sample is in slot `written`. A read
// delay of half a sample or less rounds to that slot with a negative
// fraction, and the line through it and the next slot would take that next
// slot, the oldest sample in the ring, as its second point; such a read stays
// at the newest sample instead: nothing is ever read past it.
inline ReadPoint read_point(int written, int size, float delaySamples) {
  const int mask = size - 1;
  const float position = static_cast<float>(written + size) - delaySamples;
  const int base = round_to_int(position);
  const int at = base & mask;
  float fraction = position - static_cast<float>(base);
  if (at == written && fraction < 0.0f) fraction = 0.0f;
  return {at, (base + 1) & mask, 1.0f - fraction, fraction};
}

class DelayLine {
 public:
  // Builds a zeroed ring of twice the power of two nearest to maxSize slots,
  // each slot holding one sample per channel.
  DelayLine(float delay, long maxSize, int channels = 1);
  virtual ~DelayLine();

  DelayLine(const DelayLine&) = delete;
  DelayLine& operator=(const DelayLine&) = delete;

  // Number of slots the sizing rule gives for a requested length: twice the
  // power of two nearest to it (at least 2, at most kMaxSizeSlots).
  static int size_for(long requestedSamples);

  // Replaces the ring by a zeroed one sized for n samples; the read delay is
  // kept. Returns false, keeping the old ring, when memory is exhausted.
  bool resize(long n);

  // Zeroes every slot and lastOutput; the write position stays where it is.
  void clear();

  // Writes one sample and returns the sample written `delay` ticks ago,
  // linearly interpolated (a delay of 0 returns the input itself). For a
  // one-channel line.
  float tick(float input) {
    buffer[writeIndex] = input;
    const ReadPoint read = read_point(writeIndex, size, delay);
    writeIndex = (writeIndex + 1) & mask;
    lastOutput = read.rest * buffer[read.at] + read.fraction * buffer[read.next];
    return lastOutput;
  }

  // The longest delay in samples that reads the ring without wrapping into
  // newer samples; the margin covers the float rounding of the read position.
  double longest_delay_samples() const { return static_cast<double>(size - kReadMarginSlots); }

  static constexpr int kMaxSizeSlots = 1 << 24;
  static constexpr int kReadMarginSlots = 2;

  std::unique_ptr<float[]> buffer;  // size slots of `channels` samples, slot by slot
  float lastOutput = 0.0f;          // last result of tick
  float delay = 0.0f;               // read delay in samples; may be fractional
  int writeIndex = 0;               // slot the next tick writes
  int mask = 0;                     // size - 1
  int size = 0;                     // number of slots, a power of two
  int channels = 1;
};
