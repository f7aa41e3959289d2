/*
 * Builds the demo signal by summing synthesized hits into one zeroed buffer. Each add function
 * starts at a time in seconds, writes a fixed length of decaying samples and stops at the buffer's
 * end. makeDemoSignal lays out the drum pattern and the chord, then scales the whole buffer to the
 * peak level, and writeDemoSignal writes it as a mono file and reports it. One Noise generator is
 * passed through every noisy hit, so the output depends on the order of the calls.
 */
#include "demo_signal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>

#include "audio_file.h"
#include "printable_text.h"

namespace {

constexpr double kBeatSeconds = 0.5;  // 120 bpm
constexpr int kDrumBeats = 8;         // two bars of 4/4
constexpr double kChordSeconds = 1.6;
constexpr double kSilenceSeconds = 1.0;
constexpr float kPeakLevel = 0.794f;  // -2 dBFS
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A fixed noise sequence, so the file is the same on every machine.
class Noise {
 public:
  // Each call is one xorshift step over 64 bits, and the top 53 bits are then mapped to a float in
  // [-1, 1).
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<float>(static_cast<double>(state_ >> 11) / 4503599627370496.0 - 1.0);
  }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

void addKick(std::vector<float>& out, double sampleRate, double startSeconds) {
  const auto start = static_cast<std::size_t>(startSeconds * sampleRate);
  const auto length = static_cast<std::size_t>(0.35 * sampleRate);
  // Phase is accumulated sample by sample because the frequency keeps changing; sin(2π f t) with a
  // moving f would warp the wave.
  double phase = 0.0;
  for (std::size_t i = 0; i < length && start + i < out.size(); ++i) {
    const double t = i / sampleRate;
    // The pitch starts at 125 Hz and falls toward 45 Hz, and at 40 ms it is about 74 Hz.
    const double frequencyHz = 45.0 + 80.0 * std::exp(-t / 0.04);  // falling pitch
    phase += kTwoPi * frequencyHz / sampleRate;
    out[start + i] += static_cast<float>(std::sin(phase) * std::exp(-t / 0.12));
  }
}

void addSnare(std::vector<float>& out, double sampleRate, double startSeconds, Noise& noise) {
  const auto start = static_cast<std::size_t>(startSeconds * sampleRate);
  const auto length = static_cast<std::size_t>(0.25 * sampleRate);
  for (std::size_t i = 0; i < length && start + i < out.size(); ++i) {
    const double t = i / sampleRate;
    const double body = 0.5 * std::sin(kTwoPi * 190.0 * t) * std::exp(-t / 0.05);
    const double rattle = 0.6 * noise.next() * std::exp(-t / 0.07);
    out[start + i] += static_cast<float>(body + rattle);
  }
}

void addHat(std::vector<float>& out, double sampleRate, double startSeconds, Noise& noise) {
  const auto start = static_cast<std::size_t>(startSeconds * sampleRate);
  const auto length = static_cast<std::size_t>(0.06 * sampleRate);
  float previous = 0.0f;
  for (std::size_t i = 0; i < length && start + i < out.size(); ++i) {
    const double t = i / sampleRate;
    const float white = noise.next();
    // The difference of successive samples keeps mostly the highs.
    out[start + i] += static_cast<float>(0.25 * (white - previous) * std::exp(-t / 0.015));
    previous = white;
  }
}

// A minor-seventh chord on C, each note a few harmonics of a soft sawtooth.
void addChord(std::vector<float>& out, double sampleRate, double startSeconds) {
  constexpr double kNotesHz[] = {261.63, 311.13, 392.00, 466.16};
  const auto start = static_cast<std::size_t>(startSeconds * sampleRate);
  const auto length = static_cast<std::size_t>(kChordSeconds * sampleRate);
  for (std::size_t i = 0; i < length && start + i < out.size(); ++i) {
    const double t = i / sampleRate;
    // A 5 ms linear rise avoids a click at the onset and is followed by a 0.5 s exponential decay,
    // so at t = 1 ms the envelope is about 0.2.
    const double envelope = std::min(1.0, t / 0.005) * std::exp(-t / 0.5);
    double sum = 0.0;
    for (double noteHz : kNotesHz) {
      for (int harmonic = 1; harmonic <= 4; ++harmonic) {
        // Giving harmonic h an amplitude of 1/h follows a sawtooth's series, cut off after four
        // terms.
        sum += std::sin(kTwoPi * noteHz * harmonic * t) / harmonic;
      }
    }
    out[start + i] += static_cast<float>(0.25 * sum * envelope);
  }
}

}  // namespace

std::vector<float> makeDemoSignal(double sampleRate) {
  // At 0.5 s per beat the chord starts at 4.0 s and the buffer is 6.6 s long, which is 316800
  // samples at 48000 Hz.
  const double chordStart = kDrumBeats * kBeatSeconds;
  const double totalSeconds = chordStart + kChordSeconds + kSilenceSeconds;
  std::vector<float> out(static_cast<std::size_t>(totalSeconds * sampleRate), 0.0f);
  Noise noise;
  for (int beat = 0; beat < kDrumBeats; ++beat) {
    const double at = beat * kBeatSeconds;
    // Even beats take the kick and odd beats the snare, and a hat plays on each beat and again
    // 0.25 s after it.
    if (beat % 2 == 0) {
      addKick(out, sampleRate, at);
    } else {
      addSnare(out, sampleRate, at, noise);
    }
    addHat(out, sampleRate, at, noise);
    addHat(out, sampleRate, at + kBeatSeconds / 2, noise);
  }
  addKick(out, sampleRate, chordStart);
  addChord(out, sampleRate, chordStart);

  float peak = 0.0f;
  for (float sample : out) peak = std::max(peak, std::fabs(sample));
  // Scaling makes the largest magnitude equal kPeakLevel, and the check skips an all-silent
  // buffer, which would otherwise divide by zero.
  if (peak > 0.0f) {
    for (float& sample : out) sample *= kPeakLevel / peak;
  }
  return out;
}

void writeDemoSignal(const DemoSignalOptions& options) {
  const std::vector<float> signal = makeDemoSignal(options.sampleRate);
  AudioWriter writer(options.output, 1, static_cast<int>(options.sampleRate), SampleFormat::Default,
                     static_cast<std::int64_t>(signal.size()));
  writer.write(signal.data(), static_cast<std::int64_t>(signal.size()));
  writer.commit();
  if (options.quiet) return;
  std::printf("wrote %s (%.2f s, mono, %d Hz)\n", printable(options.output).c_str(),
              signal.size() / options.sampleRate, static_cast<int>(options.sampleRate));
}
