// AudioEffectX defaults: every request the effect does not override is
// answered as "not handled".
#include "audio_effect_x.h"

#include <cstring>

// Passes the host callback and the program and parameter counts straight to AudioEffect;
// AudioEffectX adds no fields of its own here.
AudioEffectX::AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms,
                           VstInt32 numParams)
    : AudioEffect(audioMaster, numPrograms, numParams) {}

void AudioEffectX::resume() {
  // canDo takes a writable text, as hosts pass it.
  char receiveMidi[sizeof(PlugCanDos::canDoReceiveVstMidiEvent)];
  // The buffer is sized from the constant array itself, so the copy includes its terminating null
  // and canDo gets an editable text without the shared constant being passed.
  std::memcpy(receiveMidi, PlugCanDos::canDoReceiveVstMidiEvent, sizeof(receiveMidi));
  // The synth flag short-circuits the canDo call, and otherwise only an answer of exactly 1
  // counts, so 0 or -1 asks for nothing; the request goes out as audioMasterWantMidi with filter
  // 1.
  if ((cEffect.flags & effFlagsIsSynth) || canDo(receiveMidi) == 1) __wantEventsDeprecated(1);
}

// Every parameter reports automatable unless overridden, so effCanBeAutomated answers 1 for any
// index.
bool AudioEffectX::canParameterBeAutomated(VstInt32) { return true; }
bool AudioEffectX::string2parameter(VstInt32, char*) { return false; }
bool AudioEffectX::getParameterProperties(VstInt32, VstParameterProperties*) { return false; }
bool AudioEffectX::getProgramNameIndexed(VstInt32, VstInt32, char*) { return false; }
bool AudioEffectX::beginSetProgram() { return false; }
bool AudioEffectX::endSetProgram() { return false; }
// The 0 from either load hook is returned to the host unchanged by the dispatcher.
VstInt32 AudioEffectX::beginLoadBank(VstPatchChunkInfo*) { return 0; }
VstInt32 AudioEffectX::beginLoadProgram(VstPatchChunkInfo*) { return 0; }
bool AudioEffectX::getInputProperties(VstInt32, VstPinProperties*) { return false; }
bool AudioEffectX::getOutputProperties(VstInt32, VstPinProperties*) { return false; }
bool AudioEffectX::setSpeakerArrangement(VstSpeakerArrangement*, VstSpeakerArrangement*) {
  return false;
}

// Unlike the other defaults, this one writes to its arguments: each out-pointer that is present is
// set to null, so a host reading them after the false answer finds no arrangement rather than its
// own old value.
bool AudioEffectX::getSpeakerArrangement(VstSpeakerArrangement** pluginInput,
                                         VstSpeakerArrangement** pluginOutput) {
  if (pluginInput) *pluginInput = nullptr;
  if (pluginOutput) *pluginOutput = nullptr;
  return false;
}

bool AudioEffectX::setBypass(bool) { return false; }
bool AudioEffectX::setPanLaw(VstInt32, float) { return false; }
bool AudioEffectX::setProcessPrecision(VstInt32) { return false; }
VstInt32 AudioEffectX::getNumMidiInputChannels() { return 0; }
VstInt32 AudioEffectX::getNumMidiOutputChannels() { return 0; }
VstInt32 AudioEffectX::processEvents(VstEvents*) { return 0; }
VstInt32 AudioEffectX::startProcess() { return 0; }
VstInt32 AudioEffectX::stopProcess() { return 0; }
bool AudioEffectX::processVariableIo(VstVariableIo*) { return false; }
// Echoes the host's total back, so effSetTotalSampleToProcess answers with the value sent; 44100
// in gives 44100 out.
VstInt32 AudioEffectX::setTotalSampleToProcess(VstInt32 value) { return value; }
// isSynth and noTail only set or clear one bit of cEffect.flags; the synth bit is the one
// getPlugCategory and resume read.
void AudioEffectX::isSynth(bool state) { setFlag(effFlagsIsSynth, state); }
void AudioEffectX::noTail(bool state) { setFlag(effFlagsNoSoundInStop, state); }
VstInt32 AudioEffectX::getGetTailSize() { return 0; }
bool AudioEffectX::getEffectName(char*) { return false; }
bool AudioEffectX::getVendorString(char*) { return false; }
bool AudioEffectX::getProductString(char*) { return false; }
VstInt32 AudioEffectX::getVendorVersion() { return 0; }
VstIntPtr AudioEffectX::vendorSpecific(VstInt32, VstIntPtr, void*, float) { return 0; }
// With this default every capability text answers 0, so resume asks for MIDI only when the synth
// flag is set.
VstInt32 AudioEffectX::canDo(char*) { return 0; }
VstInt32 AudioEffectX::getVstVersion() { return kVstVersion; }

