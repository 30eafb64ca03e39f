/*
 * Declares the types that cross the boundary between a VST 3 host and a plug-in, with nothing to
 * link against. makeUid builds the interface IDs at compile time, and sameUid compares them with
 * the raw bytes a host passes to queryInterface or createInstance. A host starts at the factory,
 * creates a component and a controller, describes each audio block to the processor in a
 * ProcessData, and shows the editor through IPlugView. Plain structures are shared by memory
 * layout and interfaces by vtable slot, so changing a field, a parameter type or the order of
 * methods breaks the agreement even where everything still compiles.
 */
#pragma once
// Our own small layer of the VST 3 binary interface: only what Tonmark and
// its tests use, written from the interface's public facts (no file of any
// SDK). What a host relies on is pinned by static_asserts below: the
// structure layouts, the identifier bytes and the vtable order (each
// interface lists its methods in the order of the binary interface; a method
// added out of order would move every later slot).
//
// The model is COM's: every interface starts with FUnknown's queryInterface,
// addRef and release; interfaces are identified by 16-byte IDs; results are
// tresult codes. On Windows the IDs and codes are COM's own (the first three
// groups of an ID little-endian, failures as HRESULTs); elsewhere the ID
// bytes are in reading order and the codes small integers.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vst3 {

#ifdef _WIN32
// Every interface method carries this macro, and overrides repeat it: where the compiler
// distinguishes __stdcall, as on 32-bit x86, it belongs to the function's type. 64-bit Windows
// compilers accept and ignore it.
#define TONMARK_VST3_API __stdcall
// One switch selects both the ID byte order and the result codes, so the two cannot drift apart.
#define TONMARK_VST3_COM_IDS 1
#else
#define TONMARK_VST3_API
#define TONMARK_VST3_COM_IDS 0
#endif

using int8 = int8_t;
using uint8 = uint8_t;
using int16 = int16_t;
using int32 = int32_t;
using uint32 = uint32_t;
using int64 = int64_t;
using uint64 = uint64_t;
using tresult = int32_t;
using TBool = uint8_t;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using String128 = TChar[128];
using FIDString = const char8*;
using TUID = int8[16];
using ParamID = uint32;
using ParamValue = double;
using SampleRate = double;
using Sample32 = float;
using Sample64 = double;
using SpeakerArrangement = uint64;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using UnitID = int32;
using ProgramListID = int32;
using CString = const char8*;
using TSamples = int64;
using FileDescriptor = int;
using TimerInterval = uint64;

// The sizes of the structures below count on this: a String128 takes 256 bytes.
static_assert(sizeof(char16) == 2, "VST 3 strings are UTF-16");

// Result codes.
#if TONMARK_VST3_COM_IDS
constexpr tresult kNoInterface = static_cast<tresult>(0x80004002L);
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = kResultOk;
// Not an error, yet not 0 either: code that tests a result as a plain truth value would read
// success as false and this as true. Compare with kResultOk or kResultTrue.
constexpr tresult kResultFalse = 1;
// The constant does not fit a signed 32-bit integer; the cast keeps its bits and gives
// -2147024809, so these failures are negative, as HRESULTs are.
constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057L);
constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001L);
constexpr tresult kInternalError = static_cast<tresult>(0x80004005L);
constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFL);
constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000EL);
#else
// Only this code is negative here; the other failures are positive, so a test for values below 0,
// which works with the COM codes, would miss them.
constexpr tresult kNoInterface = -1;
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = kResultOk;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;
#endif

// An interface or class ID from its four 32-bit groups, as the interface's
// documentation writes them.
struct Uid {
  // Held in memory order, ready for memcmp and memcpy, with no further swapping at the point of
  // use.
  uint8 bytes[16];
};

