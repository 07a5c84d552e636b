// A server that answers more than anyone asked for: endless or huge bodies,
// text that would move the cursor. Whatever it sends, the run keeps its
// memory bounded, ends in bounded time with its message, and an upload
// answered that way is followed by the next chunk and the progress file.
// The executable runs in a temporary game folder against the stand-in
// ranking server.

#include <gtest/gtest.h>

#include <set>

#include "support/game_folder.h"
#include "support/ranking_server.h"

namespace {

using nlohmann::json;
using TestSupport::ExpectLines;
using TestSupport::GameFolder;
using TestSupport::KeptMatch;
using TestSupport::KeptMatches;
using TestSupport::kRunEnd;
using TestSupport::kRunHead;
using TestSupport::kUploadFailed;
using TestSupport::kUploadSuccess;
using TestSupport::Lines;
using TestSupport::NicknameLines;
using TestSupport::RankingServer;
using TestSupport::RunResult;
using TestSupport::Uploading;
using TestSupport::operator+;

// 201 kept matches, all selected: two chunks, so that the answer to the
// first decides nothing about the second being sent.
constexpr int kMatches = 201;
// What the program shows of a failed upload's body, and the longest
// version answer it takes.
constexpr size_t kShownBody = 64 * 1024;
constexpr size_t kVersionLimit = 64 * 1024;
// How much more than a run with ordinary answers a run may hold at its
// peak. Keeping a hostile body whole costs hundreds of megabytes; the
// bounded reads cost a few hundred kilobytes.
constexpr long kMarginKiB = 32 * 1024;

const std::string kTooLarge = "[t] Checking update failed: the server's answer is too large (more than " +
                              std::to_string(kVersionLimit) + " bytes)";
const Lines kTooLargeEnd = {kTooLarge, "Press any key exit!"};

struct HostileCase {
  const char* Name;
  json VersionAnswer;  // null: the ordinary version text
  json FirstUpload;    // the answer to the first chunk (the second gets 200)
  bool EndsAtVersion;  // the run ends at the version check
  Lines Shown;         // the lines of the first chunk's answer, or all after "Checking update..."
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.Name; }

class HostileServer : public ::testing::TestWithParam<HostileCase> {
 protected:
  // One run in a game folder of its own, with kMatches kept matches.
  static RunResult RunIn(GameFolder& folder) {
    folder.PrepareUploadRun(KeptMatches(kMatches));
    return folder.Run();
  }
};

TEST_P(HostileServer, BoundedAndTheRunGoesOn) {
  const HostileCase& c = GetParam();

  // The same run with ordinary answers, for the memory it takes.
  RankingServer plainServer;
  GameFolder plainFolder(plainServer.BaseUrl());
  const RunResult plain = RunIn(plainFolder);
  ASSERT_EQ(plain.ExitCode, 0);
  ASSERT_GT(plain.PeakMemoryKiB, 0);

  RankingServer server;
  if (!c.VersionAnswer.is_null()) server.SetVersionAnswer(c.VersionAnswer);
  server.SetUploadAnswers({c.FirstUpload, {{"status", 200}}});
  GameFolder folder(server.BaseUrl());
  const RunResult r = RunIn(folder);
  EXPECT_FALSE(r.TimedOut);
  EXPECT_EQ(r.ExitCode, 0);
  const auto uploads = server.RequestsTo("/ZoREzuzov/Upload");
  if (c.EndsAtVersion) {
    ExpectLines(r.Lines, Lines{"[t] Checking update..."} + c.Shown);
    EXPECT_TRUE(uploads.empty());
    EXPECT_EQ(folder.Progress(), std::nullopt) << "the version check comes before the progress file";
  } else {
    ExpectLines(r.Lines, kRunHead + NicknameLines(0, kMatches) + Uploading(1, 2) + c.Shown + Uploading(2, 2) +
                             kUploadSuccess + kRunEnd);
    EXPECT_EQ(uploads.size(), 2u) << "the second chunk follows the first";
    EXPECT_EQ(folder.Progress(), std::to_string(kMatches));
  }
  EXPECT_LE(r.PeakMemoryKiB, plain.PeakMemoryKiB + kMarginKiB)
      << "peak " << r.PeakMemoryKiB << " KiB, with ordinary answers " << plain.PeakMemoryKiB << " KiB";
}

const std::string kShownX(kShownBody, 'x');

INSTANTIATE_TEST_SUITE_P(
    Answers, HostileServer,
    ::testing::Values(
        HostileCase{"VersionEndless", {{"status", 200}, {"endless", true}}, {{"status", 200}}, true, kTooLargeEnd},
        HostileCase{
            "VersionHundredMegabytes", {{"status", 200}, {"fill", 100 << 20}}, {{"status", 200}}, true, kTooLargeEnd},
        HostileCase{"VersionOneByteTooLarge",
                    {{"status", 200}, {"fill", kVersionLimit + 1}},
                    {{"status", 200}},
                    true,
                    kTooLargeEnd},
        HostileCase{"UploadOkEndless", nullptr, {{"status", 200}, {"endless", true}}, false, kUploadSuccess},
        HostileCase{"UploadOkHundredMegabytes", nullptr, {{"status", 200}, {"fill", 100 << 20}}, false, kUploadSuccess},
        HostileCase{"UploadFailedHundredMegabytes",
                    nullptr,
                    {{"status", 500}, {"fill", 100 << 20}},
                    false,
                    kUploadFailed + Lines{"Internal Server Error|" + kShownX}},
        HostileCase{"UploadFailedEndless",
                    nullptr,
                    {{"status", 503}, {"reason", "Busy"}, {"endless", true}},
                    false,
                    kUploadFailed + Lines{"Busy|" + kShownX}},
        HostileCase{"UploadFailedBodyAtTheLimit",
                    nullptr,
                    {{"status", 400}, {"reason", "Bad"}, {"fill", kShownBody}},
                    false,
                    kUploadFailed + Lines{"Bad|" + kShownX}},
        HostileCase{"UploadFailedLoneCarriageReturn",
                    nullptr,
                    {{"status", 400}, {"reason", "Bad\rUpload Success!"}, {"body", "x\rUpload Success!"}},
                    false,
                    kUploadFailed + Lines{"Bad?Upload Success!|x?Upload Success!"}},
        HostileCase{"VersionLoneCarriageReturn",
                    {{"status", 200}, {"body", "9.9\rUpload Success!"}},
                    {{"status", 200}},
                    true,
                    {"[t] Have a new version: 9.9?Upload Success!", "Press any key to open the browser download."}}),
    [](const auto& test) { return std::string(test.param.Name); });

// The requests carry what they need and nothing of the client's own: no
// Accept, no User-Agent, no Expect.
TEST(HostileServerRequests, CarryOnlyWhatTheyNeed) {
  RankingServer server;
  server.SetVersionAnswer({{"status", 200}, {"body", "1.0.1.1-20240731"}, {"headers", {{"Set-Cookie", "s=1"}}}});
  GameFolder folder(server.BaseUrl());
  folder.PrepareUploadRun({KeptMatch(1)});
  ASSERT_EQ(folder.Run().ExitCode, 0);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  auto names = [](const json& request) {
    std::set<std::string> out;
    for (const auto& h : request["headers"]) {
      std::string name = h[0].get<std::string>();
      for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      out.insert(name);
    }
    return out;
  };
  EXPECT_EQ(names(requests[0]), (std::set<std::string>{"host"}));
  EXPECT_EQ(names(requests[1]), (std::set<std::string>{"host", "content-type", "content-length", "cookie"}));
}

}  // namespace
