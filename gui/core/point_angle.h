// Direction from one point to another in 1/64 degree, the unit the arcs
// given by two points work in.
#pragma once

#include <cstdint>

#include "gui/core/cpoint.h"

// A full turn in the angle unit of convertPoint2Angle (1/64 degree).
inline constexpr std::int32_t kFullTurn64ths = 23040;

// Angle from `center` to `target` in 1/64 degree, counter-clockwise on screen
// from the positive horizontal axis; in [0, 23040). Equal points give 17280.
std::int32_t convertPoint2Angle(CPoint& center, CPoint& target);
