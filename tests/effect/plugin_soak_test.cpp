// Hosts that reconfigure the effect while their audio thread processes: the
// sample rate, suspend and resume, Max Delay up to 4 s, Sync and programs
// change from another thread between and during blocks, and a fresh instance
// is resumed while its first blocks run. Hosts are meant to do this only
// while processing is stopped; some do not. Nothing may crash or race (run
// under AddressSanitizer and ThreadSanitizer), and the output stays finite
// and bounded. Each case soaks for a second or two;
// BRASSVELOUR_SOAK_SECONDS=N runs each for N seconds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "test_host.h"

namespace {

double soakSeconds(double fallback) {
  const char* text = std::getenv("BRASSVELOUR_SOAK_SECONDS");
  const double seconds = text ? std::atof(text) : 0.0;
  return seconds > 0.0 ? seconds : fallback;
}

// A small generator both threads own one of (no shared state between them).
struct Dice {
  unsigned state;
  unsigned next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<unsigned>(n)); }
  float unit() { return static_cast<float>(next()) / 16777216.0f; }
};

VstIntPtr call(AEffect* e, VstInt32 opcode, VstIntPtr value = 0, float opt = 0.0f) {
  return e->dispatcher(e, opcode, 0, value, nullptr, opt);
}

// The audio thread: blocks of any length, in place or not, until told to
// stop; counts the output samples that are not finite or exceed the bound.
class AudioThread {
 public:
  AudioThread(AEffect* effect, unsigned seed)
      : thread_([this, effect, seed] { run(effect, seed); }) {}
  ~AudioThread() { stop(); }
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  long long frames() const { return frames_.load(); }
  long long unsound() const { return unsound_.load(); }

 private:
  void run(AEffect* e, unsigned seed) {
    Dice dice{seed};
    constexpr int kLongestBlock = 4096;
    std::vector<float> inL(kLongestBlock), inR(kLongestBlock), outL(kLongestBlock),
        outR(kLongestBlock);
    long long phase = 0;
    while (!stop_.load(std::memory_order_relaxed)) {
      const int n = dice.below(8) == 0 ? dice.below(4) : 1 + dice.below(kLongestBlock);
      for (int i = 0; i < n; ++i, ++phase) {
        inL[i] = std::sin(0.01f * static_cast<float>(phase % 100000));
        inR[i] = i % 64 == 0 ? 1.0f : 0.0f;  // clicks to feed the repeats
      }
      const bool inPlace = dice.below(2) == 0;
      float* ins[2] = {inL.data(), inR.data()};
      float* outs[2] = {inPlace ? inL.data() : outL.data(), inPlace ? inR.data() : outR.data()};
      e->processReplacing(e, ins, outs, n);
      // Wet clipped to full scale plus the dry input (at most 1).
      long long bad = 0;
      for (int i = 0; i < n; ++i) {
        bad += !(std::fabs(outs[0][i]) <= 2.0f) + !(std::fabs(outs[1][i]) <= 2.0f);
      }
      unsound_ += bad;
      frames_ += n;
    }
  }

  std::atomic<bool> stop_{false};
  std::atomic<long long> frames_{0};
  std::atomic<long long> unsound_{0};
  std::thread thread_;
};

constexpr float kRates[] = {8000.0f,  22050.0f, 44100.0f,  48000.0f,
                            88200.0f, 96000.0f, 192000.0f, 47999.5f};

// One reconfiguration as a careless host makes it while audio runs.
void reconfigure(AEffect* e, Dice& dice) {
  switch (dice.below(9)) {
    case 0:
      call(e, effSetSampleRate, 0, kRates[dice.below(8)]);
      break;
    case 1:
      call(e, effMainsChanged, 0);
      break;
    case 2:
      call(e, effMainsChanged, 1);
      break;
    case 3:  // around resume: suspend, a new rate, Max Delay, resume
      call(e, effMainsChanged, 0);
      call(e, effSetSampleRate, 0, kRates[dice.below(8)]);
      e->setParameter(e, 7, dice.below(2) ? 1.0f : dice.unit());
      call(e, effMainsChanged, 1);
      break;
    case 4:
      e->setParameter(e, 7, dice.below(3) ? 1.0f : dice.unit());
      break;
    case 5:
      e->setParameter(e, 2, dice.unit());
      break;
    case 6:  // Sync on or off, at any division
      e->setParameter(e, 9, dice.unit());
      e->setParameter(e, 8, dice.below(2) ? 1.0f : 0.0f);
      break;
    case 7:
      call(e, effSetProgram, dice.below(2));
      break;
    default:  // glide or approach, fast or slow
      e->setParameter(e, 10, dice.below(2) ? 1.0f : 0.0f);
      e->setParameter(e, 5, dice.below(2) ? 0.0f : dice.unit());
      break;
  }
}

