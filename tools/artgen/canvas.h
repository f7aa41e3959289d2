// Drawing helpers shared by the pictures: an image to draw on, the palette,
// rounded shapes, brass surfaces and text.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string_view>

#include "tools/artgen/fonts.h"

namespace art {

struct Rgb {
  double r = 0;
  double g = 0;
  double b = 0;
};

// The panel's palette: dark wine velour with brass hardware and cream print.
namespace colour {
inline constexpr Rgb kVelour{0.155, 0.070, 0.085};
inline constexpr Rgb kVelourDeep{0.085, 0.037, 0.047};
inline constexpr Rgb kRecess{0.060, 0.028, 0.035};
inline constexpr Rgb kBrassLight{0.957, 0.839, 0.557};
inline constexpr Rgb kBrass{0.800, 0.627, 0.329};
inline constexpr Rgb kBrassDark{0.427, 0.306, 0.129};
inline constexpr Rgb kCream{0.925, 0.878, 0.776};
inline constexpr Rgb kCreamDim{0.690, 0.620, 0.520};
inline constexpr Rgb kAmber{1.000, 0.690, 0.235};
inline constexpr Rgb kAmberGlow{1.000, 0.820, 0.450};
inline constexpr Rgb kRed{0.960, 0.235, 0.150};
inline constexpr Rgb kInk{0.030, 0.022, 0.024};
}  // namespace colour

// The scale new canvases are made at: a picture drawn in its 1x coordinates
// gets scale times the pixels in each direction, drawn sharp.
void setRenderScale(double scale);
double getRenderScale();

// An ARGB32 image (transparent at first) with a context whose text settings
// are fixed.
class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return context_; }
  cairo_surface_t* surface() const { return surface_; }

 private:
  cairo_surface_t* surface_;
  cairo_t* context_;
};

void setColour(cairo_t* cr, Rgb colour, double alpha = 1.0);
Rgb mix(Rgb a, Rgb b, double t);
Rgb scale(Rgb colour, double factor);

void roundedRect(cairo_t* cr, double x, double y, double width, double height, double radius);

// A brass surface lit from the upper left, filling the current path.
void fillBrass(cairo_t* cr, double x, double y, double width, double height);
// Polished brass lit from above (lettering, strips), filling the current path.
void fillBrassBand(cairo_t* cr, double top, double height);
// A recessed frame around a box: dark inner shadow above, a brass glint below.
void bezel(cairo_t* cr, double x, double y, double width, double height, double radius);
// A brass screw head with a slot at `angle` radians.
void screw(cairo_t* cr, double cx, double cy, double radius, double angle);

enum class Align { kLeft, kCentre, kRight };

struct TextStyle {
  cairo_font_face_t* face = nullptr;
  double size = 9;
  double tracking = 0;  // extra space after each letter, in pixels
};

double textWidth(cairo_t* cr, const TextStyle& style, std::string_view text);
// Draws in the current source; `x` is the left end, centre or right end.
void drawText(cairo_t* cr, const TextStyle& style, std::string_view text, double x, double baseline,
              Align align);
// A panel legend: the text with a soft dark shadow below it.
void printLabel(cairo_t* cr, const TextStyle& style, std::string_view text, double x,
                double baseline, Align align, Rgb ink);

// A small deterministic pseudo-random sequence (the same pictures every build).
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1) {}
  // Uniform in [0, 1).
  double next();

 private:
  std::uint32_t state_;
};

}  // namespace art
