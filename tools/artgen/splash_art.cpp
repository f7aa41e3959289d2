// The splash shown over the panel when the editor opens: the product name, a
// donation strip and a close strip exactly where their click areas lie.
#include <cmath>

#include "editor/panel_geometry.h"
#include "tools/artgen/pictures.h"

namespace art {
namespace {

// Fills a rounded strip and centres its text 8 pixels below the top. A brass strip is filled
// through fillBrassBand and gets dark text. A plain strip gets a dark fill, an inset brass rim and
// cream text.
void drawStrip(cairo_t* cr, const TextStyle& style, const Box& strip, const char* text,
               bool brass) {
  roundedRect(cr, strip.x, strip.y, strip.width, strip.height, 2);
  if (brass) {
    fillBrassBand(cr, strip.y, strip.height);
    setColour(cr, colour::kInk);
  } else {
    setColour(cr, colour::kInk, 0.85);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    setColour(cr, colour::kBrass, 0.6);
    roundedRect(cr, strip.x + 0.5, strip.y + 0.5, strip.width - 1, strip.height - 1, 1.5);
    cairo_stroke(cr);
    setColour(cr, colour::kCream);
  }
  drawText(cr, style, text, strip.centreX(), strip.y + 8, Align::kCentre);
}

}  // namespace

// The whole plate is first filled with brass. The velour gradient then covers it inset by 2
// pixels, which leaves a 2-pixel brass rim. The title is drawn as a dark offset copy, then as an
// outline filled by fillBrassBand. The strips are drawn from the same boxes the click areas use.
Picture drawSplash(const Fonts& fonts) {
  auto splash = std::make_unique<Canvas>(kSplashWidth, kSplashHeight);
  cairo_t* cr = splash->cr();
  const double w = kSplashWidth;
  const double h = kSplashHeight;
  // A brass-rimmed plate.
  roundedRect(cr, 0, 0, w, h, 6);
  fillBrass(cr, 0, 0, w, h);
  cairo_pattern_t* plate = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(plate, 0, colour::kVelour.r, colour::kVelour.g,
                                   colour::kVelour.b);
  cairo_pattern_add_color_stop_rgb(plate, 1, colour::kVelourDeep.r, colour::kVelourDeep.g,
                                   colour::kVelourDeep.b);
  roundedRect(cr, 2, 2, w - 4, h - 4, 4.5);
  cairo_set_source(cr, plate);
  cairo_fill(cr);
  cairo_pattern_destroy(plate);

  const TextStyle title{fonts.logo, 17, 0};
  setColour(cr, colour::kInk, 0.8);
  drawText(cr, title, "Brassvelour", 15.5, 22.8, Align::kLeft);
  cairo_set_font_face(cr, title.face);
  cairo_set_font_size(cr, title.size);
  // The title's tracking is 0, so one cairo_text_path call matches the shadow's letter spacing.
  cairo_move_to(cr, 15, 22);
  cairo_text_path(cr, "Brassvelour");
  fillBrassBand(cr, 9, 14);
  const TextStyle subtitle{fonts.sansBold, 7, 2.0};
  printLabel(cr, subtitle, "STEREO DELAY", w - 15, 21, Align::kRight, colour::kCreamDim);

  const TextStyle strip{fonts.sansBold, 8.5, 0.3};
  drawStrip(cr, strip, kDonateStrip, "Enjoying Brassvelour? Click here to donate", true);
  drawStrip(cr, strip, kCloseStrip, "Close this window and start playing", false);

  const TextStyle note{fonts.sans, 8, 0.2};
  printLabel(cr, note, "Delay, resonant filter and saturation in one feedback loop,", w / 2, 76,
             Align::kCentre, colour::kCreamDim);
  printLabel(cr, note, "with tempo sync from 1/128 to whole notes.", w / 2, 88, Align::kCentre,
             colour::kCreamDim);
  return splash;
}

}  // namespace art
