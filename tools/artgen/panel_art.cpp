// The panel's background: a dark wine velour face in recessed sections, the
// product name in brass, every control's legend, the bezels around the
// toolkit-drawn displays, the meter scale and a printed signal path.
#include <cmath>
#include <cstdint>
#include <vector>

#include "editor/panel_geometry.h"
#include "tools/artgen/pictures.h"

namespace art {
namespace {

// Sections of the face (recessed plates), in panel pixels.
constexpr Box kFilterSection{4, 56, 190, 166};
// Boxes are x, y, width, height. The delay plate runs from 200 to 300, 6 pixels past the filter
// plate's right edge at 194. The meter plate's right edge at 496 lines up with the mix plate's (4
// + 492).
constexpr Box kDelaySection{200, 56, 100, 166};
constexpr Box kFeedbackSection{306, 56, 128, 166};
constexpr Box kMeterSection{440, 44, 56, 290};
constexpr Box kPathSection{4, 228, 430, 106};
constexpr Box kMixSection{4, 340, 492, 32};

// Fills the whole canvas in three passes: a vertical gradient from velour brightened by 10% down
// to the deep velour, a faint warm radial sheen, and per-pixel grain written straight into the
// image data. The grain pass rewrites every pixel and makes it opaque, so this must run before
// anything else is drawn on the panel.
void drawVelour(Canvas& canvas) {
  cairo_t* cr = canvas.cr();
  cairo_pattern_t* base = cairo_pattern_create_linear(0, 0, 0, kPanelHeight);
  cairo_pattern_add_color_stop_rgb(base, 0, colour::kVelour.r * 1.1, colour::kVelour.g * 1.1,
                                   colour::kVelour.b * 1.1);
  cairo_pattern_add_color_stop_rgb(base, 1, colour::kVelourDeep.r, colour::kVelourDeep.g,
                                   colour::kVelourDeep.b);
  cairo_rectangle(cr, 0, 0, kPanelWidth, kPanelHeight);
  cairo_set_source(cr, base);
  cairo_fill(cr);
  cairo_pattern_destroy(base);
  // The sheen of the pile where the light falls.
  cairo_pattern_t* sheen = cairo_pattern_create_radial(200, 60, 0, 200, 60, 330);
  cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 0.75, 0.7, 0.07);
  cairo_pattern_add_color_stop_rgba(sheen, 1, 1, 0.75, 0.7, 0);
  cairo_rectangle(cr, 0, 0, kPanelWidth, kPanelHeight);
  cairo_set_source(cr, sheen);
  cairo_fill(cr);
  cairo_pattern_destroy(sheen);

  // Fine grain and faint vertical streaks of the pile.
  cairo_surface_t* surface = canvas.surface();
  // Flushing makes cairo finish pending drawing before the pixels are touched directly. mark_dirty
  // at the end tells cairo that the pixels changed outside its own drawing.
  cairo_surface_flush(surface);
  // A fixed seed gives the same grain on every run, so the output depends only on this program.
  Noise noise(0x5eed1234u);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  std::vector<double> streak(width);
  double drift = 0;
  // Each column keeps 0.6 of its left neighbour's offset and adds a fresh random term, so nearby
  // columns shift alike and read as vertical streaks. An offset of 1.0 followed by a term of 0.4
  // gives 1.0 again.
  for (double& s : streak) {
    drift = drift * 0.6 + (noise.next() - 0.5) * 2.0;
    s = drift;
  }
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    // Each pixel is read as a native 32-bit word, the way cairo's 32-bit image formats store it.
    // Red is in bits 16-23, green in 8-15 and blue in 0-7, which bits = 16 - 8 * channel steps
    // through.
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      const double shift = (noise.next() - 0.5) * 5.0 + streak[x];
      std::uint32_t pixel = row[x];
      std::uint32_t out = 0xFF000000u;
      for (int channel = 0; channel < 3; ++channel) {
        const int bits = 16 - 8 * channel;
        // Red carries most of the grain: the pile is red.
        const double weight = channel == 0 ? 1.0 : 0.55;
        // Red 120 with a shift of 3.2 becomes 123.2 and rounds to 123. Green gets 0.55 of the
        // shift, which is 1.76. Every result is clamped to 0-255 before rounding.
        const double value = double((pixel >> bits) & 0xFF) + shift * weight;
        out |= std::uint32_t(std::lround(std::fmin(255, std::fmax(0, value)))) << bits;
      }
      row[x] = out;
    }
  }
  cairo_surface_mark_dirty(surface);
}

