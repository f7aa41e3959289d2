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
#include "gui/platform/x11_platform.h"

namespace {

constexpr std::uint32_t kIdlePeriodMs = 100;
constexpr int kEventWaitMs = 4;
constexpr std::uint32_t kEarlyPassMs = 50;

// Ticks compare by their difference so that the 32-bit wrap is harmless.
bool isBefore(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) < 0; }

}  // namespace

std::atomic<std::int32_t>& AEffGUIEditor::knobMode = gProcessKnobMode;

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {
  installX11FramePlatform();
  installX11PopupWindows();
  nextIdleTicks = getTicks();
  if (effect) effect->setEditor(this);
  InitMachOLibrary();
}

AEffGUIEditor::~AEffGUIEditor() {
  // A host may end the effect without closing the editor; its window and
  // views must not outlive it.
  delete frame;
  frame = nullptr;
  deleteRetiredFrames();
  ExitMachOLibrary();
}

void AEffGUIEditor::deleteFrame() {
  if (!frame) return;
  if (nesting.handlingEvents()) {
    retiredFrames.push_back(frame);
  } else {
    delete frame;
  }
  frame = nullptr;
}

void AEffGUIEditor::deleteRetiredFrames() {
  for (CFrame* retired : retiredFrames) delete retired;
  retiredFrames.clear();
}

bool AEffGUIEditor::getRect(ERect** out) {
  if (out) *out = &rect;
  return true;
}

void AEffGUIEditor::idle() {
  if (nesting.insideHostIdle() || !frame) return;
  bool outermost = false;
  {
    EditorCallNesting::Events events(nesting);
    // Linux hosts do not deliver the editor's window events: read them here.
    if (CFramePlatform* platform = frame->getPlatform()) platform->dispatchEvents(0);
    if (frame) frame->idle();
    outermost = events.outermost();
  }
  if (outermost) deleteRetiredFrames();
}

bool AEffGUIEditor::onKeyDown(VstKeyCode& keyCode) {
  return frame && frame->onKeyDown(keyCode) == 1;
}

bool AEffGUIEditor::onKeyUp(VstKeyCode& keyCode) { return frame && frame->onKeyUp(keyCode) == 1; }

bool AEffGUIEditor::onWheel(float distance) {
  if (!frame) return false;
  CDrawContext* context = new CDrawContext(frame, nullptr, systemWindow);
  CPoint where(0, 0);
  context->getMouseLocation(where);
  const bool handled = frame->onWheel(context, where, distance);
  context->forget();
  return handled;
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
  EditorCallNesting::Events events(nesting);
  doIdlePass();
}

void AEffGUIEditor::doIdlePass() {
  std::uint32_t now = getTicks();
  if (isBefore(now, nextIdleTicks)) {
    CFramePlatform* platform = frame ? frame->getPlatform() : nullptr;
    if (platform)
      platform->dispatchEvents(kEventWaitMs);
    else
      wait(kEventWaitMs);
    now += kEventWaitMs;
    if (isBefore(now, nextIdleTicks - kEarlyPassMs)) return;
  }
  idle();
  nextIdleTicks = now + kIdlePeriodMs;
  EditorCallNesting::HostIdle hostIdle(nesting);
  if (effect) effect->masterIdle();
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

void AEffGUIEditor::wait(std::uint32_t ms) {
  timespec pause{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}