// Works by shifts alone, so the result does not depend on the byte order of the machine, and being
// constexpr it lets the static_asserts below check the IDs during compilation.
constexpr Uid makeUid(uint32 a, uint32 b, uint32 c, uint32 d) {
  Uid u{};
#if TONMARK_VST3_COM_IDS
  // COM's GUID in memory: Data1 (32 bits), Data2, Data3 (16 bits each),
  // little-endian, then eight bytes in order.
  u.bytes[0] = static_cast<uint8>(a);
  // The lowest byte goes first: 0xE831FF31 is stored as 31 FF 31 E8.
  u.bytes[1] = static_cast<uint8>(a >> 8);
  u.bytes[2] = static_cast<uint8>(a >> 16);
  u.bytes[3] = static_cast<uint8>(a >> 24);
  // The second group holds two 16-bit fields, each swapped on its own: 0xF2D54301 splits into F2D5
  // and 4301 and is stored as D5 F2 01 43. Reversing it as one 32-bit number would give 01 43 D5
  // F2, a different ID.
  u.bytes[4] = static_cast<uint8>(b >> 16);
  u.bytes[5] = static_cast<uint8>(b >> 24);
  u.bytes[6] = static_cast<uint8>(b);
  u.bytes[7] = static_cast<uint8>(b >> 8);
#else
  // The shift runs 24, 16, 8, 0, so the highest byte comes first and 0xE831FF31 is stored as E8 31
  // FF 31.
  for (int i = 0; i < 4; ++i) u.bytes[i] = static_cast<uint8>(a >> (24 - 8 * i));
  for (int i = 0; i < 4; ++i) u.bytes[4 + i] = static_cast<uint8>(b >> (24 - 8 * i));
#endif
  // The last two groups have the same bytes on every platform: 0x928EBBEE fills bytes 8 to 11 as
  // 92 8E BB EE.
  for (int i = 0; i < 4; ++i) u.bytes[8 + i] = static_cast<uint8>(c >> (24 - 8 * i));
  for (int i = 0; i < 4; ++i) u.bytes[12 + i] = static_cast<uint8>(d >> (24 - 8 * i));
  return u;
}

// Takes a void pointer because IDs arrive both as TUID and as FIDString. All 16 bytes are
// compared, since an ID may contain zero bytes, as FUnknown's does, where a string comparison
// would stop. Null matches nothing.
inline bool sameUid(const void* a, const Uid& b) { return a != nullptr && std::memcmp(a, b.bytes, 16) == 0; }
// The array parameter is really a pointer, so the compiler does not check its size: out must have
// room for 16 bytes.
inline void copyUid(TUID out, const Uid& id) { std::memcpy(out, id.bytes, 16); }

