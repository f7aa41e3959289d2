// The extended effect base: serves opcodes 25 to 79, adds their virtual
// operations with defaults, and wraps the extended host calls.
#pragma once

#include "audio_effect.h"

// Capabilities a plug-in may claim in canDo.
namespace PlugCanDos {
// Plug-in capability texts, compared by canDo; receiveVstMidiEvent is the one resume checks.
inline constexpr char canDoBypass[] = "bypass";
inline constexpr char canDoMidiProgramNames[] = "midiProgramNames";
inline constexpr char canDoOffline[] = "offline";
inline constexpr char canDoReceiveVstTimeInfo[] = "receiveVstTimeInfo";
inline constexpr char canDoReceiveVstMidiEvent[] = "receiveVstMidiEvent";
inline constexpr char canDoReceiveVstEvents[] = "receiveVstEvents";
inline constexpr char canDoSendVstMidiEvent[] = "sendVstMidiEvent";
inline constexpr char canDoSendVstEvents[] = "sendVstEvents";
}  // namespace PlugCanDos

// Capabilities a plug-in may ask the host about with canHostDo.
namespace HostCanDos {
// Host capability texts for canHostDo; because it takes a writable char*, these const arrays must
// be copied into a buffer first, as resume does with the plug-in texts.
inline constexpr char canDoSendVstMidiEventFlagIsRealtime[] = "sendVstMidiEventFlagIsRealtime";
inline constexpr char canDoShellCategory[] = "shellCategory";
inline constexpr char canDoStartStopProcess[] = "startStopProcess";
inline constexpr char canDoCloseFileSelector[] = "closeFileSelector";
inline constexpr char canDoOpenFileSelector[] = "openFileSelector";
inline constexpr char canDoOffline[] = "offline";
inline constexpr char canDoSizeWindow[] = "sizeWindow";
inline constexpr char canDoAcceptIOChanges[] = "acceptIOChanges";
inline constexpr char canDoReportConnectionChanges[] = "reportConnectionChanges";
inline constexpr char canDoReceiveVstMidiEvent[] = "receiveVstMidiEvent";
inline constexpr char canDoReceiveVstEvents[] = "receiveVstEvents";
inline constexpr char canDoSendVstTimeInfo[] = "sendVstTimeInfo";
inline constexpr char canDoSendVstMidiEvent[] = "sendVstMidiEvent";
inline constexpr char canDoSendVstEvents[] = "sendVstEvents";
}  // namespace HostCanDos

