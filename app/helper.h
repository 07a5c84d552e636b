#pragma once
// Shared services of the uploader: status lines, the one way a run ends the
// process on its own, the program's folder, the game's settings, the machine
// identity and the command runner.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Quorvik {

class Helper {
 public:
  // Writes one status line: the local time of day as HH:mm:ss with the
  // culture's time separator, " | ", then the message, then CR LF. The line
  // goes through the console's queue (Platform::ConsoleQueueLine) with the
  // time it was made.
  static void Print(std::u16string_view message);

  // Waits for one key press and ends the process with exit code 0. Used by
  // every path that ends the run without returning to Main.
  [[noreturn]] static void WaitKeyAndExit();

  // The folder of the running executable, ending with a directory separator;
  // every relative file name of the run is appended to it. It does not
  // follow the working directory. Found once, at first use. Raises
  // Platform::FileError when the executable cannot be found.
  static const std::u16string& BasePath();

  // Returns the player name: the value of Name in section Settings of the
  // spawn.ini beside the executable, untrimmed; empty when the section or the
  // setting is missing. Reads the file afresh on every call. Raises the INI
  // library's errors unchanged (a missing file, a malformed line, a value
  // written as a list).
  static std::u16string GetLocalPlayerName();

  // Returns the machine identity: six lower-case hexadecimal digits derived
  // from the processor, baseboard and user commands. On any failure it shows
  // "Can't Read ZuZED!" and "Press Any Key Exit.", waits for one key and ends
  // the process with exit code 0; it never returns then.
  static std::u16string GetOnlineId();

  // Returns the first 8 - n characters of the SHA-1 text of the identity
  // text, n being the length of the LocalGame value in spawn.ini (UTF-16
  // code units; 0 when it is missing). Raises std::out_of_range when n is
  // greater than 8, and the INI library's errors unchanged.
  static std::u16string SetId(std::u16string_view identityText);

  // Returns the SHA-1 digest of the text as 40 lower-case hexadecimal
  // digits; each character is one byte, every non-ASCII character (a
  // surrogate pair counting as one) the byte '?'. Raises
  // Platform::HashError when the digest cannot be computed.
  static std::u16string CalculateSHA1ForString(std::u16string_view text);

  // Returns two lower-case hexadecimal digits per byte, high half first.
  static std::u16string BytesToString(std::span<const std::uint8_t> bytes);

  // Runs one command line through the run's command runner (the system's
  // command interpreter unless RunSettings say otherwise) and returns what
  // it wrote to standard output, exactly. When the interpreter cannot be
  // started or talked to, writes the failure's message as a plain console
  // line and returns an empty text; it raises nothing.
  static std::u16string CmdProxy(std::u16string_view commandLine);
};

}  // namespace Quorvik
