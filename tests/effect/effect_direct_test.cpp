// The effect object used directly, for what the host boundary cannot reach.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "vorn_brassvelour.h"

namespace {
std::atomic<bool> g_countAllocations{false};
std::atomic<int> g_allocations{0};
}  // namespace

// The replacements stay out of line: inlined, the compiler would pair malloc
// and free with new and delete expressions and warn about a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (g_countAllocations.load()) ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

VstIntPtr quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? kVstVersion : 0;
}

TEST(EffectDirect, ProgramNumbersOutsideTheTwoAreIgnored) {
  VornBrassvelour effect(quietHost);
  effect.setParameter(0, 0.3f);
  effect.setProgram(2);
  effect.setProgram(-1);
  EXPECT_EQ(effect.getProgram(), 0);
  EXPECT_EQ(effect.getParameter(0), 0.3f);
}

TEST(EffectDirect, ProcessingAllocatesNothing) {
  VornBrassvelour effect(quietHost);
  effect.resume();
  std::vector<float> inL(512, 0.25f), inR(512, -0.25f), outL(512), outR(512);
  float* ins[2] = {inL.data(), inR.data()};
  float* outs[2] = {outL.data(), outR.data()};
  effect.setParameter(8, 1.0f);  // sync: the host is asked for its tempo
  effect.setParameter(3, 0.3f);  // the filters are recomputed
  g_countAllocations = true;
  for (int i = 0; i < 20; ++i) {
    effect.setParameter(i % 2 ? 4 : 2, 0.05f * i);
    effect.processReplacing(ins, outs, 512);
  }
  g_countAllocations = false;
  EXPECT_EQ(g_allocations.load(), 0);
}

// Records the level reports that processing sends on indices 12 and 13.
class LevelRecorder : public VornBrassvelour {
 public:
  using VornBrassvelour::VornBrassvelour;
  void setParameter(VstInt32 index, float value) override {
    if (index == kInputLevelIndex || index == kOutputLevelIndex) reports.push_back({index, value});
    VornBrassvelour::setParameter(index, value);
  }
  std::vector<std::pair<VstInt32, float>> reports;
};

TEST(EffectDirect, EveryBlockReportsTheLeftChannelPeaks) {
  LevelRecorder effect(quietHost);
  effect.resume();
  effect.setParameter(1, 0.0f);  // dry only: the output is the (noised) input
  std::vector<float> inL = {0.1f, -0.7f, 0.3f}, inR = {0.9f, 0.9f, 0.9f}, outL(3), outR(3);
  float* ins[2] = {inL.data(), inR.data()};
  float* outs[2] = {outL.data(), outR.data()};
  effect.processReplacing(ins, outs, 3);
  effect.processReplacing(ins, outs, 0);
  using Report = std::pair<VstInt32, float>;
  const std::vector<Report> expected = {{12, 0.7f}, {13, 0.7f}, {12, 0.0f}, {13, 0.0f}};
  EXPECT_EQ(effect.reports, expected);
}

// The delay line is built when processing starts, for the rate then: a host
// that processes without ever resuming gets silence, not a crash.
TEST(EffectDirect, BlocksBeforeTheFirstResumeAreSilent) {
  VornBrassvelour effect(quietHost);
  effect.setParameter(1, 0.0f);
  std::vector<float> in(64, 0.5f), outLeft(64, 3.0f), outRight(64, 3.0f);
  float* ins[2] = {in.data(), in.data()};
  float* outs[2] = {outLeft.data(), outRight.data()};
  effect.setSampleRate(96000.0f);
  effect.processReplacing(ins, outs, 64);
  EXPECT_EQ(outLeft, std::vector<float>(64, 0.0f));
  EXPECT_EQ(outRight, std::vector<float>(64, 0.0f));
  effect.resume();
  effect.processReplacing(ins, outs, 64);
  EXPECT_EQ(outLeft[10], 0.5f);  // dry: the input (the noise is far below its last bit)
}

}  // namespace
