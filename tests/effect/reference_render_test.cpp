// Whole renders through the loaded plug-in compared bit for bit with a plain,
// separately written model of the delay: one frame at a time, one channel
// after the other, every step in the precision the effect's arithmetic is
// defined in. The model includes the plug-in's safeguards: lines sized for
// the current rate, filters redesigned on a rate change, suspend forgets the
// fed-back sample, inputs not written, the filter transparent for corners
// within 0.2 % of half the sample rate, no read past the newest sample for
// delays of half a sample or less.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel_request.h"
#include "test_host.h"

namespace {

using testhost::HostState;
using testhost::Plugin;

// ---------------------------------------------------------------- the model

struct ModelLine {
  std::vector<float> ring;
  int size = 0;
  int writeIndex = 0;
  float delay = 0.0f;

  static int slotsFor(long n) {
    const int e =
        static_cast<int>(std::floor(std::log(static_cast<double>(n)) / std::log(2.0) + 0.5));
    return 1 << (e + 1);
  }
  void build(long n) {
    size = slotsFor(n);
    ring.assign(static_cast<std::size_t>(size), 0.0f);
    writeIndex = 0;
  }
  float tick(float in) {
    const int newest = writeIndex;
    ring[static_cast<std::size_t>(writeIndex)] = in;
    const float position = static_cast<float>(writeIndex + size) - delay;
    writeIndex = (writeIndex + 1) & (size - 1);
    const long i = lrintf(position);
    float f = position - static_cast<float>(i);
    if ((i & (size - 1)) == newest && f < 0.0f) f = 0.0f;
    const float a = ring[static_cast<std::size_t>(i & (size - 1))];
    const float b = ring[static_cast<std::size_t>((i + 1) & (size - 1))];
    return (1.0f - f) * a + f * b;
  }
};

struct ModelFilter {
  float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  float y1 = 0, y2 = 0, x1 = 0, x2 = 0, lastOutput = 0;

  void lowPass(double hz, double rate, double q) {
    const double w = 6.283185307179586 * hz / rate;
    const double sn = std::sin(w);
    const double cs = std::cos(w);
    const double alpha = sn / (2.0 * q);
    const double a0 = 1.0 + alpha;
    b0 = static_cast<float>((1.0 - cs) / 2.0 / a0);
    b1 = static_cast<float>((1.0 - cs) / a0);
    b2 = static_cast<float>((1.0 - cs) / 2.0 / a0);
    a1 = static_cast<float>(-2.0 * cs / a0);
    a2 = static_cast<float>((1.0 - alpha) / a0);
  }
  float step(float x) {
    const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    lastOutput = y;
    return y;
  }
};

float clip(float x, float t) {
  if (t > std::fabs(x)) return x;
  const float d = (1.0f - t + 0.0001f) * 1.5f;
  const float a = x > 0.0f ? x - t : -x - t;
  const float y = a / d;
  float c;
  if (std::fabs(y) < 1.0f) {
    c = ((-0.5f * y) * y + 1.5f) * y;
  } else {
    c = y > 0.0f ? 1.0f : -1.0f;
  }
  return x > 0.0f ? c * (1.0f - t) + t : -(c * (1.0f - t) + t);
}

// Divisions per whole note, "1/128" to "1/2 P".
const float kDivisionsPerWhole[22] = {
    128, 64, 32, 16, 8,  4,  2,  1,           192,        96,         48,
    24,  12, 6,  3,  64, 32, 16, 106.666664f, 5.3333335f, 2.6666667f, 1.3333334f};

struct Model {
  enum {
    kFeedback,
    kMix,
    kDelay,
    kCutoff,
    kResonance,
    kITime,
    kSaturation,
    kMax,
    kSync,
    kRes,
    kMode
  };

  const HostState* host;
  float rate = 44100.0f;
  float programs[2][11];
  int program = 0;
  float v[11] = {0.0f, 0.5f, 0.5f, 1.0f, 0.0f, 0.5f, 0.0f, 0.25f, 0.0f, 0.0f, 0.0f};
  float threshold = 1.0f, tempo = 120.0f, pole = 0.0f;
  double target, current, step = 0.0, longest;
  bool syncPending = false, recalcPending = true, loading = false, sendsTimeInfo;
  ModelLine line[2];
  ModelFilter filter[2];
  std::uint32_t noise = 1;

