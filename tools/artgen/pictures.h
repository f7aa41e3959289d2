// The panel's pictures, one function each. Every function draws the whole
// bitmap at the size editor/panel_geometry.h gives it.
#pragma once

#include <memory>

#include "tools/artgen/canvas.h"
#include "tools/artgen/fonts.h"

namespace art {

using Picture = std::unique_ptr<Canvas>;

Picture drawBackground(const Fonts& fonts);
Picture drawSliderTrack();
Picture drawSliderHandle();
Picture drawMeter(bool lit);
// Frame i of N shows the value i / (N - 1).
Picture drawSmallKnobStrip();
Picture drawDelayKnobStrip();
Picture drawSyncButton(const Fonts& fonts);
Picture drawModeButton(const Fonts& fonts);
Picture drawSplash(const Fonts& fonts);

}  // namespace art
