/*
 * Builds the VstTimeInfo a plug-in reads at a given sample frame, for a tempo and time signature
 * that stay fixed for the whole render.
 */
#include "time_info.h"

#include <cmath>

VstTimeInfo timeInfoAt(double sampleRate, const TransportSettings& settings, std::int64_t frame,
                       bool justStarted) {
  VstTimeInfo info{};
  const double seconds = static_cast<double>(frame) / sampleRate;
  info.samplePos = static_cast<double>(frame);
  info.sampleRate = sampleRate;
  info.nanoSeconds = seconds * 1e9;
  info.tempo = settings.tempoBpm;
  // ppq counts quarter notes; a bar holds numerator notes of 1/denominator.
  info.ppqPos = seconds * settings.tempoBpm / 60.0;
  const double quartersPerBar =
      4.0 * settings.timeSigNumerator / static_cast<double>(settings.timeSigDenominator);
  // Example: at 120 bpm in 3/4, frame 132300 at 44100 Hz is 3 s, or 6 quarters. A bar holds 3
  // quarters, so barStartPos is 6.
  info.barStartPos = std::floor(info.ppqPos / quartersPerBar) * quartersPerBar;
  info.timeSigNumerator = settings.timeSigNumerator;
  info.timeSigDenominator = settings.timeSigDenominator;
  info.flags = kVstTransportPlaying | kVstNanosValid | kVstPpqPosValid | kVstTempoValid |
               kVstBarsValid | kVstTimeSigValid;
  if (justStarted) info.flags |= kVstTransportChanged;
  return info;
}
