// The audio path and parameter changes allocate nothing: this program
// replaces the global allocator and counts every allocation made while a
// counting scope is open on the calling thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "chain_fixture.h"
#include "dsp/amp_chain.h"

namespace {

thread_local bool counting = false;
thread_local long allocations = 0;

struct CountAllocations {
  CountAllocations() {
    allocations = 0;
    counting = true;
  }
  ~CountAllocations() { counting = false; }
};

}  // namespace

// GCC sees the replaced operator new inlined into std::make_unique and the
// replaced operator delete calling free, and takes it for a mismatch; both
// sides use malloc and free, so the pair matches.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  if (counting) ++allocations;
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(NoAllocation, ProcessingAndParameterChanges) {
  std::vector<float> left, right, o0(70000), o1(70000);
  chaintest::guitarSignal(left, right, 70000);
  auto chain = chaintest::makeChain(chaintest::kCrunch);
  const float* in[2] = {left.data(), right.data()};
  float* out[2] = {o0.data(), o1.data()};
  {
    CountAllocations scope;
    for (int32_t n : {1, 64, 512, 70000}) {
      chain->process(in, out, n, false);
      chain->process(in, out, n, true);
    }
    float values[dsp::kNumParams];
    for (const chaintest::Program* p : {&chaintest::kClean, &chaintest::kHeavy}) {
      for (int32_t i = 0; i < dsp::kNumParams; ++i) values[i] = p->values[i];
      chaintest::applyProgram(*chain, values);
      chain->process(in, out, 512, false);
    }
    chain->setSampleRate(96000.0f);
    chain->resume(values);
    chaintest::applyProgram(*chain, values);
    chain->process(in, out, 512, false);
    EXPECT_EQ(allocations, 0);
  }
  // The counter itself works.
  {
    CountAllocations scope;
    auto probe = std::make_unique<int>(3);
    EXPECT_EQ(allocations, 1);
  }
}

}  // namespace