// Interface IDs.
constexpr Uid kFUnknownIid = makeUid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
// Each factory version has its own ID. The three interfaces derive from one another in a single
// line, so one IPluginFactory3 pointer can answer all three IDs and FUnknown's.
constexpr Uid kIPluginFactoryIid = makeUid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
constexpr Uid kIPluginFactory2Iid = makeUid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
constexpr Uid kIPluginFactory3Iid = makeUid(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
constexpr Uid kIPluginBaseIid = makeUid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
constexpr Uid kIComponentIid = makeUid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
constexpr Uid kIAudioProcessorIid = makeUid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
constexpr Uid kIEditControllerIid = makeUid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
constexpr Uid kIComponentHandlerIid = makeUid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
constexpr Uid kIUnitInfoIid = makeUid(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
constexpr Uid kIBStreamIid = makeUid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
constexpr Uid kIPlugViewIid = makeUid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
constexpr Uid kIPlugFrameIid = makeUid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
constexpr Uid kIRunLoopIid = makeUid(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
constexpr Uid kIEventHandlerIid = makeUid(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
constexpr Uid kITimerHandlerIid = makeUid(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
constexpr Uid kIParameterChangesIid = makeUid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
constexpr Uid kIParamValueQueueIid = makeUid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
constexpr Uid kIHostApplicationIid = makeUid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);

// Bytes 8 to 15 do not depend on the platform, so this check stands outside the conditional.
static_assert(kFUnknownIid.bytes[8] == 0xC0 && kFUnknownIid.bytes[15] == 0x46, "FUnknown's ID");
#if TONMARK_VST3_COM_IDS
// Bytes 0 and 3 prove the swap of the first group, bytes 4 and 6 the separate swaps of the two
// 16-bit halves, and byte 8 that the third group is not swapped.
static_assert(kIComponentIid.bytes[0] == 0x31 && kIComponentIid.bytes[3] == 0xE8 && kIComponentIid.bytes[4] == 0xD5 &&
                  kIComponentIid.bytes[6] == 0x01 && kIComponentIid.bytes[8] == 0x92,
              "COM byte order of an ID");
#else
static_assert(kIComponentIid.bytes[0] == 0xE8 && kIComponentIid.bytes[3] == 0x31 && kIComponentIid.bytes[4] == 0xF2 &&
                  kIComponentIid.bytes[7] == 0x01 && kIComponentIid.bytes[8] == 0x92,
              "reading order of an ID");
#endif

// Platform types of IPlugView::attached.
constexpr const char* kPlatformTypeHWND = "HWND";
// Hosts pass their own copy of such a text, so compare the characters, not the pointers.
constexpr const char* kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

// Factory and class descriptions.
struct PFactoryInfo {
  static constexpr int32 kUnicode = 1 << 4;
  // The text fields are C strings of fixed size: 64 bytes hold 63 characters and the closing zero.
  char8 vendor[64];
  char8 url[256];
  char8 email[128];
  int32 flags;
};
// 64 + 256 + 128 + 4 bytes, with no padding.
static_assert(sizeof(PFactoryInfo) == 452);

constexpr int32 kManyInstances = 0x7FFFFFFF;

struct PClassInfo {
  TUID cid;
  int32 cardinality;
  char8 category[32];
  char8 name[64];
};
// The ID and the cardinality take 16 + 4 bytes, which puts category at 20; 32 + 64 more make 116.
static_assert(sizeof(PClassInfo) == 116 && offsetof(PClassInfo, category) == 20);

struct PClassInfo2 {
  TUID cid;
  int32 cardinality;
  char8 category[32];
  char8 name[64];
  uint32 classFlags;
  char8 subCategories[128];
  char8 vendor[64];
  char8 version[64];
  char8 sdkVersion[64];
};
// The first 116 bytes match PClassInfo; classFlags follows, so subCategories starts at 120, and
// 128 + 3 * 64 more bytes make 440.
static_assert(sizeof(PClassInfo2) == 440 && offsetof(PClassInfo2, subCategories) == 120);

struct PClassInfoW {
  TUID cid;
  int32 cardinality;
  char8 category[32];
  char16 name[64];
  uint32 classFlags;
  char8 subCategories[128];
  char16 vendor[64];
  char16 version[64];
  char16 sdkVersion[64];
};
// Only name, vendor, version and sdkVersion are UTF-16, at 128 bytes each; category and
// subCategories stay 8-bit. So name runs from 52 to 180, vendor starts at 184 + 128 = 312, and
// three such fields end at 696.
static_assert(sizeof(PClassInfoW) == 696 && offsetof(PClassInfoW, classFlags) == 180 &&
              offsetof(PClassInfoW, vendor) == 312);

constexpr uint32 kDistributable = 1 << 0;

// Buses, routing, speakers.
constexpr MediaType kAudio = 0;
constexpr MediaType kEvent = 1;
constexpr BusDirection kInput = 0;
constexpr BusDirection kOutput = 1;
constexpr BusType kMain = 0;
constexpr BusType kAux = 1;
constexpr uint32 kDefaultActive = 1 << 0;
constexpr SpeakerArrangement kSpeakerL = 1 << 0;
constexpr SpeakerArrangement kSpeakerR = 1 << 1;
// One bit stands for one speaker, so the number of set bits is the number of channels: 1 | 2 = 3
// for two.
constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;

struct BusInfo {
  MediaType mediaType;
  BusDirection direction;
  int32 channelCount;
  String128 name;
  BusType busType;
  uint32 flags;
};
// Three 4-byte fields and a 256-byte name put busType at 268; two more 4-byte fields make 276.
static_assert(sizeof(BusInfo) == 276 && offsetof(BusInfo, busType) == 268);

struct RoutingInfo {
  MediaType mediaType;
  int32 busIndex;
  int32 channel;
};

// Parameters.
struct ParameterInfo {
  static constexpr int32 kNoFlags = 0;
  static constexpr int32 kCanAutomate = 1 << 0;
  static constexpr int32 kIsReadOnly = 1 << 1;
  static constexpr int32 kIsWrapAround = 1 << 2;
  static constexpr int32 kIsList = 1 << 3;
  static constexpr int32 kIsHidden = 1 << 4;
  static constexpr int32 kIsProgramChange = 1 << 15;
  static constexpr int32 kIsBypass = 1 << 16;
  ParamID id;
  String128 title;
  String128 shortTitle;
  String128 units;
  // 0 means a continuous parameter, and n means n + 1 distinct values, so a switch has 1.
  int32 stepCount;
  ParamValue defaultNormalizedValue;
  UnitID unitId;
  int32 flags;
};
// The ID and three 256-byte strings end at 772. stepCount brings the offset to 776, a multiple of
// 8, so the double needs no padding before it.
static_assert(sizeof(ParameterInfo) == 792 && offsetof(ParameterInfo, stepCount) == 772 &&
              offsetof(ParameterInfo, defaultNormalizedValue) == 776 && offsetof(ParameterInfo, unitId) == 784);

// Units and program lists.
constexpr UnitID kRootUnitId = 0;
// 0 is already the root unit, so the absence of a parent needs a value outside the normal IDs.
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;

struct UnitInfo {
  UnitID id;
  UnitID parentUnitId;
  String128 name;
  ProgramListID programListId;
};
static_assert(sizeof(UnitInfo) == 268);

struct ProgramListInfo {
  ProgramListID id;
  String128 name;
  int32 programCount;
};
static_assert(sizeof(ProgramListInfo) == 264);

// Processing.
constexpr int32 kRealtime = 0;
constexpr int32 kPrefetch = 1;
constexpr int32 kOffline = 2;
constexpr int32 kSample32 = 0;
constexpr int32 kSample64 = 1;

struct ProcessSetup {
  int32 processMode;
  int32 symbolicSampleSize;
  int32 maxSamplesPerBlock;
  SampleRate sampleRate;
};
// Three int32 fields end at 12 and the double is aligned to 16, leaving 4 bytes of padding. A
// target that aligns doubles in structures to 4 bytes would get a size of 20 and stop here.
static_assert(sizeof(ProcessSetup) == 24 && offsetof(ProcessSetup, sampleRate) == 16);

struct AudioBusBuffers {
  int32 numChannels;
  // One bit per channel, bit 0 for the first; a set bit marks that channel as silent.
  uint64 silenceFlags;
  union {
    // Both members share one address. The symbolicSampleSize of the surrounding ProcessData tells
    // which is valid: kSample32 for this one, kSample64 for the other.
    Sample32** channelBuffers32;
    Sample64** channelBuffers64;
  };
};
static_assert(sizeof(AudioBusBuffers) == 16 + sizeof(void*) && offsetof(AudioBusBuffers, silenceFlags) == 8);

// ProcessData holds only pointers to these types, so naming them is enough to fix its layout.
class IParameterChanges;
class IEventList;
struct ProcessContext;

struct ProcessData {
  int32 processMode;
  int32 symbolicSampleSize;
  int32 numSamples;
  // Counts buses, that is entries of the inputs array; the channels of a bus are counted in its
  // own AudioBusBuffers.
  int32 numInputs;
  int32 numOutputs;
  AudioBusBuffers* inputs;
  AudioBusBuffers* outputs;
  IParameterChanges* inputParameterChanges;
  IParameterChanges* outputParameterChanges;
  IEventList* inputEvents;
  IEventList* outputEvents;
  ProcessContext* processContext;
};
// Five int32 fields take 20 bytes and 4 of padding follow, so the seven pointers start at 24 and
// end at 80. The first operand limits the check to targets with 8-byte pointers.
static_assert(sizeof(void*) != 8 || (sizeof(ProcessData) == 80 && offsetof(ProcessData, inputs) == 24));

struct ViewRect {
  int32 left;
  int32 top;
  int32 right;
  int32 bottom;
  // The right and bottom edges lie outside the rectangle: left 10 and right 110 give a width of
  // 100. Swapped edges give a negative result.
  int32 width() const { return right - left; }
  int32 height() const { return bottom - top; }
};
static_assert(sizeof(ViewRect) == 16);

// Restart flags of IComponentHandler::restartComponent.
constexpr int32 kReloadComponent = 1 << 0;
// The flags are single bits that one call can combine: kParamValuesChanged | kParamTitlesChanged
// is 4 | 16 = 20.
constexpr int32 kIoChanged = 1 << 1;
constexpr int32 kParamValuesChanged = 1 << 2;
constexpr int32 kLatencyChanged = 1 << 3;
constexpr int32 kParamTitlesChanged = 1 << 4;

// IBStream seek modes.
constexpr int32 kIBSeekSet = 0;
constexpr int32 kIBSeekCur = 1;
constexpr int32 kIBSeekEnd = 2;

// Interfaces, each method in its vtable slot order.
class FUnknown {
 public:
  // A successful answer carries a reference the caller must release, as ComObject's version shows
  // by calling addRef before it returns.
  virtual tresult TONMARK_VST3_API queryInterface(const TUID iid, void** obj) = 0;
  virtual uint32 TONMARK_VST3_API addRef() = 0;
  // Objects end through their last release. Deleting one through an interface pointer would be
  // undefined behaviour, since the interfaces have no virtual destructor.
  virtual uint32 TONMARK_VST3_API release() = 0;
};

class IPluginFactory : public FUnknown {
 public:
  virtual tresult TONMARK_VST3_API getFactoryInfo(PFactoryInfo* info) = 0;
  virtual int32 TONMARK_VST3_API countClasses() = 0;
  virtual tresult TONMARK_VST3_API getClassInfo(int32 index, PClassInfo* info) = 0;
  // cid and iid are typed as strings but point to 16 raw ID bytes without a closing zero, so they
  // belong in sameUid and not in string functions.
  virtual tresult TONMARK_VST3_API createInstance(FIDString cid, FIDString iid, void** obj) = 0;
};

class IPluginFactory2 : public IPluginFactory {
 public:
  // Derivation appends slots: counted from 0, FUnknown takes 0 to 2 and IPluginFactory 3 to 6, so
  // this method is slot 7 and the two of IPluginFactory3 are 8 and 9.
  virtual tresult TONMARK_VST3_API getClassInfo2(int32 index, PClassInfo2* info) = 0;
};

class IPluginFactory3 : public IPluginFactory2 {
 public:
  virtual tresult TONMARK_VST3_API getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
  virtual tresult TONMARK_VST3_API setHostContext(FUnknown* context) = 0;
};

class IBStream : public FUnknown {
 public:
  virtual tresult TONMARK_VST3_API read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
  virtual tresult TONMARK_VST3_API write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
  // pos counts from the place mode names, so -4 with kIBSeekEnd means four bytes before the end;
  // the resulting absolute position goes to result.
  virtual tresult TONMARK_VST3_API seek(int64 pos, int32 mode, int64* result) = 0;
  virtual tresult TONMARK_VST3_API tell(int64* pos) = 0;
};

class IPluginBase : public FUnknown {
 public:
  // IComponent and IEditController both inherit this base. A class that implements both holds
  // FUnknown twice, so a direct cast to FUnknown is ambiguous and has to go through one chosen
  // interface.
  virtual tresult TONMARK_VST3_API initialize(FUnknown* context) = 0;
  virtual tresult TONMARK_VST3_API terminate() = 0;
};

class IComponent : public IPluginBase {
 public:
  virtual tresult TONMARK_VST3_API getControllerClassId(TUID classId) = 0;
  virtual tresult TONMARK_VST3_API setIoMode(IoMode mode) = 0;
  virtual int32 TONMARK_VST3_API getBusCount(MediaType type, BusDirection dir) = 0;
  virtual tresult TONMARK_VST3_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
  virtual tresult TONMARK_VST3_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
  // TBool is one byte and not a C++ bool, so test it against 0 instead of comparing it with true.
  virtual tresult TONMARK_VST3_API activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
  virtual tresult TONMARK_VST3_API setActive(TBool state) = 0;
  virtual tresult TONMARK_VST3_API setState(IBStream* state) = 0;
  virtual tresult TONMARK_VST3_API getState(IBStream* state) = 0;
};

class IParamValueQueue : public FUnknown {
 public:
  virtual ParamID TONMARK_VST3_API getParameterId() = 0;
  virtual int32 TONMARK_VST3_API getPointCount() = 0;
  // sampleOffset counts from the start of the current block, and value is normalized.
  virtual tresult TONMARK_VST3_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
  virtual tresult TONMARK_VST3_API addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;
};

class IParameterChanges : public FUnknown {
 public:
  virtual int32 TONMARK_VST3_API getParameterCount() = 0;
  virtual IParamValueQueue* TONMARK_VST3_API getParameterData(int32 index) = 0;
  // The reference to the ID travels as a pointer in the binary call; taking the ID by value would
  // look equivalent in source but break the call.
  virtual IParamValueQueue* TONMARK_VST3_API addParameterData(const ParamID& id, int32& index) = 0;
};

class IAudioProcessor : public FUnknown {
 public:
  virtual tresult TONMARK_VST3_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                       SpeakerArrangement* outputs, int32 numOuts) = 0;
  virtual tresult TONMARK_VST3_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
  virtual tresult TONMARK_VST3_API canProcessSampleSize(int32 symbolicSampleSize) = 0;
  // A latency that changes later has to be announced with kLatencyChanged through
  // restartComponent, so the host asks again.
  virtual uint32 TONMARK_VST3_API getLatencySamples() = 0;
  virtual tresult TONMARK_VST3_API setupProcessing(ProcessSetup& setup) = 0;
  virtual tresult TONMARK_VST3_API setProcessing(TBool state) = 0;
  virtual tresult TONMARK_VST3_API process(ProcessData& data) = 0;
  virtual uint32 TONMARK_VST3_API getTailSamples() = 0;
};

class IComponentHandler : public FUnknown {
 public:
  virtual tresult TONMARK_VST3_API beginEdit(ParamID id) = 0;
  // Belongs between beginEdit and endEdit for the same ID, so the host can treat a whole gesture
  // as one change. The value is normalized to 0..1, not the plain value shown to the user.
  virtual tresult TONMARK_VST3_API performEdit(ParamID id, ParamValue valueNormalized) = 0;
  virtual tresult TONMARK_VST3_API endEdit(ParamID id) = 0;
  virtual tresult TONMARK_VST3_API restartComponent(int32 flags) = 0;
};

class IPlugView;

class IEditController : public IPluginBase {
 public:
  virtual tresult TONMARK_VST3_API setComponentState(IBStream* state) = 0;
  // IComponent declares setState and getState with the same signatures, so in a class that derives
  // from both interfaces one override serves both and cannot tell which was called.
  virtual tresult TONMARK_VST3_API setState(IBStream* state) = 0;
  virtual tresult TONMARK_VST3_API getState(IBStream* state) = 0;
  virtual int32 TONMARK_VST3_API getParameterCount() = 0;
  virtual tresult TONMARK_VST3_API getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
  // The String128 parameter decays to a pointer, so an implementation cannot learn the size from
  // it and must stay within 128 units, closing zero included.
  virtual tresult TONMARK_VST3_API getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
  virtual tresult TONMARK_VST3_API getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
  virtual ParamValue TONMARK_VST3_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
  virtual ParamValue TONMARK_VST3_API plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
  virtual ParamValue TONMARK_VST3_API getParamNormalized(ParamID id) = 0;
  // The host tells the controller about a value here; changes from the editor travel the opposite
  // way, through performEdit.
  virtual tresult TONMARK_VST3_API setParamNormalized(ParamID id, ParamValue value) = 0;
  virtual tresult TONMARK_VST3_API setComponentHandler(IComponentHandler* handler) = 0;
  // The view comes with a reference that passes to the caller, which fits the count of one a
  // ComObject starts with.
  virtual IPlugView* TONMARK_VST3_API createView(FIDString name) = 0;
};

class IUnitInfo : public FUnknown {
 public:
  virtual int32 TONMARK_VST3_API getUnitCount() = 0;
  virtual tresult TONMARK_VST3_API getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
  virtual int32 TONMARK_VST3_API getProgramListCount() = 0;
  virtual tresult TONMARK_VST3_API getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
  virtual tresult TONMARK_VST3_API getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0;
  virtual tresult TONMARK_VST3_API getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                                                   String128 attributeValue) = 0;
  virtual tresult TONMARK_VST3_API hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
  virtual tresult TONMARK_VST3_API getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                                        String128 name) = 0;
  virtual UnitID TONMARK_VST3_API getSelectedUnit() = 0;
  virtual tresult TONMARK_VST3_API selectUnit(UnitID unitId) = 0;
  virtual tresult TONMARK_VST3_API getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                                 UnitID& unitId) = 0;
  virtual tresult TONMARK_VST3_API setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;
};

