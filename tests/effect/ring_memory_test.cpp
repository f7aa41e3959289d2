// The ring's memory: zeroed, writable to its last float, and followed by a
// page that faults, so that a write past the end cannot go unnoticed.
#include "ring_memory.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(RingMemory, ZeroedWritableToTheEndAndMovable) {
  constexpr std::size_t kFloats = 3000;  // not a whole number of pages
  RingMemory ring(kFloats);
  ASSERT_TRUE(ring);
  for (std::size_t i = 0; i < kFloats; ++i) ASSERT_EQ(ring[i], 0.0f) << i;
  ring[0] = 1.0f;
  ring[kFloats - 1] = 2.0f;

  RingMemory moved(std::move(ring));
  EXPECT_FALSE(ring);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved[0], 1.0f);
  EXPECT_EQ(moved[kFloats - 1], 2.0f);
  moved = RingMemory(16);
  EXPECT_EQ(moved[15], 0.0f);
}

TEST(RingMemoryDeathTest, WritePastTheEndFaults) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  constexpr std::size_t kFloats = 3000;
  RingMemory ring(kFloats);
  ASSERT_TRUE(ring);
  volatile float* data = ring.get();
  EXPECT_DEATH(data[kFloats] = 1.0f, "");
}

}  // namespace
