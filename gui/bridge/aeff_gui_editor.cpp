#include "gui/bridge/aeff_gui_editor.h"

#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "audio_effect_x.h"
#include "bundle_ref.h"
#include "gui/core/cdraw_context.h"
#include "gui/core/cframe.h"
#include "gui/core/knob_mode.h"
#include "gui/platform/window_system.h"

std::atomic<std::int32_t>& AEffGUIEditor::knobMode = gProcessKnobMode;

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {
  installWindowSystem();
  if (effect) effect->setEditor(this);
  InitMachOLibrary();
}

AEffGUIEditor::~AEffGUIEditor() {
  // A host may end the effect without closing the editor; its window and
  // views must not outlive it.
  deleteFrame();
  for (CFrame* retired : retiredFrames) delete retired;
  retiredFrames.clear();
  ExitMachOLibrary();
}

void AEffGUIEditor::deleteFrame() {
  // Out of use before it goes: a gesture it ends calls back into the editor.
  CFrame* closing = frame;
  frame = nullptr;
  if (!closing) return;
  if (nesting.handlingEvents())
    retiredFrames.push_back(closing);
  else
    delete closing;
}

void AEffGUIEditor::deleteRetiredFramesWhenOutermost() {
  if (nesting.handlingEvents()) return;
  while (!retiredFrames.empty()) {
    CFrame* retired = retiredFrames.back();
    retiredFrames.pop_back();
    delete retired;
  }
}

bool AEffGUIEditor::getRect(ERect** out) {
  if (out) *out = &rect;
  return true;
}

void AEffGUIEditor::idle() {
  // Called back from inside our own event handling (by a host answering an
  // automate call): new events would be handled under the one in progress.
  if (nesting.handlingEvents() || !frame) return;
  {
    EditorCallNesting::Events events(nesting);
    // Linux hosts do not deliver the editor's window events: read them here,
    // with what an open pop-up menu received, then redraw. Nothing waits.
    frame->handleEvents();
    if (frame) frame->idle();
  }
  deleteRetiredFramesWhenOutermost();
}

int AEffGUIEditor::getEventDescriptor() const {
  const CFramePlatform* platform = frame ? frame->getPlatform() : nullptr;
  return platform ? platform->eventDescriptor() : -1;
}

bool AEffGUIEditor::handleEvent(const std::function<bool()>& handle) {
  if (!frame) return false;
  bool handled = false;
  {
    EditorCallNesting::Events events(nesting);
    handled = handle();
  }
  deleteRetiredFramesWhenOutermost();
  return handled;
}

bool AEffGUIEditor::onKeyDown(VstKeyCode& keyCode) {
  return handleEvent([&] { return frame->onKeyDown(keyCode) == 1; });
}

bool AEffGUIEditor::onKeyUp(VstKeyCode& keyCode) {
  return handleEvent([&] { return frame->onKeyUp(keyCode) == 1; });
}

bool AEffGUIEditor::onWheel(float distance) {
  return handleEvent([&] {
    CDrawContext* context = new CDrawContext(frame, nullptr, systemWindow);
    CPoint where(0, 0);
    context->getMouseLocation(where);
    const bool handled = frame->onWheel(context, where, distance);
    context->forget();
    return handled;
  });
}

bool AEffGUIEditor::setKnobMode(VstInt32 mode) {
  knobMode.store(mode, std::memory_order_relaxed);
  return true;
}

bool AEffGUIEditor::enterCall(bool mayWait) {
  if (!mayWait) return callLock.try_lock();
  callLock.lock();
  return true;
}

void AEffGUIEditor::leaveCall() { callLock.unlock(); }

void AEffGUIEditor::beginEdit(VstInt32 index) {
  if (auto* effectX = dynamic_cast<AudioEffectX*>(effect)) effectX->beginEdit(index);
}

void AEffGUIEditor::endEdit(VstInt32 index) {
  if (auto* effectX = dynamic_cast<AudioEffectX*>(effect)) effectX->endEdit(index);
}

void AEffGUIEditor::doIdleStuff() {
  if (frame) frame->idle();
}

std::uint32_t AEffGUIEditor::getTicks() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}

bool AEffGUIEditor::sizeWindow(long width, long height) {
  auto* effectX = dynamic_cast<AudioEffectX*>(effect);
  if (!effectX) return false;
  char capability[] = "sizeWindow";
  if (effectX->canHostDo(capability) <= 0) return false;
  return effectX->sizeWindow(static_cast<VstInt32>(width), static_cast<VstInt32>(height));
}

void AEffGUIEditor::windowOpened(PlatformStatus status) {
  openStatus = status;
  if (status == PlatformStatus::kOk || failureReported) return;
  // Read only: the environment is the host's.
  const char* debug = std::getenv("BRASSVELOUR_EDITOR_DEBUG");
  if (!debug || !*debug) return;
  failureReported = true;
  std::fprintf(stderr, "brassvelour: the editor could not open: %s\n", platformStatusText(status));
}

void AEffGUIEditor::windowSystemTick() {
  // Through the dispatcher, so the tick takes the editor's lock (or is
  // skipped while another thread holds it) exactly like effEditIdle.
  if (effect) effect->dispatcher(effEditIdle, 0, 0, nullptr, 0.0f);
}

void AEffGUIEditor::wait(std::uint32_t ms) {
  timespec pause{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}
