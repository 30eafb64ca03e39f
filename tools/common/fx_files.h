#pragma once
// VST bank (.fxb) and program (.fxp) files on disk, for the tools and the
// program of its own. The format itself, reading and writing bytes, is
// plugin/fx_codec.h; this adds the file access.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "plugin/fx_codec.h"

namespace fxfiles {

// Limits for reading: larger files are refused before they are read.
constexpr std::size_t kMaxFileBytes = 64u * 1024u * 1024u;

// Reads a file from disk (binary), refusing files over kMaxFileBytes; its
// bytes as read go to bytes when given (for a caller that hands them on).
bool load(const std::string& path, FxFile& out, std::string& error, std::vector<uint8_t>* bytes = nullptr);

// Writes a file to disk: first to a temporary name beside it, then renamed
// over the destination, so a failed write never leaves a truncated file.
bool save(const std::string& path, const FxFile& file, std::string& error);

}  // namespace fxfiles
