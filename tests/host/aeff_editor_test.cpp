// The editor base and the effect-side pieces that need no host: defaults,
// the open/closed state, ownership, and the record's flag setters.
#include <gtest/gtest.h>

#include "aeff_editor.h"
#include "bare_effect.h"
#include "recording_host.h"

namespace {
// Counts CountedEditor destructor runs; a test sets it back to 0 before it relies on the count.
int gEditorsDestroyed = 0;

class CountedEditor : public AEffEditor {
 public:
  using AEffEditor::AEffEditor;
  // Counting here shows whether the effect deletes its editor through the base class.
  ~CountedEditor() override { ++gEditorsDestroyed; }
};
}  // namespace

TEST(EditorBase, BareEditorOffersNothingButRemembersTheWindow) {
  // With a null host callback, no host is needed for anything this test calls.
  BareEffect effect(nullptr);
  AEffEditor editor(&effect);
  EXPECT_EQ(editor.getEffect(), &effect);
  ERect dummy{};
  // The pointer starts on dummy so that the test can see getRect overwrite it with null.
  ERect* rect = &dummy;
  EXPECT_FALSE(editor.getRect(&rect));
  EXPECT_EQ(rect, nullptr);

  // Any address serves as the window, because the base editor only stores it.
  int window = 0;
  EXPECT_FALSE(editor.isOpen());
  // open() returns false, since the base editor offers nothing, yet it still marks the editor
  // open.
  EXPECT_FALSE(editor.open(&window));
  EXPECT_TRUE(editor.isOpen());
  editor.close();
  EXPECT_FALSE(editor.isOpen());
  // Closing an editor that is already closed leaves it closed.
  editor.close();
  EXPECT_FALSE(editor.isOpen());

  VstKeyCode key{};
  EXPECT_FALSE(editor.onKeyDown(key));
  EXPECT_FALSE(editor.onKeyUp(key));
  EXPECT_FALSE(editor.onWheel(1.0f));
  EXPECT_FALSE(editor.setKnobMode(2));
}

TEST(EditorBase, EffectOwnsAndDeletesItsEditor) {
  gEditorsDestroyed = 0;
  {
    BareEffect effect(nullptr);
    effect.setEditor(new CountedEditor(&effect));
    EXPECT_NE(effect.getEditor(), nullptr);
  }
  EXPECT_EQ(gEditorsDestroyed, 1);
}

TEST(EffectFlags, SettersSetAndClearOnlyTheirBit) {
  BareEffect effect(nullptr);
  // Each entry pairs a flag setter with the one bit it owns in cEffect.flags.
  const struct {
    void (*set)(BareEffect&, bool);
    VstInt32 bit;
  } setters[] = {
      {[](BareEffect& e, bool s) { e.canDoubleReplacing(s); }, effFlagsCanDoubleReplacing},
      {[](BareEffect& e, bool s) { e.programsAreChunks(s); }, effFlagsProgramChunks},
      {[](BareEffect& e, bool s) { e.isSynth(s); }, effFlagsIsSynth},
      {[](BareEffect& e, bool s) { e.noTail(s); }, effFlagsNoSoundInStop},
      {[](BareEffect& e, bool s) { e.__hasVuDeprecated(s); }, effFlagsHasVu},
      {[](BareEffect& e, bool s) { e.__hasClipDeprecated(s); }, effFlagsHasClip},
      {[](BareEffect& e, bool s) { e.__canMonoDeprecated(s); }, effFlagsCanMono},
      {[](BareEffect& e, bool s) { e.__wantAsyncOperationDeprecated(s); }, effFlagsExtIsAsync},
      {[](BareEffect& e, bool s) { e.__hasExternalBufferDeprecated(s); }, effFlagsExtHasBuffer},
  };
  for (const auto& setter : setters) {
    setter.set(effect, true);
    // Every expected value keeps effFlagsCanReplacing, so a setter that touched any other bit
    // would fail here; the bit is printed to name the failing setter.
    EXPECT_EQ(effect.cEffect.flags, effFlagsCanReplacing | setter.bit) << setter.bit;
    setter.set(effect, false);
    EXPECT_EQ(effect.cEffect.flags, effFlagsCanReplacing) << setter.bit;
  }
  // Clearing effFlagsCanReplacing as well leaves no flags set.
  effect.canProcessReplacing(false);
  EXPECT_EQ(effect.cEffect.flags, 0);
}

TEST(EffectFlags, SynthsAnswerTheSynthCategoryAndAskForMidiOnResume) {
  RecordingHost host;
  BareEffect effect(RecordingHost::callback);
  EXPECT_EQ(effect.getPlugCategory(), kPlugCategUnknown);
  // While the effect is not a synth, resume() does not ask the host for MIDI.
  effect.resume();
  EXPECT_TRUE(host.callsOf(audioMasterWantMidi).empty());
  effect.isSynth(true);
  EXPECT_EQ(effect.getPlugCategory(), kPlugCategSynth);
  effect.resume();
  // After isSynth(true), the same resume() makes exactly one audioMasterWantMidi call.
  EXPECT_EQ(host.callsOf(audioMasterWantMidi).size(), 1u);
}
