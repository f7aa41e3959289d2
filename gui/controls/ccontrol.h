// The base of every value-holding widget: a value with its range and default,
// a tag that tells the listener which parameter the control stands for, edit
// gestures reported to the host through the frame, the reset click and a
// double-click detector.
#pragma once

#include <functional>
#include <optional>

#include "gui/core/cframe_gesture.h"
#include "gui/core/cview.h"

class CControl;

// Receives the changes a control makes to its value.
class CControlListener {
 public:
  virtual ~CControlListener() = default;
  virtual void valueChanged(CDrawContext* context, CControl* control) = 0;
  // A click with a modifier key; nonzero when the listener handled it and the
  // control must do nothing more with that click.
  virtual long controlModifierClicked(CDrawContext*, CControl*, long) { return 0; }
};

// Button words with any of these modifiers go to controlModifierClicked first.
constexpr long kModifierMask = kModShift | kModCommand | kModAlt | kModControl;
// The reset click: the primary button with the command modifier and nothing else.
constexpr long kResetClickButtons = kMouseLeft | kModCommand;

// A control is also the gesture its drag makes: the frame routes the
// pointer's motion and release to it between the press and the release.
class CControl : public CView, public CFrameGesture {
 public:
  CControl(const CRect& size, CControlListener* listener, long tag, CBitmap* background);
  ~CControl() override;

  void draw(CDrawContext* context) override = 0;
  // Also true when the value is NaN: NaN never equals the last drawn value.
  bool isDirty() const override;
  void setDirty(const bool val = true) override;
  bool isTypeOf(const char* name) const override;

  virtual void doIdleStuff();
  // Plain store: no clamping, no dirty marking (drawing clamps its own copy).
  virtual void setValue(float val) { value = val; }
  virtual float getValue() const { return value; }
  virtual void setMin(float val) { vmin = val; }
  virtual float getMin() const { return vmin; }
  virtual void setMax(float val) { vmax = val; }
  virtual float getMax() const { return vmax; }
  virtual void setOldValue(float val) { oldValue = val; }
  virtual float getOldValue() const { return oldValue; }
  virtual void setDefaultValue(float val) { defaultValue = val; }
  virtual float getDefaultValue() const { return defaultValue; }
  virtual void setTag(long val) { tag = val; }
  virtual long getTag() const { return tag; }
  // Start and end of a user gesture, reported to the host through the frame.
  virtual void beginEdit();
  virtual void endEdit();
  virtual void setBackOffset(CPoint& offset) { backOffset = offset; }
  // Draw the part of the background that lies under the control's rectangle.
  virtual void copyBackOffset();
  virtual void setWheelInc(float val) { wheelInc = val; }
  virtual float getWheelInc() const { return wheelInc; }
  // Clamps the value into [min, max]; a NaN value becomes min.
  virtual void bounceValue();
  // The reset click: sets the default value inside an edit gesture, telling
  // the listener only when the value changed. False for any other button word.
  virtual bool checkDefaultValue(CDrawContext* context, long button);

  // True for a click that follows the previous one within the double-click time.
  bool isDoubleClick();
  CControlListener* getListener() const { return listener; }
  void setListener(CControlListener* newListener) { listener = newListener; }

  // The drag in progress, between the events that make it.
  CView* gestureView() override { return this; }
  bool capturesPointer() const override { return drag.has_value(); }
  void pointerMoved(CDrawContext* context, const CPoint& where, long buttons) override;
  void pointerReleased(CDrawContext* context, const CPoint& where, long buttons,
                       long released) override;
  void cancelGesture() override;
  bool isDragging() const { return drag.has_value(); }

 protected:
  // The value as drawing may use it: inside [min, max] and never NaN, even
  // when the owner stored something else.
  float drawableValue() const;
  // Tells the listener when the value changed.
  void notifyIfDirty(CDrawContext* context);
  // A click with a modifier goes to the listener first; true when it took it.
  bool listenerTookModifierClick(CDrawContext* context, long button);
  // A wheel or arrow-key step of `steps` increments, inside an edit gesture.
  void stepValue(CDrawContext* context, float steps);
  // Shared by knobs and sliders: the wheel (a tenth with Shift), the arrow
  // keys, Page Up and Down (a tenth of the range), Home and End (the ends).
  bool wheelStep(CDrawContext* context, float distance);
  long valueKeyDown(const VstKeyCode& keyCode);
  // Sets the value (clamped) and, when it changed, reports it in one gesture.
  void jumpValue(float target);

  // How the passes of a drag treat the pointer (see trackDrag).
  struct DragPasses {
    // Follow the pointer only when it moved since the pass that last followed it.
    bool onlyWhenMoved = false;
    // The pass that reads the release still follows the pointer and polls it
    // once more; otherwise the release ends the drag before that pass acts.
    bool followRelease = false;
  };
  // Sets the value from the pointer's position and the button word held;
  // what it needs to remember between calls it keeps in its own captures.
  using FollowPointer = std::function<void(const CPoint& where, long buttons)>;
  // Starts a drag with the primary button, as one edit gesture, and returns:
  // the edit begins and `follow` runs at once for the press (a click
  // released before it was handled still acts); then each motion the frame
  // routes here follows, telling the listener when the value changed, and
  // the release ends the edit. Without a frame to route the pointer, or
  // while another gesture holds it, the press alone is the whole gesture.
  void trackDrag(CDrawContext* context, const CPoint& where, long buttons, DragPasses passes,
                 FollowPointer follow);
  // Draws `image` over the control's rectangle from `source` inside the image,
  // through its transparent colour when transparency is on. Nothing without one.
  void drawImage(CDrawContext* context, CBitmap* image, const CPoint& source);
  // Whether a gesture started by the pointer gives this control the focus:
  // knobs and sliders keep the arrows after a drag; a button or a menu the
  // user clicked leaves the keyboard with the host.
  virtual bool focusesOnClick() const { return true; }

  CControlListener* listener = nullptr;
  long tag = 0;
  float oldValue = 1.f;
  float defaultValue = 0.5f;
  float value = 0.f;
  float vmin = 0.f;
  float vmax = 1.f;
  float wheelInc = 0.1f;
  long lastClickTicks = -1;
  long doubleClickTime = 400;
  CPoint backOffset;

 private:
  struct DragState {
    DragPasses passes;
    FollowPointer follow;
    CPoint lastFollowed;
  };
  // Follows `where` unless the passes skip an unmoved pointer.
  void followDrag(CDrawContext* context, const CPoint& where, long buttons);
  void endDrag();

  std::optional<DragState> drag;
};
