/*
 * Draws a level meter by splitting the control between an "on" image and an "off" image at an edge
 * quantised to whole lights. nextShownLevel decays the shown level (oldValue) towards value, and
 * litEdge turns it into a pixel edge. draw paints both images on either side of that edge,
 * directly or through an offscreen buffer. update compares the new edge with drawnEdge, the one on
 * screen, and redraws only the strip between them, or nothing. The bitmaps and the offscreen
 * context are reference-counted and released in the destructor.
 */
#include "gui/controls/cvu_meter.h"

#include <algorithm>
#include <cstring>

#include "gui/core/cbitmap.h"
#include "gui/core/cdraw_context.h"
#include "gui/core/coffscreen_context.h"

namespace {

// Normalises a rectangle: for example, (10,50,0,20) becomes (0,20,10,50).
CRect ordered(const CRect& r) {
  return CRect(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
               std::max(r.top, r.bottom));
}

}  // namespace

CVuMeter::CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, long ledCount,
                   long style)
    : CControl(size, nullptr, 0, nullptr),
      onBitmap(onBitmap),
      offBitmap(offBitmap),
      ledCount(ledCount),
      style(style) {
  if (onBitmap) onBitmap->remember();
  if (offBitmap) offBitmap->remember();
  // Until attached, both images cover the whole control in frame coordinates.
  rectOn = rectOff = ordered(size);
}

CVuMeter::~CVuMeter() {
  releaseOffscreen();
  if (onBitmap) onBitmap->forget();
  if (offBitmap) offBitmap->forget();
}

bool CVuMeter::isTypeOf(const char* name) const {
  return (name && std::strcmp(name, "CVuMeter") == 0) || CControl::isTypeOf(name);
}

// update reads this dirty field as a request for a full redraw.
void CVuMeter::setDirty(const bool val) { dirty = val; }

void CVuMeter::releaseOffscreen() {
  if (offscreen) offscreen->forget();
  offscreen = nullptr;
}

void CVuMeter::resetRects() {
  // With a buffer the images are drawn at its origin; otherwise they are drawn at the control's
  // place in the frame.
  rectOn = rectOff =
      useOffscreen ? ordered(CRect(0, 0, size.width(), size.height())) : ordered(size);
}

void CVuMeter::createOffscreen() {
  // Transparent, not black: where the images leave gaps or carry alpha, the
  // meter shows what lies behind it.
  offscreen = new COffscreenContext(parentFrame, size.width(), size.height(), kTransparentCColor);
}

bool CVuMeter::attached(CView*) {
  // Any old buffer is dropped, because it was made for the previous parent frame. drawnEdge is
  // reset so the next update redraws everything.
  releaseOffscreen();
  if (useOffscreen) createOffscreen();
  resetRects();
  drawnEdge = -1;
  return true;
}

bool CVuMeter::removed(CView*) {
  releaseOffscreen();
  return true;
}

long CVuMeter::litCount() const {
  // No lights means none are lit, and no arithmetic is done on a zero count.
  if (ledCount <= 0) return 0;
  const float shown = std::clamp(oldValue, std::min(vmin, vmax), std::max(vmin, vmax));
  // For example, with 10 lights, vmax 1 and shown 0.34, horizontal gives round(3.4) = 3. Vertical
  // gives 10 minus round(6.6), also 3.
  if (style & kHorizontal) return static_cast<long>(shown * ledCount + 0.5f);
  return ledCount - static_cast<long>(ledCount * (vmax - shown) + 0.5f);
}

float CVuMeter::nextShownLevel() {
  bounceValue();
  // The level falls at most decreaseStep per redraw; a NaN shown level restarts.
  float shown = std::max(value, oldValue - decreaseStep);
  // Only NaN is unequal to itself. With oldValue 0.8, step 0.1 and value 0.2, the next level is
  // 0.7; a value of 0.9 shows at once.
  if (!(shown == shown)) shown = value;
  return std::clamp(shown, std::min(vmin, vmax), std::max(vmin, vmax));
}

