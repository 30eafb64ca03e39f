#include "tests/support/audio_thread_counts.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#if defined(__linux__)
#include <dlfcn.h>
#include <pthread.h>
#define TONMARK_COUNT_LOCKS 1
#endif
#if defined(__linux__) && defined(__x86_64__)
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>

#include <cstddef>
#define TONMARK_COUNT_SYSCALLS 1
#endif

namespace {

thread_local bool counting = false;
std::atomic<long> allocations{0};
std::atomic<long> locks{0};
std::atomic<long> syscalls{0};

}  // namespace

// GCC sees the replaced operator new inlined into std::make_unique and the
// replaced operator delete calling free, and takes it for a mismatch; both
// sides use malloc and free, so the pair matches.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  if (counting) allocations.fetch_add(1);
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting) allocations.fetch_add(1);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

#if defined(TONMARK_COUNT_LOCKS)
// The program's own mutex calls (and those of the libraries it loads) come
// here first; the real ones are looked up once at start.
namespace {
template <typename F>
F realFunction(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
using MutexCall = int (*)(pthread_mutex_t*);
using CondWait = int (*)(pthread_cond_t*, pthread_mutex_t*);
const MutexCall realLock = realFunction<MutexCall>("pthread_mutex_lock");
const MutexCall realTryLock = realFunction<MutexCall>("pthread_mutex_trylock");
const CondWait realWait = realFunction<CondWait>("pthread_cond_wait");
}  // namespace

extern "C" int pthread_mutex_lock(pthread_mutex_t* m) {
  if (counting) locks.fetch_add(1);
  return realLock(m);
}
extern "C" int pthread_mutex_trylock(pthread_mutex_t* m) {
  if (counting) locks.fetch_add(1);
  return realTryLock(m);
}
extern "C" int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m) {
  if (counting) locks.fetch_add(1);
  return realWait(c, m);
}
#endif

#if defined(TONMARK_COUNT_SYSCALLS)
// Every system call of a thread that calls trapSystemCalls raises SIGSYS,
// except those made by this stub (and the return from the signal handler):
// the handler counts the call and makes it through the stub, so the thread
// carries on as before.
extern "C" long tonmarkSyscall(long nr, long a1, long a2, long a3, long a4, long a5, long a6);
extern "C" char tonmarkSyscallReturn[];
asm(".text\n"
    ".globl tonmarkSyscall\n"
    ".type tonmarkSyscall,@function\n"
    "tonmarkSyscall:\n"
    "  mov %rdi, %rax\n"
    "  mov %rsi, %rdi\n"
    "  mov %rdx, %rsi\n"
    "  mov %rcx, %rdx\n"
    "  mov %r8, %r10\n"
    "  mov %r9, %r8\n"
    "  mov 8(%rsp), %r9\n"
    "  syscall\n"
    ".globl tonmarkSyscallReturn\n"
    "tonmarkSyscallReturn:\n"
    "  ret\n");

namespace {

void onSystemCall(int, siginfo_t* info, void* context) {
  if (counting) syscalls.fetch_add(1);
  auto& r = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
  r[REG_RAX] = tonmarkSyscall(info->si_syscall, r[REG_RDI], r[REG_RSI], r[REG_RDX], r[REG_R10], r[REG_R8], r[REG_R9]);
}

// False when the system refuses the filter.
bool trapSystemCalls() {
  struct sigaction action {};
  action.sa_sigaction = onSystemCall;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGSYS, &action, nullptr) != 0) return false;
  const auto ip = reinterpret_cast<uint64_t>(tonmarkSyscallReturn);
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, instruction_pointer)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(ip), 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, instruction_pointer) + 4),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(ip >> 32), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_rt_sigreturn, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace
#endif

namespace audiocount {

Counts countOnThread(const std::function<void()>& work, bool* trapped, const std::function<void()>& warmUp) {
  allocations = 0;
  locks = 0;
  syscalls = 0;
  std::thread t([&] {
    if (warmUp) warmUp();
#if defined(TONMARK_COUNT_SYSCALLS)
    *trapped = trapSystemCalls();
#else
    *trapped = false;
#endif
    counting = true;
    work();
    counting = false;
  });
  t.join();
  return {allocations.load(), locks.load(), syscalls.load()};
}

bool countsLocks() {
#if defined(TONMARK_COUNT_LOCKS)
  return true;
#else
  return false;
#endif
}

bool countsSystemCalls() {
#if defined(TONMARK_COUNT_SYSCALLS)
  return true;
#else
  return false;
#endif
}

}  // namespace audiocount
