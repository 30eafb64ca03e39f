#pragma once
// Files and folders as the plug-in sees them. Paths are in the system's own
// form; skin files write subfolders with backslashes, which
// nativeRelativePath() maps to the system's separator.

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// The path separator of this system: '\\' on Windows, '/' elsewhere.
char pathSeparator();

bool fileExists(const std::string& path);     // a regular file
bool folderExists(const std::string& path);

// Entries of a folder (files and folders) in the order the system lists
// them, without "." and "..". Empty when the folder cannot be read.
std::vector<std::string> listFolder(const std::string& folder);

// Maps the backslashes of a name from a skin or wizard file to the system's
// separator.
std::string nativeRelativePath(const std::string& name);

// True when a relative name from an untrusted file stays inside its folder:
// not absolute, no drive letter, no ".." component, no empty name.
bool isContainedRelativePath(const std::string& name);

enum class ReadMode { Binary, Text };

// What reading a file came to.
enum class ReadStatus {
  Ok,
  Missing,     // there is nothing to open at the path (or it cannot be opened)
  NotRegular,  // a folder, FIFO, device or socket: never read, never waited on
  Outside,     // its real path (links and junctions resolved) leaves the folder it must stay in
  TooLarge,    // more bytes than the limit
  Failed,      // a read error
};

// A short text for a status, for tools: "is missing", "is not a regular
// file", ...
const char* readStatusText(ReadStatus status);

// Which file a path leads to, whatever name reached it (the device and file
// number, on Windows the volume serial and file index).
struct FileIdentity {
  unsigned long long volume = 0;
  unsigned long long file = 0;
  bool operator==(const FileIdentity& other) const { return volume == other.volume && file == other.file; }
};

// The real path of a folder (every link, junction and "." or ".." resolved),
// ending in the separator; empty when it does not exist or is no folder.
std::string realFolderPath(const std::string& folder);

// One file opened for reading. Only a regular file opens, checked on the
// opened descriptor (a FIFO is opened without waiting for a writer, then
// refused). With a confining folder (a realFolderPath), a file whose real
// path lies outside it is refused as well.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  ReadStatus open(const std::string& path, const std::string& confiningRealFolder = std::string());
  const FileIdentity& identity() const { return identity_; }
  // Reads the rest of the file, failing (TooLarge) as soon as more than
  // maxBytes have arrived, however large the file claimed to be. Text mode
  // turns each CR LF pair into LF.
  ReadStatus readAll(std::vector<char>& out, std::size_t maxBytes, ReadMode mode = ReadMode::Binary);
  void close();

 private:
  // Reads up to size bytes; 0 at the end, -1 on an error.
  long long readSome(char* buffer, std::size_t size);

  void* handle_ = nullptr;  // the system's descriptor or handle, boxed
  FileIdentity identity_;
};

// Reads a whole regular file (see InputFile).
ReadStatus readFile(const std::string& path, std::vector<char>& out, std::size_t maxBytes,
                    ReadMode mode = ReadMode::Binary, const std::string& confiningRealFolder = std::string());

// readFile() == ReadStatus::Ok.
bool readWholeFile(const std::string& path, std::vector<char>& out, std::size_t maxBytes,
                   ReadMode mode = ReadMode::Binary);

}  // namespace platform
