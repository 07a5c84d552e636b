// The run from the database on, end to end: the progress file, the
// selection and cleaning of matches, the chunks, the server's answers and
// what travels in the form. The executable runs in a temporary game folder
// against the stand-in ranking server.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <numeric>

#include "support/game_folder.h"
#include "support/ranking_server.h"

namespace {

using nlohmann::json;
using TestSupport::DscoreMatch;
using TestSupport::DscorePlayer;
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
using TestSupport::UploadedGameIds;
using TestSupport::Uploading;
using TestSupport::operator+;

// The identity the stand-in commands give with their default values: the
// first six hexadecimal digits of the SHA-1 of
// "BFEBFBFF000906EAQV7H2K9L3M S-1-5-21-3623811015-3361044348-30300820".
constexpr char kIdentity[] = "3863a2";

// Both ends are included, so Ids(201, 400) holds 200 numbers and Ids(3, 3) holds one. The lower
// bound for to is from - 1, which gives an empty list; below that the negative count wraps to a
// huge size_t.
std::vector<int> Ids(int from, int to) {
  std::vector<int> ids(static_cast<size_t>(to - from + 1));
  std::iota(ids.begin(), ids.end(), from);
  return ids;
}

// GoogleTest builds a new fixture object for each test, so recorded requests and the progress file
// never carry over from one test to another. A second run inside one test does see them.
class RunUpload : public ::testing::Test {
 protected:
  // The default name is the one KeptMatch gives its local player, as the exact form below shows.
  // Tests about the name itself pass another.
  void Prepare(const std::vector<DscoreMatch>& matches, const std::string& playerName = "Big Fox") {
    folder_.PrepareUploadRun(matches, playerName);
  }
  // Filtering by path leaves out the update check, which a run sends to the same server before its
  // uploads.
  std::vector<json> Uploads() const { return server_.RequestsTo("/ZoREzuzov/Upload"); }

  // Must stay declared before folder_: members are initialised in declaration order, and folder_
  // takes this server's address in its initialiser.
  RankingServer server_;
  GameFolder folder_{server_.BaseUrl()};
};

// ---------------------------------------------------------------------------
// The progress file, with three kept matches that are all selected.

struct ProgressCase {
  // Becomes the suffix of the test's name, so it must be unique within the suite and hold only
  // letters, digits and underscores.
  const char* Name;
  // No file and an empty file are different cases: the first starts from 0, the second ends the
  // run with an error.
  std::optional<std::string> Stored;  // none: no file
  // Counts the kept matches already dealt with, which is also the index of the first one to
  // handle: 1 of 3 leaves games 2 and 3.
  int Start;                          // -1: the run ends at the progress file
  // Held without the "[t] " prefix, which the test adds. Stays empty when Start is 0 or more.
  std::string Failure;                // then: the status line
  // Compared byte for byte. A successful run stores the bare number, so "0\r\n" becomes "3"
  // without a line end; a refused file keeps the text it had.
  std::string After;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages; without it
// the parameter would be printed as raw bytes.
void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.Name; }

// RunUpload already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RunUploadProgress : public RunUpload, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(RunUploadProgress, StartsWhereTheFileSays) {
  const ProgressCase& c = GetParam();
  Prepare(KeptMatches(3));
  if (c.Stored) folder_.WriteProgress(*c.Stored);
  const RunResult r = folder_.Run();
  // The exit code is 0 even when the progress file is refused, so only the status lines tell the
  // two outcomes apart.
  EXPECT_EQ(r.ExitCode, 0);
  if (c.Start < 0) {
    ExpectLines(r.Lines, kRunHead + Lines{"[t] " + c.Failure} + kRunEnd);
    EXPECT_TRUE(Uploads().empty());
  } else {
    // At most three matches remain, which fit in one chunk, hence "1 of 1". With Start equal to 3
    // nothing remains and no upload line may appear.
    const Lines upload = c.Start < 3 ? Uploading(1, 1) + kUploadSuccess : Lines{};
    ExpectLines(r.Lines, kRunHead + NicknameLines(static_cast<size_t>(c.Start), 3) + upload + kRunEnd);
    const auto uploaded = UploadedGameIds(Uploads());
    if (c.Start < 3) {
      // One inner list stands for one request. Start 2 gives Ids(3, 3), so a single chunk holding
      // game 3.
      EXPECT_EQ(uploaded, std::vector<std::vector<int>>{Ids(c.Start + 1, 3)});
    } else {
      EXPECT_TRUE(uploaded.empty());
    }
  }
  // Checked on both paths. A usable file ends at the total, 3, wherever the run started.
  EXPECT_EQ(folder_.Progress(), c.After);
}

