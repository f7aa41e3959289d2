// The root container of the editor's view tree and its only link to the
// window system. This part is platform-free: it keeps the keyboard focus, the
// modal view, the idle redraw, key, mouse and wheel dispatch, and reaches the
// window through a CFramePlatform (the X11 layer, or HeadlessPlatform in tests).
#pragma once

#include <memory>

#include "gui/core/cframe_editor.h"
#include "gui/core/cframe_gesture.h"
#include "gui/core/cframe_platform.h"
#include "gui/core/cview_container.h"

class CDrawContext;

// Builds the platform side of a frame for the host window `window`; null when
// the window cannot be used, with `status` (kOk on entry) saying why. The X11
// layer installs one.
using CFramePlatformFactory = std::unique_ptr<CFramePlatform> (*)(CFrame& frame, void* window,
                                                                  PlatformStatus& status);
void setFramePlatformFactory(CFramePlatformFactory factory);

class CFrame : public CViewContainer {
 public:
  // A frame shown in the host's `window`, through the installed platform
  // factory, with `scale` device pixels per point (views keep their sizes in
  // points; the window and its drawing are scale times larger).
  CFrame(const CRect& size, void* window, CFrameEditor* editor, double scale = 1.0);
  // A frame shown through `platform` (a headless one in tests).
  CFrame(const CRect& size, std::unique_ptr<CFramePlatform> platform, CFrameEditor* editor);
  // A frame without a window; it stays closed.
  CFrame(const CRect& size, const char* title, CFrameEditor* editor, const long style = 0);
  ~CFrame() override;

  virtual bool open(CPoint* point = nullptr);
  virtual bool close();
  virtual bool isOpen() const { return openFlag; }
  // Redraws the dirty views, once the first draw has happened.
  virtual void idle();
  // Redraws the dirty views now (the editor's doIdleStuff); reads no events.
  virtual void doIdleStuff();
  virtual unsigned long getTicks() const;
  virtual long getKnobMode() const;
  virtual bool setPosition(long x, long y);
  virtual bool getPosition(long& x, long& y) const;
  virtual bool setSize(long width, long height);
  virtual bool getSize(CRect* rect) const;
  virtual bool getSize(CRect& rect) const;
  // While set, the modal view is the only one that gets mouse and key events.
  virtual bool setModalView(CView* view);
  virtual CView* getModalView() const { return modalView; }
  virtual void beginEdit(long index);
  virtual void endEdit(long index);
  // Pointer position in frame coordinates.
  virtual bool getCurrentLocation(CPoint& where);
  virtual void setCursor(CCursorType type);
  virtual void setFocusView(CView* view);
  virtual CView* getFocusView() const { return focusView; }
  virtual bool setDropActive(bool active);
  virtual bool isDropActive() const { return dropActive; }
  virtual void setOpenFlag(bool flag) { openFlag = flag; }
  virtual bool getOpenFlag() const { return openFlag; }
  // Marks every direct child touching `rect` dirty; draws nothing.
  virtual void invalidate(const CRect& rect);
  virtual bool updatesDisabled() const { return updatesDisabledFlag; }
  virtual bool updatesDisabled(bool disabled);
  // Draws `view` alone if it is a direct child, else the whole frame.
  virtual void draw(CView* view);

  void draw(CDrawContext* context) override;
  void drawRect(CDrawContext* context, const CRect& updateRect) override;
  void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
  long onKeyDown(VstKeyCode& keyCode) override;
  long onKeyUp(VstKeyCode& keyCode) override;
  bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;
  bool onWheel(CDrawContext* context, const CPoint& where, CMouseWheelAxis axis,
               float distance) override;
  void setViewSize(CRect& rect) override;
  CFrameEditor* getEditor() const override { return editor; }
  bool isTypeOf(const char* name) const override;
  void update(CDrawContext* context) override;
  CView* getCurrentView() const override;
  bool advanceNextFocusView(CView* oldFocus, bool reverse = false) override;

