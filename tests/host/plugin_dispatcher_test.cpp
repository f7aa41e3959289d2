// The opcode tables as a host sees them through the record's dispatcher.
#include <cmath>
#include <cstring>

#include "loaded_plugin.h"

namespace {
// Opcodes that write or read through `ptr`.
constexpr VstInt32 kPointerOpcodes[] = {effSetProgramName,
                                        effGetProgramName,
                                        effGetParamLabel,
                                        effGetParamDisplay,
                                        effGetParamName,
                                        effEditGetRect,
                                        effEditOpen,
                                        effGetChunk,
                                        effSetChunk,
                                        effProcessEvents,
                                        effString2Parameter,
                                        effGetProgramNameIndexed,
                                        effGetInputProperties,
                                        effGetOutputProperties,
                                        effOfflineNotify,
                                        effOfflinePrepare,
                                        effOfflineRun,
                                        effProcessVarIo,
                                        effSetSpeakerArrangement,
                                        effGetEffectName,
                                        effGetVendorString,
                                        effGetProductString,
                                        effCanDo,
                                        effGetParameterProperties,
                                        effGetMidiProgramName,
                                        effGetCurrentMidiProgram,
                                        effGetMidiProgramCategory,
                                        effGetMidiKeyName,
                                        effGetSpeakerArrangement,
                                        effShellGetNextPlugin,
                                        effBeginLoadBank,
                                        effBeginLoadProgram};

// Opcodes the dispatcher must answer with 0 and no effect on state, whatever arguments come with
// them.
constexpr VstInt32 kObsoleteOpcodes[] = {effGetVu,
                                         effEditDraw,
                                         effEditMouse,
                                         effEditKey,
                                         effEditTop,
                                         effEditSleep,
                                         effGetNumProgramCategories,
                                         effCopyProgram,
                                         effConnectInput,
                                         effConnectOutput,
                                         effGetCurrentPosition,
                                         effGetDestinationBuffer,
                                         effSetBlockSizeAndSampleRate,
                                         effGetErrorText,
                                         effIdle,
                                         effGetIcon,
                                         effSetViewPosition,
                                         effKeysRequired};

// Opcodes that need an editor; without one attached, each must answer 0.
constexpr VstInt32 kEditorOpcodes[] = {effEditGetRect, effEditOpen,  effEditClose,      effEditIdle,
                                       effEditKeyDown, effEditKeyUp, effSetEditKnobMode};
}  // namespace

using Dispatcher = LoadedPlugin;

// The same fixed answer must come back even when every argument is non-zero, so identification
// cannot depend on index, value, ptr or opt.
TEST_F(Dispatcher, IdentifyAnswersNvEfWhateverTheArguments) {
  EXPECT_EQ(dispatch(effIdentify), 0x4e764566);
  char buffer[8];
  EXPECT_EQ(dispatch(effIdentify, 7, -3, buffer, 2.5f), 0x4e764566);
}

// Codes 80, 81 and 1000 lie past the table and -1 and -100 before it. The closing report checks
// that nothing changed, including after obsolete codes such as effSetBlockSizeAndSampleRate:
// sample rate, block size and program are still at their defaults.
TEST_F(Dispatcher, UnknownNegativeAndObsoleteOpcodesAnswerZeroAndChangeNothing) {
  char buffer[256] = {};
  for (VstInt32 opcode : {80, 81, 1000, -1, -100}) {
    EXPECT_EQ(dispatch(opcode, 1, 1, buffer, 1.0f), 0) << opcode;
  }
  for (VstInt32 opcode : kObsoleteOpcodes) {
    EXPECT_EQ(dispatch(opcode, 1, 1, buffer, 1.0f), 0) << opcode;
  }
  const test_plugin::Report state = report();
  EXPECT_EQ(state.sampleRate, 44100.0f);
  EXPECT_EQ(state.blockSize, 1024);
  EXPECT_EQ(state.program, 0);
}

