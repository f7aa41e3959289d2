/*
 * A modal splash: showNag makes it the frame's modal view and moves it to its modal rectangle.
 * mouse turns left clicks into opening the donation page or closing the splash.
 */
#include "cnag_splash.h"

#include "gui/core/cframe.h"
#include "launch_url.h"
#include "panel_geometry.h"

namespace {

// Click areas in the splash's own coordinates, where its art writes them.
constexpr CRect stripArea(const art::Box& strip) {
  return CRect(strip.x, strip.y, strip.right(), strip.bottom());
}
constexpr CRect kDonationArea = stripArea(art::kDonateStrip);
constexpr CRect kCloseArea = stripArea(art::kCloseStrip);

}  // namespace

CNagSplash::CNagSplash(const CRect& size, CBitmap* bitmap, CRect& modalRect, CPoint& offset)
    : CView(size), modalRect(modalRect), offset(offset) {
  setBackground(bitmap);
  focusWanted = true;
}

void CNagSplash::showNag() {
  CFrame* frame = getFrame();
  if (!frame || !frame->setModalView(this)) return;
  size = modalRect;
  setDirty(true);
}

void CNagSplash::mouse(CDrawContext* context, CPoint& where, long button) {
  if (!mouseEnabled || !(button & kMouseLeft)) return;
  // The click areas are in the splash's own coordinates, so the click is shifted by the modal
  // rectangle's top-left corner.
  const CPoint local(where.h - modalRect.left, where.v - modalRect.top);
  const bool inClose = kCloseArea.pointInside(local);
  if (kDonationArea.pointInside(local)) launch_url(kDonationUrl);
  setDirty(true);
  CFrame* frame = getFrame();
  // Only a click on the close strip goes on; after removeView only the frame, held in a local, is
  // used.
  if (!inClose || !frame) return;
  frame->setModalView(nullptr);
  frame->removeView(this, true);  // this view is gone from here on
  frame->setDirty(true);
  frame->draw(context);
}
