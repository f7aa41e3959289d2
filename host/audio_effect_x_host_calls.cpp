// The extended calls from the effect to the host. Without a callback each
// answers 0, false or null.
#include "audio_effect_x.h"

// callHost gives 0 without a callback, so beginEdit, endEdit and ioChanged are then false.
bool AudioEffectX::beginEdit(VstInt32 index) { return callHost(audioMasterBeginEdit, index) != 0; }
bool AudioEffectX::endEdit(VstInt32 index) { return callHost(audioMasterEndEdit, index) != 0; }
bool AudioEffectX::ioChanged() { return callHost(audioMasterIOChanged) != 0; }

// A host answer of 48000 stores 48000.0f and returns it widened to double; 0 or a negative answer,
// including the no-callback case, keeps the previous rate.
double AudioEffectX::updateSampleRate() {
  const VstIntPtr hostRate = callHost(audioMasterGetSampleRate);
  if (hostRate > 0) sampleRate = static_cast<float>(hostRate);
  return sampleRate;
}

// A host answer of 512 stores 512; 0 or below leaves blockSize as it was and returns it.
VstInt32 AudioEffectX::updateBlockSize() {
  const VstIntPtr hostBlockSize = callHost(audioMasterGetBlockSize);
  if (hostBlockSize > 0) blockSize = static_cast<VstInt32>(hostBlockSize);
  return blockSize;
}

VstInt32 AudioEffectX::getInputLatency() {
  return static_cast<VstInt32>(callHost(audioMasterGetInputLatency));
}

VstInt32 AudioEffectX::getOutputLatency() {
  return static_cast<VstInt32>(callHost(audioMasterGetOutputLatency));
}

// The filter goes in value, and the host's answer is reinterpreted as a pointer; 0 gives null.
VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter) {
  return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

VstInt32 AudioEffectX::getCurrentProcessLevel() {
  return static_cast<VstInt32>(callHost(audioMasterGetCurrentProcessLevel));
}

VstInt32 AudioEffectX::getAutomationState() {
  return static_cast<VstInt32>(callHost(audioMasterGetAutomationState));
}

// The host fills text through ptr; a nonzero answer means it did.
bool AudioEffectX::getHostVendorString(char* text) {
  return callHost(audioMasterGetVendorString, 0, 0, text) != 0;
}

bool AudioEffectX::getHostProductString(char* text) {
  return callHost(audioMasterGetProductString, 0, 0, text) != 0;
}

VstInt32 AudioEffectX::getHostVendorVersion() {
  return static_cast<VstInt32>(callHost(audioMasterGetVendorVersion));
}

VstIntPtr AudioEffectX::hostVendorSpecific(VstInt32 lArg1, VstIntPtr lArg2, void* ptrArg,
                                           float floatArg) {
  return callHost(audioMasterVendorSpecific, lArg1, lArg2, ptrArg, floatArg);
}

// Any nonzero answer, including a negative one, becomes 1; only 0 stays 0, e.g. -1 gives 1.
VstInt32 AudioEffectX::canHostDo(char* text) {
  return callHost(audioMasterCanDo, 0, 0, text) != 0 ? 1 : 0;
}

VstInt32 AudioEffectX::getHostLanguage() {
  return static_cast<VstInt32>(callHost(audioMasterGetLanguage));
}

// The directory comes back as the host's answer reinterpreted as a pointer.
void* AudioEffectX::getDirectory() {
  return reinterpret_cast<void*>(callHost(audioMasterGetDirectory));
}

bool AudioEffectX::updateDisplay() { return callHost(audioMasterUpdateDisplay) != 0; }

// Width travels as index and height as value.
bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height) {
  return callHost(audioMasterSizeWindow, width, height) != 0;
}

bool AudioEffectX::openFileSelector(VstFileSelect* ptr) {
  return callHost(audioMasterOpenFileSelector, 0, 0, ptr) != 0;
}

bool AudioEffectX::closeFileSelector(VstFileSelect* ptr) {
  return callHost(audioMasterCloseFileSelector, 0, 0, ptr) != 0;
}

// readSource is sent as index 1 or 0, so a plain bool never reaches the host.
bool AudioEffectX::offlineRead(VstOfflineTask* offline, VstOfflineOption option, bool readSource) {
  return callHost(audioMasterOfflineRead, readSource ? 1 : 0, option, offline) != 0;
}