  explicit Model(const HostState& h) : host(&h), sendsTimeInfo(h.sendsTimeInfo) {
    for (auto& p : programs)
      for (int i = 0; i < 11; ++i) p[i] = v[i];
    longest = rate;
    target = current = 0.5 * rate;
    for (ModelLine& l : line) l.build(static_cast<long>(4.0f * rate));
    setProgram(0);
  }

  void designFilters() {
    float hz = rate * powf(2.0f, (v[kCutoff] - 1.0f) * 7.0f - 1.0f);
    if (hz > 20000.0f) hz = 20000.0f;
    const float q = 1.0f / (1.0f - (0.9f - 0.5f * v[kCutoff]) * v[kResonance]);
    for (ModelFilter& f : filter) {
      if (hz >= 0.499f * rate) {
        f.b0 = 1.0f;
        f.b1 = f.b2 = f.a1 = f.a2 = 0.0f;
      } else {
        f.lowPass(hz, rate, q);
      }
    }
  }

  void set(int i, float value) {
    if (i < 0 || i > 10) return;
    if (i == kMax && 4 * value < 0.001) value = 0.00025f;
    if (!loading) programs[program][i] = value;
    v[i] = value;
    if (i == kCutoff || i == kResonance) designFilters();
    if (i == kITime) pole = static_cast<float>(std::exp(-1.0 / (16383.0f * value + 1.0f)));
    if (i == kSaturation) threshold = 1.0f - value;
    if (i == kSync) syncPending = value > 0.5f;
    if (i == kDelay || i == kMax || i == kSync || i == kRes || i == kMode) recalcPending = true;
  }

  void setProgram(int n) {
    program = n;
    loading = true;
    for (int i = 0; i < 11; ++i) v[i] = programs[n][i];
    for (int i : {3, 4, 5, 6, 10, 0, 1, 7, 2, 9, 8}) set(i, programs[n][i]);
    loading = false;
  }

  void controlChange(int controller, int value) {
    static const int kMap[][2] = {{1, 2},  {7, 1},  {11, 10}, {26, 9},  {29, 6}, {71, 4},
                                  {74, 3}, {84, 5}, {92, 0},  {102, 7}, {103, 8}};
    const auto c = static_cast<signed char>(controller);
    const auto d = static_cast<signed char>(value);
    for (const auto& m : kMap)
      if (m[0] == c) set(m[1], static_cast<float>(d) / 127.0f);
  }

  // The rate change as the plug-in handles it: new lines only when their
  // length changes, delay times and filters follow the new rate.
  void setRate(float hz) {
    if (hz == rate) return;
    rate = hz;
    if (ModelLine::slotsFor(static_cast<long>(4.0f * hz)) != line[0].size)
      for (ModelLine& l : line) l.build(static_cast<long>(4.0f * hz));
    recalcPending = true;
    designFilters();
  }

  void suspend() {
    for (ModelLine& l : line) std::fill(l.ring.begin(), l.ring.end(), 0.0f);
    for (ModelFilter& f : filter) f.x1 = f.x2 = f.y1 = f.y2 = f.lastOutput = 0.0f;
  }

  float division() const {
    return 240.0f / tempo * rate / kDivisionsPerWhole[static_cast<int>(21.0f * v[kRes])];
  }

  void recalc(bool synced) {
    longest = static_cast<double>((4 * v[kMax]) * rate);
    target = static_cast<double>(v[kDelay]) * longest;
    if (synced) {
      const float l = division();
      float m = std::floor(static_cast<float>(longest) / l + 0.5f);
      if (m < 1) m = 1;
      longest = static_cast<double>(l * m);
      float t = std::floor(static_cast<float>(target) / l + 0.5f);
      if (t < 1) t = 1;
      target = static_cast<double>(l * t);
    }
    if (target > longest) target = longest;
    if (target != current)
      step = (target - current) / (static_cast<double>(16383 * v[kITime]) + 1.0);
    v[kDelay] = static_cast<float>(target / longest);
    if (synced) v[kMax] = static_cast<float>(longest / static_cast<double>(rate * 4));
    if (!loading) {
      programs[program][kDelay] = v[kDelay];
      if (synced) programs[program][kMax] = v[kMax];
    }
    recalcPending = false;
  }

  void doSync() {
    if (v[kSync] > 0.5f) {
      const VstTimeInfo* info = host->hasTimeInfo ? &host->timeInfo : nullptr;
      if (sendsTimeInfo && info) {
        if (info->flags & kVstTempoValid) tempo = static_cast<float>(info->tempo);
      } else {
        tempo = 120.0f;
      }
      recalcPending = true;
    }
    syncPending = false;
  }

