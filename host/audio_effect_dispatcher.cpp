// Opcodes 0 to 24: the basic requests every plug-in answers; AudioEffectX
// handles the extended ones.
#include "aeff_editor.h"
#include "audio_effect.h"
#include "editor_call.h"
#include "opcode_pointers.h"

namespace {
constexpr VstIntPtr kIdentifyAnswer = fourCharCode('N', 'v', 'E', 'f');
}  // namespace

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt) {
  if (!pointerArgumentsPresent(opcode, value, ptr)) return 0;
  char* text = static_cast<char*>(ptr);

  switch (opcode) {
    case effOpen:
      open();
      return 0;
    case effClose:
      close();
      return 0;
    case effSetProgram:
      if (value >= 0 && value < numPrograms) setProgram(static_cast<VstInt32>(value));
      return 0;
    case effGetProgram:
      return getProgram();
    case effSetProgramName:
      setProgramName(text);
      return 0;
    case effGetProgramName:
      getProgramName(text);
      return 0;
    case effGetParamLabel:
      getParameterLabel(index, text);
      return 0;
    case effGetParamDisplay:
      getParameterDisplay(index, text);
      return 0;
    case effGetParamName:
      getParameterName(index, text);
      return 0;
    case effSetSampleRate:
      setSampleRate(opt);
      return 0;
    case effSetBlockSize:
      setBlockSize(static_cast<VstInt32>(value));
      return 0;
    case effMainsChanged:
      if (value == 0) {
        suspend();
      } else {
        resume();
      }
      return 0;
    case effEditGetRect: {
      EditorCall call(editor, true);
      return call && call->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    }
    case effEditOpen: {
      EditorCall call(editor, true);
      if (!call) return 0;
      // A second open without a close moves the editor to the new window
      // instead of building a second one over the first.
      if (call->isOpen()) call->close();
      return call->open(ptr) ? 1 : 0;
    }
    case effEditClose: {
      EditorCall call(editor, true);
      if (call) call->close();
      return 0;
    }
    case effEditIdle: {
      // Idle comes again soon: better skipped than waited for.
      EditorCall call(editor, false);
      if (call) call->idle();
      return 0;
    }
    case effIdentify:
      return kIdentifyAnswer;
    case effGetChunk:
      return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
      return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    default:  // unknown, negative and obsolete opcodes
      return 0;
  }
}
