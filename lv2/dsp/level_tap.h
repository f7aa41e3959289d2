// What the effect shows while it runs without an editor: the block's peak
// levels, kept for the plug-in's output ports. It takes the editor's place
// in the effect, so the effect reports exactly as it does to its editor.
#pragma once

#include "aeff_editor.h"
#include "vorn_editor_link.h"

class LevelTap : public AEffEditor, public VornEditorLink {
 public:
  using AEffEditor::AEffEditor;

  // Called on the audio thread after every block (and for parameter changes,
  // which the ports already carry).
  void setParameter(VstInt32 index, float value) override;

  float inputPeak() const { return inputPeak_; }
  float outputPeak() const { return outputPeak_; }

  // Gives every effect built from now on in this binary a tap.
  static void install();
  // The tap of `effect`, or null when it has none.
  static LevelTap* of(AudioEffect& effect);

 private:
  float inputPeak_ = 0.0f;
  float outputPeak_ = 0.0f;
};
