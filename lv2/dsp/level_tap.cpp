/*
 * Lets the effect's level reports reach the plug-in: install makes each effect built afterwards
 * take a tap as its editor, and of finds that tap again.
 */
#include "level_tap.h"

#include "vorn_brassvelour.h"

void LevelTap::setParameter(VstInt32 index, float value) {
  if (index == VornBrassvelour::kInputLevelIndex) inputPeak_ = value;
  if (index == VornBrassvelour::kOutputLevelIndex) outputPeak_ = value;
}

void LevelTap::install() {
  installVornEditorFactory([](VornBrassvelour& effect) -> VornEditorLink* {
    auto* tap = new LevelTap(&effect);
    effect.setEditor(tap);  // the effect owns it from here
    return tap;
  });
}

// Null when the effect's editor is missing or is not a tap.
LevelTap* LevelTap::of(AudioEffect& effect) { return dynamic_cast<LevelTap*>(effect.getEditor()); }
