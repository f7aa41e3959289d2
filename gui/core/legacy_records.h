// 16-bit rectangle and colour records, kept as plain structs so that code and
// data laid out in them convert to CRect and CColor the same way every time.
#pragma once

#include <cstdint>

#include "gui/core/ccolor.h"
#include "gui/core/crect.h"

struct Rect {
  std::int16_t top = 0;
  std::int16_t left = 0;
  std::int16_t bottom = 0;
  std::int16_t right = 0;
};

struct RGBColor {
  std::uint16_t red = 0;
  std::uint16_t green = 0;
  std::uint16_t blue = 0;
};

// Swaps edges so that left <= right and top <= bottom.
void RectNormalize(Rect& rect);
// Copies the edges by name, sign-extending.
void Rect2CRect(Rect& rect, CRect& crect);
// Copies the edges truncated to 16 bits, then normalises.
void CRect2Rect(const CRect& crect, Rect& rect);
// Scales each component by 257 (255 becomes 65535); alpha is dropped.
void CColor2RGBColor(const CColor& color, RGBColor& rgb);
// Divides each component by 257, truncating; alpha is left as it was.
void RGBColor2CColor(const RGBColor& rgb, CColor& color);
