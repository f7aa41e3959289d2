// Where the frame's event dispatch stands, and the input it holds back.
// A control tracking the mouse runs inside the click that started it and
// keeps the window alive by dispatching again from there (through the
// editor's doIdleStuff); the waits for a double click or a drag read events
// from inside a click too. Only the outermost dispatch handles input
// (clicks, keys, drops): a nested one handles drawing and window news and
// keeps input, in order, for the outermost one, so that no second gesture
// starts inside the first.
#pragma once

#include <deque>

#include "gui/platform/x11/x11_reply.h"

class X11DispatchState {
 public:
  // Marks a dispatch as running for as long as it lives.
  class Scope {
   public:
    explicit Scope(X11DispatchState& state) : state(state) { ++state.depth; }
    ~Scope() { --state.depth; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    X11DispatchState& state;
  };

  // The dispatch running now is the outermost one.
  bool outermost() const { return depth == 1; }
  // Whether `event` must wait for the outermost dispatch.
  bool mustKeep(const xcb_generic_event_t& event) const;
  // Keeps `event` for the outermost dispatch.
  void keep(XcbEvent event);
  // Whether the outermost dispatch, running now, has kept input to handle.
  bool keptInputReady() const { return outermost() && !kept.empty(); }
  // The oldest kept event when keptInputReady(); else null.
  XcbEvent takeKept();

 private:
  int depth = 0;
  std::deque<XcbEvent> kept;
};
