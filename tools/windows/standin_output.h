#pragma once
// Shared by the Windows stand-ins for system commands: environment lookups
// and output written as the real commands write it, in the console's output
// code page (the OEM code page where there is no console).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace Standin {

inline std::optional<std::wstring> Env(const wchar_t* name) {
  const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::wstring();
  }
  std::wstring value(n, L'\0');
  const DWORD got = GetEnvironmentVariableW(name, value.data(), n);
  value.resize(got);
  return value;
}

inline std::wstring EnvOr(const wchar_t* name, const wchar_t* fallback) {
  const auto value = Env(name);
  return value ? *value : std::wstring(fallback);
}

inline void Write(const std::wstring& text) {
  if (text.empty()) return;
  UINT cp = GetConsoleOutputCP();
  if (cp == 0) cp = GetOEMCP();
  const int n = WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n > 0 ? n : 0), '\0');
  WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// The arguments as one text, as the caller typed them after the program.
inline std::wstring ArgumentText() {
  const wchar_t* p = GetCommandLineW();
  if (*p == L'"') {
    ++p;
    while (*p && *p != L'"') ++p;
    if (*p) ++p;
  } else {
    while (*p && *p != L' ' && *p != L'\t') ++p;
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return p;
}

// With QUORVIK_STANDIN_LOG set, appends "NAME ARGUMENTS" as one line to that
// file, so a test can see which commands ran (as the POSIX stand-ins do).
inline void LogCall(const wchar_t* name) {
  const auto log = Env(L"QUORVIK_STANDIN_LOG");
  if (!log || log->empty()) return;
  const std::wstring line = std::wstring(name) + L" " + ArgumentText() + L"\n";
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n > 0 ? n : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), bytes.data(), n, nullptr, nullptr);
  if (FILE* f = _wfopen(log->c_str(), L"ab")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

}  // namespace Standin
