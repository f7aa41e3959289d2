// A short test signal for trying out effects: drum-like hits, then a chord.
#pragma once

#include <vector>

#include "options.h"

// Two bars at 120 bpm of kick, snare and hi-hat, a chord on the next downbeat
// and a second of silence for echoes to ring into. Mono, peaks at -2 dBFS.
std::vector<float> makeDemoSignal(double sampleRate);

void writeDemoSignal(const DemoSignalOptions& options);
