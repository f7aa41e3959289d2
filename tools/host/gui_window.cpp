/*
 * Creates the X11 window that holds a plug-in's editor and pumps that window's events. The
 * constructor opens its own display connection, installs an error handler that only reports, fixes
 * the window's size through window-manager hints and waits up to two seconds for the window to be
 * mapped. resize rewrites those hints before resizing. handleEvents waits on the connection's file
 * descriptor, then drains the queue. A close request from the window manager, or the window's
 * destruction, sets open_ to false, and nothing sets it back.
 */
#include "gui_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <cstdio>

#include "host_error.h"

namespace {

constexpr auto kMapTimeout = std::chrono::seconds(2);

// Xlib's default handler exits the process on any protocol error, which would
// take the plug-in down with it; report and carry on instead.
int reportXError(Display* display, XErrorEvent* event) {
  // XGetErrorText always null-terminates within the given size, so the buffer is safe to print
  // even when the text is cut short.
  char text[256];
  XGetErrorText(display, event->error_code, text, sizeof text);
  std::fprintf(stderr, "vsthost: X error: %s (request %d)\n", text, event->request_code);
  return 0;
}

}  // namespace

void requireXDisplay() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) throw HostError("cannot open the X display (is DISPLAY set?)");
  XCloseDisplay(display);
}

GuiWindow::GuiWindow(const std::string& title, int widthPx, int heightPx) {
  // Called before the display is opened, because Xlib's thread support only covers connections
  // opened after it.
  XInitThreads();
  display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr) {
    throw HostError("cannot open the X display (is DISPLAY set?)");
  }
  // The handler is process-wide, so errors on any Xlib connection in the process, the editor's
  // included, end up here.
  XSetErrorHandler(reportXError);
  const int screen = DefaultScreen(display_);
  window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0,
                                static_cast<unsigned>(widthPx), static_cast<unsigned>(heightPx), 0,
                                BlackPixel(display_, screen), BlackPixel(display_, screen));
  XStoreName(display_, window_, title.c_str());
  XClassHint classHint{const_cast<char*>("vsthost"), const_cast<char*>("vsthost")};
  XSetClassHint(display_, window_, &classHint);
  deleteAtom_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
  Atom protocols[] = {deleteAtom_};
  XSetWMProtocols(display_, window_, protocols, 1);
  setFixedSize(widthPx, heightPx);
  // StructureNotifyMask delivers both MapNotify, which the wait below looks for, and
  // DestroyNotify, which handleEvents watches.
  XSelectInput(display_, window_, StructureNotifyMask);
  XMapWindow(display_, window_);

  // Editors expect a parent that is on screen.
  const auto deadline = std::chrono::steady_clock::now() + kMapTimeout;
  XEvent event;
  // If no MapNotify arrives before the deadline, the constructor returns anyway rather than
  // throwing. Each pass sleeps at most 10 ms on the socket.
  while (std::chrono::steady_clock::now() < deadline) {
    if (XCheckTypedWindowEvent(display_, window_, MapNotify, &event)) break;
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    poll(&fd, 1, 10);
  }
}

GuiWindow::~GuiWindow() {
  if (display_ == nullptr) return;
  XDestroyWindow(display_, window_);
  XCloseDisplay(display_);
}

void GuiWindow::setFixedSize(int widthPx, int heightPx) {
  XSizeHints* hints = XAllocSizeHints();
  // With the minimum equal to the maximum, the window manager offers no way to drag the window to
  // a new size.
  hints->flags = PMinSize | PMaxSize;
  hints->min_width = hints->max_width = widthPx;
  hints->min_height = hints->max_height = heightPx;
  XSetWMNormalHints(display_, window_, hints);
  XFree(hints);
}

void GuiWindow::resize(int widthPx, int heightPx) {
  if (widthPx <= 0 || heightPx <= 0) return;
  setFixedSize(widthPx, heightPx);
  XResizeWindow(display_, window_, static_cast<unsigned>(widthPx), static_cast<unsigned>(heightPx));
  XFlush(display_);
}

bool GuiWindow::hasChildWindow() {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  // Makes sure the server has handled this connection's requests before the tree is read.
  XSync(display_, False);
  if (!XQueryTree(display_, window_, &root, &parent, &children, &count)) return false;
  if (children) XFree(children);
  return count > 0;
}

bool GuiWindow::handleEvents(std::chrono::milliseconds timeout) {
  XFlush(display_);
  // Sleeps only when nothing is queued; poll returns early as soon as the server sends something.
  if (XPending(display_) == 0 && timeout.count() > 0) {
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(timeout.count()));
  }
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == ClientMessage &&
        static_cast<unsigned long>(event.xclient.data.l[0]) == deleteAtom_) {
      open_ = false;
    } else if (event.type == DestroyNotify && event.xdestroywindow.window == window_) {
      open_ = false;
    }
  }
  return open_;
}