// The editor is attached first so the editor opcodes in the list get past the no-editor path and
// reach their null-pointer check. The final report shows effEditOpen with a null pointer did not
// open the editor.
TEST_F(Dispatcher, NullPointerToAnOpcodeThatNeedsOneAnswersZero) {
  attachEditor();
  for (VstInt32 opcode : kPointerOpcodes) {
    EXPECT_EQ(dispatch(opcode, 0, 0, nullptr, 0.0f), 0) << opcode;
  }
  // The speaker-arrangement opcodes take a second record through `value`.
  VstSpeakerArrangement* arrangement = nullptr;
  // Here ptr is non-null but value carries 0, a null input record. The null in value alone must
  // make the opcode answer 0.
  EXPECT_EQ(dispatch(effGetSpeakerArrangement, 0, 0, &arrangement), 0);
  EXPECT_FALSE(report().editorIsOpen);
}

// Any non-zero value resumes, here 2, not only 1. Resuming must not add to the suspend count.
TEST_F(Dispatcher, MainsChangedSuspendsOnZeroAndResumesOtherwise) {
  dispatch(effMainsChanged, 0, 0);
  EXPECT_EQ(report().suspends, 1);
  // The base resume asks for MIDI because the effect can receive it.
  dispatch(effMainsChanged, 0, 2);
  EXPECT_EQ(report().suspends, 1);
  ASSERT_EQ(host.callsOf(audioMasterWantMidi).size(), 1u);
  EXPECT_EQ(host.callsOf(audioMasterWantMidi)[0].value, 1);
  // The MIDI request must carry the plug-in's own record.
  EXPECT_EQ(host.callsOf(audioMasterWantMidi)[0].effect, effect);
}

TEST_F(Dispatcher, OpenAndCloseReachTheEffect) {
  EXPECT_EQ(dispatch(effOpen), 0);
  EXPECT_EQ(report().opens, 1);
  // effClose answers 1, and closeEffect clears the pointer so TearDown does not close again.
  EXPECT_EQ(closeEffect(), 1);
}

// Valid programs run from 0 to kNumPrograms - 1. The value 1 << 40 would become 0, a valid
// program, if cut to 32 bits, so it also checks that the full-width value is range-checked.
TEST_F(Dispatcher, SetProgramIgnoresNumbersOutsideTheProgramRange) {
  dispatch(effSetProgram, 0, 2);
  EXPECT_EQ(dispatch(effGetProgram), 2);
  dispatch(effSetProgram, 0, test_plugin::kNumPrograms);
  dispatch(effSetProgram, 0, -1);
  dispatch(effSetProgram, 0, VstIntPtr{1} << 40);
  EXPECT_EQ(dispatch(effGetProgram), 2);
}

// The sample rate is read from the float opt and the block size from value. Swapping them would
// leave both at their defaults.
TEST_F(Dispatcher, SampleRateComesFromOptAndBlockSizeFromValue) {
  dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
  dispatch(effSetBlockSize, 0, 256);
  const test_plugin::Report state = report();
  EXPECT_EQ(state.sampleRate, 48000.0f);
  EXPECT_EQ(state.blockSize, 256);
}

// The buffers are filled with 'x' so the test proves a terminator is written, including for the
// empty label and empty program name. 0.7f is stored as about 0.69999998, and the expected text
// keeps six decimals without rounding up.
TEST_F(Dispatcher, TextOpcodesWriteIntoTheHostsBuffer) {
  char name[kVstMaxParamStrLen + 1];
  std::memset(name, 'x', sizeof(name));
  dispatch(effGetParamName, 2, 0, name);
  EXPECT_STREQ(name, "Gain 2");

  effect->setParameter(effect, 1, 0.7f);
  char display[kVstMaxParamStrLen + 1];
  dispatch(effGetParamDisplay, 1, 0, display);
  EXPECT_STREQ(display, "0.699999");

  char label[kVstMaxParamStrLen + 1];
  std::memset(label, 'x', sizeof(label));
  dispatch(effGetParamLabel, 0, 0, label);
  EXPECT_STREQ(label, "");
  char programName[kVstMaxProgNameLen + 1];
  std::memset(programName, 'x', sizeof(programName));
  dispatch(effGetProgramName, 0, 0, programName);
  EXPECT_STREQ(programName, "");
}

