// The default-bank loader on untrusted files: it never reads beyond the end
// of the file, never touches anything outside the sixteen programs, and a
// file it refuses leaves every program as it was.
#include <cstdlib>
#include <cstring>

#include "platform/message_box.h"
#include "plugin/amp_effect.h"

namespace {

int g_messages = 0;

void countMessage(void*, const char*, const char*) { ++g_messages; }

VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

// One effect for the whole run (it is large); each input starts from the
// same known programs.
AmpEffect& effect() {
  static AmpEffect* instance = [] {
    platform::setMessageSink(countMessage, nullptr);
    return new AmpEffect(host, nullptr, {});
  }();
  return *instance;
}

unsigned char g_known[AmpEffect::kBankChunkSize];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AmpEffect& e = effect();
  for (size_t i = 0; i < sizeof g_known; ++i) g_known[i] = static_cast<unsigned char>(i * 7);
  for (int p = 0; p < AmpEffect::kNumPrograms; ++p) g_known[140 * p + 31] = 0;
  e.setChunk(g_known, AmpEffect::kBankChunkSize, false);
  e.setProgram(0);

  g_messages = 0;
  e.loadBank(data, size);

  if (e.getProgram() != 0) std::abort();
  void* bank = nullptr;
  if (e.getChunk(&bank, false) != AmpEffect::kBankChunkSize) std::abort();
  // A refused file changes nothing.
  if (g_messages > 1) std::abort();
  if (g_messages == 1 && std::memcmp(bank, g_known, sizeof g_known) != 0) std::abort();
  return 0;
}