// A number above the count or below zero restarts from 0, while one equal to the count is accepted
// and leaves nothing to send. The literals need care: "\xBF" and "2" are split because a
// hexadecimal escape would swallow the digit, and strings with NULs carry an explicit length, as
// in the four bytes FF FE 32 00, where a plain literal would stop at the first NUL. 2147483648 is
// one more than the largest 32-bit signed value.
INSTANTIATE_TEST_SUITE_P(
    Files, RunUploadProgress,
    ::testing::Values(ProgressCase{"Missing", std::nullopt, 0, "", "3"},
                      ProgressCase{"ZeroAsCreated", "0\r\n", 0, "", "3"}, ProgressCase{"One", "1", 1, "", "3"},
                      ProgressCase{"EqualToTheCount", "3\r\n", 3, "", "3"},
                      ProgressCase{"GreaterThanTheCount", "7", 0, "", "3"}, ProgressCase{"Negative", "-5", 0, "", "3"},
                      ProgressCase{"BlanksAndSign", " \t+2 \r\n", 2, "", "3"},
                      ProgressCase{"Utf8Mark",
                                   "\xEF\xBB\xBF"
                                   "2",
                                   2, "", "3"},
                      ProgressCase{"Utf16Mark",
                                   std::string("\xFF\xFE"
                                               "2\0",
                                               4),
                                   2, "", "3"},
                      ProgressCase{"TrailingNuls", std::string("2\0\0", 3), 2, "", "3"},
                      ProgressCase{"NotANumber", "abc", -1,
                                   "Can't use the progress file uploadcfg.dat: it does not hold a number", "abc"},
                      ProgressCase{"Empty", "", -1,
                                   "Can't use the progress file uploadcfg.dat: it does not hold a number", ""},
                      ProgressCase{"DecimalPoint", "1.0", -1,
                                   "Can't use the progress file uploadcfg.dat: it does not hold a number", "1.0"},
                      ProgressCase{"OutOfRange", "2147483648", -1,
                                   "Can't use the progress file uploadcfg.dat: its number is outside the 32-bit range",
                                   "2147483648"}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST_F(RunUpload, NoKeptMatchLeavesTheProgressFileAlone) {
  DscoreMatch aiOnly = KeptMatch(1);
  aiOnly.Players[0].IsAI = true;  // a local AI player does not make the match kept
  Prepare({aiOnly});
  // With no kept match, a rewrite would be expected to store 0, so 7 makes any write visible.
  folder_.WriteProgress("7");
  const RunResult r = folder_.Run();
  EXPECT_EQ(r.ExitCode, 0);
  ExpectLines(r.Lines, kRunHead + Lines{"[t] Can't found gameplay history!"} + kRunEnd);
  EXPECT_EQ(folder_.Progress(), "7");
  EXPECT_TRUE(Uploads().empty());
}

// The upload comes before the progress is stored, so the success line is still expected, followed
// by the write error and the normal end of the run.
TEST_F(RunUpload, ProgressFileThatCannotBeReplacedEndsTheRun) {
  Prepare(KeptMatches(1));
  folder_.WriteProgress("0\r\n");
  // The temporary file beside it cannot be made.
  std::filesystem::create_directory(folder_.Path() / "uploadcfg.dat.tmp");
  const RunResult r = folder_.Run();
  EXPECT_EQ(r.ExitCode, 0);
  // The last status line is written as a pattern, with its brackets escaped, because the reason
  // after the colon comes from the system and is not fixed.
  ExpectLines(r.Lines, kRunHead + NicknameLines(0, 1) + Uploading(1, 1) + kUploadSuccess +
                           Lines{"re:\\[t\\] Can't write the progress file uploadcfg.dat: .+"} + kRunEnd);
  // The old bytes survive whole, line end included. A later run would therefore start from 0 and
  // send the match again.
  EXPECT_EQ(folder_.Progress(), "0\r\n");
}

// ---------------------------------------------------------------------------
// Selection and cleaning.

TEST_F(RunUpload, SelectionThresholds) {
  // The arguments are game id, kills of the local player and length in seconds. Game 1 fails at
  // 179 seconds and game 2 passes at 180. Game 3 passes on the AI's 20 kills although the local
  // player has 3. Game 4 fails for want of completion despite 30 kills. Game 5 has nobody above
  // 19, and game 6 passes on another human's 20.
  std::vector<DscoreMatch> matches = {KeptMatch(1, 25, 179), KeptMatch(2, 25, 180), KeptMatch(3, 3, 600),
                                      KeptMatch(4, 30, 600), KeptMatch(5, 19, 600), KeptMatch(6, 2, 600)};
  DscorePlayer ai;
  ai.Name = u"AI";
  ai.IsAI = true;
  ai.Kills = 20;
  // The vector counts from 0 and the game ids from 1, so entry 2 is game 3.
  matches[2].Players.push_back(ai);  // only an AI player reaches 20
  matches[3].SawCompletion = false;
  DscorePlayer other;
  other.Name = u"Other";
  other.Kills = 19;
  matches[4].Players.push_back(other);
  // push_back has already copied the player into game 5, so raising the kills here changes only
  // what game 6 receives.
  other.Kills = 20;
  matches[5].Players.push_back(other);  // another human reaches 20
  Prepare(matches);
  const RunResult r = folder_.Run();
  // Progress lines are expected for all six kept matches, as they are shown for matches that are
  // not selected too.
  ExpectLines(r.Lines, kRunHead + NicknameLines(0, 6) + Uploading(1, 1) + kUploadSuccess + kRunEnd);
  EXPECT_EQ(UploadedGameIds(Uploads()), (std::vector<std::vector<int>>{{2, 3, 6}}));
  // The progress counts kept matches, not uploaded ones: 6 although three were sent. Unselected
  // matches are thus not looked at again.
  EXPECT_EQ(folder_.Progress(), "6");
}

TEST_F(RunUpload, NamesVersionAndModeAreCleanedBeforeUpload) {
  DscoreMatch m = KeptMatch(1);
  // Eight bytes with NULs at the start, in the middle and at the end; all of them must go, leaving
  // "1.2". The pieces are separate literals because "\0" followed directly by a digit would be
  // read as one octal escape.
  m.GameVersion = std::string(
      "\0"
      "1.\0"
      "2\0\0\0",
      8);
  m.Players[0].Name = u"Big Fox_";
  // The expected results fix the order of the cleaning steps. An empty name becomes
  // "nullnameplayer". Trailing underscores are dropped but the first character stays, so "__"
  // gives "_" and "a___" gives "a". Backslashes are removed last: "a_\" keeps its underscore,
  // which was not at the end when underscores were trimmed, and a name of two backslashes ends up
  // empty without being replaced.
  for (const char16_t* name : {u"", u"_", u"__", u"a___", u"a\\b", u"a_\\", u"\\\\", u"\u00e9t\u00e9"}) {
    DscorePlayer p;
    p.Name = name;
    m.Players.push_back(p);
  }
  DscoreMatch other = KeptMatch(2);
  other.GameMode = u"Unknown Mode";
  Prepare({m, other}, "Big Fox_");
  folder_.Run();
  const auto uploads = Uploads();
  // Must be an ASSERT, since the lines below index the first upload and would read past an empty
  // vector.
  ASSERT_EQ(uploads.size(), 1u);
  const auto form = TestSupport::FormOf(uploads[0]);
  ASSERT_EQ(form.size(), 3u);
  EXPECT_EQ(form[0], (std::pair<std::string, std::string>{"name", "Big Fox_"})) << "the form's name is not cleaned";
  // The form's fields come in the order name, id, json, so index 2 is the match array.
  const json sent = json::parse(form[2].second);
  std::vector<std::string> names;
  for (const auto& p : sent[0]["Players"]) names.push_back(p["Name"]);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Big Fox", "nullnameplayer", "_", "_", "a", "ab", "a_", "", "\u00e9t\u00e9"}));
  EXPECT_EQ(sent[0]["GameVersion"], "1.2");
  EXPECT_EQ(sent[0]["GameMode"], "\u5E38\u89C4\u4F5C\u6218");
  // This mode text is expected to pass through unchanged.
  EXPECT_EQ(sent[1]["GameMode"], "Unknown Mode");
}

// ---------------------------------------------------------------------------
// Chunks.

struct ChunkCase {
  const char* Name;
  // Number of matches that qualify for upload; the test adds one more that is kept but does not
  // qualify.
  int Selected;
  // Expected chunk sizes in sending order. They add up to Selected, and an empty list means no
  // upload request at all.
  std::vector<int> Sizes;
};

void PrintTo(const ChunkCase& c, std::ostream* os) { *os << c.Name; }

class RunUploadChunks : public RunUpload, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(RunUploadChunks, AtMostTwoHundredPerChunkInOrder) {
  const ChunkCase& c = GetParam();
  std::vector<DscoreMatch> matches = KeptMatches(c.Selected);
  // Its 0 kills keep it out of every chunk, yet it counts as kept. With Selected 0 it is the only
  // match, so the run has a history to go through and differs from the one that reports none.
  matches.push_back(KeptMatch(9999, 0, 600));  // kept, never selected
  Prepare(matches);
  const RunResult r = folder_.Run();
  const size_t n = matches.size();
  Lines uploads;
  for (size_t k = 1; k <= c.Sizes.size(); ++k) uploads = uploads + Uploading(k, c.Sizes.size()) + kUploadSuccess;
  ExpectLines(r.Lines, kRunHead + NicknameLines(0, n) + uploads + kRunEnd);
  std::vector<std::vector<int>> expected;
  int next = 1;
  // Turns sizes into id ranges: 200, 200, 1 becomes 1 to 200, 201 to 400 and 401 alone. This
  // relies on KeptMatches numbering its games from 1.
  for (int size : c.Sizes) {
    expected.push_back(Ids(next, next + size - 1));
    next += size;
  }
  EXPECT_EQ(UploadedGameIds(Uploads()), expected);
  // Includes the unselected last match, so 401 selected matches store 402.
  EXPECT_EQ(folder_.Progress(), std::to_string(n));
}

// 200 and 400 are exact multiples, which must not produce an extra empty chunk; 401 leaves a last
// chunk of one.
INSTANTIATE_TEST_SUITE_P(Sizes, RunUploadChunks,
                         ::testing::Values(ChunkCase{"None", 0, {}}, ChunkCase{"One", 1, {1}},
                                           ChunkCase{"TwoHundred", 200, {200}},
                                           ChunkCase{"FourHundred", 400, {200, 200}},
                                           ChunkCase{"FourHundredAndOne", 401, {200, 200, 1}}),
                         [](const auto& test) { return std::string(test.param.Name); });

// ---------------------------------------------------------------------------
// The server's answers to an upload.

struct AnswerCase {
  const char* Name;
  json Answer;
  // The lines expected right after the upload is announced, success or failure line included.
  Lines Shown;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.Name; }

class RunUploadAnswer : public RunUpload, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(RunUploadAnswer, ReportedAndTheRunGoesOn) {
  const AnswerCase& c = GetParam();
  // One answer is enough, because two matches fit in one chunk.
  server_.SetUploadAnswers({c.Answer});
  Prepare(KeptMatches(2));
  const RunResult r = folder_.Run();
  EXPECT_EQ(r.ExitCode, 0);
  ExpectLines(r.Lines, kRunHead + NicknameLines(0, 2) + Uploading(1, 1) + c.Shown + kRunEnd);
  // Exactly one request, also after an error or a dropped connection: a failed upload is not
  // retried.
  EXPECT_EQ(Uploads().size(), 1u);
  EXPECT_EQ(folder_.Progress(), "2") << "the progress is stored whatever the upload did";
}

// Only status 200 is a success; 201 and 202 are reported as failures. A failure shows reason|body,
// and the bar stays when either side is empty. Escape, bell and delete characters each become "?",
// so "Bad\x1b[2J" is shown as "Bad?[2J" and cannot steer the terminal. An unknown character set
// does not matter on a 200, but on a failure its message takes the place of the whole reason|body
// line. The Latin-1 body is given in base64 because a JSON string cannot carry bytes that are not
// UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Answers, RunUploadAnswer,
    ::testing::Values(
        AnswerCase{"Ok", {{"status", 200}, {"body", "thanks"}}, kUploadSuccess},
        AnswerCase{
            "OkWithUnreadableBody", {{"status", 200}, {"content_type", "text/plain; charset=no-such"}}, kUploadSuccess},
        AnswerCase{"CreatedIsAFailure",
                   {{"status", 201}, {"reason", "Created"}, {"body", "saved"}},
                   kUploadFailed + Lines{"Created|saved"}},
        AnswerCase{"EmptyBody", {{"status", 500}}, kUploadFailed + Lines{"Internal Server Error|"}},
        AnswerCase{
            "NoPhrase", {{"status", 202}, {"reason", nullptr}, {"body", "queued"}}, kUploadFailed + Lines{"|queued"}},
        AnswerCase{"BodyInItsCharset",
                   {{"status", 409},
                    {"reason", "Conflict"},
                    {"content_type", "text/plain; charset=iso-8859-1"},
                    {"body_base64", "Y2Fm6Q=="}},
                   kUploadFailed + Lines{"Conflict|caf\u00e9"}},
        AnswerCase{"BodyOfSeveralLines",
                   {{"status", 400}, {"reason", "Bad"}, {"body", "one\r\ntwo"}},
                   kUploadFailed + Lines{"Bad|one", "two"}},
        AnswerCase{"ControlCharacters",
                   {{"status", 400}, {"reason", "Bad\x1b[2J"}, {"body", "x\x1b]0;owned\x07y\x7f"}},
                   kUploadFailed + Lines{"Bad?[2J|x?]0;owned?y?"}},
        AnswerCase{
            "UnknownCharset",
            {{"status", 400}, {"content_type", "text/plain; charset=no-such"}},
            kUploadFailed + Lines{"The character set 'no-such' named by the answer's content type is not supported."}},
        AnswerCase{"NoAnswer", {{"drop", true}}, kUploadFailed + Lines{"Empty reply from server"}}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST_F(RunUpload, FailedChunkDoesNotStopTheNext) {
  // Answers are used in order, one per upload. Two are set for three chunks, and the third chunk
  // is still expected to succeed.
  server_.SetUploadAnswers({{{"status", 500}, {"reason", "Oops"}, {"body", "bad"}}, {{"status", 200}}});
  Prepare(KeptMatches(401));
  const RunResult r = folder_.Run();
  ExpectLines(r.Lines, kRunHead + NicknameLines(0, 401) + Uploading(1, 3) + kUploadFailed + Lines{"Oops|bad"} +
                           Uploading(2, 3) + kUploadSuccess + Uploading(3, 3) + kUploadSuccess + kRunEnd);
  // The server records a request whatever it answers, so the failed first chunk is listed as well.
  EXPECT_EQ(UploadedGameIds(Uploads()), (std::vector<std::vector<int>>{Ids(1, 200), Ids(201, 400), {401}}));
  EXPECT_EQ(folder_.Progress(), "401");
  // The next run starts after them: the failed chunk is not sent again.
  const RunResult again = folder_.Run();
  // Start and total are both 401, so no match is left and no upload is announced.
  ExpectLines(again.Lines, kRunHead + NicknameLines(401, 401) + kRunEnd);
  // The server's record spans both runs, so 3 means that the second one sent nothing.
  EXPECT_EQ(Uploads().size(), 3u);
}

// ---------------------------------------------------------------------------
// What travels.

TEST_F(RunUpload, FormOfOneChunkExactly) {
  // The version answer sets a cookie; the one cookie store sends it back.
  server_.SetVersionAnswer({{"status", 200}, {"body", "1.0.1.1-20240731"}, {"headers", {{"Set-Cookie", "s=1"}}}});
  DscoreMatch m = KeptMatch(7);
  m.MapName = u"North & South";
  Prepare({m});
  folder_.Run();
  const auto uploads = Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0]["method"], "POST");
  EXPECT_EQ(TestSupport::HeaderOf(uploads[0], "Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(TestSupport::HeaderOf(uploads[0], "Cookie"), "s=1");
  const std::string chunkJson =
      "[{\"AverageFPS\":0,\"DateAndTime\":\"2024-07-30T02:05:00Z\",\"GameID\":7,"
      "\"GameMode\":\"\\u5E38\\u89C4\\u4F5C\\u6218\",\"GameVersion\":\"1.2\",\"LengthInSeconds\":600,"
      "\"MapIsCoop\":false,\"MapName\":\"North \\u0026 South\",\"NumberOfHumanPlayers\":1,\"SawCompletion\":true,"
      "\"IsValidForStar\":true,\"Players\":[{\"Name\":\"Big Fox\",\"Kills\":25,\"Losses\":0,\"Economy\":0,"
      "\"Score\":0,\"Side\":0,\"Team\":0,\"AILevel\":0,\"SawEnd\":false,\"WasSpectator\":false,\"Won\":false,"
      "\"IsLocalPlayer\":true,\"IsAI\":false,\"Color\":0}]}]";
  // The same, encoded: letters, digits and - . _ ~ as they are, the rest
  // percent-encoded.
  const std::string encodedJson =
      "%5B%7B%22AverageFPS%22%3A0%2C%22DateAndTime%22%3A%222024-07-30T02%3A05%3A00Z%22%2C%22GameID%22%3A7%2C"
      "%22GameMode%22%3A%22%5Cu5E38%5Cu89C4%5Cu4F5C%5Cu6218%22%2C%22GameVersion%22%3A%221.2%22%2C"
      "%22LengthInSeconds%22%3A600%2C%22MapIsCoop%22%3Afalse%2C%22MapName%22%3A%22North+%5Cu0026+South%22%2C"
      "%22NumberOfHumanPlayers%22%3A1%2C%22SawCompletion%22%3Atrue%2C%22IsValidForStar%22%3Atrue%2C"
      "%22Players%22%3A%5B%7B%22Name%22%3A%22Big+Fox%22%2C%22Kills%22%3A25%2C%22Losses%22%3A0%2C"
      "%22Economy%22%3A0%2C%22Score%22%3A0%2C%22Side%22%3A0%2C%22Team%22%3A0%2C%22AILevel%22%3A0%2C"
      "%22SawEnd%22%3Afalse%2C%22WasSpectator%22%3Afalse%2C%22Won%22%3Afalse%2C%22IsLocalPlayer%22%3Atrue%2C"
      "%22IsAI%22%3Afalse%2C%22Color%22%3A0%7D%5D%7D%5D";
  EXPECT_EQ(uploads[0]["body"], std::string("name=Big+Fox&id=") + kIdentity + "&json=" + encodedJson);
  // Decoding the body again checks that the two expected texts above agree with each other.
  EXPECT_EQ(TestSupport::FormOf(uploads[0]), (std::vector<std::pair<std::string, std::string>>{
                                                 {"name", "Big Fox"}, {"id", kIdentity}, {"json", chunkJson}}));
}

// Under every zone and locale of the test runs (the suite's name says so),
// a whole run shows the same lines and sends the same text: a UTC match
// date, digits without group separators, the same form.
class RunLocalized : public RunUpload {};

TEST_F(RunLocalized, WholeRunIsTheSameEverywhere) {
  // Id, kills and length are all large enough for a locale to put group separators into them,
  // which would show up in the JSON.
  DscoreMatch m = KeptMatch(1234567, 1000000, 100000);
  // A negative number also covers the minus sign, which some locales write differently.
  m.Players[0].Score = -1234567;
  Prepare({m, KeptMatch(2, 0)});
  // A signed zero with a line end must still be read as 0 under each locale.
  folder_.WriteProgress("+0\r\n");
  const RunResult r = folder_.Run();
  ExpectLines(r.Lines, kRunHead + NicknameLines(0, 2) + Uploading(1, 1) + kUploadSuccess + kRunEnd);
  const auto uploads = Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  // Parsing is a check in itself: a separator inside a number would make the text invalid JSON or
  // change the value.
  const json sent = json::parse(TestSupport::FormOf(uploads[0])[2].second);
  EXPECT_EQ(sent[0]["DateAndTime"], "2024-07-30T02:05:00Z");
  EXPECT_EQ(sent[0]["GameID"], 1234567);
  EXPECT_EQ(sent[0]["LengthInSeconds"], 100000);
  EXPECT_EQ(sent[0]["Players"][0]["Kills"], 1000000);
  EXPECT_EQ(sent[0]["Players"][0]["Score"], -1234567);
  // Both matches count, although the one with 0 kills is not selected.
  EXPECT_EQ(folder_.Progress(), "2");
}

struct NameEncodingCase {
  const char* Name;
  std::string PlayerName;  // as spawn.ini holds it (UTF-8)
  // The form encoding of the name's UTF-8 bytes, with upper-case hexadecimal digits.
  std::string Encoded;
};

void PrintTo(const NameEncodingCase& c, std::ostream* os) { *os << c.Name; }

class RunUploadNameEncoding : public RunUpload, public ::testing::WithParamInterface<NameEncodingCase> {};

TEST_P(RunUploadNameEncoding, PlayerNameTravelsEncoded) {
  // The name given here differs from the match's local player in most cases, and the upload is
  // still expected.
  Prepare(KeptMatches(1), GetParam().PlayerName);
  folder_.Run();
  const auto uploads = Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  const std::string body = uploads[0]["body"];
  // Cutting at the first "&id=" is exact, because an ampersand in the name itself travels as %26.
  EXPECT_EQ(body.substr(0, body.find("&id=")), "name=" + GetParam().Encoded);
  // The decoded name must equal the original, which shows that nothing is lost or encoded twice.
  EXPECT_EQ(TestSupport::FormOf(uploads[0])[0].second, GetParam().PlayerName);
}

// A plus sign must become %2B, since a bare one decodes to a blank. The last name is a surrogate
// pair in UTF-16 but one character of four UTF-8 bytes; encoding each half by itself would give
// different bytes.
INSTANTIATE_TEST_SUITE_P(Names, RunUploadNameEncoding,
                         ::testing::Values(NameEncodingCase{"Blank", "Big Fox", "Big+Fox"},
                                           NameEncodingCase{"Plus", "A+B", "A%2BB"},
                                           NameEncodingCase{"PerCent", "100%", "100%25"},
                                           NameEncodingCase{"Unreserved", "a-b.c_d~e", "a-b.c_d~e"},
                                           NameEncodingCase{"Reserved", "x&y=z?", "x%26y%3Dz%3F"},
                                           NameEncodingCase{"Accented", "\u00e9", "%C3%A9"},
                                           NameEncodingCase{"Chinese", "\u5E38\u89C4", "%E5%B8%B8%E8%A7%84"},
                                           NameEncodingCase{"OutsideTheBasicPlane", "\U0001F600", "%F0%9F%98%80"}),
                         [](const auto& test) { return std::string(test.param.Name); });

// ---------------------------------------------------------------------------
// Status lines may reach the console together, but none waits past the next
// request: when a request arrives, the console the program writes to (here a
// file, which the server reads at that moment) ends with the line that
// announced it. The program writes nothing between handing its lines over
// and sending, so this holds whatever the timing.

TEST(RunConsole, EveryLineIsShownBeforeTheRequestAfterIt) {
  // Declared first so that it is destroyed last: the server and the program both use the file
  // inside it.
  TestSupport::TempDir consoleDir;
  const std::string console = (consoleDir.Path() / "console.txt").string();
  TestSupport::RankingServerOptions options;
  // The server gets the same path that the shell below redirects to, so it can store the console's
  // content with each request it receives.
  options.ExtraArgs = {"--console-file", console};
  RankingServer server(options);
  GameFolder folder(server.BaseUrl());
  folder.AddGameExecutable();
  folder.WriteSpawnIniWithName("Big Fox");
  // Three chunks, and enough progress lines to fill the console's queue.
  folder.WriteDatabase(TestSupport::MakeDscore(6, KeptMatches(401)));
  TestSupport::ProcessOptions o;
  // After -c and the script, the next argument is $0, here the executable, and the one after it is
  // $1, the console file. Passing the paths as arguments avoids quoting them inside the script.
  // exec replaces the shell, so the exit code is the program's own.
  o.Args = {"/bin/sh", "-c", "exec \"$0\" > \"$1\"", folder.Executable().string(), console};
  o.Environment = folder.Environment();
  // Starts outside the game folder, so the program cannot rely on the working directory to find
  // its files.
  o.WorkingDirectory = "/";
  o.Timeout = std::chrono::seconds(120);
  const TestSupport::ProcessResult r = TestSupport::RunProcess(o);
  ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
  // One line per request, in sending order: the update check, then the three chunks.
  const Lines announced = {"[t] Checking update...", "[t] Uploading datas(1/3)", "[t] Uploading datas(2/3)",
                           "[t] Uploading datas(3/3)"};
  const auto requests = server.Requests();
  // The loop uses one index for both lists, so a different count has to stop the test here.
  ASSERT_EQ(requests.size(), announced.size());
  for (size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(announced[i]);
    // Indexing a const json object with a missing key is undefined behaviour, so the key is
    // checked first.
    ASSERT_TRUE(requests[i].contains("console"));
    const Lines shown = TestSupport::ConsoleLines(requests[i]["console"].get<std::string>());
    ASSERT_FALSE(shown.empty());
    // Only the last line matters. An older one here means that the announcement was still queued
    // when the request went out.
    EXPECT_EQ(shown.back(), announced[i]);
  }
  std::ifstream in(console, std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Read after the program has ended, this checks that no line was lost, repeated or reordered on
  // its way to the file.
  ExpectLines(TestSupport::ConsoleLines(all), kRunHead + NicknameLines(0, 401) + Uploading(1, 3) + kUploadSuccess +
                                                  Uploading(2, 3) + kUploadSuccess + Uploading(3, 3) + kUploadSuccess +
                                                  kRunEnd);
}

}  // namespace
