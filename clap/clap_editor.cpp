/*
 * Binds the effect's own editor to a CLAP host. create() finds the editor and passes its size
 * requests to the host's GUI extension, and the constructor looks up the host's timer and
 * descriptor extensions. The host's gui calls then move the object from created to open. While the
 * editor is open, each timer tick or readable descriptor runs one pass, which idles the editor and
 * re-registers its current descriptor. destroy() drops both registrations and closes the editor.
 */
#include "clap_editor.h"

#include <cstring>

#include "brassvelour_clap.h"
#include "vorn_brassvelour_editor.h"

std::unique_ptr<ClapEditor> ClapEditor::create(BrassvelourClap& plugin,
                                               ClapEffectHost& effectHost) {
  // The cast yields null for a missing editor or one of any other type, so create() then returns
  // null and the host is offered no editor.
  auto* editor = dynamic_cast<VornBrassvelourEditor*>(plugin.effect().getEditor());
  if (!editor) return nullptr;
  std::unique_ptr<ClapEditor> made(new ClapEditor(plugin, *editor));
  // The editor asks for a new size when the user picks one; the host
  // resizes its window, or the editor keeps the size until it reopens.
  const clap_host_gui* gui = made->hostGui_;
  const clap_host* host = made->host_;
  // The same test guards the callback below, so the editor's live-resize flag and the installed
  // callback always agree.
  made->editor_.setHostResizesLive(gui && gui->request_resize);
  if (gui && gui->request_resize) {
    // The lambda captures the extension and host pointers by value rather than the new ClapEditor.
    effectHost.onSizeRequest([gui, host](int widthPx, int heightPx) {
      // Zero and negative sizes are refused before the casts to unsigned, where -1 would become
      // 4294967295.
      return widthPx > 0 && heightPx > 0 &&
             gui->request_resize(host, static_cast<std::uint32_t>(widthPx),
                                 static_cast<std::uint32_t>(heightPx));
    });
  }
  return made;
}

ClapEditor::ClapEditor(BrassvelourClap& plugin, VornBrassvelourEditor& editor)
    : host_(plugin.host()), editor_(editor) {
  auto extension = [this](const char* id) {
    return host_ && host_->get_extension ? host_->get_extension(host_, id) : nullptr;
  };
  timers_ = static_cast<const clap_host_timer_support*>(extension(CLAP_EXT_TIMER_SUPPORT));
  descriptors_ =
      static_cast<const clap_host_posix_fd_support*>(extension(CLAP_EXT_POSIX_FD_SUPPORT));
  hostGui_ = static_cast<const clap_host_gui*>(extension(CLAP_EXT_GUI));
  // An extension that lacks either function of its pair counts as absent, so usable() and the
  // unchecked calls later can rely on both being set.
  if (timers_ && (!timers_->register_timer || !timers_->unregister_timer)) timers_ = nullptr;
  if (descriptors_ && (!descriptors_->register_fd || !descriptors_->unregister_fd))
    descriptors_ = nullptr;
}

ClapEditor::~ClapEditor() { destroy(); }

bool ClapEditor::apiSupported(const char* api, bool floating) const {
  // Only embedded X11 is accepted; a floating window or a null api fails.
  return !floating && api && std::strcmp(api, CLAP_WINDOW_API_X11) == 0;
}

bool ClapEditor::create(const char* api, bool floating) {
  // A host that cannot run the editor's passes gets no editor.
  if (created_ || !usable() || !apiSupported(api, floating)) return false;
  created_ = true;
  return true;
}

void ClapEditor::destroy() {
  if (!created_) return;
  // The timer and descriptor are dropped before closing, so no pass reaches a closed editor.
  stopWatching();
  if (open_) editor_.close();
  open_ = false;
  created_ = false;
}

bool ClapEditor::setScale(double scale) {
  // Written as !(scale > 0) so that NaN is refused as well as zero and negatives.
  if (!(scale > 0)) return false;
  editor_.setHostScale(scale);
  return true;
}

bool ClapEditor::size(std::uint32_t& widthPx, std::uint32_t& heightPx) {
  ERect* rect = nullptr;
  if (!editor_.getRect(&rect) || !rect) return false;
  // Width and height are the rect's extents: for example, left 0 and right 640 give a width of
  // 640.
  widthPx = static_cast<std::uint32_t>(rect->right - rect->left);
  heightPx = static_cast<std::uint32_t>(rect->bottom - rect->top);
  return true;
}

bool ClapEditor::setSize(std::uint32_t widthPx, std::uint32_t heightPx) {
  // The panel has the sizes of its scales only: the current one is accepted.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Any other size fails: a request for 800 by 600 while the panel is 640 by 400 returns false.
  return size(width, height) && width == widthPx && height == heightPx;
}

bool ClapEditor::setParent(const clap_window& window) {
  // This requires create() first, which checked usable(), so timers_ and descriptors_ are non-null
  // below; a second call while open fails.
  if (!created_ || open_ || !window.api || std::strcmp(window.api, CLAP_WINDOW_API_X11) != 0)
    return false;
  // Ids are small integers in the pointer the editor takes.
  if (!editor_.open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(window.x11)))) return false;
  open_ = true;
  // If the timer cannot be registered, the editor is closed again and the object returns to
  // created but not open.
  if (timers_->register_timer(host_, kTimerPeriodMs, &timer_)) {
    watchDescriptor();
    return true;
  }
  // Cleared so that stopWatching() does not unregister an id the host never issued.
  timer_ = CLAP_INVALID_ID;
  stopWatching();
  editor_.close();
  open_ = false;
  return false;
}

// Showing and hiding are left to the host's parent window; both only report whether the editor is
// open.
bool ClapEditor::show() { return open_; }

bool ClapEditor::hide() { return open_; }

void ClapEditor::onTimer(clap_id timer) {
  // Ticks for any other timer id are ignored.
  if (timer == timer_) pass();
}

void ClapEditor::onDescriptor(int fd) {
  if (fd == watchedFd_) pass();
}

void ClapEditor::pass() {
  // A timer or descriptor callback that arrives after close does nothing.
  if (!open_) return;
  editor_.idle();
  // Idling can replace the editor's connection, so its descriptor is checked after each pass.
  watchDescriptor();
}

void ClapEditor::watchDescriptor() {
  const int fd = editor_.getEventDescriptor();
  // An unchanged descriptor, including -1 to -1, makes no host calls.
  if (fd == watchedFd_) return;
  if (watchedFd_ >= 0) descriptors_->unregister_fd(host_, watchedFd_);
  watchedFd_ = -1;
  // A descriptor the host refuses stays unwatched at -1, and the next pass tries again.
  if (fd >= 0 && descriptors_->register_fd(host_, fd, CLAP_POSIX_FD_READ)) watchedFd_ = fd;
}

void ClapEditor::stopWatching() {
  // Ids are reset after unregistering, so a second call makes no host calls.
  if (timer_ != CLAP_INVALID_ID && timers_) timers_->unregister_timer(host_, timer_);
  timer_ = CLAP_INVALID_ID;
  if (watchedFd_ >= 0 && descriptors_) descriptors_->unregister_fd(host_, watchedFd_);
  watchedFd_ = -1;
}
