// The mark around the view that has the keyboard: a thin warm ring with a
// dark edge under it, so that it reads on dark panels and on light art alike.
#pragma once

#include "gui/core/crect.h"

class CDrawContext;

// Draws the ring just inside `area` (in the context's view coordinates).
void drawFocusRing(CDrawContext* context, const CRect& area);
