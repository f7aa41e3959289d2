// Knob film strips: a brass-skirted black knob turning inside an arc that
// lights up from the start of the sweep to the knob's value.
#include <cmath>

#include "editor/panel_geometry.h"
#include "tools/artgen/pictures.h"

namespace art {
namespace {

// The sweep of the knob controls: value 0 at 225 degrees (lower left),
// value 1 at -45 degrees (lower right), clockwise, angles counted
// anticlockwise from the right with the y axis up.
constexpr double kStartAngle = 5 * M_PI / 4;
constexpr double kRangeAngle = -3 * M_PI / 2;

struct KnobLook {
  int size;
  double arcRadius;
  double arcWidth;
  double skirtRadius;
  double capRadius;
  double pointerInner;
  double pointerOuter;
  double pointerWidth;
  int knurls;
};

constexpr KnobLook kSmallKnobLook{kSmallKnobSize, 19.0, 2.6, 14.5, 10.5, 3.5, 10.0, 2.0, 24};
constexpr KnobLook kDelayKnobLook{kDelayKnobSize, 35.5, 4.0, 29.0, 22.0, 7.0, 20.5, 3.2, 48};

// cairo's angles run clockwise from the right (its y axis points down).
double screenAngle(double value) { return -(kStartAngle + value * kRangeAngle); }

void drawArc(cairo_t* cr, const KnobLook& look, double value) {
  const double c = look.size / 2.0;
  const double start = screenAngle(0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_new_path(cr);
  cairo_arc(cr, c, c, look.arcRadius, start, screenAngle(1));
  cairo_set_line_width(cr, look.arcWidth + 1.0);
  setColour(cr, colour::kBrassDark, 0.35);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, look.arcWidth);
  setColour(cr, colour::kInk, 0.92);
  cairo_stroke(cr);
  if (value <= 0) return;
  cairo_arc(cr, c, c, look.arcRadius, start, screenAngle(value));
  cairo_set_line_width(cr, look.arcWidth);
  setColour(cr, colour::kAmber, 0.35);
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, look.arcWidth * 0.55);
  setColour(cr, colour::kAmberGlow);
  cairo_stroke(cr);
}

void drawBody(cairo_t* cr, const KnobLook& look, double value) {
  const double c = look.size / 2.0;
  const double skirt = look.skirtRadius;
  const double cap = look.capRadius;
  // Shadow cast downwards by a light above the panel.
  cairo_pattern_t* shadow =
      cairo_pattern_create_radial(c, c + 1.5, skirt - 1, c, c + 1.5, skirt + 3);
  cairo_pattern_add_color_stop_rgba(shadow, 0, 0, 0, 0, 0.65);
  cairo_pattern_add_color_stop_rgba(shadow, 1, 0, 0, 0, 0);
  cairo_arc(cr, c, c + 1.5, skirt + 3, 0, 2 * M_PI);
  cairo_set_source(cr, shadow);
  cairo_fill(cr);
  cairo_pattern_destroy(shadow);

  // Brass skirt; its knurls turn with the knob, its lighting does not.
  cairo_arc(cr, c, c, skirt, 0, 2 * M_PI);
  fillBrass(cr, c - skirt, c - skirt, 2 * skirt, 2 * skirt);
  const double turn = screenAngle(value);
  cairo_set_line_width(cr, look.size > 60 ? 1.0 : 0.8);
  for (int k = 0; k < look.knurls; ++k) {
    const double a = turn + k * 2 * M_PI / look.knurls;
    cairo_move_to(cr, c + std::cos(a) * (cap + 1), c + std::sin(a) * (cap + 1));
    cairo_line_to(cr, c + std::cos(a) * (skirt - 0.7), c + std::sin(a) * (skirt - 0.7));
  }
  setColour(cr, colour::kBrassDark, 0.45);
  cairo_stroke(cr);
  cairo_arc(cr, c, c, skirt - 0.5, 0, 2 * M_PI);
  cairo_set_line_width(cr, 1);
  setColour(cr, colour::kBrassDark, 0.9);
  cairo_stroke(cr);

  // Black cap with a soft top light.
  cairo_arc(cr, c, c + 0.6, cap + 0.6, 0, 2 * M_PI);
  setColour(cr, colour::kInk, 0.7);
  cairo_fill(cr);
  cairo_pattern_t* face =
      cairo_pattern_create_radial(c - cap * 0.3, c - cap * 0.45, 0, c, c, cap * 1.15);
  cairo_pattern_add_color_stop_rgb(face, 0, 0.26, 0.22, 0.22);
  cairo_pattern_add_color_stop_rgb(face, 1, 0.055, 0.045, 0.05);
  cairo_arc(cr, c, c, cap, 0, 2 * M_PI);
  cairo_set_source(cr, face);
  cairo_fill(cr);
  cairo_pattern_destroy(face);
  cairo_arc(cr, c, c, cap - 0.6, -0.85 * M_PI, -0.15 * M_PI);
  cairo_set_line_width(cr, 1);
  setColour(cr, colour::kCream, 0.22);
  cairo_stroke(cr);

  // Pointer: a cream line on the cap and a dark notch through the skirt.
  const double dx = std::cos(turn);
  const double dy = std::sin(turn);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, c + dx * (cap + 0.5), c + dy * (cap + 0.5));
  cairo_line_to(cr, c + dx * (skirt - 0.8), c + dy * (skirt - 0.8));
  cairo_set_line_width(cr, look.pointerWidth * 0.8);
  setColour(cr, colour::kInk, 0.9);
  cairo_stroke(cr);
  cairo_move_to(cr, c + dx * look.pointerInner, c + dy * look.pointerInner);
  cairo_line_to(cr, c + dx * look.pointerOuter, c + dy * look.pointerOuter);
  cairo_set_line_width(cr, look.pointerWidth);
  setColour(cr, colour::kCream);
  cairo_stroke(cr);
}

Picture drawStrip(const KnobLook& look, int frames) {
  auto strip = std::make_unique<Canvas>(look.size, look.size * frames);
  cairo_t* cr = strip->cr();
  for (int i = 0; i < frames; ++i) {
    const double value = double(i) / (frames - 1);
    cairo_save(cr);
    cairo_translate(cr, 0, double(i) * look.size);
    // Nothing of one frame may spill into its neighbours.
    cairo_rectangle(cr, 0, 0, look.size, look.size);
    cairo_clip(cr);
    drawArc(cr, look, value);
    drawBody(cr, look, value);
    cairo_restore(cr);
  }
  return strip;
}

}  // namespace

Picture drawSmallKnobStrip() { return drawStrip(kSmallKnobLook, kSmallKnobFrames); }

Picture drawDelayKnobStrip() { return drawStrip(kDelayKnobLook, kDelayKnobFrames); }

}  // namespace art
