// A host callback that writes down every call a plug-in makes and answers
// from a table, as a test stand-in for a DAW.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "vst_abi.h"

struct HostCall {
  AEffect* effect;
  VstInt32 opcode;
  VstInt32 index;
  VstIntPtr value;
  void* ptr;
  float opt;
  std::string text;  // the capability asked about, for audioMasterCanDo
};

// One recording host is active at a time: the callback has no user data, so
// it reaches the active host through a global.
class RecordingHost {
 public:
  RecordingHost();
  ~RecordingHost();
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  static VstIntPtr callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                            void* ptr, float opt);

  // Answer given to `opcode` (0 unless set; audioMasterVersion starts at 2400).
  void answer(VstInt32 opcode, VstIntPtr result) { answers_[opcode] = result; }

  std::vector<HostCall> callsOf(VstInt32 opcode) const;
  // audioMasterVendorSpecific calls with this index.
  int announcements(VstInt32 index) const;

  std::vector<HostCall> calls;

 private:
  std::map<VstInt32, VstIntPtr> answers_;
};
