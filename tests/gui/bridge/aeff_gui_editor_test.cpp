// The editor bridge between an effect and its frame, on a headless frame.
#include <gtest/gtest.h>

#include <cstdint>

#include "audio_effect_x.h"
#include "gui/bridge/aeff_gui_editor.h"
#include "gui/core/cdraw_context.h"
#include "gui/core/cframe.h"
#include "gui/core/headless_platform.h"

namespace {

int gMasterIdles = 0;
AudioEffect* gEffect = nullptr;
bool gCloseFromMasterIdle = false;

VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  if (opcode == audioMasterVersion) return 2400;
  if (opcode == audioMasterIdle) {
    ++gMasterIdles;
    // A host that idles, or even closes, the editor from inside its own idle.
    AEffect* record = gEffect->getAeffect();
    record->dispatcher(record, gCloseFromMasterIdle ? effEditClose : effEditIdle, 0, 0, nullptr,
                       0.0f);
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
  long onKeyDown(VstKeyCode& key) override { return key.character; }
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

TEST(AEffGUIEditor, AHostClosingTheEditorFromMasterIdleDuringADragDoesNotPullTheFrameAway) {
  Instance instance;
  instance.editor->open(nullptr);
  auto* platform = static_cast<HeadlessPlatform*>(instance.editor->getFrame()->getPlatform());
  platform->buttons = kMouseLeft;
  DirtyCounter* view = instance.editor->view;
  gCloseFromMasterIdle = true;
  instance.editor->getFrame()->platformMouse(CPoint(5, 5), kMouseLeft);
  gCloseFromMasterIdle = false;
  EXPECT_EQ(instance.editor->getFrame(), nullptr);  // closed for the host at once
  EXPECT_EQ(view->trackingPasses, 3);               // the drag ran on to its end
  instance.editor->idle();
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

}  // namespace
