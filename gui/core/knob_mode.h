// The knob mode the host chose: one value for every editor in the process
// (the last editor to set it wins). Knobs read it through their frame.
#pragma once

#include <atomic>
#include <cstdint>

inline std::atomic<std::int32_t> gProcessKnobMode{0};
