/*
 * Runs a file's samples through an effect in blocks and hands every processed block to a sink. The
 * interleaved file data is split into one buffer per effect input, and the effect's outputs are
 * interleaved again for the sink. All blocks reuse the same buffers, so a sink must copy what it
 * wants to keep after its call returns. resume comes before the first block and suspend after the
 * last, also when the sink ends the loop early.
 */
#include "tools/render/render_loop.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace render {

bool processAudio(PluginInstance& effect, const AudioBuffer& input, int block, std::size_t tailFrames,
                  const BlockSink& sink, double& seconds,
                  const std::function<void(std::size_t, std::size_t)>& progress) {
  const std::size_t numIn = std::size_t(effect.numInputs());
  const std::size_t numOut = std::size_t(effect.numOutputs());
  const std::size_t fileChannels = std::size_t(input.channels);
  const std::size_t inFrames = input.frames();
  const std::size_t total = inFrames + tailFrames;
  // block must be above 0: pos advances by it, so 0 would loop forever.
  const std::size_t blockFrames = std::size_t(block);
  // Every buffer is made before the effect is switched on; the loop only
  // copies.
  const std::vector<float> blockBuffer(blockFrames, 0.0f);
  // An effect without inputs still gets one buffer, so inPtrs is never empty.
  std::vector<std::vector<float>> inBuffers(std::max<std::size_t>(numIn, 1), blockBuffer);
  std::vector<std::vector<float>> outBuffers(numOut, blockBuffer);
  std::vector<float*> inPtrs, outPtrs;
  for (auto& b : inBuffers) inPtrs.push_back(b.data());
  for (auto& b : outBuffers) outPtrs.push_back(b.data());
  std::vector<float> interleaved(blockFrames * numOut);

  bool complete = true;
  const auto start = std::chrono::steady_clock::now();
  effect.resume();
  for (std::size_t pos = 0; pos < total; pos += blockFrames) {
    const std::size_t n = std::min(blockFrames, total - pos);
    // With 1000 file frames, a tail of 200 and blocks of 512, n is 512, 512 and 176, and fromFile
    // is 512, 488 and 0.
    const std::size_t fromFile = pos < inFrames ? std::min(n, inFrames - pos) : 0;
    for (std::size_t c = 0; c < numIn; ++c) {
      const float* src = input.samples.data() + pos * fileChannels + std::min(c, fileChannels - 1);
      float* dst = inBuffers[c].data();
      if (fileChannels == 1) {
        std::copy(src, src + fromFile, dst);
      } else {
        for (std::size_t i = 0; i < fromFile; ++i) dst[i] = src[i * fileChannels];
      }
      // The buffer still holds the previous block, so whatever the file does not fill must be
      // cleared.
      std::fill(dst + fromFile, dst + n, 0.0f);
    }
    effect.process(inPtrs.data(), outPtrs.data(), int(n));
    if (numOut == 2) {
      const float* left = outPtrs[0];
      const float* right = outPtrs[1];
      float* dst = interleaved.data();
      for (std::size_t i = 0; i < n; ++i) {
        dst[2 * i] = left[i];
        dst[2 * i + 1] = right[i];
      }
    } else {
      for (std::size_t c = 0; c < numOut; ++c) {
        const float* src = outBuffers[c].data();
        float* dst = interleaved.data() + c;
        for (std::size_t i = 0; i < n; ++i) dst[i * numOut] = src[i];
      }
    }
    // Leaves by break, not return, so that suspend still runs and seconds is still set.
    if (!sink(interleaved.data(), n)) {
      complete = false;
      break;
    }
    if (progress) progress(pos + n, total);
  }
  effect.suspend();
  // The time includes what the sink and progress took, not just the effect.
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return complete;
}

}  // namespace render
