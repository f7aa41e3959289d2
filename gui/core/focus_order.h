// The order in which Tab walks the views that take the keyboard: as text is
// read, line by line from the top and left to right within a line.
#pragma once

#include <vector>

#include "gui/core/crect.h"

class CView;
class CViewContainer;

struct FocusStop {
  CView* view;
  CRect area;  // in frame coordinates
};

// Every view under `root` that wants the focus, in reading order. A view
// starts a new line when its top lies below the middle of the line's first
// view; views at the same place keep the order of the view tree.
std::vector<FocusStop> focusOrder(const CViewContainer& root);

// The area a view covers in frame coordinates.
CRect frameArea(const CView& view);
