// The smaller control pictures: meter lights, the two buttons and the slider.
// Meters and buttons are opaque, so redrawing one state over another never
// leaves a trace of the first.
#include <cmath>
#include <string_view>

#include "editor/panel_geometry.h"
#include "tools/artgen/pictures.h"

namespace art {
namespace {

// The top lights (the loudest) are red, the rest amber.
constexpr int kRedLights = 2;

void fillFace(cairo_t* cr, double width, double height) {
  cairo_pattern_t* face = cairo_pattern_create_linear(0, 0, 0, height);
  cairo_pattern_add_color_stop_rgb(face, 0, 0.095, 0.080, 0.082);
  cairo_pattern_add_color_stop_rgb(face, 1, 0.035, 0.028, 0.030);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_set_source(cr, face);
  cairo_fill(cr);
  cairo_pattern_destroy(face);
}

void drawLight(cairo_t* cr, double x, double y, double width, double height, Rgb hue, bool lit) {
  if (lit) {
    // Glow kept inside the light's own cell.
    roundedRect(cr, x - 1, y - 1, width + 2, height + 2, 2.5);
    setColour(cr, hue, 0.30);
    cairo_fill(cr);
    roundedRect(cr, x, y, width, height, 1.5);
    cairo_pattern_t* lamp = cairo_pattern_create_linear(x, y, x + width, y);
    const Rgb hot = mix(hue, Rgb{1, 0.95, 0.8}, 0.45);
    cairo_pattern_add_color_stop_rgb(lamp, 0, hue.r, hue.g, hue.b);
    cairo_pattern_add_color_stop_rgb(lamp, 0.45, hot.r, hot.g, hot.b);
    cairo_pattern_add_color_stop_rgb(lamp, 1, hue.r * 0.85, hue.g * 0.85, hue.b * 0.85);
    cairo_set_source(cr, lamp);
    cairo_fill(cr);
    cairo_pattern_destroy(lamp);
  } else {
    roundedRect(cr, x, y, width, height, 1.5);
    setColour(cr, mix(colour::kInk, hue, 0.16));
    cairo_fill(cr);
  }
  // The lens catches the light at its top edge either way.
  cairo_move_to(cr, x + 1.5, y + 1.0);
  cairo_line_to(cr, x + width - 1.5, y + 1.0);
  cairo_set_line_width(cr, 1);
  setColour(cr, colour::kCream, lit ? 0.45 : 0.12);
  cairo_stroke(cr);
}

enum class Lamp { kNone, kOff, kLit };

// A black push button with its text lit or dim and an optional lamp; the
// text is centred right of `textLeft`.
void drawButtonState(cairo_t* cr, const Fonts& fonts, int width, std::string_view text, Lamp lamp,
                     double textLeft, double y) {
  const bool withLamp = lamp != Lamp::kNone;
  const bool lampLit = lamp == Lamp::kLit;
  cairo_save(cr);
  cairo_translate(cr, 0, y);
  cairo_rectangle(cr, 0, 0, width, kButtonHeight);
  cairo_clip(cr);
  fillFace(cr, width, kButtonHeight);
  cairo_move_to(cr, 1, 0.5);
  cairo_line_to(cr, width - 1, 0.5);
  cairo_set_line_width(cr, 1);
  setColour(cr, colour::kCream, 0.10);
  cairo_stroke(cr);
  if (withLamp) {
    const double cx = 7.5;
    const double cy = kButtonHeight / 2.0;
    if (lampLit) {
      cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, 5.5);
      cairo_pattern_add_color_stop_rgba(glow, 0, colour::kAmber.r, colour::kAmber.g,
                                        colour::kAmber.b, 0.55);
      cairo_pattern_add_color_stop_rgba(glow, 1, colour::kAmber.r, colour::kAmber.g,
                                        colour::kAmber.b, 0);
      cairo_arc(cr, cx, cy, 5.5, 0, 2 * M_PI);
      cairo_set_source(cr, glow);
      cairo_fill(cr);
      cairo_pattern_destroy(glow);
    }
    cairo_arc(cr, cx, cy, 2.4, 0, 2 * M_PI);
    setColour(cr, lampLit ? colour::kAmberGlow : mix(colour::kInk, colour::kAmber, 0.18));
    cairo_fill(cr);
  }
  const TextStyle style{fonts.sansBold, 8.5, 0.9};
  setColour(cr, lampLit || !withLamp ? colour::kCream : scale(colour::kCreamDim, 0.8));
  drawText(cr, style, text, textLeft + (width - textLeft) / 2.0, 10.6, Align::kCentre);
  cairo_restore(cr);
}

// The mode button's small graph of how the delay time moves to a new value:
// a straight ramp or an exponential curve.
void drawModeIcon(cairo_t* cr, bool exponential, double y) {
  const double left = 5;
  const double right = 14;
  const double top = y + 4;
  const double bottom = y + kButtonHeight - 4;
  cairo_move_to(cr, left, bottom);
  if (exponential)
    cairo_curve_to(cr, left + 2.5, top, left + 5, top, right, top);
  else
    cairo_line_to(cr, right, top);
  cairo_set_line_width(cr, 1.4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  setColour(cr, colour::kAmberGlow);
  cairo_stroke(cr);
}

}  // namespace

Picture drawMeter(bool lit) {
  auto meter = std::make_unique<Canvas>(kMeterWidth, kMeterHeight);
  cairo_t* cr = meter->cr();
  fillFace(cr, kMeterWidth, kMeterHeight);
  cairo_rectangle(cr, 0, 0, kMeterWidth, kMeterHeight);
  setColour(cr, colour::kInk, 0.6);
  cairo_fill(cr);
  for (int light = 0; light < kMeterLights; ++light) {
    // Light 0 is the top one. The first and last row of each cell stay
    // background, so the lit and unlit images join cleanly at any cell edge.
    const double top = light * kMeterLightPitch + 3;
    const Rgb hue = light < kRedLights ? colour::kRed : colour::kAmber;
    drawLight(cr, 3, top, kMeterWidth - 6, kMeterLightPitch - 6, hue, lit);
  }
  return meter;
}

Picture drawSyncButton(const Fonts& fonts) {
  auto button = std::make_unique<Canvas>(kSyncButtonWidth, 2 * kButtonHeight);
  drawButtonState(button->cr(), fonts, kSyncButtonWidth, "SYNC", Lamp::kOff, 12, 0);
  drawButtonState(button->cr(), fonts, kSyncButtonWidth, "SYNC", Lamp::kLit, 12, kButtonHeight);
  return button;
}

Picture drawModeButton(const Fonts& fonts) {
  auto button = std::make_unique<Canvas>(kModeButtonWidth, 2 * kButtonHeight);
  cairo_t* cr = button->cr();
  drawButtonState(cr, fonts, kModeButtonWidth, "LINEAR", Lamp::kNone, 17, 0);
  drawButtonState(cr, fonts, kModeButtonWidth, "ANALOG", Lamp::kNone, 17, kButtonHeight);
  drawModeIcon(cr, false, 0);
  drawModeIcon(cr, true, kButtonHeight);
  return button;
}

Picture drawSliderTrack() {
  auto track = std::make_unique<Canvas>(kSliderWidth, kSliderHeight);
  cairo_t* cr = track->cr();
  fillFace(cr, kSliderWidth, kSliderHeight);
  // Scale marks under the handle's centre at every tenth of its travel.
  const double first = 1 + kSliderHandleWidth / 2.0;
  const double travel = kSliderWidth - kSliderHandleWidth - 2;
  cairo_set_line_width(cr, 1);
  for (int i = 0; i <= 10; ++i) {
    const double x = std::floor(first + travel * i / 10.0) + 0.5;
    const double length = i % 5 == 0 ? 3.5 : 2.0;
    cairo_move_to(cr, x, 0);
    cairo_line_to(cr, x, length);
    cairo_move_to(cr, x, kSliderHeight);
    cairo_line_to(cr, x, kSliderHeight - length);
  }
  setColour(cr, colour::kCreamDim, 0.55);
  cairo_stroke(cr);
  // The slot the handle rides in.
  roundedRect(cr, 4, kSliderHeight / 2.0 - 2, kSliderWidth - 8, 4, 2);
  setColour(cr, colour::kInk);
  cairo_fill(cr);
  cairo_move_to(cr, 6, kSliderHeight / 2.0 + 2.5);
  cairo_line_to(cr, kSliderWidth - 6, kSliderHeight / 2.0 + 2.5);
  setColour(cr, colour::kBrass, 0.25);
  cairo_stroke(cr);
  return track;
}

Picture drawSliderHandle() {
  auto handle = std::make_unique<Canvas>(kSliderHandleWidth, kSliderHandleHeight);
  cairo_t* cr = handle->cr();
  const double w = kSliderHandleWidth;
  const double h = kSliderHandleHeight;
  roundedRect(cr, 0, 0, w, h, 2.5);
  setColour(cr, colour::kInk);
  cairo_fill(cr);
  roundedRect(cr, 0.5, 0.5, w - 1, h - 1.5, 2);
  fillBrass(cr, 0, 0, w, h);
  cairo_set_line_width(cr, 1);
  for (double x : {4.5, 7.5, w - 7.5, w - 4.5}) {
    cairo_move_to(cr, x, 3);
    cairo_line_to(cr, x, h - 4);
  }
  setColour(cr, colour::kBrassDark, 0.6);
  cairo_stroke(cr);
  cairo_move_to(cr, w / 2, 1.5);
  cairo_line_to(cr, w / 2, h - 2.5);
  cairo_set_line_width(cr, 2);
  setColour(cr, colour::kInk);
  cairo_stroke(cr);
  return handle;
}

}  // namespace art
