/*
 * Hosts one effect and its editor for the tests. A host callback records each begin edit,
 * automate, end edit and resize request as a string in a mutex-guarded list, and `takeHostCalls`
 * swaps that list out. The constructor installs the editor, creates the effect with that callback,
 * sets the sample rate and switches it on, then clears the calls made during setup. `process` and
 * `processRampingUntil` feed square-wave blocks straight into `processReplacing`, so they can run
 * on a thread of their own.
 */
#include "brassvelour_instance.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "gui/core/cframe.h"
#include "host_idle.h"
#include "x_test_server.h"

namespace {

// Any thread the effect calls the host from may touch `gCalls`; every read and write holds this
// mutex.
std::mutex gCallsMutex;
std::vector<std::string> gCalls;
std::atomic<bool> gAcceptsResize{true};

std::function<void()> gEditCall;

VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void*, float opt) {
  // The action runs before the lock below is taken, so it may call `takeHostCalls` without
  // deadlocking.
  if ((opcode == audioMasterBeginEdit || opcode == audioMasterEndEdit) && gEditCall) gEditCall();
  if (opcode == audioMasterSizeWindow) {
    std::lock_guard<std::mutex> lock(gCallsMutex);
    gCalls.push_back("size " + std::to_string(index) + "x" + std::to_string(value));
    // The request is recorded whether or not it is accepted.
    return gAcceptsResize ? 1 : 0;
  }
  const char* name = opcode == audioMasterBeginEdit  ? "begin "
                     : opcode == audioMasterAutomate ? "automate "
                     : opcode == audioMasterEndEdit  ? "end "
                                                     : nullptr;
  // The version is answered before the name check. Without this, its null name would make it
  // answer 0, and nothing is recorded for it.
  if (opcode == audioMasterVersion) return 2400;
  if (!name) return 0;
  // NaN fails both comparisons, so it is recorded as out of range too, e.g. "automate out of range
  // 2".
  if (opcode == audioMasterAutomate && !(opt >= 0.0f && opt <= 1.0f))
    name = "automate out of range ";
  std::lock_guard<std::mutex> lock(gCallsMutex);
  gCalls.push_back(name + std::to_string(index));
  return 1;
}

}  // namespace

void BrassvelourInstance::onEditCall(std::function<void()> action) {
  gEditCall = std::move(action);
}

BrassvelourInstance::BrassvelourInstance() {
  VornBrassvelourEditor::install();
  effect = new VornBrassvelour(&host);
  dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
  dispatch(effMainsChanged, 0, 1);
  // Tests start with an empty record, not with calls made during setup.
  takeHostCalls();
}

BrassvelourInstance::~BrassvelourInstance() {
  dispatch(effEditClose);
  dispatch(effClose);
}

VstIntPtr BrassvelourInstance::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                        float opt) {
  return dispatchTo(effect->getAeffect(), opcode, index, value, ptr, opt);
}

void BrassvelourInstance::acceptResize(bool accept) { gAcceptsResize = accept; }

void BrassvelourInstance::idleFor(int milliseconds) {
  idleEditorFor(effect->getAeffect(), milliseconds);
}

bool BrassvelourInstance::idleUntilTheSplashHasGone() {
  auto splashShown = [this] {
    CFrame* frame = editor().getFrame();
    return frame && frame->getModalView();
  };
  // Idles for at most 300 passes of `idleFor(10)`, stopping as soon as the frame has no modal
  // view.
  for (int i = 0; i < 300 && splashShown(); ++i) idleFor(10);
  return !splashShown();
}

void BrassvelourInstance::idleWhile(const std::string& display, int idleMs, int afterMs,
                                    const std::function<void(XTestClient&)>& hand) {
  // The thread borrows `display` and `hand` by reference, which is why it is joined before this
  // function returns.
  std::thread thread([&] {
    XTestClient other(display);
    hand(other);
  });
  idleFor(idleMs);
  thread.join();
  idleFor(afterMs);
}

void BrassvelourInstance::processRampingUntil(const std::atomic<bool>& running, VstInt32 index,
                                              float low, float step,
                                              std::chrono::microseconds pause) {
  float level = low;
  while (running) {
    process(64, level);
    // With low 0.1 and step 0.3 the levels run 0.1, 0.4, 0.7, 1.0, then 0.1 again, so a level can
    // pass 0.8 by up to one step. The parameter is set to the next block's level.
    level = level > 0.8f ? low : level + step;
    effect->getAeffect()->setParameter(effect->getAeffect(), index, level);
    if (pause.count() > 0) std::this_thread::sleep_for(pause);
  }
}

void BrassvelourInstance::process(int frames, float level) {
  std::vector<float> left(frames), right(frames), outLeft(frames), outRight(frames);
  // The half-period is 24 frames: frames 0–23 get -level, 24–47 get +level, and so on.
  for (int i = 0; i < frames; ++i) left[i] = right[i] = (i / 24) % 2 ? level : -level;
  float* inputs[] = {left.data(), right.data()};
  float* outputs[] = {outLeft.data(), outRight.data()};
  AEffect* record = effect->getAeffect();
  record->processReplacing(record, inputs, outputs, frames);
}

std::vector<std::string> BrassvelourInstance::takeHostCalls() {
  std::lock_guard<std::mutex> lock(gCallsMutex);
  std::vector<std::string> taken;
  // The swap hands over the calls in order and leaves the shared list empty.
  taken.swap(gCalls);
  return taken;
}

void chooseInMenu(XTestClient& hand, int downs) {
  // The pause gives the menu time to map before keys are sent to it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int i = 0; i < downs; ++i) hand.tapKey(XKB_KEY_Down);
  hand.tapKey(XKB_KEY_Return);
}
