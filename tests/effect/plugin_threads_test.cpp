// Parameters changed from another thread while audio is processed: the host's
// automation or user-interface thread against its audio thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "test_host.h"

namespace {

TEST(PluginThreads, AutomationDuringProcessingKeepsTheOutputSound) {
  testhost::Plugin p;
  p.set(0, 0.9f);
  p.set(1, 1.0f);
  p.set(7, 0.01f);
  AEffect* e = p.effect();
  std::atomic<bool> done{false};
  std::thread automation([&] {
    unsigned seed = 7;
    while (!done.load()) {
      seed = seed * 1664525u + 1013904223u;
      const float v = static_cast<float>(seed >> 8) / 16777216.0f;
      // Resonance and Cutoff swing hard; coefficients must arrive whole.
      e->setParameter(e, 3, v);
      e->setParameter(e, 4, 1.0f - v);
      e->setParameter(e, static_cast<VstInt32>(seed % 11), v);
      char text[testhost::kTextBytes];
      e->dispatcher(e, effGetParamDisplay, static_cast<VstInt32>(seed % 11), 0, text, 0.0f);
    }
  });
  std::vector<float> in(256), outL(256), outR(256);
  float peak = 0.0f;
  for (int blockIndex = 0; blockIndex < 2000; ++blockIndex) {
    for (int i = 0; i < 256; ++i)
      in[i] = std::sin(0.05f * static_cast<float>(blockIndex * 256 + i));
    std::vector<float> inL = in, inR = in;
    float* ins[2] = {inL.data(), inR.data()};
    float* outs[2] = {outL.data(), outR.data()};
    e->processReplacing(e, ins, outs, 256);
    for (int i = 0; i < 256; ++i) {
      ASSERT_TRUE(std::isfinite(outL[i]) && std::isfinite(outR[i]));
      peak = std::max(peak, std::max(std::fabs(outL[i]), std::fabs(outR[i])));
    }
  }
  done = true;
  automation.join();
  // Saturation bounds the wet signal; the dry part adds at most the input.
  EXPECT_LE(peak, 2.0f);
}

TEST(PluginThreads, TwoInstancesShareOneNoiseSequenceWithoutRepeats) {
  // One image, two effects, each processing silence with Mix 0 on its own
  // thread: together they use every frame of the sequence exactly once.
  testhost::HostState host;
  testhost::Plugin first(44100.0f, &host);
  AEffect* a = first.effect();
  AEffect* b = first.createSibling();
  constexpr int kBlocks = 200, kFrames = 64;
  std::vector<float> outA, outB;
  auto run = [&](AEffect* e, std::vector<float>& collected) {
    e->setParameter(e, 1, 0.0f);
    std::vector<float> in(kFrames, 0.0f), out(kFrames);
    for (int n = 0; n < kBlocks; ++n) {
      std::vector<float> l = in, r = in;
      float* ins[2] = {l.data(), r.data()};
      float* outs[2] = {out.data(), out.data()};
      e->processReplacing(e, ins, outs, kFrames);
      collected.insert(collected.end(), out.begin(), out.end());
    }
  };
  std::thread ta(run, a, std::ref(outA));
  std::thread tb(run, b, std::ref(outB));
  ta.join();
  tb.join();
  first.closeSibling(b);
  // Each block is one contiguous stretch; all stretches tile the sequence.
  const std::vector<float> noise = testhost::freshNoise(2 * kBlocks * kFrames);
  std::vector<int> used(2 * kBlocks, 0);
  for (const std::vector<float>* out : {&outA, &outB}) {
    for (int n = 0; n < kBlocks; ++n) {
      bool found = false;
      for (int s = 0; s < 2 * kBlocks && !found; ++s) {
        found = std::equal(out->begin() + n * kFrames, out->begin() + (n + 1) * kFrames,
                           noise.begin() + s * kFrames);
        if (found) ++used[s];
      }
      ASSERT_TRUE(found) << n;
    }
  }
  for (int s = 0; s < 2 * kBlocks; ++s) EXPECT_EQ(used[s], 1) << s;
}

// The host switches programs from its user-interface thread while the audio
// thread processes: no program's record may take the other's values.
TEST(PluginThreads, ProgramSwitchesWhileProcessingKeepEachProgramsRecord) {
  testhost::Plugin p;
  AEffect* e = p.effect();
  p.dispatch(effSetProgram, 0, 1);
  p.set(2, 0.8f);
  p.dispatch(effSetProgram, 0, 0);
  p.set(2, 0.2f);
  std::vector<float> in(1, 0.0f), outL(1), outR(1);
  int corrupted = 0;
  for (int trial = 0; trial < 60; ++trial) {
    std::atomic<bool> done{false};
    std::thread ui([&] {
      for (int i = 0; i < 2000; ++i) e->dispatcher(e, effSetProgram, 0, i % 2, nullptr, 0.0f);
      done = true;
    });
    while (!done.load()) {
      std::vector<float> l = in, r = in;
      float* ins[2] = {l.data(), r.data()};
      float* outs[2] = {outL.data(), outR.data()};
      e->processReplacing(e, ins, outs, 1);
    }
    ui.join();
    for (int program : {0, 1}) {
      p.dispatch(effSetProgram, 0, program);
      if (p.get(2) != (program == 0 ? 0.2f : 0.8f)) ++corrupted;
    }
  }
  EXPECT_EQ(corrupted, 0);
}

// A host's user-interface thread and its preset thread name, switch and
// read programs at once while audio runs (clean under ThreadSanitizer, and
// every name read is one that was written, never a mixture).
TEST(PluginThreads, ProgramNamesAndNumbersFromSeveralThreads) {
  testhost::Plugin p;
  AEffect* e = p.effect();
  std::atomic<bool> done{false};
  const std::string names[2] = {"Short", "A rather longer name!!"};
  std::thread namer([&] {
    for (int i = 0; i < 3000; ++i) {
      char name[kVstMaxProgNameLen + 1];
      std::strcpy(name, names[i % 2].c_str());
      e->dispatcher(e, effSetProgramName, 0, 0, name, 0.0f);
      if (i % 7 == 0) e->dispatcher(e, effSetProgram, 0, (i / 7) % 2, nullptr, 0.0f);
    }
  });
  std::atomic<int> mixtures{0};
  std::thread reader([&] {
    while (!done.load()) {
      char name[kVstMaxProgNameLen + 1] = {};
      e->dispatcher(e, effGetProgramName, 0, 0, name, 0.0f);
      const std::string read = name;
      if (read != names[0] && read != names[1] && read != "Brassvelour") ++mixtures;
      const VstIntPtr program = e->dispatcher(e, effGetProgram, 0, 0, nullptr, 0.0f);
      if (program != 0 && program != 1) ++mixtures;
    }
  });
  std::vector<float> in(16, 0.0f), outL(16), outR(16);
  for (int block = 0; block < 400; ++block) {
    std::vector<float> l = in, r = in;
    float* ins[2] = {l.data(), r.data()};
    float* outs[2] = {outL.data(), outR.data()};
    e->processReplacing(e, ins, outs, 16);
  }
  namer.join();
  done = true;
  reader.join();
  EXPECT_EQ(mixtures.load(), 0);
}

}  // namespace
