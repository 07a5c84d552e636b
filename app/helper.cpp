#include "app/helper.h"

#include <stdexcept>
#include <string>

#include "app/identity_text.h"
#include "app/run_settings.h"
#include "config/configuration.h"
#include "config/section.h"
#include "config/setting.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/sha1.h"
#include "platform/utf.h"

namespace Quorvik {
namespace {

constexpr std::u16string_view kSettingsFile = u"spawn.ini";
constexpr std::u16string_view kSettingsSection = u"Settings";
constexpr std::u16string_view kNameSetting = u"Name";
constexpr std::u16string_view kLocalGameSetting = u"LocalGame";

void AppendTwoDigits(std::u16string& out, int value) {
  out.push_back(static_cast<char16_t>(u'0' + value / 10));
  out.push_back(static_cast<char16_t>(u'0' + value % 10));
}

// The text of one setting of section Settings in spawn.ini, read afresh. A
// missing section or setting reads as an empty text.
std::u16string ReadSpawnSetting(std::u16string_view name) {
  Ini::Configuration configuration =
      Ini::Configuration::LoadFromFile(Platform::JoinPath(Helper::BasePath(), kSettingsFile));
  return configuration.GetOrCreateSection(kSettingsSection)->GetOrCreateSetting(name)->StringValue();
}

std::u16string ComputeOnlineId() {
  const std::u16string identityText = IdentityText::Join(&Helper::CmdProxy);
  const std::u16string hash = Helper::SetId(identityText);
  if (hash.size() < 6) throw IdentityText::IdentityError("The identity hash is too short.");
  return hash.substr(0, 6);
}

[[noreturn]] void FailIdentity() {
  Helper::Print(u"Can't Read ZuZED!");
  Platform::ConsoleWriteLine(u"Press Any Key Exit.");
  Helper::WaitKeyAndExit();
}

}  // namespace

void Helper::Print(std::u16string_view message) {
  const Platform::TimeOfDay now = Platform::LocalTimeOfDay();
  const std::u16string separator = Platform::CultureTimeSeparator();
  // One line buffer for the run: a status line per match must not cost an
  // allocation each.
  static std::u16string line;
  line.clear();
  AppendTwoDigits(line, now.Hour);
  line += separator;
  AppendTwoDigits(line, now.Minute);
  line += separator;
  AppendTwoDigits(line, now.Second);
  line += u" | ";
  line += message;
  Platform::ConsoleQueueLine(line);
}

void Helper::WaitKeyAndExit() {
  Platform::ConsoleWaitKey();
  Platform::EndProcess(0);
}

const std::u16string& Helper::BasePath() {
  static const std::u16string path = [] {
    std::u16string folder = Platform::ExecutableDirectory();
    if (folder.empty() || (folder.back() != u'/' && folder.back() != u'\\')) {
      folder.push_back(Platform::DirectorySeparator());
    }
    return folder;
  }();
  return path;
}

std::u16string Helper::GetLocalPlayerName() { return ReadSpawnSetting(kNameSetting); }

std::u16string Helper::GetOnlineId() {
  try {
    return ComputeOnlineId();
  } catch (...) {
    // Every failure of the identity, whatever raised it, ends the same way.
  }
  FailIdentity();
}

std::u16string Helper::SetId(std::u16string_view identityText) {
  const size_t n = ReadSpawnSetting(kLocalGameSetting).size();
  const std::u16string hash = CalculateSHA1ForString(identityText);
  if (n > 8) throw std::out_of_range("The LocalGame value is longer than 8 characters.");
  return hash.substr(0, 8 - n);
}

std::u16string Helper::CalculateSHA1ForString(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // A surrogate pair is one character, one byte; so is a lone surrogate.
    const Platform::ScalarAt scalar = Platform::NextScalar(text, i);
    bytes.push_back(scalar.Value < 0x80 ? static_cast<char>(scalar.Value) : '?');
    i += scalar.Units;
  }
  const auto digest = Platform::Sha1(bytes);
  return BytesToString(digest);
}

std::u16string Helper::BytesToString(std::span<const std::uint8_t> bytes) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string text;
  text.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 0x0F]);
  }
  return text;
}

std::u16string Helper::CmdProxy(std::u16string_view commandLine) {
  // The command may take long (or open a window): what was said shows first.
  Platform::ConsoleFlush();
  try {
    return RunSettings::Current().Commands->Run(commandLine);
  } catch (const std::exception& e) {
    Platform::ConsoleWriteLine(Platform::Utf8ToUtf16(e.what()));
  }
  return std::u16string();
}

}  // namespace Quorvik