// Draws a translucent dark plate with radius-5 corners, a faint brass rim and a dark line along
// the top edge.
void drawSection(cairo_t* cr, const Box& box) {
  roundedRect(cr, box.x, box.y, box.width, box.height, 5);
  setColour(cr, colour::kRecess, 0.45);
  cairo_fill(cr);
  // Lit lower edge, shaded upper edge: the plate sits a little deeper.
  roundedRect(cr, box.x + 0.5, box.y + 0.5, box.width - 1, box.height - 1, 4.5);
  cairo_set_line_width(cr, 1);
  setColour(cr, colour::kBrass, 0.22);
  cairo_stroke(cr);
  cairo_move_to(cr, box.x + 5, box.y + 1.5);
  cairo_line_to(cr, box.right() - 5, box.y + 1.5);
  setColour(cr, colour::kInk, 0.55);
  cairo_stroke(cr);
}

// Draws the title twice. First it is drawn as dark text offset by (0.6, 1.4). Then its glyph
// outlines are left on the path for fillBrassBand, over a band that starts 20 above the baseline
// and is 22 pixels tall. After that come the subtitle, the captions over the mode and tempo-sync
// controls, and a right-aligned brass label.
void drawHeader(cairo_t* cr, const Fonts& fonts) {
  const TextStyle logo{fonts.logo, 27, 0.4};
  const double left = 12;
  const double baseline = 36;
  // Engraved brass lettering: a dark cut below, the metal on top.
  setColour(cr, colour::kInk, 0.8);
  drawText(cr, logo, "Brassvelour", left + 0.6, baseline + 1.4, Align::kLeft);
  cairo_set_font_face(cr, logo.face);
  cairo_set_font_size(cr, logo.size);
  // Building the outline one glyph at a time lets each advance carry the style's 0.4 tracking. A
  // single cairo_text_path call would place the letters at their plain advances. Each char of the
  // ASCII title is one glyph.
  double pen = left;
  for (char letter : std::string_view("Brassvelour")) {
    const char glyph[2] = {letter, 0};
    cairo_text_extents_t extents;
    cairo_text_extents(cr, glyph, &extents);
    cairo_move_to(cr, pen, baseline);
    cairo_text_path(cr, glyph);
    pen += extents.x_advance + logo.tracking;
  }
  fillBrassBand(cr, baseline - 20, 22);
  const TextStyle subtitle{fonts.sansBold, 7, 2.4};
  printLabel(cr, subtitle, "STEREO DELAY", left + 1, 48, Align::kLeft, colour::kCreamDim);

  const TextStyle caption{fonts.sansBold, 7, 1.2};
  printLabel(cr, caption, "GLIDE", modeButtonBox().centreX(), 21, Align::kCentre,
             colour::kCreamDim);
  // Centred between the sync button's left edge and the resolution menu's right edge, so one
  // caption heads both controls.
  printLabel(cr, caption, "TEMPO SYNC", (kSyncButton.x + kResolutionMenu.right()) / 2.0, 21,
             Align::kCentre, colour::kCreamDim);
  const TextStyle maker{fonts.logo, 11, 1.5};
  printLabel(cr, maker, "VORN", kPanelWidth - 8, 21, Align::kRight, colour::kBrass);
}

// Each small-knob legend is centred on its knob's box, with its baseline 5 pixels above the knob's
// y. The delay knob gets a larger, wider-tracked style placed 6 pixels above.
void drawKnobLabels(cairo_t* cr, const Fonts& fonts) {
  const TextStyle label{fonts.sansBold, 8.5, 0.8};
  struct Legend {
    Point knob;
    const char* text;
  };
  const Legend legends[] = {{kCutoffKnob, "CUTOFF"},         {kResonanceKnob, "RESONANCE"},
                            {kSaturationKnob, "SATURATION"}, {kITimeKnob, "ITIME"},
                            {kFeedbackKnob, "FEEDBACK"},     {kMaxKnob, "MAX"}};
  for (const Legend& legend : legends)
    printLabel(cr, label, legend.text, smallKnobBox(legend.knob).centreX(), legend.knob.y - 5,
               Align::kCentre, colour::kCream);
  const TextStyle big{fonts.sansBold, 10.5, 2.0};
  printLabel(cr, big, "DELAY", delayKnobBox().centreX(), kDelayKnob.y - 6, Align::kCentre,
             colour::kCream);
}