bool AudioEffectX::offlineWrite(VstOfflineTask* offline, VstOfflineOption option) {
  return callHost(audioMasterOfflineWrite, 0, option, offline) != 0;
}

bool AudioEffectX::offlineStart(VstAudioFile* ptr, VstInt32 numAudioFiles,
                                VstInt32 numNewAudioFiles) {
  // numNewAudioFiles goes in index and numAudioFiles in value, the reverse of the parameter order.
  return callHost(audioMasterOfflineStart, numNewAudioFiles, numAudioFiles, ptr) != 0;
}

VstInt32 AudioEffectX::offlineGetCurrentPass() {
  return static_cast<VstInt32>(callHost(audioMasterOfflineGetCurrentPass));
}

VstInt32 AudioEffectX::offlineGetCurrentMetaPass() {
  return static_cast<VstInt32>(callHost(audioMasterOfflineGetCurrentMetaPass));
}

// Only an answer of exactly 1 counts as taken; 0, 2 or -1 all give false, stricter than the
// nonzero tests elsewhere here.
bool AudioEffectX::sendVstEventsToHost(VstEvents* events) {
  return callHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

// The filter goes in value; resume sends 1.
void AudioEffectX::__wantEventsDeprecated(VstInt32 filter) {
  callHost(audioMasterWantMidi, 0, filter);
}

// The position travels in value; the tempo comes back narrowed to VstInt32.
VstInt32 AudioEffectX::__tempoAtDeprecated(VstInt32 pos) {
  return static_cast<VstInt32>(callHost(audioMasterTempoAt, 0, pos));
}

VstInt32 AudioEffectX::__getNumAutomatableParametersDeprecated() {
  return static_cast<VstInt32>(callHost(audioMasterGetNumAutomatableParameters));
}

VstInt32 AudioEffectX::__getParameterQuantizationDeprecated() {
  return static_cast<VstInt32>(callHost(audioMasterGetParameterQuantization));
}

bool AudioEffectX::__needIdleDeprecated() { return callHost(audioMasterNeedIdle) != 0; }

// The pin index goes in index, and the host's answer is reinterpreted as an effect record, null on
// 0.
AEffect* AudioEffectX::__getPreviousPlugDeprecated(VstInt32 input) {
  return reinterpret_cast<AEffect*>(callHost(audioMasterGetPreviousPlug, input));
}

AEffect* AudioEffectX::__getNextPlugDeprecated(VstInt32 output) {
  return reinterpret_cast<AEffect*>(callHost(audioMasterGetNextPlug, output));
}

VstInt32 AudioEffectX::__willProcessReplacingDeprecated() {
  return static_cast<VstInt32>(callHost(audioMasterWillReplaceOrAccumulate));
}

// The rate travels in the float opt argument, the only one here that uses it.
void AudioEffectX::__setOutputSamplerateDeprecated(float samplerate) {
  callHost(audioMasterSetOutputSampleRate, 0, 0, nullptr, samplerate);
}

// Both arrangement getters reinterpret the host's answer as a pointer, null on 0.
VstSpeakerArrangement* AudioEffectX::__getInputSpeakerArrangementDeprecated() {
  return reinterpret_cast<VstSpeakerArrangement*>(callHost(audioMasterGetInputSpeakerArrangement));
}

VstSpeakerArrangement* AudioEffectX::__getOutputSpeakerArrangementDeprecated() {
  return reinterpret_cast<VstSpeakerArrangement*>(callHost(audioMasterGetOutputSpeakerArrangement));
}

// The window description goes in ptr; the host's answer comes back as a pointer.
void* AudioEffectX::__openWindowDeprecated(VstWindow* window) {
  return reinterpret_cast<void*>(callHost(audioMasterOpenWindow, 0, 0, window));
}

bool AudioEffectX::__closeWindowDeprecated(VstWindow* window) {
  return callHost(audioMasterCloseWindow, 0, 0, window) != 0;
}

// The path pointer goes in ptr; a nonzero answer gives true.
bool AudioEffectX::__getChunkFileDeprecated(void* nativePath) {
  return callHost(audioMasterGetChunkFile, 0, 0, nativePath) != 0;
}
