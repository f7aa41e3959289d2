// A passive bar meter of a fixed number of lights: part of an image with all
// lights on is shown over an image with all lights off. The shown level falls
// by at most decreaseStep per redraw. When only the level moved, a redraw
// covers just the lights that changed, and nothing when none did.
#pragma once

#include "gui/controls/ccontrol.h"
#include "gui/controls/cslider.h"

class COffscreenContext;

class CVuMeter : public CControl {
 public:
  // `style` takes the slider's orientation bits: kHorizontal for a bar growing
  // to the right, otherwise (kVertical) a bar growing upwards.
  CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, long ledCount,
           long style = kVertical);
  ~CVuMeter() override;

  void draw(CDrawContext* context) override;
  void update(CDrawContext* context) override;
  // Only forces a redraw; the shown level (oldValue) stays, so the decay goes on.
  void setDirty(const bool val = true) override;
  bool attached(CView* parent) override;
  bool removed(CView* parent) override;
  bool isTypeOf(const char* name) const override;

  virtual void setDecreaseStepValue(float val) { decreaseStep = val; }
  void setUseOffscreen(bool val = true) { useOffscreen = val; }
  // Lights lit at the shown level.
  long litCount() const;

 protected:
  void createOffscreen();
  void releaseOffscreen();
  void resetRects();
  // The level the next redraw shows: the value, or the shown level fallen by
  // one step when the value lies below it.
  float nextShownLevel();
  // Where the lit part starts in the images, for a shown level: from the
  // left for a horizontal bar (its right edge), from the top otherwise.
  std::int32_t litEdge(float shown) const;

  CBitmap* onBitmap = nullptr;
  CBitmap* offBitmap = nullptr;
  COffscreenContext* offscreen = nullptr;
  long ledCount = 0;
  long style = 0;
  float decreaseStep = 0.1f;
  bool useOffscreen = false;
  CRect rectOn;
  CRect rectOff;
  std::int32_t drawnEdge = -1;  // the lit edge on screen; -1 before the first draw
};
