/*
 * Renders the panel the way the editor would show it, loading each bitmap through CBitmap and
 * drawing with the toolkit's CDrawContext onto a cairo ARGB32 surface the size of the panel.
 * writePanelPreviews paints the background, knobs, slider, meters, buttons and text displays at
 * fixed sample values and saves that. It then draws the splash over the same surface and saves
 * again. The draw helpers repeat each control's own arithmetic for choosing a strip frame, a meter
 * split or a handle position.
 */
#include "preview.h"

#include <cairo.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "editor/panel_geometry.h"
#include "gui/core/cbitmap.h"
#include "gui/core/cdraw_context.h"

namespace {

struct BitmapDeleter {
  // Releases each bitmap through forget instead of delete.
  void operator()(CBitmap* bitmap) const { bitmap->forget(); }
};
using Bitmap = std::unique_ptr<CBitmap, BitmapDeleter>;

CRect boxRect(const art::Box& box) { return CRect(box.x, box.y, box.right(), box.bottom()); }

// Picks the strip frame as the animated knob does for `value`.
void drawKnob(CDrawContext* context, CBitmap* strip, art::Box box, int frames, float value) {
  CRect rect = boxRect(box);
  // Truncates toward zero: on a 101-frame strip, value 0.25 gives frame 25, and 0 and 1 give the
  // first and last frames.
  const long frame = long(value * float(frames - 1));
  // The source offset moves down frame × box height rows, to the top of that frame in the stacked
  // strip.
  strip->drawTransparent(context, rect, CPoint(0, frame * box.height));
}

// The lit part rises from the bottom by whole lights, as the meter draws it.
void drawMeter(CDrawContext* context, CBitmap* on, CBitmap* off, art::Point at, int litLights) {
  const art::Box box = art::meterBox(at);
  // Integer division rounds the unlit part's height down: for a 160-pixel box of 16 lights, 12 lit
  // gives split 40.
  const long split = box.height * (art::kMeterLights - litLights) / art::kMeterLights;
  CRect offRect(box.x, box.y, box.right(), box.y + split);
  CRect onRect(box.x, box.y + split, box.right(), box.bottom());
  off->draw(context, offRect, CPoint(0, 0));
  // The lit image is read from the same row offset, so each light keeps its place in the picture.
  on->draw(context, onRect, CPoint(0, split));
}

void drawButton(CDrawContext* context, CBitmap* image, art::Box box, bool second) {
  CRect rect = boxRect(box);
  // The second state sits one box height below the first in the image.
  image->draw(context, rect, CPoint(0, second ? box.height : 0));
}

// The black text boxes the toolkit draws for the menu and the read-outs.
void drawDisplay(CDrawContext* context, art::Box box, CFont font, const char* text) {
  const CRect rect = boxRect(box);
  context->setFillColor(kBlackCColor);
  context->fillRect(rect);
  context->setFrameColor(kBlackCColor);
  context->drawRect(rect);
  context->setFont(font);
  context->setFontColor(kWhiteCColor);
  context->drawString(text, rect, 0, kAlignCenter);
}

bool savePng(cairo_surface_t* surface, const std::string& path) {
  return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool writePanelPreviews(const std::string& folder) {
  Bitmap background(new CBitmap(1000)), track(new CBitmap(1004)), handle(new CBitmap(1005));
  Bitmap meterOn(new CBitmap(1006)), meterOff(new CBitmap(1007)), knob(new CBitmap(1008));
  Bitmap sync(new CBitmap(1009)), delayKnob(new CBitmap(1010)), mode(new CBitmap(1011));
  Bitmap splash(new CBitmap(1012));
  for (CBitmap* bitmap :
       {background.get(), track.get(), handle.get(), meterOn.get(), meterOff.get(), knob.get(),
        sync.get(), delayKnob.get(), mode.get(), splash.get()})
    if (!bitmap->isLoaded()) return false;

  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, art::kPanelWidth, art::kPanelHeight);
  // The context draws straight into surface; it is released with forget after both saves and
  // before the surface is destroyed.
  auto* context = new CDrawContext(nullptr, surface, nullptr);
  CRect whole(0, 0, art::kPanelWidth, art::kPanelHeight);
  background->draw(context, whole, CPoint(0, 0));

  drawKnob(context, delayKnob.get(), art::delayKnobBox(), art::kDelayKnobFrames, 0.5f);
  const struct {
    art::Point at;
    float value;
  } knobs[] = {{art::kCutoffKnob, 1.0f}, {art::kResonanceKnob, 0.3f}, {art::kSaturationKnob, 0.0f},
               {art::kITimeKnob, 0.5f},  {art::kFeedbackKnob, 0.62f}, {art::kMaxKnob, 0.25f}};
  for (const auto& k : knobs)
    drawKnob(context, knob.get(), art::smallKnobBox(k.at), art::kSmallKnobFrames, k.value);

  // Mix at 0.5: the handle's left edge at truncate((1 - value) x travel), clamped to 1.
  const art::Box slider = art::sliderBox();
  CRect trackRect = boxRect(slider);
  track->draw(context, trackRect, CPoint(0, 0));
  // The handle moves over the track width less its own width and one pixel: a 100-pixel track with
  // a 20-pixel handle gives travel 79 and, at 0.5, a left edge of 39.
  const long travel = slider.width - art::kSliderHandleWidth - 1;
  const long left = std::max(1L, long(0.5f * float(travel)));
  CRect handleRect(slider.x + left, slider.y, slider.x + left + art::kSliderHandleWidth,
                   slider.y + art::kSliderHandleHeight);
  handle->drawTransparent(context, handleRect, CPoint(0, 0));

  drawMeter(context, meterOn.get(), meterOff.get(), art::kInMeter, 12);
  drawMeter(context, meterOn.get(), meterOff.get(), art::kOutMeter, 9);
  drawButton(context, sync.get(), art::syncButtonBox(), true);
  drawButton(context, mode.get(), art::modeButtonBox(), false);
  drawDisplay(context, art::kResolutionMenu, kFontNormal, "1/16");
  drawDisplay(context, art::kDelayReadout, kFontVerySmall, "500.0000");
  drawDisplay(context, art::kMaxReadout, kFontVerySmall, "1000.000");
  context->synchronizeCGContext();

  std::filesystem::create_directories(folder);
  // The first file is saved before the splash is drawn, so it shows only the controls.
  bool written = savePng(surface, folder + "/preview-panel.png");
  CRect splashRect = boxRect(art::splashBox());
  splash->draw(context, splashRect, CPoint(0, 0));
  context->synchronizeCGContext();
  // savePng comes before the && so the second file is still attempted when the first failed.
  written = savePng(surface, folder + "/preview.png") && written;
  context->forget();
  cairo_surface_destroy(surface);
  return written;
}
