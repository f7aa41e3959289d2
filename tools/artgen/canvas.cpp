/*
 * Implements the shared cairo drawing helpers: a process-wide render scale read by each new
 * Canvas, colour arithmetic, path builders, brass gradient fills, text layout with letter
 * tracking, and a small noise generator. The path builders only add to the current path, while the
 * fill helpers paint and consume it, so callers build a path and then call fillBrass,
 * fillBrassBand or cairo_fill in that order. A Canvas owns its surface and context and destroys
 * the context before the surface.
 */
#include "tools/artgen/canvas.h"

#include <cmath>
#include <string>

namespace art {

namespace {
// Read only when a Canvas is constructed, so changing it later leaves canvases already made
// untouched.
double renderScale = 1.0;
}

void setRenderScale(double scale) { renderScale = scale; }
double getRenderScale() { return renderScale; }

// The surface gets the requested size times the scale, rounded; at scale 1.5 a 37 by 20 canvas
// becomes lround(55.5) = 56 by 30 pixels.
Canvas::Canvas(int width, int height)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
                                          static_cast<int>(std::lround(width * renderScale)),
                                          static_cast<int>(std::lround(height * renderScale)))),
      context_(cairo_create(surface_)) {
  applyFontOptions(context_);
  // Pictures are drawn in their 1x coordinates; a larger scale only adds pixels.
  if (renderScale != 1.0) cairo_scale(context_, renderScale, renderScale);
}

Canvas::~Canvas() {
  cairo_destroy(context_);
  cairo_surface_destroy(surface_);
}

void setColour(cairo_t* cr, Rgb colour, double alpha) {
  cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, alpha);
}

// t = 0 gives a, t = 1 gives b, 0.5 the midpoint; t is not clamped, so values outside 0 to 1
// extrapolate.
Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scale(Rgb colour, double factor) {
  return {colour.r * factor, colour.g * factor, colour.b * factor};
}

void roundedRect(cairo_t* cr, double x, double y, double width, double height, double radius) {
  // The radius is capped at half the shorter side, so a 10 by 4 box asked for radius 5 gets r = 2
  // and its short ends become full semicircles.
  const double r = std::fmin(radius, std::fmin(width, height) / 2);
  // A new sub-path keeps the first arc from being joined by a line to any earlier current point;
  // the arcs then run clockwise on screen from the top-right corner, with the straight sides drawn
  // between them.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + width - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + width - r, y + height - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + height - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void fillBrass(cairo_t* cr, double x, double y, double width, double height) {
  // The gradient runs from the box's top-left to a point 0.6 of the width across at its bottom, so
  // the light falls diagonally, going light, mid and dark at stops 0, 0.45 and 1.
  cairo_pattern_t* brass = cairo_pattern_create_linear(x, y, x + width * 0.6, y + height);
  cairo_pattern_add_color_stop_rgb(brass, 0.0, colour::kBrassLight.r, colour::kBrassLight.g,
                                   colour::kBrassLight.b);
  cairo_pattern_add_color_stop_rgb(brass, 0.45, colour::kBrass.r, colour::kBrass.g,
                                   colour::kBrass.b);
  cairo_pattern_add_color_stop_rgb(brass, 1.0, colour::kBrassDark.r, colour::kBrassDark.g,
                                   colour::kBrassDark.b);
  cairo_set_source(cr, brass);
  // cairo_fill consumes the current path, so each call needs a freshly built one.
  cairo_fill(cr);
  cairo_pattern_destroy(brass);
}

void fillBrassBand(cairo_t* cr, double top, double height) {
  // A purely vertical gradient, so the band may span any width; its last stop lies 60% of the way
  // from kBrass to kBrassDark.
  cairo_pattern_t* brass = cairo_pattern_create_linear(0, top, 0, top + height);
  cairo_pattern_add_color_stop_rgb(brass, 0.0, colour::kBrassLight.r, colour::kBrassLight.g,
                                   colour::kBrassLight.b);
  cairo_pattern_add_color_stop_rgb(brass, 0.55, colour::kBrass.r, colour::kBrass.g,
                                   colour::kBrass.b);
  cairo_pattern_add_color_stop_rgb(brass, 1.0, mix(colour::kBrass, colour::kBrassDark, 0.6).r,
                                   mix(colour::kBrass, colour::kBrassDark, 0.6).g,
                                   mix(colour::kBrass, colour::kBrassDark, 0.6).b);
  cairo_set_source(cr, brass);
  cairo_fill(cr);
  cairo_pattern_destroy(brass);
}