  void frame(const float* in, float* out) {
    for (int c = 0; c < 2; ++c) {
      const float x = in[c] - v[kFeedback] * filter[c].lastOutput;
      const float d = line[c].tick(clip(x, threshold));
      const float wet = clip(filter[c].step(d), threshold);
      out[c] = static_cast<float>(wet * static_cast<double>(v[kMix]) +
                                  static_cast<double>((1 - v[kMix]) * in[c]));
    }
  }

  void process(const float* inL, const float* inR, float* outL, float* outR, int n) {
    if (syncPending) doSync();
    if (recalcPending) recalc(v[kSync] > 0.5f);
    std::vector<float> in(2 * static_cast<std::size_t>(n)), out(2 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      noise = noise * 1234567u + 890123u;
      noise = noise * 1234567u + 890123u;
      const float tiny = std::bit_cast<float>((noise & 0x807F0000u) | 0x1E000000u);
      in[2 * i] = inL[i] + tiny;
      in[2 * i + 1] = inR[i] + tiny;
    }
    auto setDelay = [&](double samples) {
      line[0].delay = line[1].delay = static_cast<float>(samples);
    };
    if (v[kMode] < 0.5f) {
      int glide = 0;
      if (current != target) {
        const double steps = std::fabs((target - current) / step);
        glide = steps < n ? static_cast<int>(steps) : n;
      }
      for (int i = 0; i < glide; ++i) {
        setDelay(current);
        frame(&in[2 * i], &out[2 * i]);
        current += step;
      }
      if (glide < n) {
        current = target;
        setDelay(target);
      }
      for (int i = glide; i < n; ++i) frame(&in[2 * i], &out[2 * i]);
    } else {
      for (int i = 0; i < n; ++i) {
        setDelay(current);
        frame(&in[2 * i], &out[2 * i]);
        current = static_cast<double>(pole) * current + static_cast<double>(1.0f - pole) * target;
      }
    }
    for (int i = 0; i < n; ++i) {
      outL[i] = out[2 * i];
      outR[i] = out[2 * i + 1];
    }
  }

  std::string delayText(double samples) const {
    char text[64];
    if (v[kSync] < 0.5f) {
      const float t = static_cast<float>(1000.0 * samples / rate);
      if (t >= 1000)
        std::snprintf(text, sizeof text, "%1.3f s", t * 0.001);
      else if (t >= 100)
        std::snprintf(text, sizeof text, "%3.1f ms", t);
      else if (t >= 10)
        std::snprintf(text, sizeof text, "%2.2f ms", t);
      else
        std::snprintf(text, sizeof text, "%1.3f ms", t);
    } else {
      float n = std::floor(static_cast<float>(samples) / division() + 0.5f);
      if (n < 1) n = 1;
      std::snprintf(text, sizeof text, "%d", static_cast<int>(n));
    }
    return text;
  }
};

// ------------------------------------------------------- plug-in and model

// A varied stereo signal: two tones per channel under a slow envelope, a
// little noise, silent stretches (the loop then runs on the noise alone), and
// hot bursts beyond full scale that reach the clippers.
void testSignal(std::size_t frames, float rate, std::vector<float>& left,
                std::vector<float>& right) {
  left.resize(frames);
  right.resize(frames);
  std::uint32_t seed = 2024;
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    seed = seed * 1664525u + 1013904223u;
    const double grain = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.05;
    const double phase = std::fmod(t, 0.9);
    double level = phase < 0.25 ? 0.0 : (phase < 0.35 ? 1.9 : 0.5 + 0.4 * std::sin(3.0 * t));
    left[i] = static_cast<float>(level * (0.6 * std::sin(6.283185307179586 * 220.0 * t) +
                                          0.3 * std::sin(6.283185307179586 * 3300.0 * t)) +
                                 (level > 0 ? grain : 0.0));
    right[i] = static_cast<float>(level * (0.5 * std::sin(6.283185307179586 * 331.0 * t + 1.0) +
                                           0.35 * std::sin(6.283185307179586 * 5100.0 * t)) -
                                  (level > 0 ? grain : 0.0));
  }
}

class Twin {
 public:
  Twin(float rate, HostState& host) : host_(host), plugin_(rate, &host), model_(host) {
    model_.setRate(rate);
  }

