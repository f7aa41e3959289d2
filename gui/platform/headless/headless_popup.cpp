/*
 * Scripts pop-up menus for tests without a window system. installFor makes the factory wrap the
 * installed HeadlessPopupWindows in a Forwarder, and that object records the grab, the windows,
 * the shown images and the work-area query while it hands out queued events. Destroying the
 * installed object uninstalls the factory.
 */
#include "gui/platform/headless/headless_popup.h"

namespace {

HeadlessPopupWindows* gNext = nullptr;

// The menu owns what the factory returns; this wrapper forwards to the
// test's object so the test can still inspect it afterwards.
class Forwarder : public PopupWindowSystem {
 public:
  explicit Forwarder(HeadlessPopupWindows* target) : target(target) {}
  // Ending the grab on destruction keeps the rule that a grab never outlives its menu, while the
  // test's own object stays alive.
  ~Forwarder() override { target->end(); }
  bool begin() override { return target->begin(); }
  CRect workArea(const CRect& editorArea) override { return target->workArea(editorArea); }
  long openWindow(const CRect& r) override { return target->openWindow(r); }
  void closeWindow(long window) override { target->closeWindow(window); }
  void show(long window, cairo_surface_t* image) override { target->show(window, image); }
  bool nextEvent(PopupEvent& event, int timeoutMs) override {
    return target->nextEvent(event, timeoutMs);
  }
  void end() override { target->end(); }

 private:
  HeadlessPopupWindows* target;
};

// Returning null leaves the status at kOk, which createPopupWindowSystem turns into
// kNoWindowSystem.
std::unique_ptr<PopupWindowSystem> forwardToNext(CFrame&, PlatformStatus&) {
  if (!gNext) return nullptr;
  auto system = std::make_unique<Forwarder>(gNext);
  return system;
}

}  // namespace

HeadlessPopupWindows::~HeadlessPopupWindows() {
  for (auto& [id, image] : images) cairo_surface_destroy(image);
  if (gNext == this) {
    gNext = nullptr;
    setPopupWindowSystemFactory(nullptr);
  }
}

void HeadlessPopupWindows::installFor(HeadlessPopupWindows* next) {
  gNext = next;
  setPopupWindowSystemFactory(next ? forwardToNext : nullptr);
}

bool HeadlessPopupWindows::begin() {
  if (refuseGrab) return false;
  grabbed = true;
  return true;
}

CRect HeadlessPopupWindows::workArea(const CRect& editorArea) {
  askedEditorArea = editorArea;
  return screen;
}

long HeadlessPopupWindows::openWindow(const CRect& screenRect) {
  const long id = nextId++;
  windows[id] = screenRect;
  opened.push_back(screenRect);
  return id;
}

void HeadlessPopupWindows::closeWindow(long window) { windows.erase(window); }

void HeadlessPopupWindows::show(long window, cairo_surface_t* image) {
  if (!image) return;
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  // A separate copy is kept, and SOURCE copies alpha instead of blending it, so later changes to
  // the caller's surface do not alter what the test inspects.
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(copy);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  if (auto old = images.find(window); old != images.end()) cairo_surface_destroy(old->second);
  images[window] = copy;
}

bool HeadlessPopupWindows::nextEvent(PopupEvent& event, int) {
  if (events.empty()) {
    // A script that keeps the menu open forever still ends.
    if (++idleCalls > kMostIdleCalls) {
      // idleCalls grows only on calls that find the queue empty and is never reset here, so the
      // empty call after kMostIdleCalls of them returns kCancel.
      event = PopupEvent{};
      event.type = PopupEvent::kCancel;
      return true;
    }
    // whenIdle may queue events or change this object. If it queues none, the call reports no
    // event and the menu waits again.
    if (whenIdle) whenIdle(*this);
    if (events.empty()) return false;
  }
  event = events.front();
  events.pop_front();
  return true;
}

void HeadlessPopupWindows::end() {
  // ends counts only calls that had something to release, so a second end, such as the one from
  // Forwarder's destructor, is not counted.
  if (grabbed || !windows.empty()) ++ends;
  grabbed = false;
  windows.clear();
}

PopupEvent popupKey(unsigned char virt) {
  PopupEvent event;
  event.type = PopupEvent::kKeyPress;
  event.virt = virt;
  return event;
}

PopupEvent popupPointer(PopupEvent::Type type, CPoint screen, int button) {
  PopupEvent event;
  event.type = type;
  event.screen = screen;
  event.button = button;
  return event;
}
