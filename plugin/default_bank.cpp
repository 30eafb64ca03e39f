// The default bank: "default.fxb" beside the plug-in library, read once when
// the effect is made. Both bank forms are understood: a list of programs
// ("FxBk"), applied value by value through setParameter, and one opaque
// chunk ("FBCh"), handed to setChunk.
//
// Bank files store numbers big-endian. Nothing beyond the end of the file is
// ever read: a file shorter than its header, or whose chunk or program
// entries run past its end, is refused like any other file that is not a
// bank, before anything is applied.

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/module_path.h"
#include "plugin/amp_effect.h"

namespace {

constexpr const char* kMessageTitle = "Preset loader";
constexpr const char* kNotABank = "Default bank error: not an fxp file";
constexpr const char* kWrongId = "Default bank error: wrong unique ID";

// Far more than any bank of this effect; a larger file is not read.
constexpr size_t kMaxBankFileBytes = 16u << 20;

constexpr size_t kBankHeaderSize = 156;  // up to the chunk size or the first entry
constexpr size_t kChunkDataOffset = 160;
constexpr size_t kEntryHeaderSize = 56;  // up to the first value

constexpr uint32_t kChunkMagic = static_cast<uint32_t>(fourCharCode('C', 'c', 'n', 'K'));
constexpr uint32_t kProgramListBank = static_cast<uint32_t>(fourCharCode('F', 'x', 'B', 'k'));
constexpr uint32_t kOpaqueChunkBank = static_cast<uint32_t>(fourCharCode('F', 'B', 'C', 'h'));

// True when the machine stores numbers in another byte order than the file.
bool needsByteSwap() {
  const uint32_t probe = 0x61626364;
  return std::memcmp(&probe, "abcd", 4) != 0;
}

class BankReader {
 public:
  BankReader(const unsigned char* data, size_t size) : data_(data), size_(size), swap_(needsByteSwap()) {}

  size_t size() const { return size_; }

  // The caller has made sure the four bytes lie inside the file.
  uint32_t number(size_t offset) const {
    uint32_t v;
    std::memcpy(&v, data_ + offset, 4);
    if (swap_) v = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
    return v;
  }

  float value(size_t offset) const {
    uint32_t bits = number(offset);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
  }

  const unsigned char* at(size_t offset) const { return data_ + offset; }

 private:
  const unsigned char* data_;
  size_t size_;
  bool swap_;
};

void report(const char* text) { platform::showMessage(kMessageTitle, text); }

// The number of program entries to apply (at most the sixteen programs),
// or false when one of them runs past the end of the file.
bool countEntries(const BankReader& bank, uint32_t& entries) {
  entries = bank.number(24);
  if (entries > static_cast<uint32_t>(AmpEffect::kNumPrograms)) entries = AmpEffect::kNumPrograms;
  size_t offset = kBankHeaderSize;
  for (uint32_t i = 0; i < entries; ++i) {
    if (bank.size() - offset < kEntryHeaderSize) return false;
    uint32_t n = bank.number(offset + 24);
    size_t room = (bank.size() - offset - kEntryHeaderSize) / 4;
    if (n > room) return false;
    offset += kEntryHeaderSize + 4 * static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void AmpEffect::loadDefaultBank() {
  std::string folder = platform::moduleFolder();
  if (folder.empty()) return;
  std::vector<char> file;
  if (!platform::readWholeFile(folder + "default.fxb", file, kMaxBankFileBytes)) return;
  loadBank(reinterpret_cast<const unsigned char*>(file.data()), file.size());
}

void AmpEffect::loadBank(const unsigned char* data, size_t size) {
  BankReader bank(data, size);
  if (size < kBankHeaderSize || bank.number(0) != kChunkMagic ||
      (bank.number(8) != kProgramListBank && bank.number(8) != kOpaqueChunkBank)) {
    report(kNotABank);
    return;
  }
  if (static_cast<VstInt32>(bank.number(16)) != kUniqueId) {
    report(kWrongId);
    return;
  }

  if (bank.number(8) == kOpaqueChunkBank) {
    if (size < kChunkDataOffset || bank.number(156) > size - kChunkDataOffset) {
      report(kNotABank);
      return;
    }
    // setChunk only reads the data.
    setChunk(const_cast<unsigned char*>(bank.at(kChunkDataOffset)), static_cast<VstInt32>(bank.number(156)),
             false);
    return;
  }

  uint32_t entries = 0;
  if (!countEntries(bank, entries)) {
    report(kNotABank);
    return;
  }
  const VstInt32 remembered = getProgram();
  size_t offset = kBankHeaderSize;
  for (uint32_t i = 0; i < entries; ++i) {
    setProgram(static_cast<VstInt32>(i));
    uint32_t n = bank.number(offset + 24);
    // Values beyond the eleventh belong to no parameter and change nothing.
    uint32_t applied = n < static_cast<uint32_t>(kNumParams) ? n : static_cast<uint32_t>(kNumParams);
    for (uint32_t j = 0; j < applied; ++j) {
      setParameter(static_cast<VstInt32>(j), bank.value(offset + kEntryHeaderSize + 4 * j));
    }
    offset += kEntryHeaderSize + 4 * static_cast<size_t>(n);
  }
  setProgram(remembered);
}
