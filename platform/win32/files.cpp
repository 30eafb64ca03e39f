/*
 * Path tests, folder listing and piecewise file reading over the ANSI Win32 calls. realFolderPath
 * turns a folder into its resolved path with a closing backslash; InputFile::open takes such a
 * path as a limit and compares it with the path of the file it has just opened. After Ok the
 * InputFile owns the handle until close, the next open or its destruction, and readSome needs that
 * open handle.
 */
#include <windows.h>

#include "platform/files.h"

namespace platform {

char pathSeparator() { return '\\'; }

bool fileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool folderExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would pass
  // as a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<std::string> listFolder(const std::string& folder) {
  std::vector<std::string> entries;
  std::string pattern = folder;
  // "C:\skins" becomes "C:\skins\*"; an empty folder gives "*", which lists the current one.
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    std::string name = data.cFileName;
    // In a do-while loop continue jumps to the condition, so the search still moves on to the next
    // entry.
    if (name == "." || name == "..") continue;
    entries.push_back(name);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return entries;
}

namespace {

// The final path of an open handle (links, junctions and other reparse
// points resolved), without the long-path prefix; empty when the system cannot
// tell.
std::string finalPathOf(HANDLE handle) {
  char path[MAX_PATH * 4];
  const DWORD n = GetFinalPathNameByHandleA(handle, path, sizeof path, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  // On success n is the length without the terminator; for a buffer that is too small it is the
  // size needed, and the buffer is of no use.
  if (n == 0 || n >= sizeof path) return std::string();
  std::string out(path, n);
  // "\\?\UNC\server\share\a" becomes "\\server\share\a" and "\\?\C:\a" becomes "C:\a". The UNC
  // form is tested first because it begins with the shorter prefix too.
  if (out.rfind("\\\\?\\UNC\\", 0) == 0) {
    out = "\\\\" + out.substr(8);
  } else if (out.rfind("\\\\?\\", 0) == 0) {
    out = out.substr(4);
  }
  return out;
}

// The full path of a name, "." and ".." resolved but not links: for a
// file system that cannot tell the final path of a handle.
std::string fullPathOf(const std::string& path) {
  char full[MAX_PATH * 4];
  const DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full) return std::string();
  return std::string(full, n);
}

// Folds ASCII letters only and takes '/' and '\' as equal; other bytes must match exactly.
bool startsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char a = text[i];
    char b = prefix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a == '/') a = '\\';
    if (b == '/') b = '\\';
    if (a != b) return false;
  }
  return true;
}

}  // namespace

std::string realFolderPath(const std::string& folder) {
  // Access 0 is enough to query attributes and path, and opening a folder needs
  // FILE_FLAG_BACKUP_SEMANTICS.
  HANDLE h = CreateFileA(folder.empty() ? "." : folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::string();
  BY_HANDLE_FILE_INFORMATION info{};
  std::string out;
  if (GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    out = finalPathOf(h);
    if (out.empty()) out = fullPathOf(folder.empty() ? "." : folder);
  }
  CloseHandle(h);
  // The closing backslash makes the result usable as a prefix: "C:\Skins\" does not match
  // "C:\SkinsOld\a", while "C:\Skins" would.
  if (!out.empty() && out.back() != '\\') out += '\\';
  return out;
}

InputFile::~InputFile() { close(); }

void InputFile::close() {
  if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
}

ReadStatus InputFile::open(const std::string& path, const std::string& confiningRealFolder) {
  close();
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Opening a folder this way fails with access denied, so a second look tells it apart. Other
    // failures, a file the user may not read among them, give Missing.
    return error == ERROR_ACCESS_DENIED && folderExists(path) ? ReadStatus::NotRegular : ReadStatus::Missing;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  // Pipes and consoles can be opened by name as well; they are not of the disk type.
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(h);
    return ReadStatus::NotRegular;
  }
  if (!confiningRealFolder.empty()) {
    // The path is asked of the open handle, so a link is judged by its target where the system can
    // tell it. The result must be longer than the folder's path, as a file below it is.
    std::string real = finalPathOf(h);
    if (real.empty()) real = fullPathOf(path);
    if (real.size() <= confiningRealFolder.size() || !startsWithIgnoringCase(real, confiningRealFolder)) {
      CloseHandle(h);
      return ReadStatus::Outside;
    }
  }
  identity_.volume = info.dwVolumeSerialNumber;
  // Joins the two halves of the file index: high 1 and low 2 give 0x100000002.
  identity_.file = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  handle_ = h;
  return ReadStatus::Ok;
}

// Returns the number of bytes read, 0 at the end of the file and -1 when the read fails.
long long InputFile::readSome(char* buffer, std::size_t size) {
  DWORD got = 0;
  if (!ReadFile(static_cast<HANDLE>(handle_), buffer, static_cast<DWORD>(size), &got, nullptr)) return -1;
  return got;
}

}  // namespace platform
