// A power-of-two ring buffer of samples with a fractional read delay, for one
// channel or for several that move together (frame-interleaved).
#pragma once

#include <cstddef>

#include "ring_memory.h"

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

// The ring holds the smallest power of two of slots that fits the longest
// delay plus the read's margin. The write position counts modulo a span that
// may be larger, twice the power of two nearest to the longest delay, and the
// read position is formed from it: how finely a fractional read position
// resolves depends on that magnitude, so forming it from the span gives the
// bits a ring of the span's length gives, with half the memory or less.
// Every slot address is masked to the ring; reads never reach further back
// than the ring holds.
class DelayLine {
 public:
  // A line without a ring: build it with resize before the first tick.
  enum Unbuilt { kUnbuilt };
  DelayLine(Unbuilt, float delay, int channels);
  // A line with a zeroed ring for delays up to longestDelaySamples, each slot
  // holding one sample per channel.
  DelayLine(float delay, long longestDelaySamples, int channels = 1);
  virtual ~DelayLine();

  DelayLine(const DelayLine&) = delete;
  DelayLine& operator=(const DelayLine&) = delete;

  // Slots of the ring for delays up to `longestDelaySamples`: the smallest
  // power of two that holds them and the read's margin (at most kMaxSizeSlots).
  static int ring_slots_for(long longestDelaySamples);
  // The span of the write position for the same: twice the power of two
  // nearest to the longest delay, and never less than the ring.
  static int position_span_for(long longestDelaySamples);
  // Whether the ring and span in use are those for `longestDelaySamples`.
  bool sized_for(long longestDelaySamples) const;

  // Replaces the ring by a zeroed one sized for delays up to n samples; the
  // read delay is kept, and so is the write position unless the span changes
  // (then it restarts at 0). Returns false, keeping the old ring, when
  // memory is exhausted. Not for the audio thread.
  bool resize(long n);

  // Zeroes every slot and lastOutput; the write position stays where it is.
  // Only the slots written since the ring was made or last cleared are
  // touched: the rest are still zero.
  void clear();

  // Records that `slots` more slots were written in order, by a caller that
  // writes the ring directly.
  void record_writes(long slots) {
    slotsWritten = slots >= size - slotsWritten ? size : slotsWritten + static_cast<int>(slots);
  }

  // Writes one sample and returns the sample written `delay` ticks ago,
  // linearly interpolated (a delay of 0 returns the input itself). For a
  // one-channel line.
  float tick(float input) {
    record_writes(1);
    buffer[static_cast<std::size_t>(writeIndex & mask)] = input;
    const ReadPoint read = read_point(writeIndex, span, delay);
    writeIndex = (writeIndex + 1) & (span - 1);
    lastOutput = read.rest * buffer[static_cast<std::size_t>(read.at & mask)] +
                 read.fraction * buffer[static_cast<std::size_t>(read.next & mask)];
    return lastOutput;
  }

  // The longest delay in samples that reads the ring without wrapping into
  // newer samples; the margin covers the float rounding of the read position.
  double longest_delay_samples() const { return longest_delay_in(size); }
  static double longest_delay_in(int ringSlots) {
    return static_cast<double>(ringSlots - kReadMarginSlots);
  }

  static constexpr int kMaxSizeSlots = 1 << 24;
  static constexpr int kReadMarginSlots = 2;

  RingMemory buffer;        // size slots of `channels` samples, slot by slot; empty until built
  float lastOutput = 0.0f;  // last result of tick
  float delay = 0.0f;       // read delay in samples; may be fractional
  int writeIndex = 0;       // the next write, in [0, span); its slot is writeIndex & mask
  int mask = 0;             // size - 1
  int size = 0;             // number of slots, a power of two (0 before the ring is built)
  int span = 0;             // period of writeIndex, a power of two >= size
  int channels = 1;

 private:
  // Written slots since the ring was made or last cleared: from firstWritten
  // on, wrapping (the whole ring once slotsWritten reaches size).
  int firstWritten = 0;
  int slotsWritten = 0;
};
