// Speaker-arrangement helpers: allocation sized by channel count, bounded
// name copies, and whole-arrangement copies.
#include <gtest/gtest.h>

#include <cstring>

#include "bare_effect.h"

namespace {
// The name is filled to its last byte with no terminator, so a copy must bound its length and
// terminate the result itself. Every other field, including future[27], is set non-zero so that
// skipping any field would show.
VstSpeakerProperties namedSpeaker(char fill, float azimuth) {
  VstSpeakerProperties speaker{};
  std::memset(speaker.name, fill, sizeof(speaker.name));  // deliberately unterminated
  speaker.azimuth = azimuth;
  speaker.elevation = 0.5f;
  speaker.radius = 2.0f;
  speaker.reserved = 3.0f;
  speaker.type = 7;
  speaker.future[27] = 9;
  return speaker;
}
}  // namespace

// Allocating over an existing arrangement replaces it with the new channel count. Deallocation
// sets the pointer to null, and deallocating null again still succeeds. A negative count or a null
// holder is refused.
TEST(SpeakerArrangement, AllocationIsZeroFilledAndReplacesTheOldOne) {
  BareEffect effect(nullptr);
  VstSpeakerArrangement* arrangement = nullptr;
  ASSERT_TRUE(effect.allocateArrangement(&arrangement, 3));
  EXPECT_EQ(arrangement->numChannels, 3);
  EXPECT_EQ(arrangement->type, 0);
  EXPECT_EQ(arrangement->speakers[2].name[63], 0);
  ASSERT_TRUE(effect.allocateArrangement(&arrangement, 1));
  EXPECT_EQ(arrangement->numChannels, 1);
  EXPECT_TRUE(effect.deallocateArrangement(&arrangement));
  EXPECT_EQ(arrangement, nullptr);
  EXPECT_TRUE(effect.deallocateArrangement(&arrangement));
  EXPECT_FALSE(effect.allocateArrangement(&arrangement, -1));
  EXPECT_FALSE(effect.allocateArrangement(nullptr, 2));
}

// The unterminated 64-byte source name comes out as 63 characters plus a terminator. All numeric
// fields and `future` are copied as they are. A null on either side is refused.
TEST(SpeakerArrangement, CopySpeakerKeepsAtMost63NameCharacters) {
  BareEffect effect(nullptr);
  VstSpeakerProperties from = namedSpeaker('L', 0.25f);
  VstSpeakerProperties to = namedSpeaker('x', 0.0f);
  ASSERT_TRUE(effect.copySpeaker(&to, &from));
  EXPECT_EQ(std::strlen(to.name), 63u);
  EXPECT_EQ(to.name[0], 'L');
  EXPECT_EQ(to.azimuth, 0.25f);
  EXPECT_EQ(to.elevation, 0.5f);
  EXPECT_EQ(to.radius, 2.0f);
  EXPECT_EQ(to.reserved, 3.0f);
  EXPECT_EQ(to.type, 7);
  EXPECT_EQ(to.future[27], 9);
  EXPECT_FALSE(effect.copySpeaker(nullptr, &from));
  EXPECT_FALSE(effect.copySpeaker(&to, nullptr));
}

// The target starts with 5 channels and ends with the source's 2, so matching resizes the target
// as well as copying its type and speakers. A null source is refused.
TEST(SpeakerArrangement, MatchCopiesTypeAndEverySpeaker) {
  BareEffect effect(nullptr);
  VstSpeakerArrangement* source = nullptr;
  ASSERT_TRUE(effect.allocateArrangement(&source, 2));
  source->type = 1;
  source->speakers[0] = namedSpeaker('L', -30.0f);
  source->speakers[1] = namedSpeaker('R', 30.0f);

  VstSpeakerArrangement* target = nullptr;
  ASSERT_TRUE(effect.allocateArrangement(&target, 5));
  ASSERT_TRUE(effect.matchArrangement(&target, source));
  EXPECT_EQ(target->numChannels, 2);
  EXPECT_EQ(target->type, 1);
  EXPECT_EQ(target->speakers[1].name[0], 'R');
  EXPECT_EQ(target->speakers[1].azimuth, 30.0f);
  EXPECT_FALSE(effect.matchArrangement(&target, nullptr));

  effect.deallocateArrangement(&source);
  effect.deallocateArrangement(&target);
}
