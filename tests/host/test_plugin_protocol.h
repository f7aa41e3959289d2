// What the test plug-in and the test host agree on. The test host reads the
// effect's inner state through effVendorSpecific, and the effect announces its
// birth and death through audioMasterVendorSpecific.
#pragma once

#include "vst_abi.h"

namespace test_plugin {

constexpr VstInt32 kNumPrograms = 3;
constexpr VstInt32 kNumParams = 5;

// effVendorSpecific index values.
enum Command : VstInt32 {
  kReadReport = fourCharCode('r', 'e', 'p', 't'),  // ptr: Report* to fill
  kAttachEditor = fourCharCode('e', 'd', 'o', 'n'),
  kDetachEditor = fourCharCode('e', 'd', 'o', 'f'),
};

// audioMasterVendorSpecific index values sent by the plug-in.
enum Announcement : VstInt32 {
  kEffectCreated = fourCharCode('b', 'o', 'r', 'n'),
  kEffectDestroyed = fourCharCode('g', 'o', 'n', 'e'),
  kEditorDestroyed = fourCharCode('e', 'd', 'g', 'n'),
};

// The editor's fixed size.
constexpr ERect kEditorRect{10, 20, 110, 220};

struct Report {
  int opens = 0;
  int closes = 0;
  int suspends = 0;
  float sampleRate = 0.0f;
  VstInt32 blockSize = 0;
  VstInt32 program = 0;
  int editorOpens = 0;
  bool editorIsOpen = false;
  void* editorWindow = nullptr;
  int editorIdles = 0;
  VstKeyCode lastKeyDown{};
  VstKeyCode lastKeyUp{};
  VstInt32 knobMode = -1;
  bool hasBundle = false;
  int bundleReferences = 0;
  char bundlePath[512] = {};
  char resourcePath[512] = {};
};

}  // namespace test_plugin
