// Stand-in for "whoami /user" under Wine. It prints what the interpreter and
// whoami print together on Windows, lines ended by CR LF: the line the
// cleared screen leaves, an empty line, the heading and its rule, an empty
// line, the column heads and their rules, then the user line (the eighth):
// the account name, a blank, and the security identifier. The same
// environment variables as the POSIX stand-in choose the values:
//
//   QUORVIK_STANDIN_USERLINE      the whole user line
//   QUORVIK_STANDIN_WHOAMI_OUTPUT when set, printed exactly instead of all
//   QUORVIK_STANDIN_LOG           when set, a file that gets one line per call
#include <string>

#include "standin_output.h"

int wmain() {
  Standin::LogCall(L"whoami");
  if (const auto exact = Standin::Env(L"QUORVIK_STANDIN_WHOAMI_OUTPUT")) {
    Standin::Write(*exact);
    return 0;
  }
  if (Standin::ArgumentText() != L"/user") {
    // Without /user the real command prints the account name only.
    Standin::Write(L"desktop-qv7h2k\\player\r\n");
    return 0;
  }
  const std::wstring line = Standin::EnvOr(L"QUORVIK_STANDIN_USERLINE",
                                           L"desktop-qv7h2k\\player S-1-5-21-3623811015-3361044348-30300820-1013");
  Standin::Write(L"\r\n\r\nUSER INFORMATION\r\n----------------\r\n\r\n");
  Standin::Write(L"User Name              SID\r\n");
  Standin::Write(L"====================== =============================================\r\n");
  Standin::Write(line + L"\r\n\r\n");
  return 0;
}
