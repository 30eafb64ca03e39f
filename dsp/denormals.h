#pragma once
// Flush-to-zero and denormals-are-zero for the scope of one processing call,
// restored on return. Changes no result in the normal range; keeps filter and
// glide states from settling on denormal numbers, which cost a hundred times
// more per operation on x86.

#if defined(__SSE2__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#define TONMARK_HAS_MXCSR 1
#endif

namespace dsp {

class ScopedFlushDenormals {
 public:
#if defined(TONMARK_HAS_MXCSR)
  static constexpr unsigned kFlushToZero = 0x8000;
  static constexpr unsigned kDenormalsAreZero = 0x0040;
  ScopedFlushDenormals() : saved_(_mm_getcsr()) {
    _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero);
  }
  ~ScopedFlushDenormals() { _mm_setcsr(saved_); }

 private:
  unsigned saved_;
#else
  ScopedFlushDenormals() = default;
#endif

 public:
  ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
  ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;
};

}  // namespace dsp