// Every box comes from the shared panel geometry, so the frames land exactly where the
// toolkit-drawn controls and the two meters sit.
void drawBezels(cairo_t* cr) {
  for (const Box& box :
       {modeButtonBox(), syncButtonBox(), kResolutionMenu, kDelayReadout, kMaxReadout, sliderBox()})
    bezel(cr, box.x, box.y, box.width, box.height, 1.5);
  for (Point meter : {kInMeter, kOutMeter}) {
    const Box box = meterBox(meter);
    bezel(cr, box.x, box.y, box.width, box.height, 1.5);
  }
}

// Level marks beside the input meter: the meters show the 60 dB below full
// scale, linearly in decibels.
void drawMeterScale(cairo_t* cr, const Fonts& fonts) {
  const TextStyle label{fonts.sansBold, 8, 0.6};
  const double inCentre = meterBox(kInMeter).centreX();
  const double outCentre = meterBox(kOutMeter).centreX();
  printLabel(cr, label, "IN", inCentre, kInMeter.y - 6, Align::kCentre, colour::kCream);
  printLabel(cr, label, "OUT", outCentre + 1, kInMeter.y - 6, Align::kCentre, colour::kCream);
  const TextStyle digits{fonts.sans, 7, 0};
  for (int db : {0, 6, 12, 24, 36, 48, 60}) {
    // With a meter 120 pixels tall, -24 dB sits 120 * 24 / 60 = 48 pixels below the top.
    const double y = kInMeter.y + kMeterHeight * db / 60.0;
    // The baseline sits 2.5 below the mark so the digits centre on it. It is clamped to at least 5
    // below the meter top so 0 stays inside, and to no lower than the bottom, where -60 ends.
    const double baseline =
        std::fmin(std::fmax(y + 2.5, kInMeter.y + 5.0), kInMeter.y + kMeterHeight);
    printLabel(cr, digits, std::to_string(db == 0 ? 0 : -db), kInMeter.x - 3.5, baseline,
               Align::kRight, colour::kCreamDim);
  }
  printLabel(cr, digits, "dB", kInMeter.x - 3.5, kInMeter.y + kMeterHeight + 11, Align::kRight,
             colour::kCreamDim);
}

