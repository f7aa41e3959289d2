// The editor bridge between an effect and its frame, on a headless frame.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "audio_effect_x.h"
#include "gui/bridge/aeff_gui_editor.h"
#include "gui/core/cdraw_context.h"
#include "gui/core/cframe.h"
#include "gui/platform/headless/headless_platform.h"

namespace {

AudioEffect* gEffect = nullptr;
int gMasterIdles = 0;
// Opcodes the host sends back from inside audioMasterBeginEdit, with what
// they answered.
std::vector<VstInt32> gOpcodesFromBeginEdit;
std::vector<VstIntPtr> gAnswersFromBeginEdit;
std::atomic<int> gSlowKeysOver{0};
// Set: the next audioMasterBeginEdit queues another click first.
bool* gQueueClickFromBeginEdit = nullptr;

VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr) {
  AEffect* record = gEffect->getAeffect();
  return record->dispatcher(record, opcode, index, value, ptr, 0.0f);
}

VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  if (opcode == audioMasterVersion) return 2400;
  if (opcode == audioMasterIdle) ++gMasterIdles;
  if (opcode == audioMasterBeginEdit) {
    // A host that calls the editor back while a control is handling an event.
    if (gQueueClickFromBeginEdit) *std::exchange(gQueueClickFromBeginEdit, nullptr) = true;
    std::vector<VstInt32> opcodes;
    opcodes.swap(gOpcodesFromBeginEdit);
    ERect* rect = nullptr;
    int window = 0;
    for (VstInt32 again : opcodes)
      gAnswersFromBeginEdit.push_back(dispatch(again, 'k', 0,
                                               again == effEditGetRect ? static_cast<void*>(&rect)
                                               : again == effEditOpen  ? &window
                                                                       : nullptr));
  }
  return 0;
}

// A headless window whose event queue holds one click, delivered by the
// next dispatch (inside the editor's idle, as the X11 frame does).
class ClickQueue : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  void dispatchEvents() override {
    if (!frame || !clickPending) return;
    clickPending = false;
    frame->platformMouse(CPoint(5, 5), kMouseLeft);
  }
  CFrame* frame = nullptr;
  bool clickPending = false;
};

class DirtyCounter : public CView {
 public:
  DirtyCounter() : CView(CRect(0, 0, 10, 10)) {}
  void draw(CDrawContext*) override {
    ++draws;
    setDirty(false);
  }
  long onKeyDown(VstKeyCode& key) override {
    // A key whose handling takes a while, holding the editor meanwhile.
    if (key.character == 's') {
      std::this_thread::sleep_for(slowFor);
      gSlowKeysOver.fetch_add(1);
      return 1;
    }
    return key.character == 'k' ? 1 : key.character;
  }
  // A click that starts an edit (the host hears of it and may call back),
  // then goes on using its frame.
  void mouse(CDrawContext*, CPoint&, long) override {
    CFrame* frame = getFrame();
    frame->setFocusView(this);  // as a control's beginEdit does
    frame->beginEdit(1);
    frame->setDirty(true);
    frame->endEdit(1);
    ++clicks;
  }
  std::chrono::milliseconds slowFor{0};
  int draws = 0;
  int clicks = 0;
};