class IPlugFrame;

class IPlugView : public FUnknown {
 public:
  virtual tresult TONMARK_VST3_API isPlatformTypeSupported(FIDString type) = 0;
  // type decides how to read parent: a window handle for HWND, or an X11 window number cast to a
  // pointer. removed is the counterpart that ends the attachment.
  virtual tresult TONMARK_VST3_API attached(void* parent, FIDString type) = 0;
  virtual tresult TONMARK_VST3_API removed() = 0;
  virtual tresult TONMARK_VST3_API onWheel(float distance) = 0;
  virtual tresult TONMARK_VST3_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
  virtual tresult TONMARK_VST3_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
  virtual tresult TONMARK_VST3_API getSize(ViewRect* size) = 0;
  virtual tresult TONMARK_VST3_API onSize(ViewRect* newSize) = 0;
  virtual tresult TONMARK_VST3_API onFocus(TBool state) = 0;
  // The frame is the view's way back to the host: resizeView asks for a new size, and on Linux
  // querying the frame for IRunLoop gives access to descriptors and timers.
  virtual tresult TONMARK_VST3_API setFrame(IPlugFrame* frame) = 0;
  virtual tresult TONMARK_VST3_API canResize() = 0;
  // rect is both input and output: the view may change the proposed size to one it accepts.
  virtual tresult TONMARK_VST3_API checkSizeConstraint(ViewRect* rect) = 0;
};