  // Makes the plug-in render with `kernel`; false when it cannot run it here.
  bool useKernel(vorn::Kernel kernel) {
    return plugin_.dispatch(effVendorSpecific, vorn::kKernelRequest,
                            static_cast<VstIntPtr>(kernel)) == 1;
  }

  void set(int index, float value) {
    plugin_.set(index, value);
    model_.set(index, value);
  }
  void controlChange(int channel, int controller, int value) {
    plugin_.controlChange(channel, controller, value);
    model_.controlChange(controller, value);
  }
  void program(int n) {
    plugin_.dispatch(effSetProgram, 0, n);
    model_.setProgram(n);
  }
  void changeRate(float hz) {
    plugin_.suspend();
    model_.suspend();
    plugin_.setSampleRate(hz);
    model_.setRate(hz);
    plugin_.resume();
  }
  // A host that changes the rate without suspending first.
  void changeRateWhileRunning(float hz) {
    plugin_.setSampleRate(hz);
    model_.setRate(hz);
  }
  void suspendResume() {
    plugin_.suspend();
    model_.suspend();
    plugin_.resume();
  }
  HostState& host() { return host_; }

  // Renders `seconds` of the test signal in blocks cycling through
  // `blockSizes`, calling `between(block)` before each block. Fails at the
  // first sample, parameter or delay text that differs.
  void render(
      double seconds, std::vector<int> blockSizes,
      const std::function<void(int)>& between = [](int) {}) {
    std::vector<float> inL, inR;
    testSignal(static_cast<std::size_t>(seconds * model_.rate), model_.rate, inL, inR);
    std::vector<float> outL(inL.size()), outR(inL.size()), refL(inL.size()), refR(inL.size());
    std::vector<float> keepL = inL, keepR = inR;
    std::size_t start = 0;
    for (int block = 0; start < inL.size(); ++block) {
      between(block);
      const int n = static_cast<int>(std::min<std::size_t>(
          static_cast<std::size_t>(blockSizes[static_cast<std::size_t>(block) % blockSizes.size()]),
          inL.size() - start));
      float* ins[2] = {inL.data() + start, inR.data() + start};
      float* outs[2] = {outL.data() + start, outR.data() + start};
      plugin_.effect()->processReplacing(plugin_.effect(), ins, outs, n);
      model_.process(ins[0], ins[1], refL.data() + start, refR.data() + start, n);
      for (int i = 0; i < n; ++i) {
        const std::size_t at = start + static_cast<std::size_t>(i);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(outL[at]), std::bit_cast<std::uint32_t>(refL[at]))
            << "left frame " << at << " (block " << block << "): " << outL[at] << " vs "
            << refL[at];
        ASSERT_EQ(std::bit_cast<std::uint32_t>(outR[at]), std::bit_cast<std::uint32_t>(refR[at]))
            << "right frame " << at << " (block " << block << "): " << outR[at] << " vs "
            << refR[at];
      }
      for (int index = 0; index < 11; ++index)
        ASSERT_EQ(plugin_.get(index), model_.v[index])
            << "parameter " << index << ", block " << block;
      ASSERT_EQ(plugin_.display(2), model_.delayText(model_.target)) << "block " << block;
      ASSERT_EQ(plugin_.display(7), model_.delayText(model_.longest)) << "block " << block;
      // The plug-in keeps every delay inside its lines; these renders never
      // need that limit, so the model does not have it.
      ASSERT_LE(model_.longest, model_.line[0].size - 2);
      start += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(inL, keepL);
    EXPECT_EQ(inR, keepR);
    // The render must have been audible, not a trivially matching silence.
    float loudest = 0.0f;
    for (float s : outL) loudest = std::max(loudest, std::fabs(s));
    EXPECT_GT(loudest, 0.1f);
  }

 private:
  HostState& host_;
  Plugin plugin_;
  Model model_;
};

// ------------------------------------------------------------------ renders

