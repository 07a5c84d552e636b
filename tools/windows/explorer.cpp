// Stand-in for "explorer URL" under Wine, which would open the page in the
// user's browser: it appends its argument text as one line to the file that
// QUORVIK_STANDIN_EXPLORER_LOG names (UTF-8), so a test can see what was
// opened, and prints nothing.
#include <cstdio>
#include <string>

#include "standin_output.h"

int wmain() {
  const auto log = Standin::Env(L"QUORVIK_STANDIN_EXPLORER_LOG");
  if (!log || log->empty()) return 0;
  const std::wstring text = Standin::ArgumentText() + L"\n";
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
  FILE* f = _wfopen(log->c_str(), L"ab");
  if (f == nullptr) return 1;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return 0;
}