// The dispatcher override handles the extended opcodes and hands the rest to AudioEffect; the
// host-call wrappers all go through callHost, so without a callback they give 0, false or null,
// and the defaults answer each request as unhandled.
class AudioEffectX : public AudioEffect {
 public:
  // Nothing is added to AudioEffect's construction; the three arguments pass through unchanged.
  AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);

  // Serves opcodes 25 to 79 and passes every other opcode to AudioEffect.
  VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                       float opt) override;
  // Asks the host for MIDI when this is a synth or claims receiveVstMidiEvent.
  void resume() override;

  // The virtual operations below keep a fixed slot order; append, never insert.
  virtual bool canParameterBeAutomated(VstInt32 index);
  // The host's text arrives through effString2Parameter; returning true makes the dispatcher
  // answer 1.
  virtual bool string2parameter(VstInt32 index, char* text);
  virtual bool getParameterProperties(VstInt32 index, VstParameterProperties* properties);
  // beginEdit and endEdit bracket a user edit of one parameter; each is true only on a nonzero
  // host answer.
  virtual bool beginEdit(VstInt32 index);
  virtual bool endEdit(VstInt32 index);
  // The dispatcher passes its value argument as category and its index argument as the program
  // number.
  virtual bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text);
  virtual bool beginSetProgram();
  virtual bool endSetProgram();
  // Both load hooks return their result to the host raw, not mapped to 0 or 1.
  virtual VstInt32 beginLoadBank(VstPatchChunkInfo* info);
  virtual VstInt32 beginLoadProgram(VstPatchChunkInfo* info);
  // True only when the host answers audioMasterIOChanged with a nonzero value.
  virtual bool ioChanged();
  // Asks the host; a positive answer replaces sampleRate. Returns sampleRate.
  virtual double updateSampleRate();
  // Asks the host; a positive answer replaces blockSize. Returns blockSize.
  virtual VstInt32 updateBlockSize();
  // Both latencies are the host's answer narrowed to VstInt32, 0 without a callback.
  virtual VstInt32 getInputLatency();
  virtual VstInt32 getOutputLatency();
  virtual bool getInputProperties(VstInt32 index, VstPinProperties* properties);
  virtual bool getOutputProperties(VstInt32 index, VstPinProperties* properties);
  // The dispatcher takes the input arrangement from its value argument and the output arrangement
  // from ptr.
  virtual bool setSpeakerArrangement(VstSpeakerArrangement* pluginInput,
                                     VstSpeakerArrangement* pluginOutput);
  // Both arguments are out-pointers; the default nulls those that are present.
  virtual bool getSpeakerArrangement(VstSpeakerArrangement** pluginInput,
                                     VstSpeakerArrangement** pluginOutput);
  // Any nonzero value from the host becomes true.
  virtual bool setBypass(bool onOff);
  virtual bool setPanLaw(VstInt32 type, float value);
  virtual bool setProcessPrecision(VstInt32 precision);
  virtual VstInt32 getNumMidiInputChannels();
  virtual VstInt32 getNumMidiOutputChannels();
  // The host's transport state, or null; `filter` selects the fields wanted.
  virtual VstTimeInfo* getTimeInfo(VstInt32 filter);
  // The process level and automation state are raw host answers narrowed to VstInt32.
  virtual VstInt32 getCurrentProcessLevel();
  virtual VstInt32 getAutomationState();
  // Its result goes to the host unchanged as the effProcessEvents answer.
  virtual VstInt32 processEvents(VstEvents* events);
  virtual VstInt32 startProcess();
  virtual VstInt32 stopProcess();
  virtual bool processVariableIo(VstVariableIo* varIo);
  virtual VstInt32 setTotalSampleToProcess(VstInt32 value);
  // The host writes its strings into text; these return true on a nonzero answer.
  virtual bool getHostVendorString(char* text);
  virtual bool getHostProductString(char* text);
  virtual VstInt32 getHostVendorVersion();
  // All four arguments go to audioMasterVendorSpecific unchanged, and the full VstIntPtr answer
  // comes back without narrowing.
  virtual VstIntPtr hostVendorSpecific(VstInt32 lArg1, VstIntPtr lArg2, void* ptrArg,
                                       float floatArg);
  // 1 when the host answers the capability, else 0.
  virtual VstInt32 canHostDo(char* text);
  // The host's language answer narrowed to VstInt32; 0 without a callback.
  virtual VstInt32 getHostLanguage();
  virtual void isSynth(bool state);
  virtual void noTail(bool state);
  // The tail size is returned to the host raw through effGetTailSize.
  virtual VstInt32 getGetTailSize();
  // The host's answer is reinterpreted as a pointer; null without a callback.
  virtual void* getDirectory();
  virtual bool getEffectName(char* name);
  virtual bool getVendorString(char* text);
  virtual bool getProductString(char* text);
  virtual VstInt32 getVendorVersion();
  virtual VstIntPtr vendorSpecific(VstInt32 lArg, VstIntPtr lArg2, void* ptrArg, float floatArg);
  // Takes a writable text; resume treats only a return of exactly 1 as a yes.
  virtual VstInt32 canDo(char* text);
  virtual VstInt32 getVstVersion();
  virtual VstInt32 getPlugCategory();
  virtual VstInt32 getMidiProgramName(VstInt32 channel, MidiProgramName* midiProgramName);
  virtual VstInt32 getCurrentMidiProgram(VstInt32 channel, MidiProgramName* currentProgram);
  virtual VstInt32 getMidiProgramCategory(VstInt32 channel, MidiProgramCategory* category);
  virtual bool hasMidiProgramsChanged(VstInt32 channel);
  virtual bool getMidiKeyName(VstInt32 channel, MidiKeyName* keyName);
  // updateDisplay, sizeWindow and the file selectors are true only on a nonzero host answer;
  // sizeWindow sends width as index and height as value.
  virtual bool updateDisplay();
  virtual bool sizeWindow(VstInt32 width, VstInt32 height);
  virtual bool openFileSelector(VstFileSelect* ptr);
  virtual bool closeFileSelector(VstFileSelect* ptr);
  // Returned to the host raw through effShellGetNextPlugin.
  virtual VstInt32 getNextShellPlugin(char* name);
  // Replaces *arrangement with a zero-filled one of nbChannels speakers.
  virtual bool allocateArrangement(VstSpeakerArrangement** arrangement, VstInt32 nbChannels);
  virtual bool deallocateArrangement(VstSpeakerArrangement** arrangement);
  virtual bool copySpeaker(VstSpeakerProperties* to, VstSpeakerProperties* from);
  // Makes *to a copy of `from` (type and every speaker).
  virtual bool matchArrangement(VstSpeakerArrangement** to, VstSpeakerArrangement* from);
  // readSource travels as index 1 or 0, the option as value and the task as ptr.
  virtual bool offlineRead(VstOfflineTask* offline, VstOfflineOption option,
                           bool readSource = true);
  virtual bool offlineWrite(VstOfflineTask* offline, VstOfflineOption option);
  // The counts are sent in the reverse order of the parameters: numNewAudioFiles as index,
  // numAudioFiles as value.
  virtual bool offlineStart(VstAudioFile* ptr, VstInt32 numAudioFiles, VstInt32 numNewAudioFiles);
  virtual VstInt32 offlineGetCurrentPass();
  virtual VstInt32 offlineGetCurrentMetaPass();
  virtual bool offlineNotify(VstAudioFile* ptr, VstInt32 numAudioFiles, bool start);
  virtual bool offlinePrepare(VstOfflineTask* offline, VstInt32 count);
  virtual bool offlineRun(VstOfflineTask* offline, VstInt32 count);
  virtual VstInt32 offlineGetNumPasses();
  virtual VstInt32 offlineGetNumMetaPasses();
  // Sends audioMasterWantMidi with the filter as value; resume calls it with 1.
  virtual void __wantEventsDeprecated(VstInt32 filter = 1);
  virtual VstInt32 __tempoAtDeprecated(VstInt32 pos);
  virtual VstInt32 __getNumAutomatableParametersDeprecated();
  virtual VstInt32 __getParameterQuantizationDeprecated();
  virtual VstInt32 __getNumCategoriesDeprecated();
  virtual bool __copyProgramDeprecated(VstInt32 destination);
  virtual bool __needIdleDeprecated();
  virtual AEffect* __getPreviousPlugDeprecated(VstInt32 input);
  virtual AEffect* __getNextPlugDeprecated(VstInt32 output);
  virtual void __inputConnectedDeprecated(VstInt32 index, bool state);
  virtual void __outputConnectedDeprecated(VstInt32 index, bool state);
  virtual VstInt32 __willProcessReplacingDeprecated();
  // Both default to true, so a bare call sets the flag.
  virtual void __wantAsyncOperationDeprecated(bool state = true);
  virtual void __hasExternalBufferDeprecated(bool state = true);
  virtual VstInt32 __reportCurrentPositionDeprecated();
  virtual float* __reportDestinationBufferDeprecated();
  virtual void __setOutputSamplerateDeprecated(float samplerate);
  virtual VstSpeakerArrangement* __getInputSpeakerArrangementDeprecated();
  virtual VstSpeakerArrangement* __getOutputSpeakerArrangementDeprecated();
  virtual void* __openWindowDeprecated(VstWindow* window);
  virtual bool __closeWindowDeprecated(VstWindow* window);
  // Writes blockSize and sampleRate directly, bypassing their setters.
  virtual void __setBlockSizeAndSampleRateDeprecated(VstInt32 blockSize, float sampleRate);
  virtual bool __getErrorTextDeprecated(char* text);
  virtual void* __getIconDeprecated();
  virtual bool __setViewPositionDeprecated(VstInt32 x, VstInt32 y);
  virtual VstInt32 __fxIdleDeprecated();
  virtual bool __keysRequiredDeprecated();
  // Passes nativePath to the host as ptr; true on a nonzero answer.
  virtual bool __getChunkFileDeprecated(void* nativePath);

  // Sends MIDI or other events to the host; true when the host took them.
  bool sendVstEventsToHost(VstEvents* events);
};
