#pragma once
// A second, deliberately plain reading of the amplifier's sound: every stage
// written out sample by sample, in the order and precision the chain is
// meant to use, with no block passes, no tables shared between stages and no
// tricks. It exists only to check the product's chain against; nothing here
// is fast or clever, and nothing here may include the product's dsp code.

#include <cstdint>

namespace tonref {

struct Coefs {
  float a1 = 0, a2 = 0, b0 = 1, b1 = 0, b2 = 0;
};

Coefs peakingEq(float frequency, float gainDb, float sampleRate, float q);
Coefs highShelf(float frequency, float gainDb, float sampleRate, float slope);
Coefs resonantHighPass(float frequency, float sampleRate, float q);
Coefs butterworthHighPass(float frequency, float sampleRate);
Coefs butterworthLowPass(float frequency, float sampleRate);

// Direct form I: two past inputs, two past outputs.
struct Df1 {
  Coefs c;
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  float run(float x);
  void clear() { x1 = x2 = y1 = y2 = 0; }
};

// Direct form II: two past internal values.
struct Df2 {
  Coefs c;
  float w1 = 0, w2 = 0;
  float run(float x);
};

// Two four-section allpass chains, one per polyphase stream.
struct Halfband {
  float prevEven = 0, prevOdd = 0;
  float stateA[4] = {0, 0, 0, 0};
  float stateB[4] = {0, 0, 0, 0};
  float pair(float first, float second);
};

// The whole effect as far as the sound goes: stored parameter values,
// sixteen programs of eleven values, the chain.
class ReferenceEffect {
 public:
  ReferenceEffect();  // constructed, program 0 (all zeros) applied at 44100 Hz

  void setSampleRate(float sr);
  void resume();
  void setParameter(int index, float value);
  void setProgram(int program);

  // n mono output samples from two input channels.
  void process(const float* left, const float* right, float* out, int n);

 private:
  float sample(float x);
  void compressorRebuild();
  void updateRoomTargets();

  float sampleRate_ = 44100.0f;
  float stored_[11] = {};
  float programs_[16][11] = {};
  int currentProgram_ = 0;

  // Compressor.
  float compEnvelope_ = 1.0f;
  float compMakeup_ = 1.0f;
  double compAttack_ = 1.0;
  double compRelease_ = 1.0;
  float gainTable_[1024] = {};
  float compThreshold_ = 0.8f, compRatio_ = 0.1f;

  // Tone stage.
  float presenceCurrent_ = 0.5f, presenceTarget_ = 0.5f;
  float toneCurrent_ = 0.5f, toneTarget_ = 0.5f;
  float toneSmoothing_ = 0.0f;
  Df1 presenceFilter_, toneFilter_;
  int32_t tonePeriod_ = 0;
  int32_t toneCountdown_ = 1;

  // Pre-amplifier.
  float boostGain_ = 1.0f, boostTarget_ = 1.0f;
  float prePrevious_ = 0.0f;
  float preEnvelope_ = 1.0f;
  double preAttack_ = 0.0, preRelease_ = 0.0;
  float preTable_[4097] = {};
  bool distort_ = false;
  bool boostGliding_ = false;
  Df2 inputLowPass_, midBoost_, highPass_;
  Halfband dec4to2_, dec2to1_;

  // Power amplifier.
  float powPrevious_ = 0.0f;
  float powTable_[4097] = {};
  Halfband powDec_;

  // Room stage.
  float delayLine_[16384] = {};
  int32_t writeIndex_ = 0;
  float tapDelay_[6] = {}, tapGain_[6] = {};
  Df1 highPass1_, highPass2_, lowPass_;
  float denormalOffset_ = 1.00000001e-10f;
  float sizeStep_ = 0, roomSmoothing_ = 0;
  float sizeCurrent_ = -1, sizeTarget_ = 0;
  float mixCurrent_ = -1, mixTarget_ = 0;
  float cutoffCurrent_ = 0, cutoffTarget_ = 0;
  int32_t outputPeriod_ = 0;
  int32_t outputCountdown_ = 1;
  float roomRate_ = -1.0f;
};

}  // namespace tonref
