// The plug-in's base object: owns the effect record the host calls through,
// turns the host's opcodes into virtual operations with defaults, and wraps the
// calls back to the host.
#pragma once

#include <atomic>

#include "vst_abi.h"

class AEffEditor;
class AudioEffect;

// Supplied by the effect: allocates and constructs one effect, or returns null.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster);

// The one exported entry point: checks the host, creates the effect and hands
// back its record, or null when the host is unknown or no effect can be made.
// The plug-in also answers it as `main` for old Linux hosts.
#if defined(_WIN32)
extern "C" __declspec(dllexport) AEffect* VSTPluginMain(audioMasterCallback audioMaster);
#else
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(
    audioMasterCallback audioMaster);
#endif

class AudioEffect {
 public:
  AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
  // Deletes the editor, if any.
  virtual ~AudioEffect();

  AudioEffect(const AudioEffect&) = delete;
  AudioEffect& operator=(const AudioEffect&) = delete;

  // The virtual operations below keep a fixed slot order; append, never insert.

  // Serves opcodes 0 to 24; every other opcode answers 0.
  virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                               float opt);
  virtual void open() {}
  virtual void close() {}
  virtual void suspend() {}
  virtual void resume() {}
  virtual void setSampleRate(float sampleRate);
  virtual void setBlockSize(VstInt32 blockSize);
  virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
  virtual void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames);
  virtual void setParameter(VstInt32 index, float value);
  virtual float getParameter(VstInt32 index);
  // Sets the parameter on this effect, then tells the host (automation).
  virtual void setParameterAutomated(VstInt32 index, float value);
  virtual VstInt32 getProgram();
  virtual void setProgram(VstInt32 program);
  virtual void setProgramName(char* name);
  virtual void getProgramName(char* name);
  virtual void getParameterLabel(VstInt32 index, char* label);
  virtual void getParameterDisplay(VstInt32 index, char* text);
  virtual void getParameterName(VstInt32 index, char* text);
  virtual VstInt32 getChunk(void** data, bool isPreset);
  virtual VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset);
  virtual void setUniqueID(VstInt32 uniqueID);
  virtual void setNumInputs(VstInt32 inputs);
  virtual void setNumOutputs(VstInt32 outputs);
  virtual void canProcessReplacing(bool state);
  virtual void canDoubleReplacing(bool state);
  virtual void programsAreChunks(bool state);
  virtual void setInitialDelay(VstInt32 delaySamples);
  virtual AEffEditor* getEditor();
  virtual AEffect* getAeffect();
  virtual float getSampleRate();
  virtual VstInt32 getBlockSize();
  // Host interface version; 1 when the host does not say.
  virtual VstInt32 getMasterVersion();
  virtual VstInt32 getCurrentUniqueId();
  virtual void masterIdle();
  // True unless the host says the pin is disconnected.
  virtual bool isInputConnected(VstInt32 input);
  virtual bool isOutputConnected(VstInt32 output);
  // Value-to-text conversions: at most maxLen characters, then a terminating
  // zero, so `text` must hold maxLen + 1 bytes.
  virtual void dB2string(float gain, char* text, VstInt32 maxLen);
  virtual void Hz2string(float samples, char* text, VstInt32 maxLen);
  virtual void ms2string(float samples, char* text, VstInt32 maxLen);
  virtual void float2string(float value, char* text, VstInt32 maxLen);
  virtual void int2string(VstInt32 value, char* text, VstInt32 maxLen);
  virtual void __processDeprecated(float** inputs, float** outputs, VstInt32 sampleFrames);
  virtual float __getVuDeprecated();
  virtual void __hasVuDeprecated(bool state);
  virtual void __hasClipDeprecated(bool state);
  virtual void __canMonoDeprecated(bool state);
  virtual void __setRealtimeQualitiesDeprecated(VstInt32 qualities);
  virtual void __setOfflineQualitiesDeprecated(VstInt32 qualities);

  // Takes ownership of `editor` (may be null) and sets or clears effFlagsHasEditor.
  void setEditor(AEffEditor* editor);

  // The record's entries: each finds the object through the record and
  // forwards to one virtual operation.
  static VstIntPtr dispatchEffectClass(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                       void* ptr, float opt);
  static float getParameterClass(AEffect* e, VstInt32 index);
  static void setParameterClass(AEffect* e, VstInt32 index, float value);
  static void processClassReplacing(AEffect* e, float** inputs, float** outputs,
                                    VstInt32 sampleFrames);
  static void processClassDoubleReplacing(AEffect* e, double** inputs, double** outputs,
                                          VstInt32 sampleFrames);
  static void __processClassDeprecated(AEffect* e, float** inputs, float** outputs,
                                       VstInt32 sampleFrames);

 protected:
  // Sets or clears `flag` in the record's flags.
  void setFlag(VstInt32 flag, bool state);
  // Calls the host with this effect's record; 0 when there is no callback.
  VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);

  audioMasterCallback audioMaster;  // may be null
  AEffEditor* editor;               // owned
  float sampleRate;
  VstInt32 blockSize;
  VstInt32 numPrograms;
  VstInt32 numParams;
  // Hosts switch and query programs from several threads (user interface,
  // presets, automation), and an effect's audio thread may read it too.
  std::atomic<VstInt32> curProgram;
  AEffect cEffect;
};
