// A view that owns an ordered list of children: draws them first to last
// (later ones on top), clipped to themselves and optionally through an
// offscreen buffer, and dispatches events to them last to first (the topmost
// child wins). Children use the container's top-left as their origin.
#pragma once

#include "gui/core/ccolor.h"
#include "gui/core/cview.h"

class COffscreenContext;

// Update modes.
enum { kFullRedrawMode = 0, kDirtyChildrenMode = 1 };

// A node of the child list; it holds the container's reference on the child.
class CCView {
 public:
  explicit CCView(CView* view);
  ~CCView();
  CCView(const CCView&) = delete;
  CCView& operator=(const CCView&) = delete;

  CView* view;
  CCView* next = nullptr;
  CCView* previous = nullptr;
};

class CViewContainer : public CView {
 public:
  // `frame` is stored at once; adding the container to a parent later
  // replaces it with the parent's frame.
  CViewContainer(const CRect& size, CFrame* frame, CBitmap* background = nullptr);
  ~CViewContainer() override;

  // Takes over one reference on `view` and marks it dirty.
  virtual void addView(CView* view);
  virtual void addView(CView* view, CRect& mouseableArea, bool mouseEnabled = true);
  // With `withForget` the creator's reference goes too.
  virtual void removeView(CView* view, const bool& withForget = true);
  virtual void removeAll(const bool& withForget = true);
  virtual bool isChild(CView* view) const;
  virtual long getNbViews() const;
  virtual CView* getView(long index) const;
  virtual void setBackgroundColor(CColor color);
  virtual CColor getBackgroundColor() const { return backgroundColor; }
  virtual void setBackgroundOffset(const CPoint& point) { backgroundOffset = point; }
  virtual const CPoint& getBackgroundOffset() const { return backgroundOffset; }
  // Paints the background inside `rect` (local coordinates) only.
  virtual void drawBackgroundRect(CDrawContext* context, CRect& rect);
  virtual void setMode(long value) { mode = value; }
  virtual long getMode() const { return mode; }
  virtual void useOffscreen(bool enable);
  // The last-added child under the pointer, or null.
  virtual CView* getCurrentView() const;
  // The topmost child whose mouseable area holds `where` (parent coordinates);
  // `deep` descends into containers.
  virtual CView* getViewAt(const CPoint& where, bool deep = false) const;
  virtual bool advanceNextFocusView(CView* oldFocus, bool reverse = false);

  void draw(CDrawContext* context) override;
  void drawRect(CDrawContext* context, const CRect& updateRect) override;
  void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
  long onKeyDown(VstKeyCode& keyCode) override;
  long onKeyUp(VstKeyCode& keyCode) override;
  bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;
  bool onWheel(CDrawContext* context, const CPoint& where, CMouseWheelAxis axis,
               float distance) override;
  bool onDrop(CDrawContext* context, CDragContainer* drag, const CPoint& where) override;
  void onDragEnter(CDrawContext* context, CDragContainer* drag, const CPoint& where) override;
  void onDragLeave(CDrawContext* context, CDragContainer* drag, const CPoint& where) override;
  void onDragMove(CDrawContext* context, CDragContainer* drag, const CPoint& where) override;
  void looseFocus(CDrawContext* context = nullptr) override;
  void takeFocus(CDrawContext* context = nullptr) override;
  bool isDirty() const override;
  bool hitTest(const CPoint& where, const long buttons = -1) override;
  void setViewSize(CRect& rect) override;
  bool removed(CView* parent) override;
  bool attached(CView* parent) override;
  CPoint& frameToLocal(CPoint& point) const override;
  CPoint& localToFrame(CPoint& point) const override;
  long notify(CView* sender, const char* message) override;
  void redrawRect(CDrawContext* context, const CRect& rect) override;
  bool isTypeOf(const char* name) const override;
  void update(CDrawContext* context) override;

  // True when a child, last to first, is mouse-enabled and hit at `where`.
  bool hitTestSubViews(const CPoint& where, const long buttons = -1);
  COffscreenContext* getOffscreenContext() const { return offscreenContext; }
  bool isDrawingInOffscreen() const { return drawInOffscreen; }

 protected:
  // The ring around `child` when it has the keyboard; drawn after it.
  void drawFocusRingOf(CView* child, CDrawContext* context) const;

  CCView* firstView = nullptr;
  CCView* lastView = nullptr;
  long mode = kDirtyChildrenMode;
  COffscreenContext* offscreenContext = nullptr;
  CColor backgroundColor = kBlackCColor;
  CPoint backgroundOffset;
  bool drawInOffscreen = false;
  CView* currentDragView = nullptr;

 private:
  // Prepares the offscreen buffer when there is one and returns the context
  // to draw the children on: the buffer, or `context` itself.
  CDrawContext* drawingTarget(CDrawContext* context);
  // The clip children may use: the saved clip, or in offscreen mode (below
  // the frame) the same size at the buffer's origin.
  CRect workingClip(const CRect& savedClip) const;
  void releaseOffscreen();
  void createOffscreen();
  void unlink(CCView* node);
  CCView* nodeOf(CView* view) const;
};