// The effect's signal path printed on the panel, as on a studio unit: input
// minus the fed-back filter output, saturation, delay, filter, saturation,
// and the dry/wet mix.
void drawSignalPath(cairo_t* cr, const Fonts& fonts) {
  const Box& area = kPathSection;
  const double line = area.y + 58;
  const double boxHeight = 16;
  const TextStyle boxText{fonts.sansBold, 7, 0.7};
  const TextStyle legend{fonts.sansBold, 7, 0.9};
  const Rgb ink = scale(colour::kBrass, 0.95);
  struct Stage {
    const char* name;
    double left;
    double width;
  };
  const Stage stages[] = {
      {"SAT", 92, 34}, {"DELAY", 146, 50}, {"FILTER", 216, 52}, {"SAT", 288, 34}, {"MIX", 346, 36}};
  const double node = 66;
  const double nodeRadius = 6;
  const double inX = 20;
  const double outX = 414;

  printLabel(cr, legend, "SIGNAL PATH", area.x + 10, area.y + 13, Align::kLeft,
             scale(colour::kCreamDim, 0.8));
  cairo_set_line_width(cr, 1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  // Draws a filled triangle with its tip at (x, y), pointing along (dx, dy), 5 long and 5 wide.
  // For (1, 0) the back corners are (x - 5, y + 2.5) and (x - 5, y - 2.5).
  auto arrowHead = [&](double x, double y, double dx, double dy) {
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x - dx * 5 - dy * 2.5, y - dy * 5 + dx * 2.5);
    cairo_line_to(cr, x - dx * 5 + dy * 2.5, y - dy * 5 - dx * 2.5);
    cairo_close_path(cr);
    setColour(cr, ink);
    cairo_fill(cr);
  };
  auto wire = [&](double x0, double y0, double x1, double y1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    setColour(cr, ink, 0.85);
    cairo_stroke(cr);
  };

  printLabel(cr, boxText, "IN", inX, line + 2.5, Align::kLeft, colour::kCream);
  wire(inX + 12, line + 0.5, node - nodeRadius - 1, line + 0.5);
  arrowHead(node - nodeRadius, line + 0.5, 1, 0);
  cairo_arc(cr, node + 0.5, line + 0.5, nodeRadius, 0, 2 * M_PI);
  setColour(cr, ink);
  cairo_stroke(cr);
  // A summing junction; the feedback enters it with a minus sign.
  wire(node - 3, line + 0.5, node + 4, line + 0.5);
  wire(node + 0.5, line - 3, node + 0.5, line + 4);
  double x = node + nodeRadius;
  // Each stage gets a wire from where the previous one ended, an arrow tip at its left edge, a
  // filled box and a centred name. x then moves to 1 past the box's right edge. After the first
  // SAT (left 92, width 34), the next wire runs from 127 to DELAY's arrow at 145.
  for (const Stage& stage : stages) {
    wire(x, line + 0.5, stage.left - 1, line + 0.5);
    arrowHead(stage.left, line + 0.5, 1, 0);
    roundedRect(cr, stage.left + 0.5, line - boxHeight / 2 + 0.5, stage.width, boxHeight, 2);
    setColour(cr, colour::kRecess, 0.8);
    cairo_fill_preserve(cr);
    setColour(cr, ink);
    cairo_stroke(cr);
    setColour(cr, colour::kCream);
    drawText(cr, boxText, stage.name, stage.left + stage.width / 2 + 0.5, line + 3, Align::kCentre);
    x = stage.left + stage.width + 1;
  }
  wire(x, line + 0.5, outX - 2, line + 0.5);
  arrowHead(outX - 1, line + 0.5, 1, 0);
  printLabel(cr, boxText, "OUT", outX + 1, line + 2.5, Align::kLeft, colour::kCream);

  // Feedback from the filter's output back to the input node.
  const double tap = 278.5;
  const double low = line + 28.5;
  cairo_arc(cr, tap, line + 0.5, 1.8, 0, 2 * M_PI);
  setColour(cr, ink);
  cairo_fill(cr);
  wire(tap, line + 0.5, tap, low);
  wire(tap, low, node + 0.5, low);
  wire(node + 0.5, low, node + 0.5, line + nodeRadius + 2);
  arrowHead(node + 0.5, line + nodeRadius + 1, 0, -1);
  printLabel(cr, legend, "FEEDBACK", (tap + node) / 2, low - 4, Align::kCentre, colour::kCreamDim);
  // This short cream dash beside the incoming feedback is the minus sign.
  cairo_move_to(cr, node + 5, line + 14.5);
  cairo_line_to(cr, node + 10, line + 14.5);
  setColour(cr, colour::kCream);
  cairo_stroke(cr);

  // The dry signal around everything into the mix.
  const double high = line - 27.5;
  // The dry tap sits on the input wire before the node. The mix centre is 346 + 36 / 2 + 0.5 =
  // 364.5, where the downward arrow meets the top of the MIX box.
  const double dryTap = 44.5;
  const double mixCentre = stages[4].left + stages[4].width / 2 + 0.5;
  cairo_arc(cr, dryTap, line + 0.5, 1.8, 0, 2 * M_PI);
  setColour(cr, ink);
  cairo_fill(cr);
  wire(dryTap, line + 0.5, dryTap, high);
  wire(dryTap, high, mixCentre, high);
  wire(mixCentre, high, mixCentre, line - boxHeight / 2 - 1);
  arrowHead(mixCentre, line - boxHeight / 2, 0, 1);
  printLabel(cr, legend, "DRY", (dryTap + mixCentre) / 2, high - 4, Align::kCentre,
             colour::kCreamDim);
}

void drawMixLegends(cairo_t* cr, const Fonts& fonts) {
  const Box slider = sliderBox();
  const double baseline = slider.y - 5;
  const TextStyle label{fonts.sansBold, 8.5, 0.8};
  printLabel(cr, label, "DRY/WET", slider.centreX(), baseline, Align::kCentre, colour::kCream);
  const TextStyle ends{fonts.sansBold, 7, 1.0};
  // The mix slider has its origin at the right: all wet at the left end.
  printLabel(cr, ends, "WET", slider.x + 1, baseline, Align::kLeft, colour::kCreamDim);
  printLabel(cr, ends, "DRY", slider.right() - 1, baseline, Align::kRight, colour::kCreamDim);
}

}  // namespace

// Order matters. The velour pass rewrites every pixel, so it comes first. The recessed sections go
// over it, and text, bezels, the meter scale and the diagram go on top. Ownership of the canvas
// passes to the caller.
Picture drawBackground(const Fonts& fonts) {
  auto panel = std::make_unique<Canvas>(kPanelWidth, kPanelHeight);
  cairo_t* cr = panel->cr();
  drawVelour(*panel);
  for (const Box& section :
       {kFilterSection, kDelaySection, kFeedbackSection, kMeterSection, kPathSection, kMixSection})
    drawSection(cr, section);
  drawHeader(cr, fonts);
  drawKnobLabels(cr, fonts);
  drawBezels(cr);
  drawMeterScale(cr, fonts);
  drawSignalPath(cr, fonts);
  drawMixLegends(cr, fonts);
  return panel;
}

}  // namespace art
