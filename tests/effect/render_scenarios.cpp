// Renders the plug-in through scenarios that drive it hard, for comparing
// one build's samples with another's (the Windows build's with the Linux
// build's, one block size with another):
//   effect_render_scenarios render OUT_DIR [BLOCK_FRAMES]
//     writes OUT_DIR/<scenario>.f32, raw 32-bit floats, left and right
//     interleaved; every scenario in its own block size, or all in BLOCK_FRAMES;
//   effect_render_scenarios compare DIR_A DIR_B TOLERANCE
//     prints, per scenario, the largest difference between the two renders
//     and how many samples differ, and fails when a difference exceeds
//     TOLERANCE, when a sample is not finite, or when the files differ in
//     length.
// The input is made with integer and plain float arithmetic only, none of the
// C library's maths, so that it is the same on every platform.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "test_host.h"

namespace {

constexpr float kSampleRateHz = 44100.0f;
constexpr int kSignalFrames = 2 * 44100;
constexpr int kTailFrames = 2 * 44100;  // the repeats after the input ends

struct Change {
  int frame;
  int parameter;
  float value;
};

struct Scenario {
  const char* name;
  int blockFrames;
  double tempoBpm;
  std::vector<Change> changes;  // in order of frame, applied before that frame
};

// A new cutoff every 64 frames, spread over the whole range in steps of
// 2^-20, with a new resonance and glide time every 10 ms: the corner's
// frequency, the filter's design and the glide are computed from thousands of
// values, among them some that the C libraries round differently.
Scenario filterSweep() {
  Scenario sweep{"filter-sweep", 64, 120.0, {{0, 0, 0.7f}, {0, 1, 0.8f}, {0, 2, 0.15f}}};
  constexpr int kSteps = 1 << 20;
  const int every = static_cast<int>(kSampleRateHz / 100);
  for (int frame = 0, step = 0; frame < kSignalFrames + kTailFrames; frame += 64, ++step) {
    const int cutoffStep = static_cast<int>(static_cast<std::int64_t>(step) * 104729 % kSteps);
    sweep.changes.push_back({frame, 3, static_cast<float>(cutoffStep) / kSteps});
    if (frame % every >= 64) continue;
    const int slow = frame / every;
    sweep.changes.push_back({frame, 4, static_cast<float>(slow * 53 % 400) / 400.0f});
    sweep.changes.push_back({frame, 5, static_cast<float>(slow * 11 % 400) / 400.0f});
    if (slow % 25 == 0) sweep.changes.push_back({frame, 2, static_cast<float>(slow) / 400.0f});
  }
  return sweep;
}

// Parameters: 0 FeedBack, 1 Mix Dry/Wet, 2 Delay, 3 Cutoff, 4 Resonance,
// 5 ITime, 8 Sync, 9 Resolution, 10 Mode. Full feedback into the clipper, a
// resonant filter, the delay gliding and approaching, tempo sync, odd block
// sizes, and a sweep through the filter's and the glide's settings.
std::vector<Scenario> scenarios() {
  const auto at = [](double seconds) { return static_cast<int>(seconds * kSampleRateHz); };
  return {
      {"linear-driven",
       512,
       120.0,
       {{0, 0, 1.0f},
        {0, 1, 0.6f},
        {0, 3, 0.85f},
        {0, 4, 0.9f},
        {0, 2, 0.3f},
        {at(0.7), 2, 0.05f}}},
      {"analog-sync",
       100,
       133.0,
       {{0, 10, 1.0f},
        {0, 0, 0.95f},
        {0, 4, 0.7f},
        {0, 8, 1.0f},
        {0, 9, 0.5f},
        {at(0.4), 9, 0.9f}}},
      {"analog-approach",
       37,
       120.0,
       {{0, 10, 1.0f}, {0, 0, 0.8f}, {0, 3, 0.2f}, {0, 2, 1.0f}, {at(0.3), 2, 0.0f}}},
      filterSweep(),
  };
}

// Noise bursts that decay over 50 ms, four a second, over sawtooths a fifth
// apart; then silence.
void makeInput(std::vector<float>& left, std::vector<float>& right) {
  const int frames = kSignalFrames + kTailFrames;
  left.assign(frames, 0.0f);
  right.assign(frames, 0.0f);
  std::uint32_t state = 12345u;
  const int burstEvery = static_cast<int>(kSampleRateHz / 4);
  const int burstFrames = static_cast<int>(kSampleRateHz / 20);
  float sawLeft = 0.0f, sawRight = 0.0f;
  for (int i = 0; i < kSignalFrames; ++i) {
    state = state * 1664525u + 1013904223u;
    const float noise = static_cast<float>(static_cast<std::int32_t>(state)) / 2147483648.0f;
    const int inBurst = i % burstEvery;
    const float envelope =
        inBurst < burstFrames ? 1.0f - static_cast<float>(inBurst) / burstFrames : 0.0f;
    sawLeft += 110.0f / kSampleRateHz;
    if (sawLeft >= 1.0f) sawLeft -= 1.0f;
    sawRight += 165.0f / kSampleRateHz;
    if (sawRight >= 1.0f) sawRight -= 1.0f;
    left[i] = 0.6f * envelope * noise + 0.3f * (2.0f * sawLeft - 1.0f);
    right[i] = 0.6f * envelope * noise + 0.3f * (2.0f * sawRight - 1.0f);
  }
}

// Renders in blocks of `blockFrames`, cut short where a change falls inside
// one, so that every change lands on its frame whatever the block size.
std::vector<float> render(const Scenario& scenario, int blockFrames) {
  testhost::HostState host;
  host.timeInfo.sampleRate = kSampleRateHz;
  host.timeInfo.tempo = scenario.tempoBpm;
  testhost::Plugin plugin(kSampleRateHz, &host);
  plugin.dispatch(effSetBlockSize, 0, blockFrames);
  std::vector<float> inLeft, inRight;
  makeInput(inLeft, inRight);
  const int frames = static_cast<int>(inLeft.size());
  std::vector<float> outLeft(inLeft.size()), outRight(inLeft.size());
  std::size_t next = 0;
  for (int start = 0; start < frames;) {
    for (; next < scenario.changes.size() && scenario.changes[next].frame <= start; ++next) {
      plugin.set(scenario.changes[next].parameter, scenario.changes[next].value);
    }
    int end = std::min(start + blockFrames, frames);
    if (next < scenario.changes.size()) end = std::min(end, scenario.changes[next].frame);
    float* ins[2] = {inLeft.data() + start, inRight.data() + start};
    float* outs[2] = {outLeft.data() + start, outRight.data() + start};
    plugin.effect()->processReplacing(plugin.effect(), ins, outs, end - start);
    start = end;
  }
  std::vector<float> interleaved;
  interleaved.reserve(2 * inLeft.size());
  for (int i = 0; i < frames; ++i) {
    interleaved.push_back(outLeft[i]);
    interleaved.push_back(outRight[i]);
  }
  return interleaved;
}

// Raw floats in the machine's byte order: both builds are little-endian.
bool writeFloats(const std::string& path, const std::vector<float>& samples) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(float)));
  return static_cast<bool>(out);
}

