/*
 * Converts between the 16-bit Rect and RGBColor records and CRect and CColor one field at a time.
 * Only the direction into Rect normalises.
 */
#include "gui/core/legacy_records.h"

#include <utility>

void RectNormalize(Rect& rect) {
  if (rect.right < rect.left) std::swap(rect.left, rect.right);
  if (rect.bottom < rect.top) std::swap(rect.top, rect.bottom);
}

void Rect2CRect(Rect& rect, CRect& crect) {
  crect.left = rect.left;
  crect.top = rect.top;
  crect.right = rect.right;
  crect.bottom = rect.bottom;
}

void CRect2Rect(const CRect& crect, Rect& rect) {
  rect.left = static_cast<std::int16_t>(crect.left);
  rect.top = static_cast<std::int16_t>(crect.top);
  rect.right = static_cast<std::int16_t>(crect.right);
  rect.bottom = static_cast<std::int16_t>(crect.bottom);
  // Normalising after the narrowing orders the 16-bit edges, so a CRect with left 20 and right 10
  // comes back with left 10 and right 20.
  RectNormalize(rect);
}

void CColor2RGBColor(const CColor& color, RGBColor& rgb) {
  rgb.red = static_cast<std::uint16_t>(color.red * 257);
  rgb.green = static_cast<std::uint16_t>(color.green * 257);
  rgb.blue = static_cast<std::uint16_t>(color.blue * 257);
}

void RGBColor2CColor(const RGBColor& rgb, CColor& color) {
  // Dividing by 257 gives back exactly what CColor2RGBColor scaled: 65535 / 257 = 255 and 32896 /
  // 257 = 128. Other values round down, so 514 through 770 all become 2.
  color.red = static_cast<std::uint8_t>(rgb.red / 257);
  color.green = static_cast<std::uint8_t>(rgb.green / 257);
  color.blue = static_cast<std::uint8_t>(rgb.blue / 257);
}