// Defaults: every index, even -1 or one past the parameters, can be automated.
// effSetTotalSampleToProcess echoes its value (512 in, 512 out), and the current MIDI program is
// -1. The remaining queries answer 0.
TEST_F(Dispatcher, ExtendedDefaultsAnswerAsTheInterfaceExpects) {
  EXPECT_EQ(dispatch(effGetVstVersion), 2400);
  for (VstInt32 index : {0, 4, 99, -1}) EXPECT_EQ(dispatch(effCanBeAutomated, index), 1);
  EXPECT_EQ(dispatch(effGetPlugCategory), kPlugCategUnknown);
  EXPECT_EQ(dispatch(effSetTotalSampleToProcess, 0, 512), 512);
  EXPECT_EQ(dispatch(effGetTailSize), 0);
  char scratch[256] = {};
  EXPECT_EQ(dispatch(effGetCurrentMidiProgram, 0, 0, scratch), -1);
  EXPECT_EQ(dispatch(effGetEffectName, 0, 0, scratch), 0);
  EXPECT_EQ(dispatch(effGetChunk, 0, 0, scratch), 0);
  EXPECT_EQ(dispatch(effGetNumMidiInputChannels), 0);
  EXPECT_EQ(dispatch(effSetBypass, 0, 1), 0);
}

// The capability string in ptr reaches the effect: the MIDI event capability answers 1, while one
// it does not claim answers 0.
TEST_F(Dispatcher, CanDoReachesTheEffect) {
  char midi[] = "receiveVstMidiEvent";
  char bypass[] = "bypass";
  EXPECT_EQ(dispatch(effCanDo, 0, 0, midi), 1);
  EXPECT_EQ(dispatch(effCanDo, 0, 0, bypass), 0);
}

// Both pointers start at a dummy so that overwriting them with null is visible. The input record's
// address travels through value as an integer, the output's through ptr.
TEST_F(Dispatcher, DefaultSpeakerArrangementAnswersTwoNullRecords) {
  VstSpeakerArrangement dummy{};
  VstSpeakerArrangement* input = &dummy;
  VstSpeakerArrangement* output = &dummy;
  EXPECT_EQ(dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&input), &output), 0);
  EXPECT_EQ(input, nullptr);
  EXPECT_EQ(output, nullptr);
}

// This test attaches no editor, so every editor opcode must answer 0 even with non-zero arguments.
TEST_F(Dispatcher, EditorOpcodesWithoutAnEditorAnswerZero) {
  char scratch[64] = {};
  for (VstInt32 opcode : kEditorOpcodes) {
    EXPECT_EQ(dispatch(opcode, 1, 1, scratch, 1.0f), 0) << opcode;
  }
}

// effEditGetRect stores a pointer to the editor's rectangle into `rect`. effEditOpen hands the
// window pointer through unchanged. Each effEditIdle is counted. The knob mode comes from value
// and is answered with 1. effEditClose answers 0 yet still closes the editor.
TEST_F(Dispatcher, EditorOpcodesReachTheEditor) {
  attachEditor();
  ERect* rect = nullptr;
  EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->right, test_plugin::kEditorRect.right);

  int window = 0;
  EXPECT_EQ(dispatch(effEditOpen, 0, 0, &window), 1);
  EXPECT_EQ(report().editorWindow, &window);
  dispatch(effEditIdle);
  dispatch(effEditIdle);
  EXPECT_EQ(report().editorIdles, 2);
  EXPECT_EQ(dispatch(effSetEditKnobMode, 0, 2), 1);
  EXPECT_EQ(report().knobMode, 2);
  EXPECT_EQ(dispatch(effEditClose), 0);
  EXPECT_FALSE(report().editorIsOpen);
}

TEST_F(Dispatcher, KeyOpcodesBuildTheKeyRecordFromTheArguments) {
  attachEditor();
  EXPECT_EQ(dispatch(effEditKeyDown, 'a', 0x1ff, nullptr, 3.9f), 1);
  VstKeyCode key = report().lastKeyDown;
  EXPECT_EQ(key.character, 'a');
  EXPECT_EQ(key.virt, 0xff);
  EXPECT_EQ(key.modifier, 3);

  EXPECT_EQ(dispatch(effEditKeyUp, 0, VKEY_ESCAPE, nullptr, 257.0f), 0);
  key = report().lastKeyUp;
  EXPECT_EQ(key.virt, VKEY_ESCAPE);
  EXPECT_EQ(key.modifier, 1);

  // Modifiers that are no integer at all become 0 rather than undefined.
  for (float opt : {NAN, INFINITY, -INFINITY, 1e20f}) {
    dispatch(effEditKeyDown, 'b', 0, nullptr, opt);
    EXPECT_EQ(report().lastKeyDown.modifier, 0) << opt;
  }
}
