// A view that records what reaches it, for dispatch tests.
#pragma once

#include <string>
#include <vector>

#include "gui/core/cdraw_context.h"
#include "gui/core/cview.h"

// Draws as a solid fill of `colour` over its whole rect, and appends the name of each event it
// receives to `events` in arrival order, so a test can check both painting and which view a
// dispatch reached.
class ViewProbe : public CView {
 public:
  // `destroyed`, when given, is a counter the destructor increments, so a test can see when
  // dropping references actually deletes the view.
  explicit ViewProbe(const CRect& size, CColor colour = kRedCColor, int* destroyed = nullptr)
      : CView(size), colour(colour), destroyed(destroyed) {}
  ~ViewProbe() override {
    if (destroyed) ++*destroyed;
  }

  // Counting draws and clearing the dirty flag lets a redraw test see how often the frame drew the
  // view, and keeps idle from drawing it again.
  void draw(CDrawContext* context) override {
    ++draws;
    context->setFillColor(colour);
    context->fillRect(size);
    setDirty(false);
  }
  void mouse(CDrawContext*, CPoint& where, long buttons) override {
    events.push_back("mouse");
    lastPoint = where;
    lastButtons = buttons;
  }
  // Answers with `keyResult`, -1 by default, so each test decides whether the key counts as
  // handled.
  long onKeyDown(VstKeyCode&) override {
    events.push_back("key");
    return keyResult;
  }
  bool onWheel(CDrawContext* context, const CPoint& where, float distance) override {
    events.push_back("wheel");
    lastPoint = where;
    // Records the context offset as it is during the call, or (-1, -1) without a context, so a
    // test can see the offset shifted for the child.
    lastOffset = context ? context->offset : CPoint(-1, -1);
    lastDistance = distance;
    return true;
  }
  bool onDrop(CDrawContext*, CDragContainer*, const CPoint& where) override {
    events.push_back("drop");
    lastPoint = where;
    return true;
  }
  void onDragEnter(CDrawContext*, CDragContainer*, const CPoint&) override {
    events.push_back("enter");
  }
  void onDragLeave(CDrawContext*, CDragContainer*, const CPoint&) override {
    events.push_back("leave");
  }
  void onDragMove(CDrawContext*, CDragContainer*, const CPoint&) override {
    events.push_back("move");
  }
  void looseFocus(CDrawContext*) override { events.push_back("looseFocus"); }

  // Empty string when no event has arrived yet.
  std::string lastEvent() const { return events.empty() ? "" : events.back(); }

  CColor colour;
  int* destroyed;
  int draws = 0;
  long keyResult = -1;
  std::vector<std::string> events;
  CPoint lastPoint;
  CPoint lastOffset;
  long lastButtons = 0;
  float lastDistance = 0;
};
