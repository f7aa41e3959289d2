// The editor bridge between an effect and its frame, on a headless frame.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "audio_effect_x.h"
#include "gui/bridge/aeff_gui_editor.h"
#include "gui/core/cdraw_context.h"
#include "gui/core/cframe.h"
#include "gui/platform/headless/headless_platform.h"

namespace {

int gMasterIdles = 0;
AudioEffect* gEffect = nullptr;
bool gCloseFromMasterIdle = false;
// Opcodes a host sends back from inside masterIdle, with what they answered.
std::vector<VstInt32> gOpcodesFromMasterIdle;
std::vector<VstIntPtr> gAnswersFromMasterIdle;
std::atomic<int> gModalLoopsOver{0};

VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr) {
  AEffect* record = gEffect->getAeffect();
  return record->dispatcher(record, opcode, index, value, ptr, 0.0f);
}

VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  if (opcode == audioMasterVersion) return 2400;
  if (opcode == audioMasterIdle) {
    ++gMasterIdles;
    // A host that idles, or even closes, the editor from inside its own idle.
    dispatch(gCloseFromMasterIdle ? effEditClose : effEditIdle);
    ERect* rect = nullptr;
    int window = 0;
    for (VstInt32 again : gOpcodesFromMasterIdle)
      gAnswersFromMasterIdle.push_back(dispatch(again, 'k', 0,
                                                again == effEditGetRect ? static_cast<void*>(&rect)
                                                : again == effEditOpen  ? &window
                                                                        : nullptr));
  }
  return 0;
}

class DirtyCounter : public CView {
 public:
  DirtyCounter() : CView(CRect(0, 0, 10, 10)) {}
  void draw(CDrawContext*) override {
    ++draws;
    setDirty(false);
  }
  long onKeyDown(VstKeyCode& key) override {
    // A key that runs a modal loop (as a menu opened from the keyboard
    // would), keeping the host alive meanwhile.
    if (key.character == 'm') {
      const auto end = std::chrono::steady_clock::now() + modalFor;
      while (std::chrono::steady_clock::now() < end) getFrame()->doIdleStuff();
      gModalLoopsOver.fetch_add(1);
      return 1;
    }
    return key.character == 'k' ? 1 : key.character;
  }
  std::chrono::milliseconds modalFor{0};
  // Tracks the mouse the way controls do, keeping the host alive.
  void mouse(CDrawContext* context, CPoint&, long) override {
    for (int pass = 0; pass < 3 && (context->getMouseButtons() & kMouseLeft); ++pass) {
      getFrame()->doIdleStuff();
      ++trackingPasses;
    }
  }
  int draws = 0;
  int trackingPasses = 0;
};

class HeadlessEditor : public AEffGUIEditor {
 public:
  explicit HeadlessEditor(AudioEffect* effect) : AEffGUIEditor(effect) {}
  bool open(void* window) override {
    AEffGUIEditor::open(window);
    frame = new CFrame(CRect(0, 0, 20, 20), std::make_unique<HeadlessPlatform>(20, 20), this);
    frame->addView(view = new DirtyCounter);
    frame->draw(static_cast<CDrawContext*>(nullptr));
    return true;
  }
  void close() override { deleteFrame(); }
  // A clock that moves only when the test moves it.
  std::uint32_t getTicks() override { return ticks; }
  DirtyCounter* view = nullptr;
  std::uint32_t ticks = AEffGUIEditor::getTicks();
};

class SilentEffect : public AudioEffectX {
 public:
  SilentEffect() : AudioEffectX(&host, 0, 1) {}
  void processReplacing(float**, float**, VstInt32) override {}
};

struct Instance {
  Instance() : effect(new SilentEffect), editor(new HeadlessEditor(effect)) { gEffect = effect; }
  ~Instance() {
    AEffect* record = effect->getAeffect();
    record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);
  }
  AudioEffectX* effect;
  HeadlessEditor* editor;
};

TEST(AEffGUIEditor, AnswersItsRectangleOpenOrNot) {
  Instance instance;
  ERect* rect = nullptr;
  EXPECT_TRUE(instance.editor->getRect(&rect));
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->right, 0);
  instance.editor->open(nullptr);
  ERect* again = nullptr;
  instance.editor->getRect(&again);
  EXPECT_EQ(again, rect);
}

TEST(AEffGUIEditor, IdleStuffMakesAFullPassEveryHundredMillisecondsOrUpToFiftyEarly) {
  Instance instance;
  HeadlessEditor& editor = *instance.editor;
  editor.open(nullptr);
  const std::uint32_t start = editor.ticks;
  // Milliseconds after the first call, and whether the call makes a full
  // pass. A call before its time gives the window events 4 ms first, so the
  // pass after one at 0 comes from 46 on; the next, from 50 after that.
  const struct {
    std::uint32_t at;
    bool full;
  } calls[] = {{0, true},   {10, false}, {45, false}, {46, true},
               {95, false}, {96, true},  {300, true}};
  for (const auto& call : calls) {
    const int masterIdles = gMasterIdles, draws = editor.view->draws;
    editor.view->setDirty(true);
    editor.ticks = start + call.at;
    editor.doIdleStuff();
    EXPECT_EQ(gMasterIdles - masterIdles, call.full ? 1 : 0) << "at " << call.at;
    EXPECT_EQ(editor.view->draws - draws, call.full ? 1 : 0) << "at " << call.at;
  }
}

