// The command interpreter on Windows: cmd.exe started directly with
// CreateProcessW, without a window, its standard input and output on pipes.
// Text goes in the console's input code page and comes back in its output
// code page, as cmd.exe and the commands it runs expect.
#include <windows.h>

#include <string>
#include <utility>

#include "platform/command.h"
#include "platform/system_message.h"
#include "platform/utf.h"

namespace Platform {
namespace {

constexpr char16_t kSystemInterpreter[] = u"C:\\Windows\\System32\\cmd.exe";
constexpr wchar_t kArguments[] = L"/k Echo off & cls";

[[noreturn]] void Fail(const std::string& what, DWORD code = GetLastError()) {
  throw CommandError(what + ": " + SystemMessage(code));
}

// A handle closed by its destructor.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      Close();
      h_ = std::exchange(other.h_, nullptr);
    }
    return *this;
  }
  HANDLE Get() const { return h_; }
  HANDLE* Out() { return &h_; }
  void Close() {
    if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_ = nullptr;
};

// A pipe whose child end alone is inheritable, so the interpreter never gets
// a copy of the program's end (which would keep its input or output open).
void MakePipe(Handle& read, Handle& write, bool childReads) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  if (!CreatePipe(read.Out(), write.Out(), &inherit, 0)) Fail("Cannot create a pipe for the command interpreter");
  const HANDLE own = childReads ? write.Get() : read.Get();
  if (!SetHandleInformation(own, HANDLE_FLAG_INHERIT, 0)) Fail("Cannot create a pipe for the command interpreter");
}

// The console's code pages; a program without a console of its own (started
// detached, or under Wine without one) gets 0 and takes the OEM code page,
// which is what the interpreter's new hidden console uses.
UINT InputCodePage() {
  const UINT cp = GetConsoleCP();
  return cp != 0 ? cp : GetOEMCP();
}

UINT OutputCodePage() {
  const UINT cp = GetConsoleOutputCP();
  return cp != 0 ? cp : GetOEMCP();
}

std::string Encode(const std::wstring& text, UINT codePage) {
  if (text.empty()) return {};
  const int n =
      WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) Fail("Cannot encode the command line in code page " + std::to_string(codePage));
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
  return bytes;
}

std::u16string Decode(const std::string& bytes, UINT codePage) {
  if (bytes.empty()) return {};
  const int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) Fail("Cannot decode the command's output from code page " + std::to_string(codePage));
  std::wstring text(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
  return std::u16string(text.begin(), text.end());
}

// The interpreter's own pair of handles, closed by their destructors.
struct Started {
  Handle Process;
  Handle Thread;
};

// The running interpreter's standard streams as the program holds them.
struct Streams {
  Handle InRead, InWrite, OutRead, OutWrite, ErrNull;
};

// The pipes and the null device the interpreter gets for its standard
// streams. Nothing reads standard error, so it goes nowhere: a command that
// writes a lot there can never fill a pipe and stall.
void MakeStreams(Streams& s) {
  MakePipe(s.InRead, s.InWrite, true);
  MakePipe(s.OutRead, s.OutWrite, false);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  s.ErrNull = Handle(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (s.ErrNull.Get() == INVALID_HANDLE_VALUE) Fail("Cannot prepare the command interpreter");
}

// Starts the interpreter on the child ends of the streams, then closes them:
// the child holds its own copies now, and keeping ours open would keep its
// output from ever reaching its end.
Started StartInterpreter(const std::wstring& interpreter, Streams& s) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = s.InRead.Get();
  startup.hStdOutput = s.OutWrite.Get();
  startup.hStdError = s.ErrNull.Get();
  // The program named directly, never looked up: the command line only
  // carries the arguments the interpreter parses.
  std::wstring line = L"\"" + interpreter + L"\" " + kArguments;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(interpreter.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                      &startup, &started)) {
    Fail("Cannot start the command interpreter " + Utf16ToUtf8(std::u16string(interpreter.begin(), interpreter.end())));
  }
  Started child{Handle(started.hProcess), Handle(started.hThread)};
  s.InRead.Close();
  s.OutWrite.Close();
  s.ErrNull.Close();
  return child;
}

// Writes all of the input, then closes it: the end of input also ends an
// interpreter that read past "exit" or whose command swallowed it. On a
// failure the interpreter is let go and waited for before the error leaves.
void WriteInput(Streams& s, const Started& child, const std::string& input) {
  size_t done = 0;
  while (done < input.size()) {
    DWORD written = 0;
    if (!WriteFile(s.InWrite.Get(), input.data() + done, static_cast<DWORD>(input.size() - done), &written, nullptr)) {
      const DWORD e = GetLastError();
      s.InWrite.Close();
      s.OutRead.Close();
      WaitForSingleObject(child.Process.Get(), INFINITE);
      Fail("Cannot write to the command interpreter", e);
    }
    done += written;
  }
  s.InWrite.Close();
}

// Reads the output to its end, then closes it.
std::string ReadOutput(Streams& s, const Started& child) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(s.OutRead.Get(), buffer, sizeof buffer, &n, nullptr)) {
      const DWORD e = GetLastError();
      if (e == ERROR_BROKEN_PIPE) break;  // every writer has closed it
      s.OutRead.Close();
      WaitForSingleObject(child.Process.Get(), INFINITE);
      Fail("Cannot read from the command interpreter", e);
    }
    if (n == 0) break;
    bytes.append(buffer, n);
  }
  s.OutRead.Close();
  return bytes;
}

}  // namespace

SystemCommandRunner::SystemCommandRunner() : interpreter_(kSystemInterpreter) {}

SystemCommandRunner::SystemCommandRunner(std::u16string interpreterPath) : interpreter_(std::move(interpreterPath)) {}

std::u16string SystemCommandRunner::Run(std::u16string_view commandLine) {
  const std::wstring interpreter(interpreter_.begin(), interpreter_.end());
  // Encoded before anything is started, so a text the code page cannot
  // carry fails with no child left behind.
  std::wstring lines(commandLine.begin(), commandLine.end());
  lines += L"\r\nexit\r\n";
  const std::string input = Encode(lines, InputCodePage());

  Streams streams;
  MakeStreams(streams);
  const Started child = StartInterpreter(interpreter, streams);
  WriteInput(streams, child, input);
  const std::string bytes = ReadOutput(streams, child);
  if (WaitForSingleObject(child.Process.Get(), INFINITE) == WAIT_FAILED)
    Fail("Cannot wait for the command interpreter");
  return Decode(bytes, OutputCodePage());
}

}  // namespace Platform
