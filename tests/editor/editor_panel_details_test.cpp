// What the panel shows and where it listens, down to the pixel: toggles that
// turn off again, the two read-outs' texts, the splash strips' exact edges,
// the division menu between entries, and the redraws an edit asks for.
#include <gtest/gtest.h>

#include <string>

#include "editor_panel_fixture.h"
#include "gui/controls/canim_knob.h"
#include "gui/controls/coption_menu.h"
#include "gui/controls/ctext_label.h"
#include "panel_geometry.h"
#include "resolutions.h"

namespace {

constexpr int kSync = 8, kResolution = 9, kMode = 10;
const CPoint kSyncButton(347, 34), kModeButton(246, 34), kMenu(400, 34);
constexpr CRect boxArea(const art::Box& box) {
  return CRect(box.x, box.y, box.right(), box.bottom());
}
const CRect kDelayReadOut = boxArea(art::kDelayReadout), kRangeReadOut = boxArea(art::kMaxReadout);

class PanelDetails : public EditorPanel {
 protected:
  void hostSets(int index, float value) {
    AEffect* record = plugin.effect->getAeffect();
    record->setParameter(record, index, value);
    plugin.process(64, 0.0f);  // Delay, Max Delay, Sync and Resolution follow here
  }
  CRect areaOf(CPoint where) {
    CRect area;
    if (CView* view = viewAt<CView>(where.h, where.v)) view->getViewSize(area);
    return area;
  }
  // Each read-out must look exactly like a label of its style holding the text.
  void expectReadOuts(const char* delayText, const char* rangeText) {
    plugin.idleFor(50);
    for (const auto& [area, text] :
         {std::pair{kDelayReadOut, delayText}, {kRangeReadOut, rangeText}}) {
      const auto shown = lookOf(area);
      auto* label = new CTextLabel(area, text, nullptr, 1);
      label->setFont(kFontVerySmall);
      frame()->addView(label);
      plugin.idleFor(50);
      EXPECT_EQ(lookOf(area), shown) << "the read-out at x " << area.left << " is not " << text;
      frame()->removeView(label);
    }
  }
  // Whether a click at (x, y) of the splash closes it; a closed splash comes
  // back with the next opening.
  bool splashClosesOn(int x, int y) {
    const CRect splash = splashArea();
    click(splash.left + x, splash.top + y);
    plugin.idleFor(50);
    if (frame()->getModalView()) return false;
    plugin.dispatch(effEditClose);
    plugin.openIn(parent);
    plugin.idleFor(100);
    return true;
  }
};

TEST_F(PanelDetails, SyncAndModeTurnOnAndOffAgainAndLookItEachTime) {
  closeSplash();
  for (const auto& [index, where] : {std::pair{kSync, kSyncButton}, {kMode, kModeButton}}) {
    const CRect button = areaOf(where);
    ASSERT_FALSE(button.isEmpty()) << index;
    const auto offLook = lookOf(button);
    ASSERT_EQ(plugin.parameter(index), 0.0f);
    for (float expected : {1.0f, 0.0f, 1.0f, 0.0f}) {
      const auto before = parameters();
      click(where.h, where.v);
      plugin.idleFor(50);
      EXPECT_EQ(plugin.parameter(index), expected) << index;
      expectGestureOn(index, before);
      EXPECT_EQ(lookOf(button) == offLook, expected == 0.0f) << index << " at " << expected;
    }
  }
}

TEST_F(PanelDetails, ReadOutsShowTheDelayAndTheRangeAlsoWhenSynchronised) {
  closeSplash();
  expectReadOuts("500.0 ms", "1.000 s");
  hostSets(7, 0.5f);
  hostSets(2, 0.3f);
  expectReadOuts("600.0 ms", "2.000 s");
  // Synchronised the texts count divisions at once, before any audio.
  click(kSyncButton.h, kSyncButton.v);
  plugin.idleFor(50);
  expectReadOuts("38", "128");  // of 1/128 at 120 bpm: the host gives no tempo
  hostSets(kResolution, 3.0f / vorn::kResolutionSteps);  // 1/16
  expectReadOuts("5", "16");
}

TEST_F(PanelDetails, SplashStripsAnswerJustInsideTheirEdgesAndNotJustOutside) {
  useStandInBrowser();
  // Both strips span the same columns and as many rows: donation first, close below.
  const art::Box strip = art::kDonateStrip;
  const struct {
    int x, row;
    bool inside;
  } probes[] = {{strip.x - 1, 4, false}, {strip.right(), 4, false},
                {200, -1, false},        {200, strip.height, false},
                {strip.x, 0, true},      {strip.right() - 1, strip.height - 1, true}};
  int pages = 0;
  for (const auto& probe : probes) {
    const CRect splash = splashArea();
    click(splash.left + probe.x, splash.top + strip.y + probe.row);
    const int now = pagesOpened(pages + 1, probe.inside ? 3000 : 200);
    EXPECT_EQ(now, pages + probe.inside) << "donation strip at " << probe.x << ", " << probe.row;
    pages = now;
    EXPECT_NE(frame()->getModalView(), nullptr);
  }
  for (const auto& probe : probes)
    EXPECT_EQ(splashClosesOn(probe.x, art::kCloseStrip.y + probe.row), probe.inside)
        << "close strip at " << probe.x << ", " << probe.row;
  EXPECT_EQ(pagesOpened(pages + 1, 300), pages) << "a late page";
}

TEST_F(PanelDetails, ResolutionsBetweenEntriesSelectTheEntryBelowAsTheEffectDoes) {
  auto* menu = viewAt<COptionMenu>(kMenu.h, kMenu.v);
  ASSERT_NE(menu, nullptr);
  for (int entry = 0; entry < 21; ++entry) {
    for (float between : {0.25f, 0.5f, 0.99f}) {
      hostSets(kResolution, (static_cast<float>(entry) + between) / vorn::kResolutionSteps);
      EXPECT_EQ(menu->getCurrent(), entry) << entry + between;
      char shown[256] = {}, used[256] = {};
      menu->getEntry(menu->getCurrent(), shown);
      plugin.effect->getParameterDisplay(kResolution, used);
      EXPECT_STREQ(shown, used);
    }
  }
  hostSets(kResolution, 1.0f);
  EXPECT_EQ(menu->getCurrent(), 21);
  // Opened again, the menu starts on the division in use.
  plugin.dispatch(effEditClose);
  plugin.openIn(parent);
  EXPECT_EQ(viewAt<COptionMenu>(kMenu.h, kMenu.v)->getCurrent(), 21);
}

TEST_F(PanelDetails, AnyEditMarksBothReadOutsAndBothDelayKnobsForRedraw) {
  closeSplash();
  CControl* marked[] = {viewAt<CControl>(kDelayReadOut.left + 5, kDelayReadOut.top + 5),
                        viewAt<CControl>(kRangeReadOut.left + 5, kRangeReadOut.top + 5),
                        viewAt<CAnimKnob>(249, 135), viewAt<CAnimKnob>(372, 171)};
  for (CControl* control : marked) ASSERT_NE(control, nullptr);
  for (const CPoint& edited : {kModeButton, CPoint(62, 101), CPoint(100, 362)}) {
    plugin.idleFor(50);
    for (CControl* control : marked) ASSERT_FALSE(control->isDirty());
    auto* control = viewAt<CControl>(edited.h, edited.v);
    ASSERT_NE(control, nullptr);
    plugin.editor().valueChanged(nullptr, control);
    for (CControl* shown : marked)
      EXPECT_TRUE(shown->isDirty()) << "after an edit at " << edited.h << ", " << edited.v;
  }
}

}  // namespace
