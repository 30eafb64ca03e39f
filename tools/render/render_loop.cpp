#include "tools/render/render_loop.h"

#include <algorithm>
#include <chrono>

namespace render {

AudioBuffer processAudio(PluginInstance& effect, const AudioBuffer& input, int block, std::size_t tailFrames,
                         double& seconds, const std::function<void(std::size_t, std::size_t)>& progress) {
  const int numIn = effect.numInputs();
  const int numOut = effect.numOutputs();
  const std::size_t inFrames = input.frames();
  const std::size_t total = inFrames + tailFrames;
  const std::vector<float> blockBuffer(static_cast<std::size_t>(block), 0.0f);
  std::vector<std::vector<float>> inBuffers(static_cast<std::size_t>(std::max(numIn, 1)), blockBuffer);
  std::vector<std::vector<float>> outBuffers(static_cast<std::size_t>(numOut), blockBuffer);
  std::vector<float*> inPtrs, outPtrs;
  for (auto& b : inBuffers) inPtrs.push_back(b.data());
  for (auto& b : outBuffers) outPtrs.push_back(b.data());

  AudioBuffer out;
  out.sampleRate = input.sampleRate;
  out.channels = numOut;
  out.samples.assign(total * std::size_t(numOut), 0.0f);

  const auto start = std::chrono::steady_clock::now();
  effect.resume();
  for (std::size_t pos = 0; pos < total; pos += std::size_t(block)) {
    const std::size_t n = std::min(std::size_t(block), total - pos);
    for (int c = 0; c < numIn; ++c) {
      const std::size_t src = std::size_t(std::min(c, input.channels - 1));
      float* dst = inBuffers[std::size_t(c)].data();
      for (std::size_t i = 0; i < n; ++i) {
        const std::size_t frame = pos + i;
        dst[i] = frame < inFrames ? input.samples[frame * std::size_t(input.channels) + src] : 0.0f;
      }
    }
    effect.process(inPtrs.data(), outPtrs.data(), int(n));
    for (int c = 0; c < numOut; ++c) {
      const float* src = outBuffers[std::size_t(c)].data();
      for (std::size_t i = 0; i < n; ++i) out.samples[(pos + i) * std::size_t(numOut) + std::size_t(c)] = src[i];
    }
    if (progress) progress(pos + n, total);
  }
  effect.suspend();
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return out;
}

}  // namespace render
