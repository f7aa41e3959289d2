// A frame on a headless platform whose pointer follows a script, an editor
// and a listener that log what reaches them, for tests of the controls.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gui/controls/ccontrol.h"
#include "gui/controls/cknob.h"
#include "gui/core/cdraw_context.h"
#include "gui/core/cframe.h"
#include "gui/core/knob_mode.h"
#include "gui/platform/headless/headless_platform.h"

// A headless platform whose pointer a drag script moves (see ControlTest::drag).
class ScriptedPlatform : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  struct Step {
    CPoint pointer;
    long buttons;
  };
};

class LoggingEditor : public CFrameEditor {
 public:
  // Knobs read the process's knob mode; each test starts linear.
  explicit LoggingEditor(std::vector<std::string>& log) : log(log) { knobMode = 2; }
  void beginEdit(std::int32_t index) override { log.push_back("begin " + std::to_string(index)); }
  void endEdit(std::int32_t index) override { log.push_back("end " + std::to_string(index)); }
  void doIdleStuff() override { ++idles; }
  std::uint32_t getTicks() override { return ticks; }
  bool sizeWindow(long, long) override { return false; }

  std::vector<std::string>& log;
  int idles = 0;
  std::uint32_t ticks = 1000;
  std::atomic<std::int32_t>& knobMode = gProcessKnobMode;
};

class LoggingListener : public CControlListener {
 public:
  explicit LoggingListener(std::vector<std::string>& log) : log(log) {}
  void valueChanged(CDrawContext*, CControl* control) override {
    char text[64];
    std::snprintf(text, sizeof text, "value %g", control->getValue());
    log.push_back(text);
    values.push_back(control->getValue());
    last = control;
  }
  long controlModifierClicked(CDrawContext*, CControl*, long) override {
    log.push_back("modifier");
    return modifierResult;
  }
  std::vector<std::string>& log;
  std::vector<float> values;
  CControl* last = nullptr;
  long modifierResult = 0;
};

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gProcessKnobMode = 2;  // linear dragging, as the editor sets it
    auto scripted = std::make_unique<ScriptedPlatform>(300, 300);
    platform = scripted.get();
    frame = new CFrame(CRect(0, 0, 300, 300), std::move(scripted), &editor);
  }
  void TearDown() override {
    if (frame) frame->forget();
    gProcessKnobMode = 0;
  }

  // Adds `control` to the frame (which takes it over) and returns it.
  template <class T>
  T* add(T* control) {
    frame->addView(control);
    control->forget();
    return control;
  }
  // Presses at `where` with `buttons`, then the frame routes `moves` to the
  // drag as the window system would: a step with the primary button held is
  // a motion, one without it the release there. A drag still held after the
  // last step is released where the pointer is.
  void drag(CControl* control, CPoint where, long buttons,
            std::vector<ScriptedPlatform::Step> moves) {
    platform->pointer = where;
    platform->buttons = buttons;
    CDrawContext* context = frame->createDrawContext();
    control->mouse(context, where, buttons);
    context->forget();
    for (const ScriptedPlatform::Step& step : moves) {
      platform->pointer = step.pointer;
      platform->buttons = step.buttons;
      if (step.buttons & kMouseLeft)
        frame->platformMouseMoved(step.pointer, step.buttons);
      else
        frame->platformMouseReleased(step.pointer, step.buttons, kMouseLeft);
    }
    platform->buttons = 0;
    if (control->isDragging()) frame->platformMouseReleased(platform->pointer, 0, kMouseLeft);
  }
  // The surface after the frame drew everything.
  cairo_surface_t* drawAll() {
    frame->draw(static_cast<CDrawContext*>(nullptr));
    return platform->drawingSurface();
  }

  std::vector<std::string> log;
  LoggingEditor editor{log};
  LoggingListener listener{log};
  ScriptedPlatform* platform = nullptr;
  CFrame* frame = nullptr;
};

// One knob of tag 4 at (100, 100, 150, 150), at 0 and drawn.
class KnobTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    knob = add(new CKnob(CRect(100, 100, 150, 150), &listener, 4, nullptr, nullptr, CPoint()));
    knob->setValue(0.f);
    knob->setDirty(false);
  }
  CKnob* knob = nullptr;
};
