/*
 * Decides, per dispatcher opcode, whether a call may go ahead given its pointer arguments: one
 * table lists the opcodes that need ptr, a second the two that also need value, and
 * pointerArgumentsPresent refuses the call when either required pointer is null.
 */
#include "opcode_pointers.h"

namespace {
// Any opcode not listed, such as effOpen or effSetProgram, gives false and is never refused for a
// null ptr.
constexpr bool opcodeNeedsPtr(VstInt32 opcode) {
  switch (opcode) {
    case effSetProgramName:
    case effGetProgramName:
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
    case effEditGetRect:
    case effEditOpen:  // the host's parent window: nothing to open in without one
    case effGetChunk:
    case effSetChunk:
    case effProcessEvents:
    case effString2Parameter:
    case effGetProgramNameIndexed:
    case effGetInputProperties:
    case effGetOutputProperties:
    case effOfflineNotify:
    case effOfflinePrepare:
    case effOfflineRun:
    case effProcessVarIo:
    case effSetSpeakerArrangement:
    case effGetEffectName:
    case effGetVendorString:
    case effGetProductString:
    case effCanDo:
    case effGetParameterProperties:
    case effGetMidiProgramName:
    case effGetCurrentMidiProgram:
    case effGetMidiProgramCategory:
    case effGetMidiKeyName:
    case effGetSpeakerArrangement:
    case effShellGetNextPlugin:
    case effBeginLoadBank:
    case effBeginLoadProgram:
      return true;
    default:
      return false;
  }
}

constexpr bool opcodeNeedsValuePointer(VstInt32 opcode) {
  return opcode == effSetSpeakerArrangement || opcode == effGetSpeakerArrangement;
}
}  // namespace

bool pointerArgumentsPresent(VstInt32 opcode, VstIntPtr value, const void* ptr) {
  if (opcodeNeedsPtr(opcode) && ptr == nullptr) return false;
  // For these two opcodes value holds a second record pointer, so zero is the null case.
  if (opcodeNeedsValuePointer(opcode) && value == 0) return false;
  return true;
}
