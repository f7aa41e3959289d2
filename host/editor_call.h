// One editor opcode from the dispatcher's side: the editor is entered for
// the scope's lifetime, and left however the scope ends.
#pragma once

#include "aeff_editor.h"

class EditorCall {
 public:
  // `mayWait` false: skip the opcode when another thread is in the editor.
  EditorCall(AEffEditor* editor, bool mayWait)
      : editor(editor && editor->enterCall(mayWait) ? editor : nullptr) {}
  ~EditorCall() {
    if (editor) editor->leaveCall();
  }
  EditorCall(const EditorCall&) = delete;
  EditorCall& operator=(const EditorCall&) = delete;

  // The editor, or null when there is none or the call was refused.
  AEffEditor* operator->() const { return editor; }
  explicit operator bool() const { return editor != nullptr; }

 private:
  AEffEditor* editor;
};
