#include "delay_line.h"

#include <algorithm>
#include <cmath>
#include <new>

int DelayLine::size_for(long requestedSamples) {
  const double n = static_cast<double>(std::max(requestedSamples, 1L));
  // Base-2 logarithm rounded to the nearest integer, then one octave more.
  const int exponent = static_cast<int>(std::floor(std::log(n) / std::log(2.0) + 0.5));
  const int shift = std::min(exponent + 1, 24);
  return 1 << shift;
}

DelayLine::DelayLine(float delay, long maxSize) : delay(delay) {
  size = size_for(maxSize);
  mask = size - 1;
  buffer = std::make_unique<float[]>(static_cast<std::size_t>(size));  // zeroed
  writeIndex = 0;
  lastOutput = 0.0f;
}

DelayLine::~DelayLine() = default;

std::unique_ptr<float[]> DelayLine::allocate_ring(int slots) {
  return std::unique_ptr<float[]>(new (std::nothrow) float[static_cast<std::size_t>(slots)]());
}

void DelayLine::adopt_ring(std::unique_ptr<float[]> ring, int slots) {
  buffer = std::move(ring);
  size = slots;
  mask = size - 1;
  writeIndex = 0;
  lastOutput = 0.0f;
}

bool DelayLine::resize(long n) {
  const int newSize = size_for(n);
  std::unique_ptr<float[]> fresh = allocate_ring(newSize);
  if (!fresh) return false;
  adopt_ring(std::move(fresh), newSize);
  return true;
}

void DelayLine::clear() {
  std::fill_n(buffer.get(), size, 0.0f);
  lastOutput = 0.0f;
}