bool readFloats(const std::string& path, std::vector<float>& samples) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  samples.resize(bytes.size() / sizeof(float));
  std::copy(bytes.begin(), bytes.begin() + samples.size() * sizeof(float),
            reinterpret_cast<char*>(samples.data()));
  return bytes.size() % sizeof(float) == 0;
}

int renderAll(const std::string& outDir, int blockFrames) {
  for (const Scenario& scenario : scenarios()) {
    const int frames = blockFrames > 0 ? blockFrames : scenario.blockFrames;
    if (!writeFloats(outDir + "/" + scenario.name + ".f32", render(scenario, frames))) {
      std::fprintf(stderr, "effect_render_scenarios: cannot write into %s\n", outDir.c_str());
      return 1;
    }
  }
  return 0;
}

int compareAll(const std::string& dirA, const std::string& dirB, double tolerance) {
  int failed = 0;
  for (const Scenario& scenario : scenarios()) {
    const std::string file = std::string("/") + scenario.name + ".f32";
    std::vector<float> a, b;
    if (!readFloats(dirA + file, a) || !readFloats(dirB + file, b) || a.size() != b.size() ||
        a.empty()) {
      std::fprintf(stderr, "%s: missing, cut short or of different lengths\n", scenario.name);
      failed = 1;
      continue;
    }
    double largest = 0.0;
    std::size_t differing = 0;
    bool finite = true;
    for (std::size_t i = 0; i < a.size(); ++i) {
      finite = finite && std::isfinite(a[i]) && std::isfinite(b[i]);
      const double difference = std::fabs(static_cast<double>(a[i]) - static_cast<double>(b[i]));
      largest = std::max(largest, difference);
      differing += a[i] != b[i];
    }
    const bool within = finite && largest <= tolerance;
    std::printf("%s: %zu of %zu samples differ, by at most %.3g%s\n", scenario.name, differing,
                a.size(), largest,
                within   ? ""
                : finite ? ": above the tolerance"
                         : ": not finite");
    if (!within) failed = 1;
  }
  return failed;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "render" && (argc == 3 || argc == 4)) {
    return renderAll(argv[2], argc == 4 ? std::atoi(argv[3]) : 0);
  }
  if (command == "compare" && argc == 5) return compareAll(argv[2], argv[3], std::atof(argv[4]));
  std::fprintf(stderr,
               "usage: effect_render_scenarios render OUT_DIR [BLOCK_FRAMES]\n"
               "       effect_render_scenarios compare DIR_A DIR_B TOLERANCE\n");
  return 2;
}
