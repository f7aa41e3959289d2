// The text of a delay time as the effect shows Delay and Max Delay: a time
// in milliseconds or seconds, or, synchronised, a whole number of divisions.
#pragma once

#include <cstddef>

namespace vorn {

// Writes the text of `delaySamples` into `text` (at most `bytes` bytes with
// the terminating zero). Unsynchronised (`divisionSamples` 0 or less) a time
// at `sampleRateHz`; else the count of divisions of `divisionSamples`.
void format_delay_time(double delaySamples, float sampleRateHz, float divisionSamples, char* text,
                       std::size_t bytes);

}  // namespace vorn
