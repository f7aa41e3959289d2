// How the effect reaches its editor without knowing the toolkit: the plug-in
// installs a factory that builds the editor for each new effect, and the
// editor receives parameter changes and level reports through this link.
// Without a factory (the effect alone, in tests and tools) there is no editor.
#pragma once

#include "vst_abi.h"

class VornBrassvelour;

class VornEditorLink {
 public:
  // May be called on any thread, the audio thread included.
  virtual void setParameter(VstInt32 index, float value) = 0;

 protected:
  ~VornEditorLink() = default;
};

// Builds the editor of `effect` (which then owns it) and returns its link.
using VornEditorFactory = VornEditorLink* (*)(VornBrassvelour& effect);

void installVornEditorFactory(VornEditorFactory factory);
// The link to a new editor for `effect`, or null when none is installed.
VornEditorLink* createVornEditor(VornBrassvelour& effect);
