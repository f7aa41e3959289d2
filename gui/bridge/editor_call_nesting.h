// How the editor's calls nest inside each other. The host calls idle; a
// control tracking the mouse runs inside the click that idle's event
// dispatch delivered, and calls doIdleStuff to keep the window and the host
// alive; doIdleStuff calls the host's masterIdle, from where the host may
// call the editor again (idle, close, open).
#pragma once

class EditorCallNesting {
 public:
  // An idle pass or a control's event handling is on the stack: a frame
  // closed now may still be in use further up.
  bool handlingEvents() const { return eventDepth > 0; }
  // The host's masterIdle runs inside a control's tracking: an idle call
  // from the host now would handle the window's events under that control.
  bool insideHostIdle() const { return inHostIdle; }

  // Marks an idle pass or a doIdleStuff call for as long as it lives.
  class Events {
   public:
    explicit Events(EditorCallNesting& nesting) : nesting(nesting) { ++nesting.eventDepth; }
    ~Events() { --nesting.eventDepth; }
    Events(const Events&) = delete;
    Events& operator=(const Events&) = delete;
    // No other idle pass or doIdleStuff call is further up the stack.
    bool outermost() const { return nesting.eventDepth == 1; }

   private:
    EditorCallNesting& nesting;
  };

  // Marks the host's masterIdle as running for as long as it lives.
  class HostIdle {
   public:
    explicit HostIdle(EditorCallNesting& nesting) : nesting(nesting), was(nesting.inHostIdle) {
      nesting.inHostIdle = true;
    }
    ~HostIdle() { nesting.inHostIdle = was; }
    HostIdle(const HostIdle&) = delete;
    HostIdle& operator=(const HostIdle&) = delete;

   private:
    EditorCallNesting& nesting;
    bool was;
  };

 private:
  int eventDepth = 0;
  bool inHostIdle = false;
};
