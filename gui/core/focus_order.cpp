/*
 * Builds the Tab order for a view tree. collect walks the tree depth-first in child order, adding
 * each view that wants the focus and then descending into it if it is a container. focusOrder then
 * sorts the views by top edge, cuts the result into lines and sorts each line by left edge.
 */
#include "gui/core/focus_order.h"

#include <algorithm>

#include "gui/core/cview_container.h"

namespace {

void collect(const CViewContainer& container, std::vector<FocusStop>& stops) {
  for (long i = 0; i < container.getNbViews(); ++i) {
    CView* view = container.getView(i);
    if (!view) continue;
    if (view->wantsFocus()) stops.push_back({view, frameArea(*view)});
    if (view->isTypeOf("CViewContainer")) collect(*static_cast<CViewContainer*>(view), stops);
  }
}

}  // namespace

CRect frameArea(const CView& view) {
  CRect area;
  view.getViewSize(area);
  CPoint origin(0, 0);
  view.localToFrame(origin);
  return area.offset(origin.h, origin.v);
}

std::vector<FocusStop> focusOrder(const CViewContainer& root) {
  std::vector<FocusStop> stops;
  collect(root, stops);
  // Stable, so views with the same top keep tree order; the per-line sort below relies on this.
  std::stable_sort(stops.begin(), stops.end(),
                   [](const FocusStop& a, const FocusStop& b) { return a.area.top < b.area.top; });
  for (auto line = stops.begin(); line != stops.end();) {
    // A line ends at the first view whose top passes the middle of the line's first view. For
    // example, a first view with top 10 and height 20 gives a middle of 20: a view with top 20
    // stays in the line, and one with top 21 starts the next.
    const std::int32_t middle = line->area.top + line->area.height() / 2;
    auto end = std::find_if(line + 1, stops.end(),
                            [middle](const FocusStop& stop) { return stop.area.top > middle; });
    std::stable_sort(line, end, [](const FocusStop& a, const FocusStop& b) {
      return a.area.left < b.area.left;
    });
    line = end;
  }
  return stops;
}
