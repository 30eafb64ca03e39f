// The real effect's audio path allocates nothing, takes no lock and makes no
// system call: processReplacing, process, setParameter and setProgram on the
// audio thread while the editor is open on another thread (so every change
// goes through the editor's hand-over). The counters
// (tests/support/audio_thread_counts.h) replace the global allocator and, on
// Linux, the mutex calls, and trap the system calls of the audio thread
// (seccomp), counting what happens while the audio thread counts.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/plugin_places.h"
#include "plugin/amp_effect.h"
#include "tests/support/audio_thread_counts.h"

#if defined(__linux__)
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

TEST(EffectNoAllocation, TheAudioPathWithTheEditorOpen) {
  auto* effect = new AmpEffect(quietHost, createAmpEditor, platform::PluginPlaces(TONMARK_PLUGIN_DIR));
  AEffect* e = effect->getAeffect();
  e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
  e->dispatcher(e, effSetBlockSize, 0, 4096, nullptr, 0.0f);
  e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
  ASSERT_EQ(e->dispatcher(e, effEditOpen, 0, 0, nullptr, 0.0f), 1);  // headless: no window
  e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);

  const int n = 70000;
  std::vector<float> l(n), r(n), o0(n), o1(n);
  for (int i = 0; i < n; ++i) {
    l[i] = 0.5f * static_cast<float>((i * 37) % 200 - 100) / 100.0f;
    r[i] = -0.25f * l[i];
  }
  float* in[2] = {l.data(), r.data()};
  float* out[2] = {o0.data(), o1.data()};
  bool trapped = false;
  audiocount::Counts c = audiocount::countOnThread(
      [&] {
        for (int32_t frames : {1, 64, 512, 8192, 70000}) {
          e->processReplacing(e, in, out, frames);
          e->process(e, in, out, frames);
        }
        for (int k = 0; k < 200; ++k) e->setParameter(e, k % 11, static_cast<float>(k % 7) / 6.0f);
        e->processReplacing(e, in, out, 512);
        for (VstInt32 p : {3, 10, 0}) {
          e->dispatcher(e, effSetProgram, 0, p, nullptr, 0.0f);
          e->processReplacing(e, in, out, 512);
        }
        // Values no host should send take the same path.
        e->setParameter(e, 9, -1.0f);
        e->setParameter(e, 10, 1e30f);
        e->processReplacing(e, in, out, 512);
      },
      &trapped);
  EXPECT_EQ(c.allocations, 0);
  EXPECT_EQ(c.locks, 0);
  if (trapped) {
    EXPECT_EQ(c.syscalls, 0);
  } else {
    std::printf("system calls not counted here: no seccomp filter\n");
  }
  // The editor hears the changes at its next idle, on its own thread.
  e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
  e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
  e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}

// The counters themselves work, on a counting thread.
TEST(EffectNoAllocation, TheCountersCount) {
  bool trapped = false;
  audiocount::Counts c = audiocount::countOnThread(
      [] {
        static void* volatile probe;
        probe = ::operator new(16);
        ::operator delete(probe);
#if defined(__linux__)
        pthread_mutex_t m = PTHREAD_MUTEX_INITIALIZER;
        pthread_mutex_lock(&m);
        pthread_mutex_unlock(&m);
        syscall(SYS_getpid);
#endif
      },
      &trapped);
  EXPECT_EQ(c.allocations, 1);
  if (audiocount::countsLocks()) {
    EXPECT_EQ(c.locks, 1);
  }
  // The thread's first allocation may well map memory of its own as well.
  if (trapped) {
    EXPECT_GE(c.syscalls, 1);
  }
}

}  // namespace