void loudest(AEffect* e) {
  e->setParameter(e, 0, 0.95f);  // feedback
  e->setParameter(e, 1, 0.7f);   // mix
  e->setParameter(e, 7, 1.0f);   // Max Delay 4 s
  e->setParameter(e, 2, 1.0f);   // the whole of it
}

TEST(PluginSoak, ReconfiguredFromAnotherThreadWhileProcessing) {
  testhost::Plugin p;
  AEffect* e = p.effect();
  loudest(e);
  Dice dice{11};
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(soakSeconds(2));
  long long changes = 0;
  AudioThread audio(e, 5);
  while (std::chrono::steady_clock::now() < end) {
    reconfigure(e, dice);
    ++changes;
    if (dice.below(4) == 0) std::this_thread::sleep_for(std::chrono::microseconds(dice.below(500)));
  }
  audio.stop();
  call(e, effMainsChanged, 1);
  EXPECT_EQ(audio.unsound(), 0) << "of " << audio.frames() << " frames";
  EXPECT_GT(audio.frames(), 0);
  std::printf("soak: %lld reconfigurations during %lld frames\n", changes, audio.frames());
}

// A fresh instance at Max Delay 4 s: its ring is built by the resume that
// runs beside its first blocks, and the first pass over it then faults its
// pages in one by one.
TEST(PluginSoak, FreshInstanceResumedWhileItsFirstBlocksRun) {
  testhost::Plugin p;
  Dice dice{23};
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(soakSeconds(2));
  int rounds = 0;
  long long frames = 0;
  while (std::chrono::steady_clock::now() < end || rounds < 3) {
    AEffect* e = p.createSibling(false);
    loudest(e);
    {
      AudioThread audio(e, static_cast<unsigned>(rounds));
      call(e, effSetSampleRate, 0, kRates[dice.below(8)]);
      call(e, effMainsChanged, 1);
      if (dice.below(2)) call(e, effSetSampleRate, 0, kRates[dice.below(8)]);
      // Past the first pass over the ring at the highest rate (4 s of it).
      const long long target = 200000 + dice.below(600000);
      while (audio.frames() < target &&
             std::chrono::steady_clock::now() < end + std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      audio.stop();
      EXPECT_EQ(audio.unsound(), 0) << "round " << rounds;
      frames += audio.frames();
    }
    p.closeSibling(e);
    ++rounds;
  }
  std::printf("soak: %d fresh instances, %lld frames\n", rounds, frames);
}

// Some hosts answer the effect's time request by suspending it, changing its
// rate and resuming it, from inside the block on the audio thread: those
// calls must be served at once, not wait for the block they are part of.
std::atomic<bool> gReconfigureWhenAsked{false};

VstIntPtr reconfiguringHost(AEffect* e, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
  static VstTimeInfo info{};
  switch (opcode) {
    case audioMasterVersion:
      return kVstVersion;
    case audioMasterCanDo:
      return ptr && std::string(static_cast<const char*>(ptr)) == "sendVstTimeInfo";
    case audioMasterGetTime:
      if (e && gReconfigureWhenAsked.load()) {
        call(e, effMainsChanged, 0);
        call(e, effSetSampleRate, 0, info.sampleRate == 96000.0 ? 44100.0f : 96000.0f);
        info.sampleRate = info.sampleRate == 96000.0 ? 44100.0 : 96000.0;
        call(e, effMainsChanged, 1);
      }
      info.tempo = 120.0;
      info.flags = kVstTempoValid;
      return reinterpret_cast<VstIntPtr>(&info);
    default:
      return 0;
  }
}

TEST(PluginSoak, AHostReconfiguringFromInsideABlockIsServedAtOnce) {
  testhost::Library library;
  AEffect* e = library.entry(reconfiguringHost);
  ASSERT_NE(e, nullptr);
  call(e, effOpen);
  call(e, effMainsChanged, 1);
  loudest(e);
  gReconfigureWhenAsked = true;
  std::atomic<bool> done{false};
  std::thread audio([&] {
    std::vector<float> in(512, 0.5f), outL(512), outR(512);
    for (int block = 0; block < 20; ++block) {
      e->setParameter(e, 8, 1.0f);  // Sync on: the next block asks for the time
      float* ins[2] = {in.data(), in.data()};
      float* outs[2] = {outL.data(), outR.data()};
      e->processReplacing(e, ins, outs, 512);
    }
    done = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!done) {
    std::fprintf(stderr, "a block that reconfigures itself through its host never ended\n");
    std::abort();  // the audio thread cannot be joined or left running
  }
  audio.join();
  gReconfigureWhenAsked = false;
  call(e, effMainsChanged, 0);
  call(e, effClose);
}

}  // namespace
