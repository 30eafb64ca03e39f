// The workloads of chain_runner.h for one tree of the signal chain. The
// build defines TONMARK_RUNNER_NS (current_chain or reference_chain) and,
// for the reference tree, renames its namespace so both trees link into one
// program. Only interfaces that every tree has are used here.
#include <algorithm>
#include <vector>

#include "bench/chain_runner.h"
#include "dsp/amp_chain.h"
#include "dsp/compressor.h"
#include "dsp/denormals.h"
#include "dsp/room_stage.h"
#include "dsp/saturation.h"
#include "dsp/tone_stage.h"

#ifndef TONMARK_RUNNER_NS
#error "TONMARK_RUNNER_NS names the namespace of this tree's workloads"
#endif

namespace TONMARK_RUNNER_NS {

namespace {

using chainbench::Work;

class ChainWork : public chainbench::Workload {
 public:
  // The program must hold at least kNumParams values, since the loop reads that many. The sample
  // rate is set before resume, and each parameter is then sent through setParameter as well, with
  // the whole program alongside.
  ChainWork(float sampleRate, const float* program) : chain_(std::make_unique<dsp::AmpChain>()) {
    chain_->setSampleRate(sampleRate);
    chain_->resume(program);
    for (int32_t i = 0; i < dsp::kNumParams; ++i) chain_->setParameter(i, program[i], program);
  }
  void run(const float* input, float* out, int32_t n) override {
    // The right channel's output goes here and is dropped. Resizing to an unchanged n does not
    // allocate, so with a fixed block size only the first run pays for the memory.
    scratch_.resize(static_cast<size_t>(n));
    const float* in[2] = {input, input};
    float* outs[2] = {out, scratch_.data()};
    chain_->process(in, outs, n, false);
  }

 private:
  std::unique_ptr<dsp::AmpChain> chain_;
  std::vector<float> scratch_;
};

// A stage alone, in place on a copy of the input scaled to the level the
// stage sees in the chain.
template <typename Stage, typename Process>
class StageWork : public chainbench::Workload {
 public:
  StageWork(std::unique_ptr<Stage> stage, float gain, Process process)
      : stage_(std::move(stage)), gain_(gain), process_(process) {}
  void run(const float* input, float* out, int32_t n) override {
    // The stage overwrites its buffer, and input is const, so the scaled copy goes to out first.
    // This loop is part of run, so a caller that times run also counts the copy.
    for (int32_t i = 0; i < n; ++i) out[i] = input[i] * gain_;
    // The guard lives until run returns and so covers the whole of process_.
    dsp::ScopedFlushDenormals flush;
    process_(*stage_, out, n);
  }

 private:
  std::unique_ptr<Stage> stage_;
  float gain_;
  Process process_;
};

// Deduces both template arguments from the call, which is needed because a lambda's type has no
// name to write out.
template <typename Stage, typename Process>
std::unique_ptr<chainbench::Workload> stageWork(std::unique_ptr<Stage> stage, float gain,
                                                Process process) {
  return std::make_unique<StageWork<Stage, Process>>(std::move(stage), gain, process);
}

}  // namespace

// The two programs differ only in entry 7, the distortion switch. The compressor, tone, power amp
// and room cases do not read that entry, so distort changes nothing for them; only the chain and
// the preamp respond to it.
std::unique_ptr<chainbench::Workload> makeWorkload(Work work, float sampleRate, bool distort) {
  const float* p = distort ? chainbench::kDistorted : chainbench::kClean;
  switch (work) {
    case Work::Chain:
      return std::make_unique<ChainWork>(sampleRate, p);
    // The braces give each case its own scope; without them, the jump to a later case would cross
    // an initialised variable, which C++ rejects.
    case Work::Compressor: {
      auto c = std::make_unique<dsp::Compressor>();
      c->setThreshold(p[0]);
      c->setRatio(p[1]);
      c->setMakeupGain(p[2]);
      c->setAttack(p[3], sampleRate);
      c->setRelease(p[4], sampleRate);
      return stageWork(std::move(c), 1.0f,
                       [](dsp::Compressor& s, float* b, int32_t n) { s.processBlock(b, n); });
    }
    case Work::Tone: {
      auto t = std::make_unique<dsp::ToneStage>();
      t->setSampleRate(sampleRate);
      t->resume(p[5], p[6]);
      return stageWork(std::move(t), 1.0f,
                       [](dsp::ToneStage& s, float* b, int32_t n) { s.processBlock(b, n); });
    }
    case Work::Preamp: {
      auto s = std::make_unique<dsp::PreampStage>();
      s->prepare(sampleRate);
      // Matches entry 7 of the chosen program, 1 for distorted and 0 for clean, so the stage alone
      // runs in the same mode as in the chain.
      s->setDistort(distort ? 1.0f : 0.0f);
      s->setBoost(p[8]);
      return stageWork(std::move(s), 1.0f,
                       [](dsp::PreampStage& st, float* b, int32_t n) { st.processBlock(b, n); });
    }
    case Work::Poweramp: {
      auto s = std::make_unique<dsp::PowerampStage>();
      s->prepare(sampleRate);
      // With gain 7, an input sample of 0.5 reaches the stage as 3.5.
      return stageWork(std::move(s), 7.0f,
                       [](dsp::PowerampStage& st, float* b, int32_t n) { st.processBlock(b, n); });
    }
    case Work::Room: {
      auto r = std::make_unique<dsp::RoomStage>();
      r->updateTargets(p[9], p[10], sampleRate);
      r->reset();
      return stageWork(std::move(r), 1.0f,
                       [](dsp::RoomStage& s, float* b, int32_t n) { s.processBlock(b, n); });
    }
  }
  // Each enumerator returns inside the switch, so only a value outside Work gets here. Leaving out
  // a default label lets compilers warn when a new enumerator has no case.
  return nullptr;
}

}  // namespace TONMARK_RUNNER_NS
