#include "delay_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <vector>

#include "resident_pages.h"
#include "saturate.h"

namespace {

// The ring: the smallest power of two holding the delay and the read's two
// slots of margin. The write position's span: twice the power of two nearest
// to the delay (never less than the ring).
TEST(DelayLineSizing, RingFitsTheDelayAndSpanKeepsItsOctave) {
  struct Case {
    long delay;
    int ring, span;
  };
  for (const Case c :
       {Case{44100, 65536, 65536},     // 1 s at 44.1 kHz
        Case{176400, 262144, 262144},  // 4 s at 44.1, 48, 96 and 192 kHz
        Case{192000, 262144, 524288}, Case{384000, 524288, 1048576}, Case{768000, 1048576, 2097152},
        // At and around a power of two
        Case{65534, 65536, 131072}, Case{65535, 131072, 131072}, Case{352800, 524288, 524288},
        // Lengths that are never requested still give a usable ring.
        Case{0, 2, 2}, Case{-5, 2, 2}, Case{16, 32, 32},
        Case{1L << 30, DelayLine::kMaxSizeSlots, DelayLine::kMaxSizeSlots}}) {
    EXPECT_EQ(DelayLine::ring_slots_for(c.delay), c.ring) << c.delay;
    EXPECT_EQ(DelayLine::position_span_for(c.delay), c.span) << c.delay;
  }
}

TEST(DelayLine, IntegerDelaysReturnEarlierInputs) {
  DelayLine line(0.0f, 16);
  EXPECT_EQ(line.size, 32);
  EXPECT_EQ(line.tick(0.5f), 0.5f);  // delay 0: the input itself
  line.delay = 1.0f;
  EXPECT_EQ(line.tick(0.25f), 0.5f);
  EXPECT_EQ(line.lastOutput, 0.5f);
}

TEST(DelayLine, FractionalDelaysInterpolateFromTheRoundedSlot) {
  DelayLine line(0.0f, 16);
  const float inputs[] = {1.0f, 2.0f, 4.0f, 8.0f};
  for (float x : inputs) line.tick(x);
  // 2.75: between the inputs 3 and 2 ticks earlier (2.0 and 4.0).
  line.delay = 2.75f;
  EXPECT_EQ(line.tick(16.0f), 0.75f * 2.0f + 0.25f * 4.0f);
  // 2.25 rounds to 2 with f = -0.25: extrapolates beyond the sample 2 ticks earlier.
  line.delay = 2.25f;
  EXPECT_EQ(line.tick(32.0f), 1.25f * 8.0f - 0.25f * 16.0f);
}

TEST(DelayLine, ReadsNeverReachPastTheNewestSample) {
  // Delays of half a sample or less round to the slot just written; the
  // slot after it holds the oldest sample, which must not be mixed in.
  DelayLine line(0.25f, 16);
  for (int i = 0; i < 40; ++i) line.tick(100.0f + static_cast<float>(i));
  EXPECT_EQ(line.tick(1.0f), 1.0f);
  line.delay = 0.4f;
  EXPECT_EQ(line.tick(2.0f), 2.0f);
  // Beyond half a sample the read is between the two newest samples.
  line.delay = 0.75f;
  EXPECT_EQ(line.tick(4.0f), 0.25f * 4.0f + 0.75f * 2.0f);
}

TEST(DelayLine, ChannelsShareTheWritePositionAndSlotsAreInterleaved) {
  DelayLine line(0.0f, 16, 2);
  EXPECT_EQ(line.size, 32);
  // A block writes the whole ring directly and records it.
  std::fill_n(line.buffer.get(), 2 * line.size, 5.0f);
  line.record_writes(40);
  line.clear();
  for (int i = 0; i < 2 * line.size; ++i) ASSERT_EQ(line.buffer[i], 0.0f);
  ASSERT_TRUE(line.resize(100));
  EXPECT_EQ(line.size, 128);
  EXPECT_EQ(line.span, 256);
  line.buffer[2 * 127 + 1] = 1.0f;  // the last sample of the last slot exists
}

TEST(DelayLine, ResizeZeroesAndKeepsTheDelay) {
  DelayLine line(7.5f, 16);
  line.tick(1.0f);
  line.tick(1.0f);
  ASSERT_TRUE(line.resize(176400));
  EXPECT_EQ(line.size, 262144);
  EXPECT_EQ(line.mask, 262143);
  EXPECT_EQ(line.writeIndex, 0);
  EXPECT_EQ(line.delay, 7.5f);
  EXPECT_EQ(line.lastOutput, 0.0f);
  for (int i = 0; i < line.size; ++i) ASSERT_EQ(line.buffer[i], 0.0f);

  // A new ring in the same span keeps the write position; a new span restarts it.
  line.tick(1.0f);
  ASSERT_TRUE(line.resize(128000));
  EXPECT_EQ(line.size, 131072);
  EXPECT_EQ(line.span, 262144);
  EXPECT_EQ(line.writeIndex, 1);
  ASSERT_TRUE(line.resize(192000));
  EXPECT_EQ(line.writeIndex, 0);
}

// Pages of the ring that no sample has reached are never made resident, and
// clearing touches only the slots written (wrapping at the end of the ring).
TEST(DelayLine, OnlyWrittenPagesBecomeResident) {
  const std::size_t page = pageBytes();
  auto resident = [&](const DelayLine& line) {
    return residentPages(line.buffer.get(),
                         static_cast<std::size_t>(line.size) * 2 * sizeof(float));
  };
  DelayLine line(0.0f, 768000, 2);  // 8 MiB
  EXPECT_EQ(resident(line), 0u);
  line.writeIndex = line.size - 1024;
  line.clear();
  // 1024 slots at the end and 1024 at the start: 16 KiB in all.
  std::fill_n(line.buffer.get() + 2 * (line.size - 1024), 2 * 1024, 1.0f);
  std::fill_n(line.buffer.get(), 2 * 1024, 1.0f);
  line.record_writes(2048);
  line.clear();
  EXPECT_EQ(resident(line), 4 * 4096 / page);
  EXPECT_EQ(line.buffer[0], 0.0f);
  EXPECT_EQ(line.buffer[2 * line.size - 1], 0.0f);
  EXPECT_EQ(line.buffer[2 * 1023 + 1], 0.0f);
  EXPECT_EQ(line.buffer[2 * (line.size - 1024)], 0.0f);
}

TEST(DelayLine, ClearKeepsTheWritePosition) {
  DelayLine line(1.0f, 16);
  line.tick(1.0f);
  line.tick(2.0f);
  line.clear();
  EXPECT_EQ(line.writeIndex, 2);
  EXPECT_EQ(line.lastOutput, 0.0f);
  EXPECT_EQ(line.tick(3.0f), 0.0f);
}

// The processor's own conversion must round every read position as lrintf
// does: ties to even, both signs, up to the largest ring, and the floats just
// beside each tie.
TEST(RoundToInt, AgreesWithLrintfOverTheReadPositions) {
  for (float x = -70000.0f; x <= 70000.0f; x += 0.25f) {
    for (float y : {x, std::nextafter(x, -1e9f), std::nextafter(x, 1e9f)}) {
      ASSERT_EQ(round_to_int(y), static_cast<int>(std::lrintf(y))) << y;
    }
  }
  for (float x : {8388607.5f, 16777215.0f, 33554430.0f, -33554430.0f, 0.5f, -0.5f, 1.5f, -1.5f}) {
    EXPECT_EQ(round_to_int(x), static_cast<int>(std::lrintf(x))) << x;
  }
}

TEST(LinearInterpolation, RoundsTiesToEvenAndWrapsByMask) {
  const float ring[4] = {10.0f, 20.0f, 30.0f, 40.0f};
  // 2.5 rounds to 2: f = 0.5 between slots 2 and 3.
  EXPECT_EQ(linear_interpolation(ring, 3, 2.5f), 35.0f);
  // 3.5 rounds to 4 (slot 0): f = -0.5, extrapolating beyond slot 0 towards slot 1.
  EXPECT_EQ(linear_interpolation(ring, 3, 3.5f), 1.5f * 10.0f - 0.5f * 20.0f);
  // Positions beyond the ring and negative ones wrap.
  EXPECT_EQ(linear_interpolation(ring, 3, 7.0f), 40.0f);
  EXPECT_EQ(linear_interpolation(ring, 3, -1.0f), 40.0f);
}

TEST(Saturate, IdentityBelowThresholdAndFullScaleBeyondTheKnee) {
  EXPECT_EQ(saturate(0.5f, 1.0f), 0.5f);
  EXPECT_EQ(saturate(1.0f, 1.0f), 1.0f);
  EXPECT_EQ(saturate(3.0f, 1.0f), 1.0f);
  EXPECT_EQ(saturate(-3.0f, 1.0f), -1.0f);
  EXPECT_EQ(saturate(0.3f, 0.3f), 0.3f);  // the knee meets the identity
  EXPECT_EQ(saturate(-0.3f, 0.3f), -0.3f);
}

TEST(Saturate, CubicKneeAtZeroThreshold) {
  const float y = 0.75f / ((1.0f + 0.0001f) * 1.5f);
  EXPECT_EQ(saturate(0.75f, 0.0f), ((-0.5f * y) * y + 1.5f) * y);
  EXPECT_EQ(saturate(-0.75f, 0.0f), -(((-0.5f * y) * y + 1.5f) * y));
  EXPECT_EQ(saturate(1.50015f, 0.0f), 1.0f);
  EXPECT_EQ(saturate(-2.0f, 0.0f), -1.0f);
}

TEST(Saturate, NeverExceedsFullScaleBeyondTheThreshold) {
  for (float t = 0.0f; t <= 1.0f; t += 0.125f) {
    for (float x = -4.0f; x <= 4.0f; x += 0.0625f) {
      const float y = saturate(x, t);
      if (std::fabs(x) >= t) {
        ASSERT_LE(std::fabs(y), 1.0f) << x << " " << t;
      } else {
        ASSERT_EQ(y, x);
      }
    }
  }
}

}  // namespace
