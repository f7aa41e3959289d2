/*
 * Fills the effect record the host calls through. Its entries are the static forwarders, and
 * `object` leads them back to this instance. Its counts, flags and id start at defaults that the
 * setters later change in place. Most virtual operations here are do-nothing defaults.
 */
#include "audio_effect.h"

#include <cstring>

#include "aeff_editor.h"

namespace {
constexpr float kDefaultSampleRateHz = 44100.0f;
constexpr VstInt32 kDefaultBlockSize = 1024;
// This is the record's uniqueID until setUniqueID sets the effect's own.
constexpr VstInt32 kUnknownEffectId = fourCharCode('N', 'o', 'E', 'f');
}  // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster),
      editor(nullptr),
      sampleRate(kDefaultSampleRateHz),
      blockSize(kDefaultBlockSize),
      numPrograms(numPrograms),
      numParams(numParams),
      curProgram(0) {
  // Zeroing first leaves every field not set below, delay and qualities included, at zero.
  std::memset(&cEffect, 0, sizeof(cEffect));
  cEffect.dispatcher = dispatchEffectClass;
  cEffect.process = __processClassDeprecated;
  cEffect.setParameter = setParameterClass;
  cEffect.getParameter = getParameterClass;
  cEffect.processReplacing = processClassReplacing;
  cEffect.processDoubleReplacing = processClassDoubleReplacing;
  // Replacing processing is on from the start; canProcessReplacing(false) clears it, and setEditor
  // adds the editor flag.
  cEffect.flags = effFlagsCanReplacing;
  cEffect.magic = kEffectMagic;
  cEffect.numPrograms = numPrograms;
  cEffect.numParams = numParams;
  // The record has one input and two outputs until setNumInputs or setNumOutputs changes them.
  cEffect.numInputs = 1;
  cEffect.numOutputs = 2;
  cEffect.ioRatio = 1.0f;
  cEffect.object = this;
  cEffect.uniqueID = kUnknownEffectId;
  cEffect.version = 1;
}

// The editor is owned and deleted with the effect.
AudioEffect::~AudioEffect() { delete editor; }

void AudioEffect::setEditor(AEffEditor* newEditor) {
  editor = newEditor;
  // The editor flag follows the pointer, so passing null clears it.
  setFlag(effFlagsHasEditor, newEditor != nullptr);
}

void AudioEffect::setFlag(VstInt32 flag, bool state) {
  if (state) {
    // For example, flags 0x11 with setFlag(0x10, false) become 0x01, and the other bits stay.
    cEffect.flags |= flag;
  } else {
    cEffect.flags &= ~flag;
  }
}

void AudioEffect::setSampleRate(float newSampleRate) { sampleRate = newSampleRate; }
void AudioEffect::setBlockSize(VstInt32 newBlockSize) { blockSize = newBlockSize; }
void AudioEffect::processDoubleReplacing(double**, double**, VstInt32) {}
void AudioEffect::setParameter(VstInt32, float) {}
float AudioEffect::getParameter(VstInt32) { return 0.0f; }
// Acquire pairs with the release in setProgram, so a reader on another thread also sees what was
// written before the store.
VstInt32 AudioEffect::getProgram() { return curProgram.load(std::memory_order_acquire); }
void AudioEffect::setProgram(VstInt32 program) {
  curProgram.store(program, std::memory_order_release);
}
void AudioEffect::setProgramName(char*) {}

void AudioEffect::getProgramName(char* name) {
  // A null buffer is left alone; otherwise it becomes the empty string.
  if (name) *name = 0;
}
void AudioEffect::getParameterLabel(VstInt32, char* label) {
  if (label) *label = 0;
}
void AudioEffect::getParameterDisplay(VstInt32, char* text) {
  if (text) *text = 0;
}
void AudioEffect::getParameterName(VstInt32, char* text) {
  if (text) *text = 0;
}

// No chunk is given: the size is 0 and *data is not written.
VstInt32 AudioEffect::getChunk(void**, bool) { return 0; }
VstInt32 AudioEffect::setChunk(void*, VstInt32, bool) { return 0; }
// These setters write straight into the record, so the host sees the change on its next read.
void AudioEffect::setUniqueID(VstInt32 uniqueID) { cEffect.uniqueID = uniqueID; }
void AudioEffect::setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
void AudioEffect::setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
void AudioEffect::canProcessReplacing(bool state) { setFlag(effFlagsCanReplacing, state); }
void AudioEffect::canDoubleReplacing(bool state) { setFlag(effFlagsCanDoubleReplacing, state); }
void AudioEffect::programsAreChunks(bool state) { setFlag(effFlagsProgramChunks, state); }
void AudioEffect::setInitialDelay(VstInt32 delaySamples) { cEffect.initialDelay = delaySamples; }
AEffEditor* AudioEffect::getEditor() { return editor; }
AEffect* AudioEffect::getAeffect() { return &cEffect; }
float AudioEffect::getSampleRate() { return sampleRate; }
VstInt32 AudioEffect::getBlockSize() { return blockSize; }

void AudioEffect::__processDeprecated(float**, float**, VstInt32) {}
float AudioEffect::__getVuDeprecated() { return 0.0f; }
void AudioEffect::__hasVuDeprecated(bool state) { setFlag(effFlagsHasVu, state); }
void AudioEffect::__hasClipDeprecated(bool state) { setFlag(effFlagsHasClip, state); }
void AudioEffect::__canMonoDeprecated(bool state) { setFlag(effFlagsCanMono, state); }
void AudioEffect::__setRealtimeQualitiesDeprecated(VstInt32 qualities) {
  cEffect.realQualities = qualities;
}
void AudioEffect::__setOfflineQualitiesDeprecated(VstInt32 qualities) {
  cEffect.offQualities = qualities;
}
