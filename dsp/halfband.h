#pragma once
// Polyphase IIR half-band decimator by two: two chains of four first-order
// allpass sections, y = c (x - y1) + x1, run at the lower rate. Chain A
// filters the even samples, chain B the odd ones, and the output is
// 0.5 (A(u[2m]) + B(u[2m-1])). Passes up to 0.245 of the input rate, stops
// from 0.255 on. State persists for the object's life.

namespace dsp {

struct HalfbandDecimator {
  // Chain A (even stream): its previous input and the four section outputs.
  float inA = 0.0f;
  float a[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // Chain B (odd stream); b[3] is the held output of the last pair.
  float inB = 0.0f;
  float b[4] = {0.0f, 0.0f, 0.0f, 0.0f};

  static constexpr float kCoefA[4] = {0.0771150813f, 0.482070625f, 0.796820462f, 0.941251457f};
  static constexpr float kCoefB[4] = {0.265968531f, 0.665104151f, 0.88410151f, 0.982005417f};

  template <typename F>
  void forEachState(F&& f) const {
    f(inA);
    f(inB);
    for (float v : a) f(v);
    for (float v : b) f(v);
  }

  // n output samples from 2n input samples; out may be in.
  void processBlock(const float* in, float* out, int n) {
    HalfbandDecimator d = *this;  // locals, so stores to out alias nothing
    for (int m = 0; m < n; ++m) out[m] = d.processPair(in[2 * m], in[2 * m + 1]);
    *this = d;
  }

  // Two consecutive high-rate samples in, one low-rate sample out.
  float processPair(float first, float second) {
    float a0 = kCoefA[0] * (first - a[0]) + inA;
    float a1 = kCoefA[1] * (a0 - a[1]) + a[0];
    float a2 = kCoefA[2] * (a1 - a[2]) + a[1];
    float a3 = kCoefA[3] * (a2 - a[3]) + a[2];
    inA = first;
    a[0] = a0;
    a[1] = a1;
    a[2] = a2;
    a[3] = a3;
    float out = 0.5f * (a3 + b[3]);
    float b0 = kCoefB[0] * (second - b[0]) + inB;
    float b1 = kCoefB[1] * (b0 - b[1]) + b[0];
    float b2 = kCoefB[2] * (b1 - b[2]) + b[1];
    float b3 = kCoefB[3] * (b2 - b[3]) + b[2];
    inB = second;
    b[0] = b0;
    b[1] = b1;
    b[2] = b2;
    b[3] = b3;
    return out;
  }
};

}  // namespace dsp
