// The areas of a run of Expose events (each tells how many more follow),
// gathered so that the run is drawn once.
#pragma once

#include <optional>

#include "gui/core/crect.h"

class ExposeMerge {
 public:
  // Adds one event's area; the whole run's area when it was the run's last
  // event (`following` is 0), else nothing.
  std::optional<CRect> add(const CRect& area, int following) {
    pending = enclosing(pending, area);
    if (following > 0) return std::nullopt;
    const CRect run = pending;
    pending = CRect();
    return run;
  }

 private:
  CRect pending;
};
