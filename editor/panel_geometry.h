// Sizes of the panel's bitmaps and where the editor places the controls that
// show them (points, top-left corners). The editor lays its panel out from
// this table and the build's art generator draws the pictures around it:
// labels, bezels and legends sit beside the controls, never under.
//
// Every position, size and image edge is a whole number of device pixels at
// each scale (1, 1.5 and 2): even, so that 1.5 times it is whole. Only the
// panel's own height (375) is odd; nothing is drawn against its bottom edge.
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
inline constexpr int kButtonHeight = 16;
inline constexpr int kSyncButtonWidth = 44;
inline constexpr int kModeButtonWidth = 72;

// Splash; its click strips are fixed in its own coordinates.
inline constexpr int kSplashWidth = 396;
inline constexpr int kSplashHeight = 102;
inline constexpr Box kDonateStrip{16, 28, 368, 10};
inline constexpr Box kCloseStrip{16, 48, 368, 10};

// Control positions on the panel.
inline constexpr Point kDelayKnob{210, 96};
inline constexpr Point kMaxKnob{350, 150};
inline constexpr Point kFeedbackKnob{350, 80};
inline constexpr Point kITimeKnob{120, 150};
inline constexpr Point kCutoffKnob{40, 80};
inline constexpr Point kResonanceKnob{120, 80};
inline constexpr Point kSaturationKnob{40, 150};
inline constexpr Point kSlider{30, 356};
inline constexpr Point kInMeter{458, 66};
inline constexpr Point kOutMeter{478, 66};
inline constexpr Point kSyncButton{326, 28};
inline constexpr Point kModeButton{210, 28};
// Drawn by the toolkit as black boxes with white text.
inline constexpr Box kResolutionMenu{376, 28, 50, 16};
inline constexpr Box kDelayReadout{210, 196, 80, 10};
inline constexpr Box kMaxReadout{340, 196, 60, 10};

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
