#include "app/program.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/helper.h"
#include "app/run_settings.h"
#include "app/statistics_manager.h"
#include "app/upload_run.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/utf.h"

namespace Quorvik {
namespace {

using namespace std::chrono_literals;

constexpr std::u16string_view kMutexName = u"Global\\VureviVAZUzodod";
constexpr std::u16string_view kVersionPath = u"/ZoREzuzov/GetUploadVersion";
constexpr std::u16string_view kUploadPath = u"/ZoREzuzov/Upload";
constexpr std::u16string_view kDownloadPath = u"/ZoREzuzov/GetUploadProgram";
constexpr std::chrono::milliseconds kMutexWait = 2000ms;
constexpr std::chrono::seconds kHttpTimeout = 300s;

// A failure the run does not handle itself; its message says what failed
// and why, and Main shows it as the run's last status line.
class RunFailure : public std::runtime_error {
 public:
  RunFailure(const std::string& what, const std::exception& cause) : std::runtime_error(what + ": " + cause.what()) {}
};

std::u16string Number(size_t n) { return Platform::Utf8ToUtf16(std::to_string(n)); }

std::u16string Address(std::u16string_view path) {
  return RunSettings::Current().ServerBaseAddress + std::u16string(path);
}

// The server's version text. A status outside 200 to 299 fails the request.
std::u16string FetchVersion() {
  try {
    Platform::ConsoleFlush();
    const Platform::HttpResponse response =
        Program::UploadClient().Get(Address(kVersionPath), {.MaxBytes = kVersionAnswerLimit});
    if (response.StatusCode < 200 || response.StatusCode > 299) {
      throw Platform::HttpError("the server answered " + std::to_string(response.StatusCode) + " (" +
                                Platform::Utf16ToUtf8(response.ReasonPhrase) + ")");
    }
    if (response.BodyCut) {
      throw Platform::HttpError("the server's answer is too large (more than " + std::to_string(kVersionAnswerLimit) +
                                " bytes)");
    }
    return response.BodyText();
  } catch (const Platform::HttpError& e) {
    throw RunFailure("Checking update failed", e);
  }
}

// The stored start position: the progress file's number, negative numbers
// counting as 0.
int32_t ReadProgress() {
  std::string bytes;
  try {
    bytes = Platform::ReadAllBytes(Program::UploadConfigPath());
  } catch (const Platform::FileError& e) {
    throw RunFailure("Can't read the progress file uploadcfg.dat", e);
  }
  try {
    const int32_t stored = ParseProgress(Platform::DecodeByByteOrderMark(bytes));
    return stored < 0 ? 0 : stored;
  } catch (const ProgressFormatError& e) {
    throw RunFailure("Can't use the progress file uploadcfg.dat", e);
  }
}

// Whose matches the uploads carry.
struct Player {
  std::u16string Name;
  std::u16string Id;
};

// One instance on the machine: false, after telling the user, when another
// holds the lock beyond the wait.
bool TakeSingleInstance() {
  bool owned = false;
  Platform::ConsoleFlush();
  try {
    owned = Program::UploadMutex().Wait(kMutexWait);
  } catch (const Platform::MutexError& e) {
    throw RunFailure("Can't check for another running upload program", e);
  }
  if (!owned) {
    Helper::Print(u"The upload program is running, please do not open multiple upload programs!");
  }
  return owned;
}

// A newer uploader on the server ends the run at the download page, with the
// lock still held and no file touched.
void CheckForNewerVersion() {
  Helper::Print(u"Checking update...");
  const std::u16string version = TrimVersionAnswer(FetchVersion());
  if (version == kProgramVersion) return;
  Helper::Print(u"Have a new version: " + ConsoleSafe(version) + u"\r\nPress any key to open the browser download.");
  Platform::ConsoleWaitKey();
  Helper::CmdProxy(u"explorer " + Address(kDownloadPath));
  Platform::EndProcess(0);
}

// The program must stand in the game's root folder.
bool FindGameFolder() {
  if (Platform::FileExists(Platform::JoinPath(Helper::BasePath(), u"gamemd.exe"))) return true;
  Helper::Print(u"Can't found gamemd.exe game file!\r\nPlease copy this program to the game root directory!");
  return false;
}

// A missing progress file starts as "0" and a line end, before anything can
// end the run.
void EnsureProgressFile() {
  if (Platform::FileExists(Program::UploadConfigPath())) return;
  try {
    Platform::WriteFileAtomically(Program::UploadConfigPath(), "0\r\n");
  } catch (const Platform::FileError& e) {
    throw RunFailure("Can't create the progress file uploadcfg.dat", e);
  }
}

// The player name and the identity, both obtained before either is tested,
// so the identity is computed (and may end the process) even for an empty
// name. None, after telling the user, when either is empty.
std::optional<Player> FindPlayer() {
  Player player;
  try {
    player.Name = Helper::GetLocalPlayerName();
  } catch (const std::exception& e) {
    throw RunFailure("Can't read the player name from spawn.ini", e);
  }
  player.Id = Helper::GetOnlineId();
  if (player.Name.empty()) {
    Helper::Print(u"Can't found player name!\r\nPlease do not use 'Empty' names!");
    return std::nullopt;
  }
  if (player.Id.empty()) {
    Helper::Print(u"Can't found player ZuZED!");
    return std::nullopt;
  }
  return player;
}

// Something of the game's files must be there; a missing database alone is
// left to the database reader to report.
bool FindGameFiles() {
  const std::u16string& base = Helper::BasePath();
  if (Platform::DirectoryExists(Platform::JoinPath(base, u"Client")) ||
      Platform::FileExists(Platform::JoinPath(base, u"Client\\dscore.dat")) ||
      Platform::FileExists(Platform::JoinPath(base, u"spawn.ini"))) {
    return true;
  }
  Helper::Print(u"Can't found gameplay history!");
  return false;
}

// The kept matches of the database; a database that cannot be read ends the
// process inside the reader.
std::vector<MatchStatistics> LoadMatches() {
  StatisticsManager statistics(Platform::JoinPath(Helper::BasePath(), u"Client\\dscore.dat"));
  Helper::Print(u"Gameplay history loaded.");
  return std::move(statistics.Matches);
}

// Where the last run stopped; a number beyond the list starts over.
size_t StartPosition(size_t n) {
  const size_t start = static_cast<size_t>(ReadProgress());
  return start > n ? 0 : start;
}

// Cleans every match from start on and returns those worth uploading, with a
// progress line for every match, selected or not.
std::vector<const MatchStatistics*> SelectMatches(std::vector<MatchStatistics>& matches, size_t start) {
  const size_t n = matches.size();
  // One line per match: only the count before the slash changes, written
  // into one buffer between the fixed parts.
  const std::u16string_view head = u"Processing player nicknames(";
  const std::u16string tail = u"/" + Number(n) + u").";
  std::u16string line(head);
  auto show = [&](size_t done) {
    line.resize(head.size());
    char16_t digits[24];
    char16_t* const end = digits + std::size(digits);
    char16_t* p = end;
    do {
      *--p = static_cast<char16_t>(u'0' + done % 10);
      done /= 10;
    } while (done != 0);
    line.append(p, static_cast<size_t>(end - p));
    line += tail;
    Helper::Print(line);
  };
  show(0);
  std::vector<const MatchStatistics*> selected;
  selected.reserve(n);
  for (size_t i = start; i < n; ++i) {
    if (ProcessMatch(matches[i])) selected.push_back(&matches[i]);
    show(i + 1);
  }
  return selected;
}

// The form of chunk k (counted from 0) of the selection.
std::string ChunkForm(const std::vector<const MatchStatistics*>& selected, size_t k, const Player& player) {
  const size_t first = k * kChunkSize;
  const size_t count = std::min(selected.size() - first, kChunkSize);
  const std::span<const MatchStatistics* const> chunk(selected);
  return EncodeUploadForm(player.Name, player.Id, chunk.subspan(first, count));
}

// A chunk that could not be sent or answered: the failure's own words.
void ReportUploadFailure(const Platform::HttpError& e) {
  Helper::Print(u"Upload Failed! Reason:\r\n" + ConsoleSafe(Platform::Utf8ToUtf16(e.what())));
}

// Sends one chunk's form; empty when sending failed, which is then reported.
std::optional<Platform::HttpClient::PendingRequest> StartChunk(std::string form) {
  try {
    Platform::ConsoleFlush();
    // A 200 answer is judged by its status alone: its body is not read.
    return Program::UploadClient().StartPostForm(Address(kUploadPath), std::move(form),
                                                 {.MaxBytes = kShownBodyLimit, .SkipBodyOf200 = true});
  } catch (const Platform::HttpError& e) {
    ReportUploadFailure(e);
    return std::nullopt;
  }
}

// Waits for a chunk's answer and reports it; whatever fails is reported and
// the run goes on.
void FinishChunk(Platform::HttpClient::PendingRequest& request) {
  try {
    const Platform::HttpResponse response = request.Finish();
    if (response.StatusCode == 200) {
      Helper::Print(u"Upload Success!");
    } else {
      Helper::Print(u"Upload Failed! Reason:\r\n" + ConsoleSafe(response.ReasonPhrase) + u"|" +
                    ConsoleSafe(response.BodyText()));
    }
  } catch (const Platform::HttpError& e) {
    ReportUploadFailure(e);
  }
}

// Chunks of at most kChunkSize in the selection's order, each sent once; a
// failed chunk does not stop the next. The next chunk's form is built while
// the server works on the one sent, and is sent only after that request has
// ended and its result and the next announcement are shown.
void UploadInChunks(const std::vector<const MatchStatistics*>& selected, const Player& player) {
  const size_t chunks = (selected.size() + kChunkSize - 1) / kChunkSize;
  if (chunks == 0) return;
  Helper::Print(u"Uploading datas(1/" + Number(chunks) + u")");
  std::optional<Platform::HttpClient::PendingRequest> pending = StartChunk(ChunkForm(selected, 0, player));
  for (size_t k = 1; k <= chunks; ++k) {
    std::string next;
    if (k < chunks) next = ChunkForm(selected, k, player);
    if (pending) FinishChunk(*pending);
    pending.reset();
    if (k == chunks) break;
    Helper::Print(u"Uploading datas(" + Number(k + 1) + u"/" + Number(chunks) + u")");
    pending = StartChunk(std::move(next));
  }
}

// Every kept match counts as handled, whatever the uploads did. The file is
// replaced atomically, so a crash leaves the old number or the new.
void SaveProgress(size_t n) {
  try {
    Platform::WriteFileAtomically(Program::UploadConfigPath(), Platform::Utf16ToUtf8(Number(n)));
  } catch (const Platform::FileError& e) {
    throw RunFailure("Can't write the progress file uploadcfg.dat", e);
  }
}

}  // namespace

Platform::NamedMutex& Program::UploadMutex() {
  static Platform::NamedMutex mutex(kMutexName, RunSettings::Current().LockFolder);
  return mutex;
}

Platform::HttpClient& Program::UploadClient() {
  static Platform::HttpClient client(RunSettings::Current().CaBundle);
  return client;
}

const std::u16string& Program::UploadConfigPath() {
  static const std::u16string path = Platform::JoinPath(Helper::BasePath(), u"uploadcfg.dat");
  return path;
}

int Program::Main() {
  // Status lines may wait for the next request, command, key wait or end
  // of the process, whichever comes first, and are shown together then.
  Platform::ConsoleBatchLines();
  try {
    UploadClient().SetTimeout(kHttpTimeout);
    Process();
  } catch (const std::exception& e) {
    Helper::Print(ConsoleSafe(Platform::Utf8ToUtf16(e.what())));
  }
  Platform::ConsoleWriteLine(u"Press any key exit!");
  Platform::ConsoleWaitKey();
  return 0;
}

void Program::Process() {
  if (!TakeSingleInstance()) return;
  CheckForNewerVersion();
  if (!FindGameFolder()) return;
  EnsureProgressFile();
  const std::optional<Player> player = FindPlayer();
  if (!player) return;
  if (!FindGameFiles()) return;

  std::vector<MatchStatistics> matches = LoadMatches();
  if (matches.empty()) {
    // Nothing to do: the progress file is neither read nor written.
    Helper::Print(u"Can't found gameplay history!");
    UploadMutex().Release();
    return;
  }
  const std::vector<const MatchStatistics*> selected = SelectMatches(matches, StartPosition(matches.size()));
  UploadInChunks(selected, *player);
  SaveProgress(matches.size());
  UploadMutex().Release();
}

}  // namespace Quorvik
