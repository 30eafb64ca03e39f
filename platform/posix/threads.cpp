/*
 * Reads the calling thread's own scheduling policy through pthreads; a failed query counts as not
 * real-time.
 */
#include "platform/threads.h"

#include <pthread.h>
#include <sched.h>

namespace platform {

bool currentThreadIsRealtime() {
  int policy = 0;
  sched_param param{};
  if (pthread_getschedparam(pthread_self(), &policy, &param) != 0) return false;
  return policy == SCHED_FIFO || policy == SCHED_RR;
}

}  // namespace platform
