/*
 * Sends every plug-in callback to the RecordingHost constructed most recently, appends it to that
 * host's call list and answers from that host's table, with 0 for opcodes that have no entry.
 * callsOf and announcements filter the recorded calls afterwards.
 */
#include "recording_host.h"

#include <cstdlib>

namespace {
RecordingHost* gActiveHost = nullptr;
}  // namespace

RecordingHost::RecordingHost() {
  answers_[audioMasterVersion] = kVstVersion;
  gActiveHost = this;
}

RecordingHost::~RecordingHost() {
  // Only the active host clears the global; destroying an older host leaves a newer one active.
  if (gActiveHost == this) gActiveHost = nullptr;
}

VstIntPtr RecordingHost::callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                  void* ptr, float opt) {
  // abort turns a call into a destroyed host into an immediate failure.
  if (!gActiveHost) std::abort();  // a plug-in called a host that is gone
  HostCall call{effect, opcode, index, value, ptr, opt, {}};
  // The capability text is copied during the call, since tests read it after the plug-in's buffer
  // may be gone.
  if (opcode == audioMasterCanDo && ptr) call.text = static_cast<const char*>(ptr);
  gActiveHost->calls.push_back(call);
  const auto found = gActiveHost->answers_.find(opcode);
  return found == gActiveHost->answers_.end() ? 0 : found->second;
}

std::vector<HostCall> RecordingHost::callsOf(VstInt32 opcode) const {
  std::vector<HostCall> matching;
  for (const HostCall& call : calls) {
    if (call.opcode == opcode) matching.push_back(call);
  }
  return matching;
}

int RecordingHost::announcements(VstInt32 index) const {
  int count = 0;
  for (const HostCall& call : callsOf(audioMasterVendorSpecific)) count += call.index == index;
  return count;
}
