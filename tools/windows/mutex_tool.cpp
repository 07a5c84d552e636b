// mutex_tool hold SECONDS | abandon SECONDS
//
// hold: takes the single-instance mutex, prints "held", keeps it for the
// given time, then releases it.
// abandon: opens the mutex without owning it, lets a child process take it
// and end without releasing it, prints "abandoned" and keeps its own handle
// open for the given time, so the mutex stays abandoned and alive for the
// next process that waits on it.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

const wchar_t kName[] = L"Global\\VureviVAZUzodod";

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 2 && std::wcscmp(argv[1], L"own-and-exit") == 0) {
    const HANDLE m = CreateMutexW(nullptr, FALSE, kName);
    if (m == nullptr || WaitForSingleObject(m, 5000) != WAIT_OBJECT_0) return 1;
    ExitProcess(0);  // without ReleaseMutex: the mutex is abandoned
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: mutex_tool hold|abandon SECONDS\n");
    return 2;
  }
  const DWORD ms = static_cast<DWORD>(_wtoi(argv[2])) * 1000;
  const HANDLE m = CreateMutexW(nullptr, FALSE, kName);
  if (m == nullptr) return 1;
  if (std::wcscmp(argv[1], L"hold") == 0) {
    if (WaitForSingleObject(m, 5000) != WAIT_OBJECT_0) return 1;
    std::printf("held\n");
    std::fflush(stdout);
    Sleep(ms);
    ReleaseMutex(m);
    return 0;
  }
  if (std::wcscmp(argv[1], L"abandon") == 0) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" own-and-exit";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 1;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (code != 0) return 1;
    std::printf("abandoned\n");
    std::fflush(stdout);
    Sleep(ms);
    return 0;
  }
  return 2;
}