class HeadlessEditor : public AEffGUIEditor {
 public:
  explicit HeadlessEditor(AudioEffect* effect) : AEffGUIEditor(effect) {}
  bool open(void* window) override {
    AEffGUIEditor::open(window);
    auto platform = std::make_unique<ClickQueue>(20, 20);
    clicks = platform.get();
    frame = new CFrame(CRect(0, 0, 20, 20), std::move(platform), this);
    clicks->frame = frame;
    frame->addView(view = new DirtyCounter);
    frame->draw(static_cast<CDrawContext*>(nullptr));
    return true;
  }
  void close() override { deleteFrame(); }
  DirtyCounter* view = nullptr;
  ClickQueue* clicks = nullptr;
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

// Nothing waits in the editor any more: doIdleStuff only redraws, and never
// calls the host's idle.
TEST(AEffGUIEditor, IdleStuffRedrawsTheDirtyViewsAndCallsNothingOfTheHost) {
  Instance instance;
  HeadlessEditor& editor = *instance.editor;
  editor.open(nullptr);
  gMasterIdles = 0;
  for (int call = 0; call < 3; ++call) {
    const int draws = editor.view->draws;
    editor.view->setDirty(true);
    editor.doIdleStuff();
    EXPECT_EQ(editor.view->draws - draws, 1);
  }
  EXPECT_EQ(gMasterIdles, 0);
}

// Clicks inside the host's idle; the click's handler calls the host
// (beginEdit), which sends `fromBeginEdit` back to the editor; the clicks
// the view finished.
int clickWhileTheHostCalls(Instance& instance, std::vector<VstInt32> fromBeginEdit) {
  instance.editor->open(nullptr);
  DirtyCounter* view = instance.editor->view;
  instance.editor->clicks->clickPending = true;
  gOpcodesFromBeginEdit = std::move(fromBeginEdit);
  gAnswersFromBeginEdit.clear();
  dispatch(effEditIdle);
  return view->clicks;  // the retired frame and its view went when idle returned
}

TEST(AEffGUIEditor, AHostClosingTheEditorFromInsideAHandlerDoesNotPullTheFrameAway) {
  Instance instance;
  const int clicks = clickWhileTheHostCalls(instance, {effEditClose});
  EXPECT_EQ(instance.editor->getFrame(), nullptr);  // closed for the host at once
  EXPECT_EQ(clicks, 1);                             // the handler ran on to its end
  dispatch(effEditIdle);
}

// Closed, reopened and closed again from one handler: both frames outlive
// the handler and go once it is over; the editor opens again afterwards.
TEST(AEffGUIEditor, AHostReopeningAndClosingAgainFromInsideAHandlerLeavesItsFrameAlone) {
  Instance instance;
  EXPECT_EQ(clickWhileTheHostCalls(instance, {effEditOpen, effEditClose}), 1);
  EXPECT_EQ(instance.editor->getFrame(), nullptr);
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

// A host that calls the editor back while a control handles an event, on
// the same thread: every opcode gets through (a lock that is not recursive
// would hang here), and an idle there handles no new events under the one
// in progress.
TEST(AEffGUIEditor, OpcodesFromInsideAHandlerGetThroughAndANestedIdleWaits) {
  Instance instance;
  instance.editor->open(nullptr);
  instance.editor->clicks->clickPending = true;
  gOpcodesFromBeginEdit = {effEditGetRect, effSetEditKnobMode, effEditKeyDown, effEditIdle};
  gAnswersFromBeginEdit.clear();
  dispatch(effEditIdle);
  ASSERT_EQ(gAnswersFromBeginEdit.size(), 4u);
  EXPECT_EQ(gAnswersFromBeginEdit[0], 1);  // the rectangle
  EXPECT_EQ(gAnswersFromBeginEdit[1], 1);  // knob mode
  EXPECT_EQ(gAnswersFromBeginEdit[2], 1);  // key 'k' handled by the view
  EXPECT_EQ(instance.editor->view->clicks, 1);

  // A click that arrives during the handler waits for the next idle: the
  // nested one leaves it.
  instance.editor->clicks->clickPending = true;
  gQueueClickFromBeginEdit = &instance.editor->clicks->clickPending;
  gOpcodesFromBeginEdit = {effEditIdle};
  dispatch(effEditIdle);
  EXPECT_EQ(instance.editor->view->clicks, 2);
  EXPECT_TRUE(instance.editor->clicks->clickPending);
  dispatch(effEditIdle);
  EXPECT_EQ(instance.editor->view->clicks, 3);
}

// Host threads that reach the editor at once: an idle that would have to
// wait is skipped, every other opcode waits its turn, and none runs while
// another thread is inside the editor.
TEST(AEffGUIEditor, ASecondThreadSkipsIdleAndWaitsForTheOtherOpcodes) {
  Instance instance;
  instance.editor->open(nullptr);
  instance.editor->getFrame()->setFocusView(instance.editor->view);
  instance.editor->view->slowFor = std::chrono::milliseconds(300);
  std::thread user([&] { dispatch(effEditKeyDown, 's'); });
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
  const int keysOver = gSlowKeysOver;
  dispatch(effEditClose);  // waits for the key, then closes
  EXPECT_EQ(gSlowKeysOver, keysOver + 1);
  EXPECT_EQ(instance.editor->getFrame(), nullptr);
  user.join();
}

}  // namespace
