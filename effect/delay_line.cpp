#include "delay_line.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {
// A zeroed ring of `samples` floats, or null when memory is exhausted.
std::unique_ptr<float[]> allocate_ring(long samples) {
  return std::unique_ptr<float[]>(new (std::nothrow) float[static_cast<std::size_t>(samples)]());
}
}  // namespace

int DelayLine::size_for(long requestedSamples) {
  const double n = static_cast<double>(std::max(requestedSamples, 1L));
  // Base-2 logarithm rounded to the nearest integer, then one octave more.
  const int exponent = static_cast<int>(std::floor(std::log(n) / std::log(2.0) + 0.5));
  const int shift = std::min(exponent + 1, 24);
  return 1 << shift;
}

DelayLine::DelayLine(float delay, long maxSize, int channels) : delay(delay), channels(channels) {
  size = size_for(maxSize);
  mask = size - 1;
  buffer = std::make_unique<float[]>(static_cast<std::size_t>(size) * channels);  // zeroed
  writeIndex = 0;
  lastOutput = 0.0f;
}

DelayLine::~DelayLine() = default;

bool DelayLine::resize(long n) {
  const int newSize = size_for(n);
  std::unique_ptr<float[]> fresh = allocate_ring(static_cast<long>(newSize) * channels);
  if (!fresh) return false;
  buffer = std::move(fresh);
  size = newSize;
  mask = size - 1;
  writeIndex = 0;
  lastOutput = 0.0f;
  return true;
}

void DelayLine::clear() {
  std::fill_n(buffer.get(), static_cast<long>(size) * channels, 0.0f);
  lastOutput = 0.0f;
}
