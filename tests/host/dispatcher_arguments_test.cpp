// The dispatcher hands each opcode's arguments to the right parameters of
// the operation it calls, and passes the operation's answer back.
#include <gtest/gtest.h>

#include <cstring>

#include "bare_effect.h"

namespace {

// Pan law types as hosts send them.
constexpr VstInt32 kLinearLaw = 0;
constexpr VstInt32 kEqualPowerLaw = 1;

VstIntPtr silentHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? kVstVersion : 0;
}

// Writes down the arguments of the operations under test and answers with
// values a host could not mistake for defaults.
class ArgumentRecorder : public BareEffect {
 public:
  using BareEffect::BareEffect;

  VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override {
    chunkData = data;
    chunkBytes = byteSize;
    chunkIsPreset = isPreset;
    return 77;
  }
  bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override {
    nameCategory = category;
    nameIndex = index;
    std::strcpy(text, "Named");
    return true;
  }
  VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override {
    vendorIndex = index;
    vendorValue = value;
    vendorPtr = ptr;
    vendorOpt = opt;
    return 4242;
  }
  bool setPanLaw(VstInt32 type, float value) override {
    panType = type;
    panValue = value;
    return panAccepted;
  }

  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    return cEffect.dispatcher(&cEffect, opcode, index, value, ptr, opt);
  }

  void* chunkData = nullptr;
  VstInt32 chunkBytes = 0;
  bool chunkIsPreset = false;
  VstInt32 nameCategory = -1, nameIndex = -1;
  VstInt32 vendorIndex = 0;
  VstIntPtr vendorValue = 0;
  void* vendorPtr = nullptr;
  float vendorOpt = 0.0f;
  VstInt32 panType = -1;
  float panValue = 0.0f;
  bool panAccepted = true;
};

TEST(DispatcherArguments, ChunkNameVendorAndPanLawOpcodesMapTheirArguments) {
  ArgumentRecorder effect(silentHost);
  char chunk[16] = {};
  char text[kVstMaxProgNameLen + 1] = {};

  // 24: index is the preset flag, value the byte count, ptr the data.
  EXPECT_EQ(effect.dispatch(effSetChunk, 1, 16, chunk, 0.0f), 77);
  EXPECT_EQ(effect.chunkData, chunk);
  EXPECT_EQ(effect.chunkBytes, 16);
  EXPECT_TRUE(effect.chunkIsPreset);
  effect.dispatch(effSetChunk, 0, 16, chunk, 0.0f);
  EXPECT_FALSE(effect.chunkIsPreset);

  // 29: index is the program, value the category.
  EXPECT_EQ(effect.dispatch(effGetProgramNameIndexed, 2, 5, text, 0.0f), 1);
  EXPECT_EQ(effect.nameIndex, 2);
  EXPECT_EQ(effect.nameCategory, 5);
  EXPECT_STREQ(text, "Named");

  // 50: every argument, opt included, reaches the effect; its answer returns.
  int payload = 0;
  EXPECT_EQ(effect.dispatch(effVendorSpecific, 11, 22, &payload, 0.375f), 4242);
  EXPECT_EQ(effect.vendorIndex, 11);
  EXPECT_EQ(effect.vendorValue, 22);
  EXPECT_EQ(effect.vendorPtr, &payload);
  EXPECT_EQ(effect.vendorOpt, 0.375f);

  // 74: value is the law, opt its gain; the answer is 1 or 0.
  EXPECT_EQ(effect.dispatch(effSetPanLaw, 0, kEqualPowerLaw, nullptr, 0.7f), 1);
  EXPECT_EQ(effect.panType, kEqualPowerLaw);
  EXPECT_EQ(effect.panValue, 0.7f);
  effect.panAccepted = false;
  EXPECT_EQ(effect.dispatch(effSetPanLaw, 0, kLinearLaw, nullptr, 0.5f), 0);
  EXPECT_EQ(effect.panType, kLinearLaw);
}

}  // namespace
