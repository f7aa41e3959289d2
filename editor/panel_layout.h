// The panel's pictures and where each of its controls sits, as data the
// editor walks when it opens. Positions, sizes and frame counts come from the
// layout the art is drawn for, so the controls land on their art.
#pragma once

#include "panel_geometry.h"
#include "vorn_brassvelour.h"

namespace panel {

// The pictures the panel loads, in loading order.
enum Art {
  kBackground,
  kSliderTrack,
  kSliderHandle,
  kMeterOn,
  kMeterOff,
  kSmallKnob,
  kSyncButton,
  kDelayKnob,
  kModeButton,
  kArtCount,
  kNoArt = kArtCount,
};

// A picture's resource number and how many equally high images it holds
// stacked (a knob's frames, a button's off and on states).
struct ArtFile {
  long resource;
  long images;
};

inline constexpr ArtFile kArtFiles[kArtCount] = {
    {1000, 1},                      // kBackground
    {1004, 1},                      // kSliderTrack
    {1005, 1},                      // kSliderHandle
    {1006, 1},                      // kMeterOn: all lights on
    {1007, 1},                      // kMeterOff: all lights off
    {1008, art::kSmallKnobFrames},  // kSmallKnob
    {1009, 2},                      // kSyncButton
    {1010, art::kDelayKnobFrames},  // kDelayKnob
    {1011, 2},                      // kModeButton
};

enum class Kind {
  kKnobWithHandle,  // the small knob's picture drawn as its handle
  kKnob,
  kSlider,  // its handle is kSliderHandle
  kMeter,   // lights off are kMeterOff
  kToggle,
  kMenu,
  kReadOut,
};

// One control: what it is, the parameter it edits or shows (a meter: the
// level index), its picture, and its top-left corner in frame pixels. A
// control drawn with a picture takes the size of one image of it; the others
// give their size.
struct Place {
  Kind kind;
  VstInt32 tag;
  Art art;
  long left;
  long top;
  long width = 0;
  long height = 0;
};

using Effect = VornBrassvelour;

// In drawing order: later controls are drawn above earlier ones.
inline constexpr Place kControls[] = {
    {Kind::kKnobWithHandle, Effect::kDelay, kDelayKnob, art::kDelayKnob.x, art::kDelayKnob.y},
    {Kind::kKnob, Effect::kMaxDelay, kSmallKnob, art::kMaxKnob.x, art::kMaxKnob.y},
    {Kind::kKnob, Effect::kFeedback, kSmallKnob, art::kFeedbackKnob.x, art::kFeedbackKnob.y},
    {Kind::kKnob, Effect::kITime, kSmallKnob, art::kITimeKnob.x, art::kITimeKnob.y},
    {Kind::kKnob, Effect::kCutoff, kSmallKnob, art::kCutoffKnob.x, art::kCutoffKnob.y},
    {Kind::kKnob, Effect::kResonance, kSmallKnob, art::kResonanceKnob.x, art::kResonanceKnob.y},
    {Kind::kKnob, Effect::kSaturation, kSmallKnob, art::kSaturationKnob.x, art::kSaturationKnob.y},
    {Kind::kSlider, Effect::kMix, kSliderTrack, art::kSlider.x, art::kSlider.y},
    {Kind::kMeter, Effect::kInputLevelIndex, kMeterOn, art::kInMeter.x, art::kInMeter.y},
    {Kind::kMeter, Effect::kOutputLevelIndex, kMeterOn, art::kOutMeter.x, art::kOutMeter.y},
    {Kind::kToggle, Effect::kSync, kSyncButton, art::kSyncButton.x, art::kSyncButton.y},
    {Kind::kToggle, Effect::kMode, kModeButton, art::kModeButton.x, art::kModeButton.y},
    {Kind::kMenu, Effect::kResolution, kNoArt, art::kResolutionMenu.x, art::kResolutionMenu.y,
     art::kResolutionMenu.width, art::kResolutionMenu.height},
    {Kind::kReadOut, Effect::kDelay, kNoArt, art::kDelayReadout.x, art::kDelayReadout.y,
     art::kDelayReadout.width, art::kDelayReadout.height},
    {Kind::kReadOut, Effect::kMaxDelay, kNoArt, art::kMaxReadout.x, art::kMaxReadout.y,
     art::kMaxReadout.width, art::kMaxReadout.height},
};

}  // namespace panel
