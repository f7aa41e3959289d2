// The synced delay texts count whole divisions and never show fewer than one,
// even when a division is longer than the delay lines can hold.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vorn_brassvelour.h"

namespace {

VstTimeInfo gSlowTransport{};

// A host at 10 beats per minute: one whole note lasts 24 s, four times what
// the lines hold at 44.1 kHz.
VstIntPtr slowHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
  switch (opcode) {
    case audioMasterVersion:
      return kVstVersion;
    case audioMasterCanDo:
      return std::strcmp(static_cast<const char*>(ptr), "sendVstTimeInfo") == 0 ? 1 : 0;
    case audioMasterGetTime:
      return reinterpret_cast<VstIntPtr>(&gSlowTransport);
    default:
      return 0;
  }
}

std::string display(VornBrassvelour& effect, VstInt32 index) {
  char text[64] = {};
  effect.getParameterDisplay(index, text);
  return text;
}

}  // namespace

TEST(SyncedDelayDisplay, ShowsAtLeastOneDivisionWhenADivisionOutgrowsTheLines) {
  gSlowTransport.tempo = 10.0;
  gSlowTransport.sampleRate = 44100.0;
  gSlowTransport.flags = kVstTempoValid;
  VornBrassvelour effect(slowHost);
  effect.setSampleRate(44100.0f);
  effect.setParameter(VornBrassvelour::kResolution, 7.5f / 21.0f);
  ASSERT_EQ(display(effect, VornBrassvelour::kResolution), "1/1");
  effect.setParameter(VornBrassvelour::kSync, 1.0f);

  std::vector<float> in(64, 0.0f), outLeft(64), outRight(64);
  float* inputs[2] = {in.data(), in.data()};
  float* outputs[2] = {outLeft.data(), outRight.data()};
  for (float delay : {0.0f, 0.5f, 1.0f}) {
    SCOPED_TRACE(delay);
    effect.setParameter(VornBrassvelour::kDelay, delay);
    effect.processReplacing(inputs, outputs, 64);  // the block boundary recomputes the delay
    // The delay is held to what the lines hold, under half a division.
    EXPECT_EQ(display(effect, VornBrassvelour::kDelay), "1");
    EXPECT_EQ(display(effect, VornBrassvelour::kMaxDelay), "1");
  }
}
