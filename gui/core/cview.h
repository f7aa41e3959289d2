// The base of everything shown in the editor's window: a rectangle in its
// parent's coordinates that draws itself, takes mouse, key, wheel and drag
// events, can hold the keyboard focus, a background bitmap and tagged
// attributes. Views never draw on their own initiative: they mark themselves
// dirty and the frame's idle pass redraws them.
#pragma once

#include <cstdint>

#include "gui/core/cdraw_types.h"
#include "gui/core/cpoint.h"
#include "gui/core/crect.h"
#include "gui/core/creference_counter.h"
#include "host/vst_abi.h"

class CBitmap;
class CDragContainer;
class CDrawContext;
class CFrame;
class CFrameEditor;

// Asking notify(this, kMsgCheckIfViewContainer) answers 1 only from a
// container. Messages are compared by pointer, never by text.
extern const char* kMsgCheckIfViewContainer;

// One tagged attribute of a view: a malloc'ed block and the size it was first stored with.
struct CViewAttributeEntry {
  CViewAttributeEntry* next = nullptr;
  void* data = nullptr;
  std::int32_t size = 0;
  std::uint32_t id = 0;
};

class CView : public CReferenceCounter {
 public:
  explicit CView(const CRect& size);
  ~CView() override;

  // Draws the background bitmap (if any) into the view, then marks it clean.
  virtual void draw(CDrawContext* context);
  // Draws the whole view; the update rectangle is not needed by a plain view.
  virtual void drawRect(CDrawContext* context, const CRect& updateRect);
  // True when the view touches or overlaps `updateRect`, edges included.
  virtual bool checkUpdate(CRect& updateRect) const;
  virtual void mouse(CDrawContext* context, CPoint& where, long buttons = -1);
  virtual void setBackground(CBitmap* background);
  virtual CBitmap* getBackground() const { return background; }
  // -1: not handled.
  virtual long onKeyDown(VstKeyCode& keyCode);
  virtual long onKeyUp(VstKeyCode& keyCode);
  virtual bool onWheel(CDrawContext* context, const CPoint& where, float distance);
  // Ignores the axis and calls the two-argument form.
  virtual bool onWheel(CDrawContext* context, const CPoint& where, CMouseWheelAxis axis,
                       float distance);
  virtual bool onDrop(CDrawContext* context, CDragContainer* drag, const CPoint& where);
  virtual void onDragEnter(CDrawContext* context, CDragContainer* drag, const CPoint& where);
  virtual void onDragLeave(CDrawContext* context, CDragContainer* drag, const CPoint& where);
  virtual void onDragMove(CDrawContext* context, CDragContainer* drag, const CPoint& where);
  virtual void looseFocus(CDrawContext* context = nullptr);
  virtual void takeFocus(CDrawContext* context = nullptr);
  virtual bool isDirty() const { return dirty; }
  virtual void setDirty(const bool value = true) { dirty = value; }
  virtual void setMouseEnabled(const bool enable = true) { mouseEnabled = enable; }
  virtual bool getMouseEnabled() const { return mouseEnabled; }
  virtual void setMouseableArea(const CRect& rect) { mouseableArea = rect; }
  virtual CRect& getMouseableArea(CRect& rect) const;
  // True inside the mouseable area with all four edges included.
  virtual bool hitTest(const CPoint& where, const long buttons = -1);
  virtual void setTransparency(bool value) { transparencyEnabled = value; }
  virtual bool getTransparency() const { return transparencyEnabled; }
  // Moves or resizes the view (not its mouseable area) and marks it dirty.
  virtual void setViewSize(CRect& rect);
  virtual CRect& getViewSize(CRect& rect) const;
  // Called just before the view leaves `parent`, and just after it joined it.
  virtual bool removed(CView* parent);
  virtual bool attached(CView* parent);
  // Pointer position in this view's parent's coordinates.
  virtual void getMouseLocation(CDrawContext* context, CPoint& point);
  virtual CPoint& frameToLocal(CPoint& point) const;
  virtual CPoint& localToFrame(CPoint& point) const;
  virtual CFrameEditor* getEditor() const;
  virtual long notify(CView* sender, const char* message);
  // Redraws `rect` (parent coordinates) now, through the parent.
  virtual void redrawRect(CDrawContext* context, const CRect& rect);
  virtual bool wantsFocus() const { return focusWanted; }
  virtual void setWantsFocus(bool value) { focusWanted = value; }
  // Whether the view is of class `name` or derives from it.
  virtual bool isTypeOf(const char* name) const;
  // Redraws the view if it is dirty.
  virtual void update(CDrawContext* context);

  // Draws this view now, through the frame.
  void redraw();

  // Tagged attributes. A stored attribute never grows: a larger size is
  // refused, a smaller one overwrites the first bytes only.
  bool setAttribute(const std::uint32_t id, const std::int32_t size, const void* data);
  bool getAttributeSize(const std::uint32_t id, std::int32_t& outSize) const;
  bool getAttribute(const std::uint32_t id, const std::int32_t inSize, void* outData,
                    std::int32_t& outSize) const;

  CFrame* getFrame() const { return parentFrame; }
  void setFrame(CFrame* frame) { parentFrame = frame; }
  CView* getParentView() const { return parentView; }
  void setParentView(CView* parent) { parentView = parent; }
  long getWidth() const { return size.width(); }
  long getHeight() const { return size.height(); }

 protected:
  CRect size;
  CRect mouseableArea;
  CFrame* parentFrame = nullptr;
  CView* parentView = nullptr;
  bool dirty = false;
  bool mouseEnabled = true;
  bool transparencyEnabled = false;
  bool focusWanted = false;
  CBitmap* background = nullptr;
  CViewAttributeEntry* attributes = nullptr;

 private:
  CViewAttributeEntry* findAttribute(std::uint32_t id) const;
};