class IPlugFrame : public FUnknown {
 public:
  virtual tresult TONMARK_VST3_API resizeView(IPlugView* view, ViewRect* newSize) = 0;
};

// The host's run loop on Linux: the plug-in's file descriptors and timers
// are served on the host's GUI thread.
class IEventHandler : public FUnknown {
 public:
  virtual void TONMARK_VST3_API onFDIsSet(FileDescriptor fd) = 0;
};

class ITimerHandler : public FUnknown {
 public:
  virtual void TONMARK_VST3_API onTimer() = 0;
};

class IRunLoop : public FUnknown {
 public:
  virtual tresult TONMARK_VST3_API registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
  // Names only the handler and no descriptor, unlike the registration.
  virtual tresult TONMARK_VST3_API unregisterEventHandler(IEventHandler* handler) = 0;
  // The interval is in milliseconds, so 40 asks for about 25 calls a second.
  virtual tresult TONMARK_VST3_API registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
  virtual tresult TONMARK_VST3_API unregisterTimer(ITimerHandler* handler) = 0;
};

// A class with one virtual function per method, single inheritance and no
// virtual destructor has exactly the vtable order above under the Itanium
// and the Microsoft C++ ABI; Ardour's scanner and session load the bundle
// through it (tests/vst3).
//
// Each interface is exactly one vtable pointer, so a pointer to it can be
// handed across the module boundary as the host expects.
static_assert(sizeof(IComponent) == sizeof(void*) && sizeof(IEditController) == sizeof(void*) &&
              sizeof(IPlugView) == sizeof(void*) && sizeof(IBStream) == sizeof(void*));

// The category strings of the factory's classes.
constexpr const char* kVstAudioEffectClass = "Audio Module Class";
// Hosts find classes by comparing these exact texts with the category field, so the spelling is
// part of the interface.
constexpr const char* kVstComponentControllerClass = "Component Controller Class";

}  // namespace vst3
