// The VST 3 module's entry points: GetPluginFactory, and the load and unload
// calls each system's hosts make (ModuleEntry/ModuleExit on Linux,
// InitDll/ExitDll on Windows). Nothing else is exported.

#include "vst3/vst3_plugin.h"

#ifdef _WIN32
#include "platform/module_path.h"

// Exported under these names by vst3/tonmark_vst3.def.
extern "C" vst3::IPluginFactory* TONMARK_VST3_API tonmarkGetPluginFactory() { return vst3plugin::factory(); }
extern "C" bool TONMARK_VST3_API tonmarkInitDll() { return true; }
extern "C" bool TONMARK_VST3_API tonmarkExitDll() { return true; }

// Keeps the library's own module handle, so the plug-in finds its bundle
// (not the host's folder).
extern "C" int __stdcall DllMain(void* module, unsigned long reason, void* reserved) {
  (void)reason;
  (void)reserved;
  platform::setModuleHandle(module);
  return 1;
}

#else

#define TONMARK_EXPORT extern "C" __attribute__((visibility("default")))

TONMARK_EXPORT vst3::IPluginFactory* GetPluginFactory() { return vst3plugin::factory(); }
TONMARK_EXPORT bool ModuleEntry(void* sharedLibraryHandle) {
  (void)sharedLibraryHandle;
  return true;
}
TONMARK_EXPORT bool ModuleExit() { return true; }

#endif
