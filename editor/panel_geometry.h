// Sizes of the panel's bitmaps and where the editor places the controls that
// show them (points, top-left corners). The editor lays its panel out from
// this table and the build's art generator draws the pictures around it:
// labels, bezels and legends sit beside the controls, never under.
#pragma once

namespace art {

struct Point {
  int x = 0;
  int y = 0;
};

struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  constexpr int right() const { return x + width; }
  constexpr int bottom() const { return y + height; }
  constexpr double centreX() const { return x + width / 2.0; }
  constexpr double centreY() const { return y + height / 2.0; }
};

// The background's size becomes the editor's size.
inline constexpr int kPanelWidth = 500;
inline constexpr int kPanelHeight = 375;

// Knob strips: square frames stacked vertically.
inline constexpr int kSmallKnobSize = 44;
inline constexpr int kSmallKnobFrames = 101;
inline constexpr int kDelayKnobSize = 80;
inline constexpr int kDelayKnobFrames = 55;

// Meters: one image with every light on, one with every light off.
inline constexpr int kMeterLights = 14;
inline constexpr int kMeterLightPitch = 18;
inline constexpr int kMeterWidth = 14;
inline constexpr int kMeterHeight = kMeterLights * kMeterLightPitch;

// Slider: track (background) and handle.
inline constexpr int kSliderWidth = 440;
inline constexpr int kSliderHeight = 14;
inline constexpr int kSliderHandleWidth = 24;
inline constexpr int kSliderHandleHeight = kSliderHeight;

// Two-state buttons: the off (or first) state above the on (or second) state.
inline constexpr int kButtonHeight = 15;
inline constexpr int kSyncButtonWidth = 44;
inline constexpr int kModeButtonWidth = 72;

// Splash; its click strips are fixed in its own coordinates.
inline constexpr int kSplashWidth = 398;
inline constexpr int kSplashHeight = 100;
inline constexpr Box kDonateStrip{15, 28, 368, 10};
inline constexpr Box kCloseStrip{15, 48, 368, 10};

// Control positions on the panel.
inline constexpr Point kDelayKnob{209, 95};
inline constexpr Point kMaxKnob{350, 149};
inline constexpr Point kFeedbackKnob{350, 79};
inline constexpr Point kITimeKnob{120, 149};
inline constexpr Point kCutoffKnob{40, 79};
inline constexpr Point kResonanceKnob{120, 79};
inline constexpr Point kSaturationKnob{40, 149};
inline constexpr Point kSlider{30, 355};
inline constexpr Point kInMeter{458, 65};
inline constexpr Point kOutMeter{478, 65};
inline constexpr Point kSyncButton{325, 27};
inline constexpr Point kModeButton{210, 27};
// Drawn by the toolkit as black boxes with white text.
inline constexpr Box kResolutionMenu{375, 27, 50, 15};
inline constexpr Box kDelayReadout{210, 195, 80, 10};
inline constexpr Box kMaxReadout{340, 195, 60, 10};

inline constexpr Box smallKnobBox(Point at) { return {at.x, at.y, kSmallKnobSize, kSmallKnobSize}; }
inline constexpr Box delayKnobBox() {
  return {kDelayKnob.x, kDelayKnob.y, kDelayKnobSize, kDelayKnobSize};
}
inline constexpr Box meterBox(Point at) { return {at.x, at.y, kMeterWidth, kMeterHeight}; }
inline constexpr Box sliderBox() { return {kSlider.x, kSlider.y, kSliderWidth, kSliderHeight}; }
inline constexpr Box syncButtonBox() {
  return {kSyncButton.x, kSyncButton.y, kSyncButtonWidth, kButtonHeight};
}
inline constexpr Box modeButtonBox() {
  return {kModeButton.x, kModeButton.y, kModeButtonWidth, kButtonHeight};
}
// The splash is centred in the panel with integer halves.
inline constexpr Box splashBox() {
  return {kPanelWidth / 2 - kSplashWidth / 2, kPanelHeight / 2 - kSplashHeight / 2, kSplashWidth,
          kSplashHeight};
}

}  // namespace art