void bezel(cairo_t* cr, double x, double y, double width, double height, double radius) {
  // Dark rim all round, lighter brass lip at the bottom edge.
  roundedRect(cr, x - 2, y - 2, width + 4, height + 4, radius + 2);
  setColour(cr, colour::kBrassDark, 0.55);
  cairo_fill(cr);
  roundedRect(cr, x - 1.5, y - 2, width + 3, height + 3, radius + 1.5);
  setColour(cr, colour::kInk, 0.9);
  cairo_fill(cr);
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, x - 1, y + height + 1.5);
  cairo_line_to(cr, x + width + 1, y + height + 1.5);
  setColour(cr, colour::kBrass, 0.35);
  cairo_stroke(cr);
}

void screw(cairo_t* cr, double cx, double cy, double radius, double angle) {
  // The shadow disc is 0.6 larger and 0.8 lower than the head, so mostly its lower edge shows.
  cairo_arc(cr, cx, cy + 0.8, radius + 0.6, 0, 2 * M_PI);
  setColour(cr, colour::kInk, 0.6);
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
  fillBrass(cr, cx - radius, cy - radius, 2 * radius, 2 * radius);
  // The slot reaches radius - 1 from the centre both ways along angle; at radius 5 and angle 0 it
  // runs from cx - 4 to cx + 4.
  const double dx = std::cos(angle) * (radius - 1);
  const double dy = std::sin(angle) * (radius - 1);
  cairo_set_line_width(cr, 1.3);
  cairo_move_to(cr, cx - dx, cy - dy);
  cairo_line_to(cr, cx + dx, cy + dy);
  setColour(cr, colour::kBrassDark, 1.0);
  cairo_stroke(cr);
}

double textWidth(cairo_t* cr, const TextStyle& style, std::string_view text) {
  cairo_set_font_face(cr, style.face);
  cairo_set_font_size(cr, style.size);
  // cairo needs a NUL-terminated string and a string_view need not end in one, hence the copy.
  const std::string copy(text);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, copy.c_str(), &extents);
  // The tracking is added between letters, not after the last one.
  const double tracking = text.empty() ? 0 : style.tracking * double(text.size() - 1);
  // For "SYNC" with tracking 0.9, three gaps add 2.7 pixels to cairo's advance.
  return extents.x_advance + tracking;
}

void drawText(cairo_t* cr, const TextStyle& style, std::string_view text, double x, double baseline,
              Align align) {
  const double width = textWidth(cr, style, text);
  // The width includes the tracking, so tracked text is centred or right-aligned on its full
  // extent.
  double pen = align == Align::kLeft ? x : align == Align::kCentre ? x - width / 2 : x - width;
  // Without tracking the whole string is drawn in one call.
  if (style.tracking == 0) {
    const std::string copy(text);
    cairo_move_to(cr, pen, baseline);
    cairo_show_text(cr, copy.c_str());
    return;
  }
  // With tracking each char is drawn on its own and the pen moves by that glyph's advance plus the
  // tracking.
  for (char letter : text) {
    const char glyph[2] = {letter, 0};
    cairo_text_extents_t extents;
    cairo_text_extents(cr, glyph, &extents);
    cairo_move_to(cr, pen, baseline);
    cairo_show_text(cr, glyph);
    pen += extents.x_advance + style.tracking;
  }
}

void printLabel(cairo_t* cr, const TextStyle& style, std::string_view text, double x,
                double baseline, Align align, Rgb ink) {
  // The shadow goes first, one pixel lower in ink at 75% opacity, so the text drawn over it in its
  // own colour leaves only its lower edge showing.
  setColour(cr, colour::kInk, 0.75);
  drawText(cr, style, text, x, baseline + 1, align);
  setColour(cr, ink);
  drawText(cr, style, text, x, baseline, align);
}

// The constructor maps seed 0 to 1, and xorshift keeps a nonzero state nonzero, so the sequence
// never sticks at 0. The top 24 of the 32 bits are scaled by 2^-24, giving multiples of 1/16777216
// from 0 up to 1 - 2^-24.
double Noise::next() {
  // xorshift32
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return (state_ >> 8) * (1.0 / 16777216.0);
}

}  // namespace art
