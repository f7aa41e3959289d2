/*
 * Sizes a delay line's ring and write-position span from its longest delay, and rebuilds or zeroes
 * the ring; clear relies on the written-slot record that resize and clear reset.
 */
#include "delay_line.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kMaxShift = 24;  // kMaxSizeSlots
}  // namespace

int DelayLine::ring_slots_for(long longestDelaySamples) {
  const long needed = std::max(longestDelaySamples, 0L) + kReadMarginSlots;
  // For 1000 samples, needed is 1002 and the loop stops at shift 10: 1024 slots.
  int shift = 1;
  while (shift < kMaxShift && (1L << shift) < needed) ++shift;
  return 1 << shift;
}

int DelayLine::position_span_for(long longestDelaySamples) {
  const double n = static_cast<double>(std::max(longestDelaySamples, 1L));
  // Base-2 logarithm rounded to the nearest integer, then one octave more.
  const int exponent = static_cast<int>(std::floor(std::log(n) / std::log(2.0) + 0.5));
  const int shift = std::min(exponent + 1, kMaxShift);
  return std::max(1 << shift, ring_slots_for(longestDelaySamples));
}

DelayLine::DelayLine(Unbuilt, float delay, int channels) : delay(delay), channels(channels) {}

DelayLine::DelayLine(float delay, long longestDelaySamples, int channels)
    : delay(delay), channels(channels) {
  resize(longestDelaySamples);
}

DelayLine::~DelayLine() = default;

bool DelayLine::sized_for(long longestDelaySamples) const {
  return buffer && size == ring_slots_for(longestDelaySamples) &&
         span == position_span_for(longestDelaySamples);
}

bool DelayLine::resize(long n) {
  const int newSize = ring_slots_for(n);
  const int newSpan = position_span_for(n);
  RingMemory fresh(static_cast<std::size_t>(newSize) * static_cast<std::size_t>(channels));
  // On allocation failure nothing has changed yet.
  if (!fresh) return false;
  buffer = std::move(fresh);
  // Restarting keeps writeIndex inside the new span.
  if (newSpan != span) writeIndex = 0;
  size = newSize;
  mask = size - 1;
  span = newSpan;
  // The fresh ring is zero, so the written record starts empty here.
  firstWritten = writeIndex & mask;
  slotsWritten = 0;
  lastOutput = 0.0f;
  return true;
}

void DelayLine::clear() {
  if (buffer) {
    // The written slots run from firstWritten, wrapping at the end.
    const int tail = std::min(slotsWritten, size - firstWritten);
    std::fill_n(buffer.get() + static_cast<std::size_t>(firstWritten) * channels,
                static_cast<std::size_t>(tail) * channels, 0.0f);
    std::fill_n(buffer.get(), static_cast<std::size_t>(slotsWritten - tail) * channels, 0.0f);
  }
  firstWritten = writeIndex & mask;
  slotsWritten = 0;
  lastOutput = 0.0f;
}
