// Whether the editor is handling events further up the stack. A control's
// handler calls the host (begin edit, automate, end edit), and the host may
// call the editor back from there on the same thread: close it, open it,
// idle it. A frame closed then is still in use by the handler, and an idle
// then would handle new events under it.
#pragma once

class EditorCallNesting {
 public:
  bool handlingEvents() const { return eventDepth > 0; }

  // Marks an idle pass, or a key or wheel call, for as long as it lives.
  class Events {
   public:
    explicit Events(EditorCallNesting& nesting) : nesting(nesting) { ++nesting.eventDepth; }
    ~Events() { --nesting.eventDepth; }
    Events(const Events&) = delete;
    Events& operator=(const Events&) = delete;

   private:
    EditorCallNesting& nesting;
  };

 private:
  int eventDepth = 0;
};
