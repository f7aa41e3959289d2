// A gesture that lasts across events: a drag that holds the pointer, or a
// pop-up menu that answers its own window's input. The press that starts it
// returns at once; the frame then routes the pointer's motion and release to
// it and lets it read its own input on every pass of event handling, until
// it ends itself (a release, a choice) or the frame cancels it (its view
// leaves the tree, the frame goes, the window or the server goes, another
// press comes). Nothing here waits: each call is one short step.
#pragma once

class CDrawContext;
class CView;
struct CPoint;

class CFrameGesture {
 public:
  virtual ~CFrameGesture() = default;

  // The view the gesture belongs to; it ends when that view leaves the tree.
  virtual CView* gestureView() = 0;
  // A drag: the frame's window holds the pointer while the button is down.
  virtual bool capturesPointer() const { return false; }
  // The pointer moved with a button held; frame coordinates, `buttons` as
  // the kMouse*/kMod* word held now.
  virtual void pointerMoved(CDrawContext* context, const CPoint& where, long buttons) {
    (void)context;
    (void)where;
    (void)buttons;
  }
  // `released` (a kMouse* bit) came up at `where`; `buttons` is what is
  // still held.
  virtual void pointerReleased(CDrawContext* context, const CPoint& where, long buttons,
                               long released) {
    (void)context;
    (void)where;
    (void)buttons;
    (void)released;
  }
  // Reads what arrived for the gesture's own windows, without waiting.
  virtual void poll() {}
  // Ends the gesture now, without the user; it must tell the frame
  // (endGesture) and close its edit.
  virtual void cancelGesture() = 0;
};
