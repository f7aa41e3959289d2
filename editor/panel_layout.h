// The panel's pictures and where each of its controls sits, as data the
// editor walks when it opens.
#pragma once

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
    {1000, 1},    // kBackground
    {1004, 1},    // kSliderTrack
    {1005, 1},    // kSliderHandle
    {1006, 1},    // kMeterOn: all lights on
    {1007, 1},    // kMeterOff: all lights off
    {1008, 101},  // kSmallKnob
    {1009, 2},    // kSyncButton
    {1010, 55},   // kDelayKnob
    {1011, 2},    // kModeButton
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
    {Kind::kKnobWithHandle, Effect::kDelay, kDelayKnob, 209, 95},
    {Kind::kKnob, Effect::kMaxDelay, kSmallKnob, 350, 149},
    {Kind::kKnob, Effect::kFeedback, kSmallKnob, 350, 79},
    {Kind::kKnob, Effect::kITime, kSmallKnob, 120, 149},
    {Kind::kKnob, Effect::kCutoff, kSmallKnob, 40, 79},
    {Kind::kKnob, Effect::kResonance, kSmallKnob, 120, 79},
    {Kind::kKnob, Effect::kSaturation, kSmallKnob, 40, 149},
    {Kind::kSlider, Effect::kMix, kSliderTrack, 30, 355},
    {Kind::kMeter, Effect::kInputLevelIndex, kMeterOn, 458, 65},
    {Kind::kMeter, Effect::kOutputLevelIndex, kMeterOn, 478, 65},
    {Kind::kToggle, Effect::kSync, kSyncButton, 325, 27},
    {Kind::kToggle, Effect::kMode, kModeButton, 210, 27},
    {Kind::kMenu, Effect::kResolution, kNoArt, 375, 27, 50, 15},
    {Kind::kReadOut, Effect::kDelay, kNoArt, 210, 195, 80, 10},
    {Kind::kReadOut, Effect::kMaxDelay, kNoArt, 340, 195, 60, 10},
};

}  // namespace panel
