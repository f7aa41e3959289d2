// The transport a host reports to its plug-in through audioMasterGetTime.
#pragma once

#include <atomic>
#include <cstdint>

#include "host/vst_abi.h"

struct TransportSettings {
  double tempoBpm = 120.0;
  int timeSigNumerator = 4;
  int timeSigDenominator = 4;
};

// Describes the transport at a sample position: playing, tempo, ppq, bar start, time signature.
VstTimeInfo timeInfoAt(double sampleRate, const TransportSettings& settings, std::int64_t frame,
                       bool justStarted);

// The song position of the block being processed. The audio thread moves it
// before each block; any thread may read a consistent snapshot.
class TransportClock {
 public:
  TransportClock(double sampleRate, TransportSettings settings)
      : sampleRate_(sampleRate), settings_(settings) {}

  // Sets the position of the next block; a jump back to 0 reports a transport change.
  void moveTo(std::int64_t frame) { frame_.store(frame, std::memory_order_relaxed); }

  VstTimeInfo snapshot() const {
    std::int64_t frame = frame_.load(std::memory_order_relaxed);
    return timeInfoAt(sampleRate_, settings_, frame, frame == 0);
  }

 private:
  double sampleRate_;
  TransportSettings settings_;
  std::atomic<std::int64_t> frame_{0};
};
