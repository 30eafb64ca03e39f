#pragma once
// Host sessions as data: the calls a host makes to an effect, one per line,
// replayed through the test host (tests/support/vst_host.h) against a
// loaded plug-in module. A session names what real hosts do (their order of
// switching on, rate and block changes, chunk restores, program changes,
// several instances at once) so that a test can hold each to the sound of
// the plain order.
//
// One call per line; '#' starts a comment. The calls go to the current
// instance (0 at first; created with the module's main on first use):
//   instance N        later calls go to instance N
//   open | close      effOpen | effClose (the instance is gone)
//   rate R            effSetSampleRate
//   block N           effSetBlockSize
//   mains 0|1         effMainsChanged (suspend | resume)
//   start | stop      effStartProcess | effStopProcess
//   program P         effSetProgram
//   param I V         setParameter (V a number, nan, inf or -inf)
//   params P          setParameter of the eleven values of factory program P
//   chunk bank        effSetChunk with the factory bank (2240 bytes)
//   chunk program P   effSetChunk of a single program: factory program P
//   chunk garbage     effSetChunk of a bank of 0xFF bytes
//   query             every query a host's scan makes (names, displays,
//                     program names, strings, canDo, chunks)
//   play N F          processReplacing F frames of the signal from its
//                     start, in blocks of N, not recorded
//   render N [I...]   processReplacing the whole signal in blocks of N,
//                     recorded; with instance numbers, their blocks
//                     alternate with the current instance's
//   accumulate N      as render, through process (adding to zeroed outputs)
//
// The factory bank is what a fresh instance of the module holds.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/vst_host.h"

namespace testhost {

struct SessionResult {
  std::string error;              // empty when the session ran
  std::vector<float> left, right;  // the last render of the session
  int64_t nonFinite = 0;          // non-finite samples in any processed block
  std::vector<float> parameters;  // getParameter of the current instance at the end
};

// Replays text through the module in library over signal (left, right).
// audio(true) is called before and audio(false) after every block the
// effect processes, so a test can watch what happens on the audio path.
SessionResult replaySession(const PluginLibrary& library, const std::string& text, const std::vector<float>& left,
                            const std::vector<float>& right, const std::function<void(bool)>& audio = {});

}  // namespace testhost