// Every render runs once with each kernel the plug-in can use here.
class ReferenceRender : public ::testing::TestWithParam<vorn::Kernel> {
 protected:
  // The plug-in and model at `rate`, the plug-in on this test's kernel.
  Twin& twinAt(float rate, HostState& host) {
    twin_ = std::make_unique<Twin>(rate, host);
    if (!twin_->useKernel(GetParam())) {
      unavailable_ = true;
      // The scalar loop runs everywhere, SSE2 on every x86-64 processor and
      // NEON on every 64-bit ARM one.
      const bool everywhere = GetParam() == vorn::Kernel::kScalar;
#if defined(__x86_64__)
      const bool here = everywhere || GetParam() == vorn::Kernel::kSse2;
#elif defined(__aarch64__)
      const bool here = everywhere || GetParam() == vorn::Kernel::kNeon;
#else
      const bool here = everywhere;
#endif
      EXPECT_FALSE(here) << vorn::kernel_name(GetParam()) << " was refused";
    }
    return *twin_;
  }
  bool unavailable_ = false;

 private:
  std::unique_ptr<Twin> twin_;
};

#define SKIP_UNAVAILABLE_KERNEL() \
  if (unavailable_) GTEST_SKIP() << vorn::kernel_name(GetParam()) << " does not run here"

TEST_P(ReferenceRender, LinearGlidesWithResonanceSaturationAndControllers) {
  HostState host;
  Twin& twin = twinAt(48000.0f, host);
  SKIP_UNAVAILABLE_KERNEL();
  twin.set(0, 0.55f);
  twin.set(1, 0.65f);
  twin.set(3, 0.62f);
  twin.set(4, 0.85f);
  twin.set(5, 0.03f);
  twin.set(6, 0.4f);
  twin.set(7, 0.12f);
  twin.set(2, 0.37f);
  twin.render(3.0, {256, 256, 17, 512, 1, 300}, [&](int block) {
    switch (block) {
      case 40:
        twin.set(2, 0.8f);  // a glide longer than a block
        break;
      case 80:
        twin.set(7, 0.05f);  // moves the delay with the maximum
        break;
      case 81:
        twin.set(2, 0.1f);  // restarts the glide midway
        break;
      case 100:
        twin.controlChange(0, 74, 40);  // Cutoff
        twin.controlChange(3, 71, 20);  // Resonance
        break;
      case 130:
        twin.controlChange(15, 92, 120);  // FeedBack, channel 16
        twin.set(5, 0.0f);                // glides of one frame
        twin.set(2, 0.9f);
        break;
      case 160:
        twin.controlChange(8, 1, 33);    // Delay
        twin.controlChange(0, 84, 100);  // ITime
        twin.controlChange(0, 29, 127);  // Saturation: threshold 0
        break;
      case 200:
        twin.controlChange(0, 7, 127);  // Mix: wet only
        twin.controlChange(0, 200, 5);  // not a controller (reads as negative)
        break;
      default:
        break;
    }
  });
}

TEST_P(ReferenceRender, AnalogApproachProgramsAndSuspend) {
  HostState host;
  Twin& twin = twinAt(44100.0f, host);
  SKIP_UNAVAILABLE_KERNEL();
  twin.controlChange(0, 11, 100);  // Mode: Analog
  twin.set(5, 0.15f);
  twin.set(0, 0.7f);
  twin.set(3, 0.45f);
  twin.set(4, 0.6f);
  twin.set(6, 0.2f);
  twin.set(2, 0.2f);
  twin.render(3.0, {512, 64, 129}, [&](int block) {
    switch (block) {
      case 30:
        twin.set(2, 0.75f);
        break;
      case 60:
        twin.program(1);  // the untouched defaults, Linear
        break;
      case 90:
        twin.set(3, 0.2f);  // edits program 1
        twin.set(2, 0.3f);
        break;
      case 120:
        twin.program(0);  // back to the edited Analog program
        break;
      case 150:
        twin.suspendResume();
        break;
      case 170:
        twin.set(10, 0.5f);  // exactly 0.5 is Analog too
        twin.set(5, 1.0f);
        twin.set(7, 0.4f);
        break;
      case 200:
        twin.set(5, 0.001f);  // a fast approach to no delay, through
        twin.set(2, 0.0f);    // fractions of a sample
        break;
      default:
        break;
    }
  });
}