  // Entry points for the platform layer, which has turned a window-system
  // event into frame coordinates. A draw request with an update area (null:
  // the whole frame) draws on `surface` (null: the platform's drawing surface)
  // and keeps a dirty frame dirty when only part of it was drawn.
  void platformDraw(cairo_surface_t* surface, const CRect* updateArea);
  void platformMouse(CPoint where, long buttons);
  // The pointer moved with a button held, or a button came up (`released`,
  // a kMouse* bit; `buttons` what is still held): for the gesture holding
  // the pointer, if any.
  void platformMouseMoved(CPoint where, long buttons);
  void platformMouseReleased(CPoint where, long buttons, long released);
  // The pointer is no longer ours (the window or the server went, a release
  // was lost): a drag in progress ends where it is.
  void platformPointerLost();
  void platformWheel(const CPoint& where, CMouseWheelAxis axis, float distance);
  // A drag from another program: `drag` points at its items (a DragItemList,
  // see cdrag_container.h), `where` is in frame coordinates. The container
  // lives from enter to drop or leave.
  void platformDragEnter(void* drag, const CPoint& where);
  void platformDragMove(const CPoint& where);
  void platformDragLeave(const CPoint& where);
  void platformDrop(const CPoint& where);

  // Handles what the window system has sent and what an open pop-up has
  // received, without waiting: one short pass. A nested call does nothing.
  void handleEvents();
  // One gesture at a time: false while another holds.
  bool beginGesture(CFrameGesture* gesture);
  // The gesture ended itself; the frame forgets it.
  void endGesture(CFrameGesture* gesture);
  CFrameGesture* getGesture() const { return gesture; }
  // Ends the gesture in progress, if any (see CFrameGesture::cancelGesture).
  void cancelGesture();

  // The current draw context (remembered for the caller), or a new one on the window.
  CDrawContext* createDrawContext();
  CDrawContext* getCurrentContext() const { return currentContext; }
  // Drawing contexts register themselves here while they live.
  void setCurrentContext(CDrawContext* context) { currentContext = context; }
  CFramePlatform* getPlatform() const { return platform.get(); }
  // What the last attempt to open a window or a pop-up came to.
  PlatformStatus getPlatformStatus() const { return platformStatus; }
  void setPlatformStatus(PlatformStatus status) { platformStatus = status; }
  double getScale() const { return scale; }
  // The host's window the frame is shown in; null for a frame on a given platform.
  void* getSystemWindow() const { return window; }
  CPoint getScrollOffset() const { return scrollOffset; }
  // Called by containers before `view` leaves the tree: focus and modal
  // pointers into it are dropped, and a gesture held in it is cancelled.
  void viewWillBeRemoved(CView* view);
  // The platform delivers its first draw through draw/drawRect; until then
  // idle draws nothing.
  bool isFirstDrawPending() const { return firstDrawPending; }

 protected:
  bool initFrame(void* window);
  // Ends the drag in progress: a drop, or the pointer leaving.
  void endDrag(const CPoint& where, bool dropped);
  // Adds the view's area to what the next idle pass redraws for the focus ring.
  void redrawFocusArea(CView* view);

  CFrameEditor* editor = nullptr;
  void* window = nullptr;
  CView* modalView = nullptr;
  CView* focusView = nullptr;
  bool firstDrawPending = true;
  double scale = 1.0;
  bool openFlag = false;
  bool dropActive = false;
  bool updatesDisabledFlag = false;
  CPoint scrollOffset;
  CRect focusRedraw;  // frame coordinates; empty when the ring has not moved
  CDrawContext* currentContext = nullptr;
  bool deferredOpen = false;
  PlatformStatus platformStatus = PlatformStatus::kOk;
  std::unique_ptr<CFramePlatform> platform;
  CFrameGesture* gesture = nullptr;  // not owned: the view holding it keeps it
  bool handlingEvents = false;
};
