// Files on Windows, through the wide-character API so that any path works.
// The sharing modes matter: a file read here is shared for reading only, so
// the open fails while another program has it open for writing (the game
// client writing its database) and nobody can start writing it meanwhile.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/system_message.h"
#include "platform/utf.h"

namespace Platform {
namespace {

std::wstring Wide(std::u16string_view path) { return std::wstring(path.begin(), path.end()); }

[[noreturn]] void Fail(const std::string& what, std::u16string_view path, DWORD code = GetLastError()) {
  FileError::Reason reason = FileError::Reason::Other;
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE: reason = FileError::Reason::NotFound; break;
    case ERROR_ACCESS_DENIED: reason = FileError::Reason::AccessDenied; break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: reason = FileError::Reason::SharingViolation; break;
    default: break;
  }
  throw FileError(reason, what + " '" + Utf16ToUtf8(path) + "': " + SystemMessage(code));
}

// A path with a NUL names nothing: the system would see only the part before
// it, so it is reported as missing rather than as some other file.
DWORD Attributes(std::u16string_view path) {
  if (path.find(u'\0') != std::u16string_view::npos) return INVALID_FILE_ATTRIBUTES;
  return GetFileAttributesW(Wide(path).c_str());
}

HANDLE AsHandle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

std::u16string ExecutableDirectory() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) Fail("Cannot find the executable", u"");
    if (n < buffer.size()) {
      std::u16string path(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
      // Everything up to the last separator, kept: "C:\quorvik.exe" gives
      // "C:\", a root that already ends with its separator.
      const size_t cut = path.find_last_of(u"\\/");
      if (cut == std::u16string::npos) Fail("Cannot find the folder of", path, ERROR_BAD_PATHNAME);
      return path.substr(0, cut + 1);
    }
    buffer.resize(buffer.size() * 2);  // a path longer than MAX_PATH was cut short
  }
}

char16_t DirectorySeparator() { return u'\\'; }

std::u16string JoinPath(std::u16string_view folder, std::u16string_view relative) {
  std::u16string out(folder);
  for (char16_t c : relative) out.push_back(c == u'/' ? u'\\' : c);
  return out;
}

bool FileExists(std::u16string_view path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool ReadFileIfExists(std::u16string_view path, std::string& bytes) {
  if (!FileExists(path)) return false;
  bytes = ReadAllBytes(path);
  return true;
}

bool DirectoryExists(std::u16string_view path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

namespace {

// Rewrites an existing file on the disk in place, in one write: the bytes,
// then blanks up to its old length, so no tail of a longer old content
// stays. Returns false when the file cannot be opened for writing; raises
// FileError when it can but the write fails.
bool RewriteInPlace(std::u16string_view path, std::string_view bytes) {
  const HANDLE h =
      CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size) || size.QuadPart > 0x40000000) {
    CloseHandle(h);
    return false;
  }
  std::string content(bytes);
  if (static_cast<uint64_t>(size.QuadPart) > content.size()) content.resize(static_cast<size_t>(size.QuadPart), ' ');
  DWORD written = 0;
  if (!WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) ||
      written != content.size() || !FlushFileBuffers(h)) {
    const DWORD e = written != content.size() && GetLastError() == ERROR_SUCCESS ? ERROR_DISK_FULL : GetLastError();
    CloseHandle(h);
    Fail("Cannot write", path, e);
  }
  CloseHandle(h);
  return true;
}

}  // namespace

// The temporary file has one fixed name beside the file; whatever stands
// there when a write begins (the leftover of a killed write, a planted link)
// is deleted first (deleting a link deletes the link, not its target), and
// the temporary file is then created new, so anything put there in between
// makes the create fail instead of being written through.
void WriteFileAtomically(std::u16string_view path, std::string_view bytes) {
  std::u16string temp(path);
  temp += u".tmp";
  if (path.find(u'\0') != std::u16string_view::npos) Fail("Cannot create", temp, ERROR_INVALID_NAME);
  const std::wstring wideTemp = Wide(temp);
  const DWORD removed = DeleteFileW(wideTemp.c_str()) ? ERROR_SUCCESS : GetLastError();
  // Shared with nobody while it is being written.
  const HANDLE h = CreateFileW(wideTemp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD e = GetLastError();
    // A leftover that could not be deleted for lack of access stands for
    // the folder's refusal, not for the name being taken.
    if (e == ERROR_FILE_EXISTS && removed == ERROR_ACCESS_DENIED) e = removed;
    // A folder that takes no new file still lets a writable file be
    // rewritten; that loses the all-or-nothing replace but keeps the content.
    if ((e == ERROR_ACCESS_DENIED || e == ERROR_WRITE_PROTECT) && RewriteInPlace(path, bytes)) return;
    Fail("Cannot create", temp, e);
  }
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    if (!WriteFile(h, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr)) {
      const DWORD e = GetLastError();
      CloseHandle(h);
      DeleteFileW(wideTemp.c_str());
      Fail("Cannot write", temp, e);
    }
    done += written;
  }
  if (!FlushFileBuffers(h)) {
    const DWORD e = GetLastError();
    CloseHandle(h);
    DeleteFileW(wideTemp.c_str());
    Fail("Cannot write", temp, e);
  }
  CloseHandle(h);
  // Write-through: the rename is on the disk when the call returns.
  if (!MoveFileExW(wideTemp.c_str(), Wide(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD e = GetLastError();
    DeleteFileW(wideTemp.c_str());
    Fail("Cannot replace", path, e);
  }
}

ReadOnlyFile::ReadOnlyFile(std::u16string_view path) : path_(path) {
  // A NUL would cut the name short and open some other file.
  if (path.find(u'\0') != std::u16string_view::npos) Fail("Cannot open", path, ERROR_INVALID_NAME);
  const HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) Fail("Cannot open", path);
  // A pipe or a character device (a console, a serial port) is no file of
  // the program's: reading one may block for ever or never end.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    throw FileError(FileError::Reason::Other, "Cannot open '" + Utf16ToUtf8(path) + "': Not a regular file");
  }
  handle_ = reinterpret_cast<intptr_t>(h);
}

ReadOnlyFile::~ReadOnlyFile() { CloseHandle(AsHandle(handle_)); }

void ReadOnlyFile::Seek(uint64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(AsHandle(handle_), to, nullptr, FILE_BEGIN)) Fail("Cannot seek", path_);
}

size_t ReadOnlyFile::Read(void* buffer, size_t size) {
  DWORD n = 0;
  const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  if (!ReadFile(AsHandle(handle_), buffer, want, &n, nullptr)) Fail("Cannot read", path_);
  return n;
}

uint64_t ReadOnlyFile::Size() {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(AsHandle(handle_), &size)) Fail("Cannot read", u"file");
  return static_cast<uint64_t>(size.QuadPart);
}

}  // namespace Platform