// Synths report kPlugCategSynth and every other effect kPlugCategUnknown, read from the same bit
// isSynth sets.
VstInt32 AudioEffectX::getPlugCategory() {
  return (cEffect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

VstInt32 AudioEffectX::getMidiProgramName(VstInt32, MidiProgramName*) { return 0; }
// The dispatcher hands this -1 to the host as the effGetCurrentMidiProgram answer, where the other
// MIDI-program defaults give 0.
VstInt32 AudioEffectX::getCurrentMidiProgram(VstInt32, MidiProgramName*) { return -1; }
VstInt32 AudioEffectX::getMidiProgramCategory(VstInt32, MidiProgramCategory*) { return 0; }
bool AudioEffectX::hasMidiProgramsChanged(VstInt32) { return false; }
bool AudioEffectX::getMidiKeyName(VstInt32, MidiKeyName*) { return false; }
VstInt32 AudioEffectX::getNextShellPlugin(char*) { return 0; }
bool AudioEffectX::offlineNotify(VstAudioFile*, VstInt32, bool) { return false; }
bool AudioEffectX::offlinePrepare(VstOfflineTask*, VstInt32) { return false; }
bool AudioEffectX::offlineRun(VstOfflineTask*, VstInt32) { return false; }
VstInt32 AudioEffectX::offlineGetNumPasses() { return 0; }
VstInt32 AudioEffectX::offlineGetNumMetaPasses() { return 0; }

// Reports one category, where the other count defaults here report 0.
VstInt32 AudioEffectX::__getNumCategoriesDeprecated() { return 1; }
bool AudioEffectX::__copyProgramDeprecated(VstInt32) { return false; }
void AudioEffectX::__inputConnectedDeprecated(VstInt32, bool) {}
void AudioEffectX::__outputConnectedDeprecated(VstInt32, bool) {}
// Like the two setters below it, only sets or clears a flag bit; the host is not told.
void AudioEffectX::__wantAsyncOperationDeprecated(bool state) {
  setFlag(effFlagsExtIsAsync, state);
}
void AudioEffectX::__hasExternalBufferDeprecated(bool state) {
  setFlag(effFlagsExtHasBuffer, state);
}
VstInt32 AudioEffectX::__reportCurrentPositionDeprecated() { return 0; }
float* AudioEffectX::__reportDestinationBufferDeprecated() { return nullptr; }

// Assigns the two fields directly rather than going through setBlockSize and setSampleRate, so
// code in those methods does not run for this call.
void AudioEffectX::__setBlockSizeAndSampleRateDeprecated(VstInt32 newBlockSize,
                                                         float newSampleRate) {
  blockSize = newBlockSize;
  sampleRate = newSampleRate;
}

bool AudioEffectX::__getErrorTextDeprecated(char*) { return false; }
void* AudioEffectX::__getIconDeprecated() { return nullptr; }
bool AudioEffectX::__setViewPositionDeprecated(VstInt32, VstInt32) { return false; }
VstInt32 AudioEffectX::__fxIdleDeprecated() { return 0; }
bool AudioEffectX::__keysRequiredDeprecated() { return false; }
