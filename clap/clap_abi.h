/*
 * Lets a host and a plug-in exchange plain structures of data and function pointers across a
 * library boundary. A host calls PluginEntry.init, asks getFactory for a PluginFactory by its
 * string ID, and creates a Plugin through it, handing over its own Host. After Plugin.init each
 * side finds the other's optional abilities with getExtension, which returns an untyped pointer to
 * the structure that the ID stands for. Audio and events then travel in one Process per block,
 * between activate and deactivate. A second factory leads through PresetProvider to the preset
 * structures. Member order and width are the contract, so members cannot be reordered, resized or
 * removed.
 */
#pragma once
// Our own declaration of the CLAP binary interface: the structures, IDs and
// constants that Tonmark's CLAP layer and its tests use, written from the
// interface's published facts (version 1.2). It is not the format's own
// header: names are ours, only the layouts, strings and numbers are the
// interface's, and the static_asserts at the end pin the layouts we rely on.
//
// Every function pointer uses the platform's C calling convention; every
// structure is a plain C structure with natural alignment.

#include <cstddef>
#include <cstdint>

namespace clapabi {

using Id = uint32_t;
// Zero is an ordinary ID; only the all-ones value means none, so a zeroed ID field does not say
// "no ID".
constexpr Id kInvalidId = UINT32_MAX;

// Part of the binary layout, not just a text limit: AudioPortInfo.flags sits at 4 + 256 = 260, so
// another size would move every member after a name.
constexpr uint32_t kNameSize = 256;
constexpr uint32_t kPathSize = 1024;

struct Version {
  uint32_t major;
  uint32_t minor;
  uint32_t revision;
};
constexpr Version kVersion = {1, 2, 0};

// ---- The host --------------------------------------------------------

struct Host {
  Version clapVersion;
  // Belongs to the host, which finds its own object through it. Each callback takes the Host as
  // its first argument because a plain C function pointer carries no object.
  void* hostData;
  const char* name;
  const char* vendor;
  const char* url;
  const char* version;
  // The ID alone tells the caller which type to cast the result to, and the side asked matters:
  // for "clap.params" a host returns HostParams while a plug-in returns PluginParams. Null means
  // the extension is not supported.
  const void* (*getExtension)(const Host* host, const char* extensionId);
  void (*requestRestart)(const Host* host);
  void (*requestProcess)(const Host* host);
  void (*requestCallback)(const Host* host);
};

// ---- Events ----------------------------------------------------------

struct EventHeader {
  // Lets a reader copy or step over an event whose type it does not know. A gesture event has 20
  // here, a parameter value on x86-64 has 56.
  uint32_t size;  // of the whole event
  uint32_t time;  // frame within the block
  // Has to be checked before type: the numbers in EventType have their meaning only within
  // kCoreEventSpace.
  uint16_t spaceId;
  uint16_t type;
  uint32_t flags;
};
constexpr uint16_t kCoreEventSpace = 0;

enum EventFlags : uint32_t {
  kEventIsLive = 1u << 0,
  kEventDontRecord = 1u << 1,
};

// The underlying type matches EventHeader.type, so an enumerator is stored there without
// narrowing.
enum EventType : uint16_t {
  kEventNoteOn = 0,
  kEventNoteOff = 1,
  kEventNoteChoke = 2,
  kEventNoteEnd = 3,
  kEventNoteExpression = 4,
  kEventParamValue = 5,
  kEventParamMod = 6,
  kEventParamGestureBegin = 7,
  kEventParamGestureEnd = 8,
  kEventTransport = 9,
  kEventMidi = 10,
  kEventMidiSysex = 11,
  kEventMidi2 = 12,
};

struct EventParamValue {
  // Has to stay the first member. Lists hand out EventHeader pointers, and a reader casts one to
  // the full event after checking spaceId and type, which works only while both share an address.
  EventHeader header;
  Id paramId;
  // The value the plug-in gave in ParamInfo.cookie, handed back to spare it a look-up by paramId.
  // It may be null, so paramId must still be enough to find the parameter.
  void* cookie;
  int32_t noteId;  // -1: any
  int16_t portIndex;
  int16_t channel;
  int16_t key;
  double value;
};

// Serves both gesture begin and gesture end; header.type tells the two apart.
struct EventParamGesture {
  EventHeader header;
  Id paramId;
};

struct InputEvents {
  void* ctx;
  uint32_t (*size)(const InputEvents* list);
  // The returned event belongs to the list, and its real length is header.size rather than
  // sizeof(EventHeader).
  const EventHeader* (*get)(const InputEvents* list, uint32_t index);
};

struct OutputEvents {
  void* ctx;
  // The list takes a copy, so the event may live on the caller's stack. False means it was not
  // taken.
  bool (*tryPush)(const OutputEvents* list, const EventHeader* event);
};

// ---- Processing ------------------------------------------------------

struct AudioBuffer {
  // One pointer per channel, channelCount of them. A buffer carries its samples in either data32
  // or data64, so the reader has to see which one is set.
  float** data32;
  double** data64;
  uint32_t channelCount;
  uint32_t latency;
  // Bit n set says that channel n holds one value for the whole block: 2 (binary 10) marks only
  // the second channel. It is a hint, and the samples are still all there to read.
  uint64_t constantMask;
};

struct EventTransport;  // only passed through

struct Process {
  // A running frame counter, or -1 when the host has none.
  int64_t steadyTime;
  uint32_t framesCount;
  // May be null when the host has no transport. EventTransport is an incomplete type here, so the
  // pointer can be passed on but not dereferenced.
  const EventTransport* transport;
  const AudioBuffer* audioInputs;
  AudioBuffer* audioOutputs;
  uint32_t audioInputsCount;
  uint32_t audioOutputsCount;
  const InputEvents* inEvents;
  const OutputEvents* outEvents;
};

using ProcessStatus = int32_t;
// Zero is the failure value, so a result left at zero reports an error and not success.
constexpr ProcessStatus kProcessError = 0;
constexpr ProcessStatus kProcessContinue = 1;
constexpr ProcessStatus kProcessContinueIfNotQuiet = 2;
constexpr ProcessStatus kProcessTail = 3;
constexpr ProcessStatus kProcessSleep = 4;

// ---- The plug-in -----------------------------------------------------

struct PluginDescriptor {
  Version clapVersion;
  const char* id;
  const char* name;
  const char* vendor;
  const char* url;
  const char* manualUrl;
  const char* supportUrl;
  const char* version;
  const char* description;
  // There is no count member: a reader walks the array until the null entry, so leaving that out
  // would run it past the end.
  const char* const* features;  // null-terminated
};

struct Plugin {
  const PluginDescriptor* desc;
  void* pluginData;
  // Comes first; the plug-in may query host extensions from here on, not in createPlugin. The rest
  // nests: activate, startProcessing, process, stopProcessing, deactivate, and destroy last.
  bool (*init)(const Plugin* plugin);
  void (*destroy)(const Plugin* plugin);
  // maxFrames bounds framesCount of every later process call until deactivate, so buffers can be
  // sized here and not on the audio thread.
  bool (*activate)(const Plugin* plugin, double sampleRate, uint32_t minFrames, uint32_t maxFrames);
  void (*deactivate)(const Plugin* plugin);
  bool (*startProcessing)(const Plugin* plugin);
  void (*stopProcessing)(const Plugin* plugin);
  void (*reset)(const Plugin* plugin);
  ProcessStatus (*process)(const Plugin* plugin, const Process* process);
  const void* (*getExtension)(const Plugin* plugin, const char* id);
  void (*onMainThread)(const Plugin* plugin);
};

// IDs are matched by content, as with strcmp. Host and plug-in are separate binaries, so equal
// strings have different addresses.
constexpr const char* kPluginFactoryId = "clap.plugin-factory";

struct PluginFactory {
  uint32_t (*getPluginCount)(const PluginFactory* factory);
  const PluginDescriptor* (*getPluginDescriptor)(const PluginFactory* factory, uint32_t index);
  const Plugin* (*createPlugin)(const PluginFactory* factory, const Host* host, const char* pluginId);
};

// The library's one export, named "clap_entry".
struct PluginEntry {
  Version clapVersion;
  // Called once the library is loaded and before getFactory; deinit is its counterpart before
  // unloading.
  bool (*init)(const char* pluginPath);
  void (*deinit)();
  const void* (*getFactory)(const char* factoryId);
};

// Plug-in features (descriptor.features).
constexpr const char* kFeatureAudioEffect = "audio-effect";
constexpr const char* kFeatureDistortion = "distortion";
constexpr const char* kFeatureStereo = "stereo";

// ---- Extension: audio ports -----------------------------------------

constexpr const char* kExtAudioPorts = "clap.audio-ports";
constexpr const char* kPortStereo = "stereo";

enum AudioPortFlags : uint32_t {
  kAudioPortIsMain = 1u << 0,
  kAudioPortSupports64Bits = 1u << 1,
  kAudioPortPrefers64Bits = 1u << 2,
  kAudioPortRequiresCommonSampleSize = 1u << 3,
};

struct AudioPortInfo {
  Id id;
  char name[kNameSize];
  uint32_t flags;
  uint32_t channelCount;
  const char* portType;
  // The ID of the port in the other direction that may share this port's buffers, or kInvalidId
  // when there is none.
  Id inPlacePair;
};

struct PluginAudioPorts {
  uint32_t (*count)(const Plugin* plugin, bool isInput);
  bool (*get)(const Plugin* plugin, uint32_t index, bool isInput, AudioPortInfo* info);
};

// ---- Extension: parameters ------------------------------------------

constexpr const char* kExtParams = "clap.params";

// The bits are not contiguous: they jump from 5 to 10 and from 10 to 15. The positions are fixed
// by the interface, so the gaps must stay.
enum ParamInfoFlags : uint32_t {
  kParamIsStepped = 1u << 0,
  kParamIsPeriodic = 1u << 1,
  kParamIsHidden = 1u << 2,
  kParamIsReadonly = 1u << 3,
  kParamIsBypass = 1u << 4,
  kParamIsAutomatable = 1u << 5,
  kParamIsModulatable = 1u << 10,
  kParamRequiresProcess = 1u << 15,
  kParamIsEnum = 1u << 16,
};

struct ParamInfo {
  Id id;
  uint32_t flags;
  void* cookie;
  char name[kNameSize];
  char module[kPathSize];
  double minValue;
  double maxValue;
  double defaultValue;
};

struct PluginParams {
  uint32_t (*count)(const Plugin* plugin);
  // Takes an index from 0 to count - 1, while the functions after it take the ID found in
  // ParamInfo.id. The two agree only if the plug-in numbers its parameters that way.
  bool (*getInfo)(const Plugin* plugin, uint32_t paramIndex, ParamInfo* info);
  bool (*getValue)(const Plugin* plugin, Id paramId, double* value);
  bool (*valueToText)(const Plugin* plugin, Id paramId, double value, char* buffer, uint32_t capacity);
  bool (*textToValue)(const Plugin* plugin, Id paramId, const char* text, double* value);
  // Carries parameter events when no audio block is there to carry them. It does not run at the
  // same time as process, and its events are handled as those of a block are.
  void (*flush)(const Plugin* plugin, const InputEvents* in, const OutputEvents* out);
};

enum ParamRescanFlags : uint32_t {
  kParamRescanValues = 1u << 0,
  kParamRescanText = 1u << 1,
  kParamRescanInfo = 1u << 2,
  kParamRescanAll = 1u << 3,
};

struct HostParams {
  void (*rescan)(const Host* host, uint32_t flags);
  // These flags are a separate set in the interface and not ParamRescanFlags.
  void (*clear)(const Host* host, Id paramId, uint32_t flags);
  void (*requestFlush)(const Host* host);
};

// ---- Extension: state -----------------------------------------------

constexpr const char* kExtState = "clap.state";

// read/write return the bytes moved, 0 at the end of the stream, -1 on error.
struct InputStream {
  void* ctx;
  // May move fewer bytes than asked without being at the end. If 100 are wanted and 60 arrive, the
  // caller asks again for the other 40; write behaves the same way.
  int64_t (*read)(const InputStream* stream, void* buffer, uint64_t size);
};

struct OutputStream {
  void* ctx;
  int64_t (*write)(const OutputStream* stream, const void* buffer, uint64_t size);
};

struct PluginState {
  bool (*save)(const Plugin* plugin, const OutputStream* stream);
  bool (*load)(const Plugin* plugin, const InputStream* stream);
};

struct HostState {
  void (*markDirty)(const Host* host);
};

// ---- Extension: latency ---------------------------------------------

constexpr const char* kExtLatency = "clap.latency";

struct PluginLatency {
  // In frames, so the time it stands for depends on the sample rate: 48 frames are 1 ms at 48000
  // Hz.
  uint32_t (*get)(const Plugin* plugin);
};

struct HostLatency {
  void (*changed)(const Host* host);
};

// ---- Extension: GUI -------------------------------------------------

constexpr const char* kExtGui = "clap.gui";
constexpr const char* kWindowApiX11 = "x11";
constexpr const char* kWindowApiWin32 = "win32";

struct Window {
  const char* api;
  // api says which member is valid. unsigned long is the width of an X11 window ID; the pointer
  // members make the union pointer-sized even where long is shorter.
  union {
    void* cocoa;
    unsigned long x11;
    void* win32;
    void* ptr;
  };
};

struct GuiResizeHints {
  bool canResizeHorizontally;
  bool canResizeVertically;
  bool preserveAspectRatio;
  uint32_t aspectRatioWidth;
  uint32_t aspectRatioHeight;
};

struct PluginGui {
  bool (*isApiSupported)(const Plugin* plugin, const char* api, bool isFloating);
  bool (*getPreferredApi)(const Plugin* plugin, const char** api, bool* isFloating);
  bool (*create)(const Plugin* plugin, const char* api, bool isFloating);
  void (*destroy)(const Plugin* plugin);
  bool (*setScale)(const Plugin* plugin, double scale);
  bool (*getSize)(const Plugin* plugin, uint32_t* width, uint32_t* height);
  bool (*canResize)(const Plugin* plugin);
  bool (*getResizeHints)(const Plugin* plugin, GuiResizeHints* hints);
  bool (*adjustSize)(const Plugin* plugin, uint32_t* width, uint32_t* height);
  bool (*setSize)(const Plugin* plugin, uint32_t width, uint32_t height);
  bool (*setParent)(const Plugin* plugin, const Window* window);
  bool (*setTransient)(const Plugin* plugin, const Window* window);
  void (*suggestTitle)(const Plugin* plugin, const char* title);
  bool (*show)(const Plugin* plugin);
  bool (*hide)(const Plugin* plugin);
};

struct HostGui {
  void (*resizeHintsChanged)(const Host* host);
  bool (*requestResize)(const Host* host, uint32_t width, uint32_t height);
  bool (*requestShow)(const Host* host);
  bool (*requestHide)(const Host* host);
  // With wasDestroyed true the host answers by calling PluginGui.destroy, so the plug-in releases
  // its side there.
  void (*closed)(const Host* host, bool wasDestroyed);
};

// ---- Extension: timers ----------------------------------------------

constexpr const char* kExtTimerSupport = "clap.timer-support";

struct PluginTimerSupport {
  void (*onTimer)(const Plugin* plugin, Id timerId);
};

struct HostTimerSupport {
  // The host chooses the ID and writes it to timerId. The plug-in keeps it to recognise its timer
  // in onTimer and to unregister it.
  bool (*registerTimer)(const Host* host, uint32_t periodMs, Id* timerId);
  bool (*unregisterTimer)(const Host* host, Id timerId);
};

// ---- Host extensions only read ------------------------------------

constexpr const char* kExtThreadCheck = "clap.thread-check";

struct HostThreadCheck {
  bool (*isMainThread)(const Host* host);
  bool (*isAudioThread)(const Host* host);
};

constexpr const char* kExtLog = "clap.log";

enum LogSeverity : int32_t {
  kLogDebug = 0,
  kLogInfo = 1,
  kLogWarning = 2,
  kLogError = 3,
  kLogFatal = 4,
  kLogHostMisbehaving = 5,
  kLogPluginMisbehaving = 6,
};

struct HostLog {
  void (*log)(const Host* host, int32_t severity, const char* message);
};

// ---- Factory: preset discovery -------------------------------------

constexpr const char* kPresetDiscoveryFactoryId = "clap.preset-discovery-factory/2";
// The name some hosts still ask for from the draft stage. It stands for the same
// PresetDiscoveryFactory layout.
constexpr const char* kPresetDiscoveryFactoryIdCompat = "clap.preset-discovery-factory/draft-2";

enum PresetLocationKind : uint32_t {
  kPresetLocationFile = 0,
  kPresetLocationPlugin = 1,  // inside the plug-in; the location is null
};

enum PresetFlags : uint32_t {
  kPresetIsFactoryContent = 1u << 0,
  kPresetIsUserContent = 1u << 1,
  kPresetIsDemoContent = 1u << 2,
  kPresetIsFavorite = 1u << 3,
};

using Timestamp = uint64_t;  // seconds since 1970; 0: unknown

struct UniversalPluginId {
  const char* abi;  // "clap"
  const char* id;
};

struct PresetMetadataReceiver {
  void* receiverData;
  void (*onError)(const PresetMetadataReceiver* receiver, int32_t osError, const char* message);
  // Opens a preset: the calls after it describe that one until the next beginPreset. loadKey picks
  // a preset within a location that holds several. False asks the provider to stop.
  bool (*beginPreset)(const PresetMetadataReceiver* receiver, const char* name, const char* loadKey);
  void (*addPluginId)(const PresetMetadataReceiver* receiver, const UniversalPluginId* pluginId);
  void (*setSoundpackId)(const PresetMetadataReceiver* receiver, const char* soundpackId);
  void (*setFlags)(const PresetMetadataReceiver* receiver, uint32_t flags);
  void (*addCreator)(const PresetMetadataReceiver* receiver, const char* creator);
  void (*setDescription)(const PresetMetadataReceiver* receiver, const char* description);
  void (*setTimestamps)(const PresetMetadataReceiver* receiver, Timestamp creation, Timestamp modification);
  void (*addFeature)(const PresetMetadataReceiver* receiver, const char* feature);
  void (*addExtraInfo)(const PresetMetadataReceiver* receiver, const char* key, const char* value);
};

struct PresetFiletype {
  const char* name;
  const char* description;
  const char* fileExtension;
};

struct PresetLocation {
  uint32_t flags;
  const char* name;
  uint32_t kind;
  const char* location;
};

// A pointer to the incomplete type is enough to keep declareSoundpack in its slot; dropping that
// member would shift getExtension in PresetIndexer.
struct PresetSoundpack;  // never declared by us

struct PresetProviderDescriptor {
  Version clapVersion;
  const char* id;
  const char* name;
  const char* vendor;
};

struct PresetProvider {
  const PresetProviderDescriptor* desc;
  void* providerData;
  // The place where a provider declares its file types and locations to the PresetIndexer it got
  // at creation. getMetadata calls come after it.
  bool (*init)(const PresetProvider* provider);
  void (*destroy)(const PresetProvider* provider);
  bool (*getMetadata)(const PresetProvider* provider, uint32_t locationKind, const char* location,
                      const PresetMetadataReceiver* receiver);
  const void* (*getExtension)(const PresetProvider* provider, const char* extensionId);
};

struct PresetIndexer {
  Version clapVersion;
  const char* name;
  const char* vendor;
  const char* url;
  const char* version;
  void* indexerData;
  bool (*declareFiletype)(const PresetIndexer* indexer, const PresetFiletype* filetype);
  bool (*declareLocation)(const PresetIndexer* indexer, const PresetLocation* location);
  bool (*declareSoundpack)(const PresetIndexer* indexer, const PresetSoundpack* soundpack);
  const void* (*getExtension)(const PresetIndexer* indexer, const char* extensionId);
};

struct PresetDiscoveryFactory {
  uint32_t (*count)(const PresetDiscoveryFactory* factory);
  const PresetProviderDescriptor* (*getDescriptor)(const PresetDiscoveryFactory* factory, uint32_t index);
  const PresetProvider* (*create)(const PresetDiscoveryFactory* factory, const PresetIndexer* indexer,
                                  const char* providerId);
};

// ---- Extension: preset load -----------------------------------------

constexpr const char* kExtPresetLoad = "clap.preset-load";
constexpr const char* kExtPresetLoadCompat = "clap.preset-load.draft/2";

struct PluginPresetLoad {
  // locationKind, location and loadKey are the values that preset discovery reported, so for
  // kPresetLocationPlugin the location is null and loadKey alone identifies the preset.
  bool (*fromLocation)(const Plugin* plugin, uint32_t locationKind, const char* location, const char* loadKey);
};

struct HostPresetLoad {
  void (*onError)(const Host* host, uint32_t locationKind, const char* location, const char* loadKey,
                  int32_t osError, const char* message);
  void (*loaded)(const Host* host, uint32_t locationKind, const char* location, const char* loadKey);
};

// ---- Layouts ----------------------------------------------------------

constexpr size_t kPtr = sizeof(void*);

// Twelve bytes leave a gap of four before a following pointer on 64-bit targets. That is why the
// later checks expect 16 there and 12 with 32-bit pointers.
static_assert(sizeof(Version) == 12);
static_assert(sizeof(EventHeader) == 16);
static_assert(offsetof(EventHeader, time) == 4 && offsetof(EventHeader, spaceId) == 8 &&
              offsetof(EventHeader, type) == 10 && offsetof(EventHeader, flags) == 12);
static_assert(offsetof(EventParamGesture, paramId) == 16 && sizeof(EventParamGesture) == 20);
static_assert(offsetof(EventParamValue, paramId) == 16);
// paramId ends at 20. An 8-byte pointer is aligned up to 24, a 4-byte one stays at 20.
static_assert(offsetof(EventParamValue, cookie) == (kPtr == 8 ? 24 : 20));
static_assert(offsetof(EventParamValue, noteId) == offsetof(EventParamValue, cookie) + kPtr);
static_assert(offsetof(EventParamValue, portIndex) == offsetof(EventParamValue, noteId) + 4);
static_assert(offsetof(EventParamValue, key) == offsetof(EventParamValue, portIndex) + 4);
// Only the alignment is checked, since 32-bit platforms differ on whether a double is aligned to 4
// or 8 bytes.
static_assert(offsetof(EventParamValue, value) % alignof(double) == 0);
static_assert(offsetof(AudioBuffer, channelCount) == 2 * kPtr && offsetof(AudioBuffer, constantMask) % 8 == 0);
static_assert(offsetof(Process, framesCount) == 8 && offsetof(Process, transport) == (kPtr == 8 ? 16 : 12));
// Steps over transport, audioInputs and audioOutputs: 16 + 3 * 8 = 40 on 64-bit targets. The two
// 4-byte counts then put inEvents at 48.
static_assert(offsetof(Process, audioInputsCount) == offsetof(Process, transport) + 3 * kPtr);
static_assert(offsetof(Process, inEvents) == offsetof(Process, audioInputsCount) + 8);
static_assert(offsetof(Host, hostData) == (kPtr == 8 ? 16 : 12));
static_assert(sizeof(Host) == offsetof(Host, hostData) + 9 * kPtr);
static_assert(offsetof(PluginDescriptor, id) == (kPtr == 8 ? 16 : 12));
static_assert(sizeof(PluginDescriptor) == offsetof(PluginDescriptor, id) + 9 * kPtr);
// A size check notices an added or lost member but not two swapped function pointers, so the order
// in these tables has to be kept by hand.
static_assert(sizeof(Plugin) == 12 * kPtr);
static_assert(offsetof(PluginEntry, init) == (kPtr == 8 ? 16 : 12) && sizeof(PluginEntry) == offsetof(PluginEntry, init) + 3 * kPtr);
static_assert(offsetof(AudioPortInfo, name) == 4 && offsetof(AudioPortInfo, flags) == 260 &&
              offsetof(AudioPortInfo, channelCount) == 264);
static_assert(offsetof(AudioPortInfo, portType) == (kPtr == 8 ? 272 : 268));
static_assert(offsetof(ParamInfo, cookie) == 8 && offsetof(ParamInfo, name) == 8 + kPtr);
static_assert(offsetof(ParamInfo, module) == offsetof(ParamInfo, name) + kNameSize);
// On 64-bit targets 16 + 256 + 1024 = 1296, a multiple of 8, so no padding comes before the first
// double.
static_assert(offsetof(ParamInfo, minValue) == offsetof(ParamInfo, module) + kPathSize);
static_assert(sizeof(PluginParams) == 6 * kPtr && sizeof(PluginGui) == 15 * kPtr && sizeof(HostGui) == 5 * kPtr);
static_assert(offsetof(Window, x11) == kPtr && sizeof(Window) == 2 * kPtr);
static_assert(sizeof(GuiResizeHints) == 12);
static_assert(sizeof(PresetMetadataReceiver) == 11 * kPtr && sizeof(UniversalPluginId) == 2 * kPtr);
static_assert(offsetof(PresetLocation, name) == kPtr && offsetof(PresetLocation, location) == 3 * kPtr);
static_assert(offsetof(PresetProviderDescriptor, id) == (kPtr == 8 ? 16 : 12));
static_assert(sizeof(PresetProvider) == 6 * kPtr && sizeof(PresetDiscoveryFactory) == 3 * kPtr);
static_assert(offsetof(PresetIndexer, indexerData) == offsetof(PresetIndexer, name) + 4 * kPtr);
// On 64-bit targets name is at 16, indexerData at 16 + 4 * 8 = 48, and five pointers from there
// end at 88.
static_assert(sizeof(PresetIndexer) == offsetof(PresetIndexer, indexerData) + 5 * kPtr);
static_assert(sizeof(PluginPresetLoad) == kPtr && sizeof(HostPresetLoad) == 2 * kPtr);
#if defined(__x86_64__)
// key ends at 42 and the double is aligned up to 48, which gives 56 in all. Absolute numbers can
// be used here because the target is fixed.
static_assert(sizeof(EventParamValue) == 56 && offsetof(EventParamValue, value) == 48);
static_assert(sizeof(AudioBuffer) == 32 && sizeof(Process) == 64);
static_assert(sizeof(AudioPortInfo) == 288 && sizeof(ParamInfo) == 1320);
#endif

}  // namespace clapabi