// Opens the editor and drags on its view while the host closes it from
// masterIdle, then calls `alsoFromMasterIdle` there; the drag's passes.
int dragWhileTheHostCloses(Instance& instance, std::vector<VstInt32> alsoFromMasterIdle = {}) {
  instance.editor->open(nullptr);
  auto* platform = static_cast<HeadlessPlatform*>(instance.editor->getFrame()->getPlatform());
  platform->buttons = kMouseLeft;
  DirtyCounter* view = instance.editor->view;
  gCloseFromMasterIdle = true;
  gOpcodesFromMasterIdle = std::move(alsoFromMasterIdle);
  instance.editor->getFrame()->platformMouse(CPoint(5, 5), kMouseLeft);
  gOpcodesFromMasterIdle.clear();
  gCloseFromMasterIdle = false;
  return view->trackingPasses;
}

TEST(AEffGUIEditor, AHostClosingTheEditorFromMasterIdleDuringADragDoesNotPullTheFrameAway) {
  Instance instance;
  const int trackingPasses = dragWhileTheHostCloses(instance);
  EXPECT_EQ(instance.editor->getFrame(), nullptr);  // closed for the host at once
  EXPECT_EQ(trackingPasses, 3);                     // the drag ran on to its end
  instance.editor->idle();
}

// Closed, reopened and closed again from one drag: both frames outlive the
// drag, and go once it is over.
TEST(AEffGUIEditor, AHostReopeningAndClosingAgainFromMasterIdleLeavesTheDraggedFrameAlone) {
  Instance instance;
  const int trackingPasses = dragWhileTheHostCloses(instance, {effEditOpen, effEditClose});
  EXPECT_EQ(instance.editor->getFrame(), nullptr);
  EXPECT_EQ(trackingPasses, 3);
  dispatch(effEditOpen, 0, 0, instance.effect);
  dispatch(effEditIdle);
  EXPECT_NE(instance.editor->getFrame(), nullptr);
}

TEST(AEffGUIEditor, KeysAnswerTrueOnlyWhenTheFrameHandledThemAndKnobModeIsShared) {
  Instance one;
  Instance two;
  VstKeyCode key{};
  EXPECT_FALSE(one.editor->onKeyDown(key));  // no frame yet
  one.editor->open(nullptr);
  one.editor->getFrame()->setFocusView(one.editor->view);
  key.character = 1;
  EXPECT_TRUE(one.editor->onKeyDown(key));
  key.character = 0;
  EXPECT_FALSE(one.editor->onKeyDown(key));
  key.character = -1;
  EXPECT_FALSE(one.editor->onKeyDown(key));

  two.editor->open(nullptr);
  one.editor->setKnobMode(2);
  EXPECT_EQ(two.editor->getFrame()->getKnobMode(), 2);
  two.editor->setKnobMode(0);
  EXPECT_EQ(one.editor->getFrame()->getKnobMode(), 0);
}

// A host that calls the editor back from masterIdle, while the editor is
// inside an opcode on the same thread: every opcode gets through (a lock
// that is not recursive would hang here) and nothing is drawn twice.
TEST(AEffGUIEditor, OpcodesFromMasterIdleInsideAModalLoopGetThrough) {
  Instance instance;
  instance.editor->open(nullptr);
  instance.editor->getFrame()->setFocusView(instance.editor->view);
  instance.editor->view->modalFor = std::chrono::milliseconds(120);
  gOpcodesFromMasterIdle = {effEditGetRect, effSetEditKnobMode, effEditKeyDown, effEditIdle};
  gAnswersFromMasterIdle.clear();
  gMasterIdles = 0;
  EXPECT_EQ(dispatch(effEditKeyDown, 'm'), 1);
  gOpcodesFromMasterIdle.clear();
  EXPECT_GE(gMasterIdles, 1);
  ASSERT_EQ(gAnswersFromMasterIdle.size(), 4u * gMasterIdles);
  for (std::size_t i = 0; i < gAnswersFromMasterIdle.size(); i += 4) {
    EXPECT_EQ(gAnswersFromMasterIdle[i], 1);      // the rectangle
    EXPECT_EQ(gAnswersFromMasterIdle[i + 1], 1);  // knob mode
    EXPECT_EQ(gAnswersFromMasterIdle[i + 2], 1);  // key 'k' handled by the view
  }
}

// Host threads that reach the editor at once: an idle that would have to
// wait is skipped, every other opcode waits its turn, and none runs while
// another thread is inside the editor.
TEST(AEffGUIEditor, ASecondThreadSkipsIdleAndWaitsForTheOtherOpcodes) {
  Instance instance;
  instance.editor->open(nullptr);
  instance.editor->getFrame()->setFocusView(instance.editor->view);
  instance.editor->view->modalFor = std::chrono::milliseconds(300);
  std::thread user([&] { dispatch(effEditKeyDown, 'm'); });
  // Until the other thread is inside the editor.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (instance.editor->enterCall(false)) {
    instance.editor->leaveCall();
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the editor let two threads in";
    std::this_thread::yield();
  }
  const auto before = std::chrono::steady_clock::now();
  dispatch(effEditIdle);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100));
  const int loopsOver = gModalLoopsOver;
  dispatch(effEditClose);  // waits for the loop, then closes
  EXPECT_EQ(gModalLoopsOver, loopsOver + 1);
  EXPECT_EQ(instance.editor->getFrame(), nullptr);
  user.join();
}

}  // namespace
