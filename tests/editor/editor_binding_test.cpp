// The editor's binding to the effect without a display: level mapping,
// guarded updates, the division menu's round trip, edits with odd tags.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "brassvelour_instance.h"
#include "gui/controls/ccontrol.h"
#include "resolutions.h"

namespace {

// Full scale maps to 1 and 0.001 (-60 dB) maps to 0. A level of 0.5 is -6.0206 dB, so it gives
// about 0.8997. The sign of the input is ignored.
TEST(MeterLevel, SpansTheSixtyDecibelsBelowFullScaleAndNeverLeavesTheRange) {
  EXPECT_EQ(meterLevel(1.0f), 1.0f);
  EXPECT_EQ(meterLevel(2.0f), 1.0f);
  EXPECT_NEAR(meterLevel(0.001f), 0.0f, 1e-6);
  EXPECT_NEAR(meterLevel(0.5f), 1.0f - 6.0206f / 60.0f, 1e-5);
  EXPECT_EQ(meterLevel(-0.5f), meterLevel(0.5f));
  // Zero, NaN, both infinities and the smallest denormal must all land inside [0, 1].
  for (float odd : {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::denorm_min()}) {
    const float level = meterLevel(odd);
    EXPECT_TRUE(level >= 0.0f && level <= 1.0f) << odd << " gave " << level;
  }
}

TEST(EditorBinding, WithoutAWindowTheEditorAnswersItsSizeAndIgnoresUpdates) {
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  // With `DISPLAY` unset the editor has no X server to reach. An originally empty `DISPLAY` is
  // left unset afterwards.
  unsetenv("DISPLAY");
  {
    BrassvelourInstance plugin;
    EXPECT_NE(plugin.effect->getAeffect()->flags & effFlagsHasEditor, 0);
    ERect* rect = nullptr;
    // `effEditGetRect` writes a pointer to the editor's rect and answers 1 even with no window.
    EXPECT_EQ(plugin.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 500);
    EXPECT_EQ(rect->bottom - rect->top, 375);
    plugin.editor().setParameter(2, 0.3f);  // before open: nothing to update
    // An unhandled tag with NaN, sent before any open, must pass through without effect.
    plugin.editor().setParameter(12, std::numeric_limits<float>::quiet_NaN());
    plugin.dispatch(effEditIdle);
  }
  if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
}

// A control the editor listens to, with any tag.
class LooseControl : public CControl {
 public:
  LooseControl(CControlListener* listener, long tag)
      : CControl(CRect(0, 0, 1, 1), listener, tag, nullptr) {}
  void draw(CDrawContext*) override {}
};

TEST(EditorBinding, MenuEntriesSurviveTheTripThroughTheParameterAndOddTagsChangeNothing) {
  BrassvelourInstance plugin;
  for (int entry = 0; entry < vorn::kNumResolutions; ++entry) {
    LooseControl menu(&plugin.editor(), 9);
    menu.setMax(vorn::kResolutionSteps);
    menu.setValue(static_cast<float>(entry));
    plugin.editor().valueChanged(nullptr, &menu);
    // Parameter 9 holds entry/steps; scaling back and truncating must give the same entry.
    EXPECT_EQ(static_cast<int>(plugin.parameter(9) * vorn::kResolutionSteps), entry);
  }
  // Clears the calls from the loop, so the emptiness check below sees only the odd tags.
  plugin.takeHostCalls();
  const float feedback = plugin.parameter(0);
  for (long tag : {-1L, 11L, 12L, 1000L}) {
    LooseControl odd(&plugin.editor(), tag);
    odd.setValue(0.77f);
    odd.setDirty(false);
    plugin.editor().valueChanged(nullptr, &odd);
    // An odd tag must neither mark the control for redraw, move parameter 0, nor reach the host.
    EXPECT_FALSE(odd.isDirty()) << tag;
  }
  EXPECT_EQ(plugin.parameter(0), feedback);
  EXPECT_TRUE(plugin.takeHostCalls().empty());
}

}  // namespace
