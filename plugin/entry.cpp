// The plug-in library's entry points. Hosts look up "main" (and, on Linux,
// also "VSTPluginMain"); nothing else is exported.

#include <new>

#include "plugin/amp_effect.h"
#include "plugin/editor_factory.h"

#ifdef _WIN32
#include "platform/module_path.h"
#endif

namespace {

AEffect* createEffect(audioMasterCallback audioMaster) {
  if (audioMaster == nullptr) return nullptr;
  // A host that answers 0 to the version query gets no effect.
  if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  auto* effect = new (std::nothrow) AmpEffect(audioMaster, createAmpEditor, platform::PluginPlaces::ofThisModule());
  return effect != nullptr ? effect->getAeffect() : nullptr;
}

}  // namespace

#ifdef _WIN32

// C++ does not allow a function called main that returns a pointer: this one
// is exported under the name "main" by plugin/tonmark.def.
extern "C" AEffect* VSTCALLBACK tonmarkMain(audioMasterCallback audioMaster) {
  return createEffect(audioMaster);
}

// Keeps the library's own module handle for every notification, so the
// plug-in finds its folder (not the host's).
extern "C" int __stdcall DllMain(void* module, unsigned long reason, void* reserved) {
  (void)reason;
  (void)reserved;
  platform::setModuleHandle(module);
  return 1;
}

#else

#define TONMARK_EXPORT extern "C" __attribute__((visibility("default")))

TONMARK_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster) { return createEffect(audioMaster); }

// Exported under the assembler name "main", which C++ would not allow to
// return a pointer.
TONMARK_EXPORT AEffect* tonmarkMain(audioMasterCallback audioMaster) __asm__("main");
AEffect* tonmarkMain(audioMasterCallback audioMaster) { return createEffect(audioMaster); }

#endif
