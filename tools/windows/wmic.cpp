// Stand-in for "wmic" under Wine: the two queries of the machine identity.
// It prints what the interpreter and wmic print together on Windows (Wine's
// cmd.exe adds nothing of its own): the line the cleared screen leaves, the
// column head, the value, an empty line; wmic ends its lines with CR CR LF.
// The same environment variables as the POSIX stand-in choose the values:
//
//   QUORVIK_STANDIN_PROCESSORID   the value of "wmic cpu get processorid"
//   QUORVIK_STANDIN_SERIALNUMBER  the value of "wmic baseboard get serialnumber"
//   QUORVIK_STANDIN_WMIC_OUTPUT   when set, printed exactly instead of the above
//   QUORVIK_STANDIN_LOG           when set, a file that gets one line per call
#include <cwchar>
#include <string>

#include "standin_output.h"

namespace {

std::wstring Padded(const std::wstring& text) {
  std::wstring out = text;
  if (out.size() < 17) out.append(17 - out.size(), L' ');
  return out;
}

}  // namespace

int wmain() {
  Standin::LogCall(L"wmic");
  if (const auto exact = Standin::Env(L"QUORVIK_STANDIN_WMIC_OUTPUT")) {
    Standin::Write(*exact);
    return 0;
  }
  const std::wstring query = Standin::ArgumentText();
  std::wstring head, value;
  if (query == L"cpu get processorid") {
    head = L"ProcessorId";
    value = Standin::EnvOr(L"QUORVIK_STANDIN_PROCESSORID", L"BFEBFBFF000906EA");
  } else if (query == L"baseboard get serialnumber") {
    head = L"SerialNumber";
    value = Standin::EnvOr(L"QUORVIK_STANDIN_SERIALNUMBER", L"QV7H2K9L3M");
  } else {
    std::fwprintf(stderr, L"Invalid query: %ls\r\n", query.c_str());
    return 1;
  }
  Standin::Write(L"\r\n" + Padded(head) + L"\r\r\n" + Padded(value) + L"\r\r\n\r\r\n");
  return 0;
}
