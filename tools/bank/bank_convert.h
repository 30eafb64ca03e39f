#pragma once
// Programs in the readable form to and from VST bank and program files.
//
// A bank holds the sixteen programs. Its list form ("FxBk") carries names and
// the eleven parameter values of each program, but the plug-in's bank loader
// applies only the values of such a bank and keeps its own names; the chunk
// form ("FBCh") is the plug-in's own bank chunk, the 16 program records of
// 140 bytes in the byte order of the x86 target (little-endian), and carries
// the names and all 27 slots. default.fxb is written in the chunk form.
// Program files ("FxCk" with values, "FPCh" with one record as chunk) hold
// one program the same two ways.

#include <string>
#include <vector>

#include "tools/bank/program_text.h"
#include "tools/common/fx_files.h"

namespace bank {

inline constexpr std::uint32_t kTonmarkId = static_cast<std::uint32_t>(AmpEffect::kUniqueId);  // 'a7f6'
inline constexpr int kRecordSize = AmpEffect::kProgramChunkSize;  // one program chunk

// The file of `kind` that holds `programs`: exactly 16 for a bank, exactly
// one for a program file. False with a message otherwise. `warning` tells
// what the list forms cannot carry (spare slots that are not zero).
bool toFxFile(const std::vector<Program>& programs, fxfiles::Kind kind, fxfiles::FxFile& out,
              std::string& error, std::string& warning);

// The programs of a bank or program file of this plug-in. Refuses files of
// other plug-ins, chunks of another size than the plug-in accepts and
// parameter values outside 0..1 (the plug-in would use them unclamped). A list
// bank of more than 16 programs gives the first 16, as the plug-in applies
// them, with a warning; missing values of a list record read as 0.
bool fromFxFile(const fxfiles::FxFile& file, std::vector<Program>& out, std::string& error,
                std::string& warning);

// One program record as the plug-in's chunk carries it, and back.
void encodeRecord(const Program& program, std::uint8_t* record);
Program decodeRecord(const std::uint8_t* record);

}  // namespace bank
