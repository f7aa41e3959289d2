// Opcodes 25 to 79: the extended interface's requests. Everything else,
// including the obsolete opcodes of this range, goes to AudioEffect.
#include "aeff_editor.h"
#include "audio_effect_x.h"
#include "editor_call.h"
#include "editor_key_code.h"
#include "opcode_pointers.h"

// When pointerArgumentsPresent rejects the arguments, the request answers 0 before any handler
// runs, including the AudioEffect fallback.
VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt) {
  if (!pointerArgumentsPresent(opcode, value, ptr)) return 0;
  char* text = static_cast<char*>(ptr);
  // Narrows the host's pointer-sized value to VstInt32 for handlers that take a count, mode or
  // channel.
  auto asInt = [](VstIntPtr v) { return static_cast<VstInt32>(v); };

  switch (opcode) {
    case effProcessEvents:
      return processEvents(static_cast<VstEvents*>(ptr));
    // Handlers that return bool are mapped to exactly 1 or 0 for the host; handlers that return
    // counts or versions pass their number through.
    case effCanBeAutomated:
      return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
      return string2parameter(index, text) ? 1 : 0;
    case effGetProgramNameIndexed:
      // Here value carries the category and index the program number, the reverse of what their
      // names suggest.
      return getProgramNameIndexed(asInt(value), index, text) ? 1 : 0;
    case effGetInputProperties:
      return getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetOutputProperties:
      return getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetPlugCategory:
      return getPlugCategory();
    case effOfflineNotify:
      // A nonzero index becomes the start flag.
      return offlineNotify(static_cast<VstAudioFile*>(ptr), asInt(value), index != 0) ? 1 : 0;
    case effOfflinePrepare:
      return offlinePrepare(static_cast<VstOfflineTask*>(ptr), asInt(value)) ? 1 : 0;
    case effOfflineRun:
      return offlineRun(static_cast<VstOfflineTask*>(ptr), asInt(value)) ? 1 : 0;
    case effProcessVarIo:
      return processVariableIo(static_cast<VstVariableIo*>(ptr)) ? 1 : 0;
    case effSetSpeakerArrangement:
      // The input arrangement travels in value as a pointer-sized integer, the output in ptr.
      return setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                   static_cast<VstSpeakerArrangement*>(ptr))
                 ? 1
                 : 0;
    case effSetBypass:
      return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
      return getEffectName(text) ? 1 : 0;
    case effGetVendorString:
      return getVendorString(text) ? 1 : 0;
    case effGetProductString:
      return getProductString(text) ? 1 : 0;
    case effGetVendorVersion:
      return getVendorVersion();
    case effVendorSpecific:
      return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
      return canDo(text);
    case effGetTailSize:
      return getGetTailSize();
    case effGetParameterProperties:
      return getParameterProperties(index, static_cast<VstParameterProperties*>(ptr)) ? 1 : 0;
    case effGetVstVersion:
      return getVstVersion();
    case effEditKeyDown:
    // Key down and key up share one case: without an editor both answer 0; otherwise the key is
    // built from index, value and opt, and the opcode picks the handler.
    case effEditKeyUp: {
      // Passes true as the other editor requests do, unlike effEditIdle, which passes false.
      EditorCall call(editor, true);
      if (!call) return 0;
      VstKeyCode key = keyCodeFromOpcodeArguments(index, value, opt);
      const bool handled = opcode == effEditKeyDown ? call->onKeyDown(key) : call->onKeyUp(key);
      return handled ? 1 : 0;
    }
    case effSetEditKnobMode: {
      EditorCall call(editor, true);
      // The && short-circuits, so setKnobMode runs only when there is an editor.
      return call && call->setKnobMode(asInt(value)) ? 1 : 0;
    }
    case effGetMidiProgramName:
      return getMidiProgramName(index, static_cast<MidiProgramName*>(ptr));
    case effGetCurrentMidiProgram:
      return getCurrentMidiProgram(index, static_cast<MidiProgramName*>(ptr));
    case effGetMidiProgramCategory:
      return getMidiProgramCategory(index, static_cast<MidiProgramCategory*>(ptr));
    case effHasMidiProgramsChanged:
      return hasMidiProgramsChanged(index) ? 1 : 0;
    case effGetMidiKeyName:
      return getMidiKeyName(index, static_cast<MidiKeyName*>(ptr)) ? 1 : 0;
    case effBeginSetProgram:
      return beginSetProgram() ? 1 : 0;
    case effEndSetProgram:
      return endSetProgram() ? 1 : 0;
    case effGetSpeakerArrangement:
      // Both arguments are out-pointers to arrangement pointers, the input one carried in value.
      return getSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement**>(value),
                                   static_cast<VstSpeakerArrangement**>(ptr))
                 ? 1
                 : 0;
    case effShellGetNextPlugin:
      return getNextShellPlugin(text);
    case effStartProcess:
      return startProcess();
    case effStopProcess:
      return stopProcess();
    case effSetTotalSampleToProcess:
      // The default echoes the total, so the host gets back what it sent.
      return setTotalSampleToProcess(asInt(value));
    case effSetPanLaw:
      return setPanLaw(asInt(value), opt) ? 1 : 0;
    case effBeginLoadBank:
      return beginLoadBank(static_cast<VstPatchChunkInfo*>(ptr));
    case effBeginLoadProgram:
      return beginLoadProgram(static_cast<VstPatchChunkInfo*>(ptr));
    case effSetProcessPrecision:
      return setProcessPrecision(asInt(value)) ? 1 : 0;
    case effGetNumMidiInputChannels:
      return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels:
      return getNumMidiOutputChannels();
    default:
      // Opcodes 0 to 24 and any other unserved opcode go to AudioEffect, which checks the pointers
      // again and answers 0 for ones it does not know.
      return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
  }
}
