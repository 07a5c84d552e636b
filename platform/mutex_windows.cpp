// The named mutex on Windows: a kernel mutex object. A name beginning with
// "Global\" lives in the machine-wide namespace, so instances in other
// sessions (another user, a remote desktop) see it too. When its owner ends
// without releasing it, the next waiter is told the mutex was abandoned and
// owns it from then on.
#include <windows.h>

#include <string>

#include "platform/mutex.h"
#include "platform/system_message.h"
#include "platform/utf.h"

namespace Platform {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::u16string& name, DWORD code = GetLastError()) {
  throw MutexError(what + " '" + Utf16ToUtf8(name) + "': " + SystemMessage(code));
}

constexpr intptr_t kNotOpen = -1;

}  // namespace

// On Windows path_ holds the mutex's name; the lock folder has no meaning.
NamedMutex::NamedMutex(std::u16string_view name, std::u16string_view) : path_(name) {}

NamedMutex::~NamedMutex() {
  // An owned mutex closed here is released by the system when the process
  // ends; whoever waits next sees it abandoned and owns it.
  if (handle_ != kNotOpen) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool NamedMutex::Wait(std::chrono::milliseconds timeout) {
  if (owned_) return true;
  const std::wstring name(path_.begin(), path_.end());
  if (handle_ == kNotOpen) {
    // Created, or opened where it exists already, without taking it. A
    // mutex that another user's elevated instance created may refuse the
    // full access that creating asks for; waiting and releasing need less.
    HANDLE h = CreateMutexW(nullptr, FALSE, name.c_str());
    if (h == nullptr && GetLastError() == ERROR_ACCESS_DENIED) {
      h = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str());
    }
    if (h == nullptr) Fail("Cannot open the mutex", path_);
    handle_ = reinterpret_cast<intptr_t>(h);
  }
  const auto ms = timeout.count() < 0 ? 0 : timeout.count();
  const DWORD wait = ms >= static_cast<long long>(INFINITE) ? INFINITE - 1 : static_cast<DWORD>(ms);
  switch (WaitForSingleObject(reinterpret_cast<HANDLE>(handle_), wait)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:  // the previous owner ended without releasing it
      owned_ = true;
      return true;
    case WAIT_TIMEOUT: return false;
    default: Fail("Cannot wait for the mutex", path_);
  }
}

void NamedMutex::Release() {
  if (!owned_) return;
  ReleaseMutex(reinterpret_cast<HANDLE>(handle_));
  owned_ = false;
}

std::u16string NamedMutex::LockFilePath() const { return {}; }

}  // namespace Platform
