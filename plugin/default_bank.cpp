// The default bank: "default.fxb" in the plug-in folder (beside the library), read once when
// the effect is made. Both bank forms are understood: a list of programs
// ("FxBk"), applied value by value through setParameter, and one opaque
// chunk ("FBCh"), handed to setChunk.
//
// The file is read with the bank codec (plugin/fx_codec.h), the same reader
// the tools use: everything the effect applies is checked before the first
// program changes, and a file that is refused changes nothing. The program
// entries are taken by their layout, their own magic numbers unread, and
// only the sixteen that have a program are read: banks whose entries other
// writers labelled oddly, or that carry more entries, load as they always
// have. Whose bank it is comes from the header first, so a bank of another
// effect is named as such whatever its body holds.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/message_box.h"
#include "plugin/amp_effect.h"
#include "plugin/fx_codec.h"

namespace {

constexpr const char* kMessageTitle = "Preset loader";
constexpr const char* kNotABank = "Default bank error: not an fxp file";
constexpr const char* kWrongId = "Default bank error: wrong unique ID";

// Far more than any bank of this effect; a larger file is not read.
constexpr size_t kMaxBankFileBytes = 16u << 20;

void report(const char* text) { platform::showMessage(kMessageTitle, text); }

}  // namespace

void AmpEffect::loadDefaultBank() {
  const std::string& folder = places_.folder;
  if (folder.empty()) return;
  std::vector<char> file;
  if (!platform::readWholeFile(folder + "default.fxb", file, kMaxBankFileBytes)) return;
  loadBank(reinterpret_cast<const unsigned char*>(file.data()), file.size());
}

void AmpEffect::loadBank(const unsigned char* data, size_t size) {
  fxfiles::Kind kind;
  uint32_t fxID = 0;
  if (!fxfiles::readHeader(data, size, kind, fxID) || !fxfiles::isBank(kind)) {
    report(kNotABank);
    return;
  }
  if (static_cast<VstInt32>(fxID) != kUniqueId) {
    report(kWrongId);
    return;
  }
  fxfiles::FxFile bank;
  std::string error;
  fxfiles::ReadRules rules;
  rules.recordMagicRequired = false;
  rules.maxRecords = static_cast<size_t>(kNumPrograms);
  if (!fxfiles::parse(data, size, bank, error, rules)) {
    report(kNotABank);
    return;
  }

  if (bank.kind == fxfiles::Kind::BankChunk) {
    // setChunk only reads the data.
    setChunk(bank.chunk.data(), static_cast<VstInt32>(bank.chunk.size()), false);
    return;
  }

  // Records beyond the sixteenth have no program, values beyond the eleventh
  // belong to no parameter: they change nothing.
  const size_t entries = bank.programs.size() < static_cast<size_t>(kNumPrograms) ? bank.programs.size()
                                                                                 : static_cast<size_t>(kNumPrograms);
  const VstInt32 remembered = getProgram();
  for (size_t i = 0; i < entries; ++i) {
    setProgram(static_cast<VstInt32>(i));
    const std::vector<float>& values = bank.programs[i].values;
    const size_t applied = values.size() < static_cast<size_t>(kNumParams) ? values.size()
                                                                          : static_cast<size_t>(kNumParams);
    for (size_t j = 0; j < applied; ++j) setParameter(static_cast<VstInt32>(j), values[j]);
  }
  setProgram(remembered);
}