std::int32_t CVuMeter::litEdge(float shown) const {
  // Without lights there is nothing to quantise to: all lights stay off.
  const long lights = std::max(ledCount, 0L);
  if (style & kHorizontal) {
    const long n = static_cast<long>(shown * lights + 0.5f);
    // This is the lit width. For example, 3 of 10 lights on an image 200 wide give x 60.
    return lights ? static_cast<std::int32_t>(static_cast<float>(n) / lights * onBitmap->getWidth())
                  : 0;
  }
  // This is the top of the lit part. For example, 10 lights, vmax 1, shown 0.34 and height 200
  // give 7 unlit lights and y 140. With no lights the edge is the full height, so nothing is lit.
  const long n = lights ? static_cast<long>(lights * (vmax - shown) + 0.5f) : 0;
  return lights ? static_cast<std::int32_t>(static_cast<float>(n) / lights * onBitmap->getHeight())
                : static_cast<std::int32_t>(onBitmap->getHeight());
}

void CVuMeter::update(CDrawContext* context) {
  if (!isDirty()) return;
  // A forced redraw, or nothing known about what the screen shows: all of it.
  if (dirty || !context || !onBitmap || drawnEdge < 0) {
    CControl::update(context);
    return;
  }
  const float shown = nextShownLevel();
  const std::int32_t edge = litEdge(shown);
  if (edge == drawnEdge) {
    // The same lights as before: the level moves on, the screen stays.
    oldValue = shown;
    return;
  }
  // Only the band between the old and new edges changed. For example, edges 60 and 100 give x from
  // size.left + 60 to size.left + 100.
  const std::int32_t from = std::min(edge, drawnEdge), to = std::max(edge, drawnEdge);
  CRect changed = style & kHorizontal
                      ? CRect(size.left + from, size.top, size.left + to, size.bottom)
                      : CRect(size.left, size.top + from, size.right, size.top + to);
  // The edge comes from the image size, so the band is cut to the control.
  changed.bound(size);
  // Nothing visible changes, so the state moves on without drawing.
  if (changed.isEmpty()) {
    oldValue = shown;
    drawnEdge = edge;
    return;
  }
  redrawRect(context, changed);
  // The rest of the meter already shows this level.
  setDirty(false);
}

void CVuMeter::draw(CDrawContext* context) {
  if (!onBitmap) return;
  const float shown = nextShownLevel();
  // Stored before painting, so the next pass decays from this level.
  oldValue = shown;

  CDrawContext* target = context;
  if (useOffscreen) {
    // The buffer is created here when offscreen use was switched on after attach.
    if (!offscreen) {
      createOffscreen();
      resetRects();
    }
    target = offscreen;
    // Each pass starts from a clear buffer, so that no old light remains.
    if (cairo_t* cr = offscreen->beginCairo()) {
      cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
      cairo_paint(cr);
      offscreen->releaseCairo(cr);
    }
  }

  const std::int32_t edge = litEdge(shown);
  drawnEdge = edge;
  CPoint onOffset, offOffset;
  // Horizontal puts "on" left of the edge and "off" right of it, with the off image's source
  // shifted to line up. Vertical puts "off" above and "on" below, with the on image's source
  // shifted down.
  if (style & kHorizontal) {
    std::int32_t x = edge;
    offOffset = CPoint(x, 0);
    // Only the target rectangles need frame coordinates; the source offsets stay in image
    // coordinates.
    if (!useOffscreen) x += size.left;
    rectOff.left = x;
    rectOn.right = x;
  } else {
    std::int32_t y = edge;
    onOffset = CPoint(0, y);
    if (!useOffscreen) y += size.top;
    rectOff.bottom = y;
    rectOn.top = y;
  }
  if (offBitmap) {
    if (transparencyEnabled)
      offBitmap->drawTransparent(target, rectOff, offOffset);
    else
      offBitmap->draw(target, rectOff, offOffset);
  }
  if (transparencyEnabled)
    onBitmap->drawTransparent(target, rectOn, onOffset);
  else
    onBitmap->draw(target, rectOn, onOffset);

  // Copies the finished buffer to the control's place in one step.
  if (useOffscreen) offscreen->copyFrom(context, size, CPoint(0, 0));
  setDirty(false);
}