TEST_P(ReferenceRender, TempoSyncFollowsTheHostAndControllers) {
  HostState host;
  host.timeInfo.tempo = 133.7;
  Twin& twin = twinAt(96000.0f, host);
  SKIP_UNAVAILABLE_KERNEL();
  twin.set(0, 0.5f);
  twin.set(1, 0.6f);
  twin.set(3, 0.7f);
  twin.set(4, 0.4f);
  twin.set(7, 0.9f);
  twin.set(2, 0.6f);
  twin.set(9, 12.0f / 21.0f);      // "1/8 T"
  twin.controlChange(0, 103, 64);  // Sync on: 64/127 is above one half
  twin.render(3.0, {512, 480, 32}, [&](int block) {
    switch (block) {
      case 50:
        twin.controlChange(0, 26, 60);  // Resolution index 9, "1/64 T"
        break;
      case 90:
        // The host's tempo changes; it is read when Sync is set again.
        twin.host().timeInfo.tempo = 91.25;
        twin.set(8, 1.0f);
        twin.controlChange(0, 11, 127);  // Analog
        break;
      case 150:
        twin.set(9, 1.0f);  // "1/2 P"
        twin.set(2, 0.05f);
        break;
      case 200:
        twin.host().timeInfo.flags = 0;  // no valid tempo: the last one stays
        twin.set(9, 18.0f / 21.0f);      // "1/16 P"
        twin.set(8, 0.75f);
        break;
      case 260:
        twin.controlChange(0, 103, 63);  // Sync off: the rewritten values stay
        break;
      case 300:
        twin.set(2, 0.33f);
        break;
      default:
        break;
    }
  });
}

TEST_P(ReferenceRender, SyncWithoutHostTimeAndARateChange) {
  HostState host;
  host.sendsTimeInfo = false;
  host.timeInfo.tempo = 70.0;  // never read: 120 applies
  Twin& twin = twinAt(44100.0f, host);
  SKIP_UNAVAILABLE_KERNEL();
  twin.set(0, 0.8f);
  twin.set(6, 0.6f);
  twin.set(3, 0.9f);
  twin.set(9, 5.0f / 21.0f);  // "1/4"
  twin.set(8, 1.0f);
  twin.render(1.5, {512});
  twin.changeRate(48000.0f);  // new lines; delay and filters follow the rate
  twin.render(1.5, {256, 1000}, [&](int block) {
    if (block == 20) twin.set(9, 20.0f / 21.0f);  // "1/4 P"
    if (block == 40) twin.set(7, 0.6f);
  });
  twin.changeRate(32000.0f);  // same line length as 48 kHz: the lines are kept
  twin.render(1.0, {64, 700}, [&](int block) {
    if (block == 10) twin.set(3, 1.0f);  // half the rate: transparent
    if (block == 30) twin.set(3, 0.9995f);
  });
}

// The longest delay, four seconds, at each of the usual rates; once the line
// is full, a glide moves the read through fractions of a sample at the far
// end of the line (where it holds the signal's first loud stretch).
TEST_P(ReferenceRender, LongestDelaysAtTheUsualRates) {
  for (float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
    SCOPED_TRACE(rate);
    HostState host;
    Twin& twin = twinAt(rate, host);
    SKIP_UNAVAILABLE_KERNEL();
    twin.set(0, 0.6f);
    twin.set(1, 0.5f);
    twin.set(3, 0.8f);
    twin.set(7, 1.0f);
    twin.set(2, 1.0f);
    constexpr int kBlockFrames = 4096;
    const int full = static_cast<int>(4.3f * rate) / kBlockFrames;
    twin.render(4.7, {kBlockFrames}, [&](int block) {
      if (block == full) twin.set(2, 0.985f);
    });
  }
}

// Rate changes between the usual rates while audio runs: each gives new
// lines, and delays and filters follow the rate; a glide through the new
// line's signal follows each.
TEST_P(ReferenceRender, RateChangesWhileRunning) {
  HostState host;
  Twin& twin = twinAt(44100.0f, host);
  SKIP_UNAVAILABLE_KERNEL();
  twin.set(0, 0.7f);
  twin.set(3, 0.7f);
  twin.set(4, 0.5f);
  twin.set(7, 0.05f);
  twin.set(2, 0.45f);
  twin.render(1.0, {512});
  for (float rate : {192000.0f, 48000.0f, 96000.0f, 44100.0f}) {
    SCOPED_TRACE(rate);
    twin.changeRateWhileRunning(rate);
    twin.render(1.2, {256, 1024}, [&](int block) {
      if (block == 60) twin.set(2, block % 2 ? 0.3f : 0.9f);
    });
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKernel, ReferenceRender, ::testing::ValuesIn(vorn::kAllKernels),
                         [](const ::testing::TestParamInfo<vorn::Kernel>& info) {
                           return std::string(vorn::kernel_name(info.param));
                         });

}  // namespace
