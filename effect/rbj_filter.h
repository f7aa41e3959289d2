// Second-order filter with audio-EQ-cookbook coefficients, direct form I.
#pragma once

class CFxRbjFilter {
 public:
  // Response types accepted by calc_filter_coeffs.
  enum Type {
    kLowPass = 0,
    kHighPass = 1,
    kBandPassSkirt = 2,  // skirt gain equal to Q
    kBandPassPeak = 3,   // 0 dB peak gain
    kNotch = 4,
    kAllPass = 5,
    kPeaking = 6,
    kLowShelf = 7,
    kHighShelf = 8,
  };

  // Replaces the five coefficients for the response `type` at `frequencyHz`;
  // `q` is the quality factor, or the bandwidth in octaves when qIsBandwidth.
  // dbGain is used by the peaking and shelf types only. Unknown types leave
  // the coefficients as they are. History, type and lastOutput are untouched.
  void calc_filter_coeffs(int type, double frequencyHz, double sampleRateHz, double q,
                          double dbGain, bool qIsBandwidth);

  // Filters one sample.
  float process(float x) {
    const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    lastOutput = y;
    return y;
  }

  // Makes the filter pass its input through unchanged (history is kept).
  void set_pass_through() {
    b0 = 1.0f;
    b1 = b2 = a1 = a2 = 0.0f;
  }

  // Forgets the past input and output; coefficients and lastOutput stay.
  void clear_history() { y1 = y2 = x1 = x2 = 0.0f; }

  float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;  // feed-forward, divided by a0
  float a1 = 0.0f, a2 = 0.0f;             // feedback, divided by a0
  float y1 = 0.0f, y2 = 0.0f;             // previous outputs
  float x1 = 0.0f, x2 = 0.0f;             // previous inputs
  int type = kLowPass;
  float lastOutput = 0.0f;  // the most recent output
};
