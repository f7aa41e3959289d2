/*
 * Implements the X client side of the GUI tests over Xlib: one display connection, opened in the
 * constructor and closed in the destructor, is used to find a window by title, test whether it
 * exists, read its size, ask it to close and photograph it. The search walks the whole tree below
 * the root, so a titled window is found at any depth. Lookups that may race with windows being
 * destroyed install a do-nothing error handler and sync before restoring the previous one, so
 * those errors are swallowed instead of reaching Xlib's default handler, which exits.
 */
#include "xvfb_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

// Depth-first: each child's own name is checked before its subtree, and the walk stops at the
// first match; returns 0 when XQueryTree fails, for example on a window that vanished, or when
// nothing matches.
unsigned long findByName(Display* display, Window parent, const std::string& title) {
  Window root = 0;
  Window parentOut = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, parent, &root, &parentOut, &children, &count) == 0) return 0;
  unsigned long found = 0;
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
      if (title == name) found = children[i];
      XFree(name);
    }
    if (found == 0) found = findByName(display, children[i], title);
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

// display_ is null when XOpenDisplay fails; waitForWindow then returns 0 at once.
XClient::XClient(const std::string& displayName) : displayName_(displayName) {
  display_ = XOpenDisplay(displayName.c_str());
}

XClient::~XClient() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

unsigned long XClient::waitForWindow(const std::string& title, double timeoutSeconds) {
  if (display_ == nullptr) return 0;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  // A plug-in's windows may come and go while the tree is walked: a window gone
  // between the listing and the name query is passed over, not a fatal error.
  auto* previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  unsigned long window = 0;
  // Polls every 50 ms until the window is found or the deadline passes; a 60-second timeout allows
  // about 1200 walks.
  while (window == 0 && std::chrono::steady_clock::now() < deadline) {
    window = findByName(display_, DefaultRootWindow(display_), title);
    if (window == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // XSync makes the server answer every request sent so far, so their errors reach the quiet
  // handler before the previous one is put back.
  XSync(display_, False);
  XSetErrorHandler(previous);
  return window;
}

bool XClient::windowExists(unsigned long window) {
  XWindowAttributes attributes;
  // Syncing first delivers earlier errors to the current handler, so only this lookup's error is
  // swallowed.
  XSync(display_, False);
  auto* previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const bool exists = XGetWindowAttributes(display_, window, &attributes) != 0;
  XSync(display_, False);
  XSetErrorHandler(previous);
  return exists;
}

void XClient::windowSize(unsigned long window, int& widthPx, int& heightPx) {
  XWindowAttributes attributes{};
  // attributes is zeroed, so a failed lookup reports 0 by 0.
  XGetWindowAttributes(display_, window, &attributes);
  widthPx = attributes.width;
  heightPx = attributes.height;
}

void XClient::requestClose(unsigned long window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  // A WM_PROTOCOLS client message carrying WM_DELETE_WINDOW, sent straight to the window with no
  // event mask, reaches its owner as if a window manager had sent it.
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

bool XClient::screenshot(unsigned long window, const std::string& pngPath) {
  // Returns false without trying when ImageMagick's import is not on PATH.
  if (std::system("command -v import >/dev/null 2>&1") != 0) return false;
  std::filesystem::create_directories(std::filesystem::path(pngPath).parent_path());
  // The path is single-quoted for the shell; import's error output is discarded and success means
  // exit status 0.
  const std::string command = "import -display " + displayName_ + " -window " +
                              std::to_string(window) + " '" + pngPath + "' 2>/dev/null";
  return std::system(command.c_str()) == 0;
}
