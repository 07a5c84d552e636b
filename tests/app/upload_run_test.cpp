// The rules of the upload run, piece by piece; the run as a whole is tested
// end to end in tests/e2e.

#include "app/upload_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/source_generation_context.h"
#include "platform/datetime.h"
#include "platform/utf.h"

namespace {

using namespace Quorvik;

// Carriage returns are cut from both ends first, then line feeds, one pass each. A final "\n\r"
// therefore vanishes, while a final "\r\n" keeps its carriage return, which was not outermost
// during the first pass.
TEST(UploadRunVersion, OnlyCarriageReturnsThenLineFeedsAreTrimmed) {
  struct Case {
    std::u16string Answer;
    std::u16string Trimmed;
  } cases[] = {
      {u"1.0.1.1-20240731", u"1.0.1.1-20240731"},
      {u"1.0.1.1-20240731\n", u"1.0.1.1-20240731"},
      {u"1.0.1.1-20240731\r\r", u"1.0.1.1-20240731"},
      {u"1.0.1.1-20240731\n\r", u"1.0.1.1-20240731"},
      {u"\r\n1.0.1.1-20240731", u"1.0.1.1-20240731"},
      {u"1.0.1.1-20240731\r\n", u"1.0.1.1-20240731\r"},
      {u"\n\r1.0.1.1-20240731", u"\r1.0.1.1-20240731"},
      {u" 1.0.1.1-20240731\t", u" 1.0.1.1-20240731\t"},
      {u"\r\r\n\n", u""},
      {u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Platform::Utf16ToUtf8(c.Answer));
    EXPECT_EQ(TrimVersionAnswer(c.Answer), c.Trimmed);
  }
}

// The order is white space, optional sign, digits, white space, then NULs. Rows with NULs pass a
// length, because a string built from a bare pointer ends at the first NUL.
TEST(UploadRunProgress, ReadsTheIntegerGrammar) {
  struct Case {
    std::u16string Text;
    int32_t Value;
  } cases[] = {
      {u"0\r\n", 0},
      {u"42", 42},
      {u"  \t+17 \v\f\r\n", 17},
      {u"-5", -5},
      {u"-0", 0},
      {u"0000123", 123},
      {u"2147483647", 2147483647},
      {u"-2147483648", -2147483647 - 1},
      {std::u16string(u"9\0\0", 3), 9},
      {std::u16string(u"9 \0", 3), 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Platform::Utf16ToUtf8(c.Text));
    EXPECT_EQ(ParseProgress(c.Text), c.Value);
  }
}

TEST(UploadRunProgress, RefusesEverythingElse) {
  const std::u16string cases[] = {
      u"",
      u"   ",
      u"+",
      u"-",
      u"abc",
      u"12a",
      u"1 2",
      u"1,000",
      u"1.0",
      u"0x10",
      u"+-1",
      u"- 1",
      u"\u0661",   // an Arabic-Indic digit
      u"\uFF11",   // a full-width digit
      u"1\u00A0",  // a no-break space is not white space here
      std::u16string(u"9\0 ", 3),
      u"2147483648",
      u"-2147483649",
      u"99999999999999999999",
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(Platform::Utf16ToUtf8(text));
    EXPECT_THROW(ParseProgress(text), ProgressFormatError);
  }
}

// Besides "+" and "-", the sign texts of the user's culture count; an empty
// one matches nothing.
TEST(UploadRunProgress, CultureSignTextsCountToo) {
  struct Case {
    const char* Name;
    Ini::IntegerSigns Culture;
    std::u16string Text;
    std::optional<int32_t> Value;
  } cases[] = {
      {"minus_sign", {u"\u2212", u""}, u"\u22127", -7},
      {"ascii_still", {u"\u2212", u""}, u"-7", -7},
      {"plus_still", {u"\u2212", u""}, u"+7", 7},
      {"word_signs", {u"neg", u"pos"}, u" neg12 ", -12},
      {"word_positive", {u"neg", u"pos"}, u"pos12", 12},
      {"culture_minimum", {u"\u2212", u""}, u"\u22122147483648", -2147483647 - 1},
      {"other_culture", {u"", u""}, u"\u22127", std::nullopt},
      {"two_signs", {u"\u2212", u""}, u"-\u22127", std::nullopt},
      {"sign_alone", {u"\u2212", u""}, u"\u2212", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Value) {
      EXPECT_EQ(ParseProgress(c.Text, c.Culture), *c.Value);
    } else {
      EXPECT_THROW(ParseProgress(c.Text, c.Culture), ProgressFormatError);
    }
  }
}

TEST(UploadRunNames, CleaningTable) {
  struct Case {
    OptionalText Name;
    std::u16string Cleaned;
  } cases[] = {
      {std::nullopt, u"nullnameplayer"},
      {u"", u"nullnameplayer"},
      {u"_", u"_"},
      {u"__", u"_"},
      {u"a___", u"a"},
      {u"a\\b", u"ab"},
      {u"a_\\", u"a_"},
      {u"\\\\", u""},
      {u"_a_", u"_a"},
      {u"Eagle", u"Eagle"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name ? Platform::Utf16ToUtf8(*c.Name) : "(absent)");
    OptionalText name = c.Name;
    CleanPlayerName(name);
    EXPECT_EQ(name, c.Cleaned);
  }
}

// Version, mode and names all start out in need of cleaning, so a test can tell whether
// ProcessMatch touched them.
MatchStatistics Match(int32_t seconds, std::initializer_list<std::pair<int32_t, bool>> killsAndAi,
                      bool sawCompletion = true) {
  MatchStatistics m;
  m.SawCompletion = sawCompletion;
  m.LengthInSeconds = seconds;
  m.GameVersion = std::u16string(u"1.2\0\0\0\0\0", 8);
  m.GameMode = u"Standard";
  for (auto [kills, ai] : killsAndAi) {
    PlayerStatistics p;
    p.Name = u"p_";
    p.Kills = kills;
    p.IsAI = ai;
    m.Players.push_back(p);
  }
  return m;
}

// Selection needs completion, at least 180 seconds and one player with at least 20 kills. Kills
// are not added up: 19 and 3 make 22 but do not qualify. AI players count too.
TEST(UploadRunSelection, Thresholds) {
  struct Case {
    const char* Name;
    MatchStatistics Match;
    bool Selected;
  } cases[] = {
      {"25 kills at 179 s", Match(179, {{25, false}}), false},
      {"25 kills at 180 s", Match(180, {{25, false}}), true},
      {"19 kills", Match(600, {{19, false}, {3, false}}), false},
      {"20 kills", Match(600, {{3, false}, {20, false}}), true},
      {"only an AI player has 20", Match(600, {{2, false}, {20, true}}), true},
      {"no players", Match(600, {}), false},
      {"not completed", Match(600, {{30, false}}, false), false},
      {"negative kills", Match(600, {{-30, false}}), false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ProcessMatch(c.Match), c.Selected);
  }
}

TEST(UploadRunSelection, CompletedMatchIsCleanedSelectedOrNot) {
  MatchStatistics m = Match(10, {{1, false}});
  m.GameVersion = std::u16string(
      u"\0"
      "1.\0"
      "2\0",
      6);
  EXPECT_FALSE(ProcessMatch(m));
  EXPECT_EQ(m.GameVersion, u"1.2");
  EXPECT_EQ(m.GameMode, u"\u5E38\u89C4\u4F5C\u6218");
  EXPECT_EQ(m.Players[0].Name, u"p");
  m.GameMode = u"Some other mode";
  ProcessMatch(m);
  EXPECT_EQ(m.GameMode, u"Some other mode");
}

// Completion is tested before any cleaning, so even the version's NUL padding survives.
TEST(UploadRunSelection, MatchThatDidNotCompleteIsLeftAsItIs) {
  MatchStatistics m = Match(600, {{30, false}}, false);
  ProcessMatch(m);
  EXPECT_EQ(m.GameVersion, std::u16string(u"1.2\0\0\0\0\0", 8));
  EXPECT_EQ(m.GameMode, u"Standard");
  EXPECT_EQ(m.Players[0].Name, u"p_");
}

TEST(UploadRunForm, EncodingTable) {
  struct Case {
    std::u16string Text;
    std::string Encoded;
  } cases[] = {
      {u"", ""},
      {u"AZaz09-._~", "AZaz09-._~"},
      {u"A B", "A+B"},
      {u"a+b", "a%2Bb"},
      {u"100%", "100%25"},
      {u"\u00e9", "%C3%A9"},
      {u"\u5E38", "%E5%B8%B8"},
      {u"\U0001F600", "%F0%9F%98%80"},
      {u"\xD83Dx", "%EF%BF%BDx"},  // a lone high surrogate
      {u"\xDE00", "%EF%BF%BD"},    // a lone low surrogate
      {u"[{\"a\":1,\"b\":\"\\u0026\"}]", "%5B%7B%22a%22%3A1%2C%22b%22%3A%22%5Cu0026%22%7D%5D"},
      {u"\t\r\n/=&?*!'()", "%09%0D%0A%2F%3D%26%3F%2A%21%27%28%29"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Encoded);
    EXPECT_EQ(EncodeFormText(c.Text), c.Encoded);
  }
}

TEST(UploadRunForm, FieldsInOrder) {
  EXPECT_EQ(EncodeUploadForm(u"Big Fox", u"a9993e", "[]"), "name=Big+Fox&id=a9993e&json=%5B%5D");
  EXPECT_EQ(EncodeUploadForm(u"", u"", ""), "name=&id=&json=");
}

// The chunk's JSON bytes go straight into the form; the result must be what
// encoding the same text as UTF-16 gives, for every text the writer can make
// and for well-formed UTF-8 beyond it.
TEST(UploadRunForm, BytesEncodeAsTheirText) {
  std::string everyAscii;
  for (int c = 0; c < 0x80; ++c) everyAscii.push_back(static_cast<char>(c));
  const std::u16string tricky[] = {
      u"",
      u"Big Fox",
      u"a+b&c=d%e",
      u"\"\\/\b\f\n\r\t",
      u"<script>'`'</script>",
      u"\u00e9\u5E38\U0001F600",
      u"\xD83Dx\xDE00",
      std::u16string(u"nul\0inside", 10),
      u"\u007F\u0080\u009F\u00A0\uFFFD\uFFFF",
      u"-._~ AZaz09",
  };
  std::vector<std::string> inputs = {everyAscii, "\xC3\xA9\xE5\xB8\xB8\xF0\x9F\x98\x80", "caf\xC3\xA9 au lait"};
  for (const std::u16string& text : tricky) {
    MatchStatistics match;
    match.MapName = text;
    match.GameMode = text;
    match.Players.push_back(PlayerStatistics{});
    match.Players.back().Name = text;
    inputs.push_back(SourceGenerationContext::Serialize(std::span<const MatchStatistics>(&match, 1)));
    inputs.push_back(Platform::Utf16ToUtf8(text));
  }
  for (const std::string& bytes : inputs) {
    SCOPED_TRACE(bytes);
    const std::string viaText = EncodeFormText(Platform::Utf8ToUtf16(bytes));
    EXPECT_EQ(EncodeFormBytes(bytes), viaText);
    EXPECT_EQ(EncodeUploadForm(u"A b", u"0f", bytes), "name=A+b&id=0f&json=" + viaText);
  }
}

// The run writes each chunk's JSON straight into its form; the way through
// the JSON text is the reference it must equal byte for byte. Zoned: it runs
// under several zones, local date-times taking their offsets on both ways.
TEST(UploadRunFormZoned, OnePassEqualsJsonTextThenForm) {
  using Platform::DateTime;
  using Platform::DateTimeKind;
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  int64_t summer = 0;
  int64_t winter = 0;
  ASSERT_TRUE(Platform::FromCivil({2023, 7, 1, 12, 30, 0, 1234567}, summer));
  ASSERT_TRUE(Platform::FromCivil({2023, 1, 1, 0, 0, 0, 0}, winter));
  const std::u16string texts[] = {
      u"",
      u"plain text",
      u"\"\\/\b\f\n\r\t",
      u"<a href='x'>&amp;`+`</a>",
      std::u16string(u"nul\0in\0side\0", 13),
      u"\u0001\u001F\u007F\u0080\u009F\u00A0\u00e9\u5E38\uFFFD\uFFFF",
      u"\U0001F600 pair, \xD83D lone high, \xDE00 lone low, \xDE00\xD83D reversed, end \xD83D",
      u"-._~ AZaz09 %25 =&? *!()",
      std::u16string(5000, u'\u5E38'),  // longer than the writer's estimate
  };
  auto match = [&](size_t i) {
    MatchStatistics m;
    const std::u16string& text = texts[i % std::size(texts)];
    m.AverageFPS = i % 2 ? kMin : kMax;
    const DateTime dates[] = {DateTime(summer, DateTimeKind::Unspecified),
                              DateTime(summer, DateTimeKind::Utc),
                              DateTime(summer, DateTimeKind::Local),
                              DateTime(winter, DateTimeKind::Local),
                              DateTime(summer, DateTimeKind::LocalDaylight),
                              DateTime(0, DateTimeKind::Utc),
                              DateTime(Platform::MaxTicks, DateTimeKind::Unspecified)};
    m.DateAndTime = dates[i % std::size(dates)];
    m.GameID = static_cast<int32_t>(i) - 3;
    m.GameMode = text;
    if (i % 3 != 0) m.GameVersion = text + u"v";
    m.LengthInSeconds = kMin + static_cast<int32_t>(i);
    m.MapIsCoop = i % 2 == 0;
    if (i % 4 != 1) m.MapName = text;
    m.NumberOfHumanPlayers = -1;
    m.SawCompletion = true;
    m.IsValidForStar = i % 5 != 0;
    for (size_t p = 0; p < i % 9; ++p) {
      PlayerStatistics player;
      if (p != 2) player.Name = texts[(i + p) % std::size(texts)];
      player.Kills = p % 2 ? kMax : kMin;
      player.Losses = -static_cast<int32_t>(p);
      player.Economy = kMax - static_cast<int32_t>(p);
      player.Score = 0;
      player.Side = static_cast<int32_t>(p);
      player.Team = -1;
      player.AILevel = 3;
      player.SawEnd = p % 2 == 0;
      player.WasSpectator = p == 1;
      player.Won = p == 0;
      player.IsLocalPlayer = p == 0;
      player.IsAI = p > 4;
      player.Color = kMin;
      m.Players.push_back(player);
    }
    return m;
  };
  std::vector<MatchStatistics> all;
  for (size_t i = 0; i < 400; ++i) all.push_back(match(i));

  struct Case {
    const char* Name;
    std::u16string PlayerName;
    std::u16string Id;
    std::vector<const MatchStatistics*> Selected;
  };
  std::vector<Case> cases;
  cases.push_back({"no match", u"Big Fox", u"a9993e", {}});
  for (size_t i = 0; i < std::size(texts) * 2; ++i) cases.push_back({"one match", u"\u00e9 \xD83D+", u"0f", {&all[i]}});
  Case full{"a full chunk, every row", u"Eagle", u"da39a3ee", {}};
  for (size_t i = 0; i < 200; ++i) full.Selected.push_back(&all[i]);
  cases.push_back(full);
  Case scattered{"pointers out of order, some twice", u"", u"", {}};
  for (size_t i = 0; i < 200; ++i) scattered.Selected.push_back(&all[(i * 37) % all.size()]);
  cases.push_back(scattered);

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + ", " + std::to_string(c.Selected.size()) + " matches");
    std::vector<MatchStatistics> chunk;
    for (const MatchStatistics* m : c.Selected) chunk.push_back(*m);
    const std::string reference = EncodeUploadForm(c.PlayerName, c.Id, SourceGenerationContext::Serialize(chunk));
    EXPECT_EQ(EncodeUploadForm(c.PlayerName, c.Id, std::span<const MatchStatistics* const>(c.Selected)), reference);
  }
}

TEST(UploadRunConsole, ControlCharactersBecomeQuestionMarks) {
  struct Case {
    const char* Name;
    std::u16string Text;
    std::u16string Shown;
  };
  const Case cases[] = {
      {"TabAndLineEndsStay", u"a\tb\r\nc\nd", u"a\tb\r\nc\nd"},
      {"Escapes",
       u"\x1b[2J\x07\x7f\x9b"
       "31m",
       u"?[2J???31m"},
      {"Nul", std::u16string(u"x\0y", 3), u"x?y"},
      {"PrintableStays", u"\u00a0\u00e9\u5E38", u"\u00a0\u00e9\u5E38"},
      // A lone carriage return would let the rest overwrite the line.
      {"LoneCarriageReturn", u"x\rUpload Success!", u"x?Upload Success!"},
      {"CarriageReturnAtTheEnd", u"1.0\r", u"1.0?"},
      {"CarriageReturnsBeforeALineFeed", u"a\r\r\nb", u"a?\r\nb"},
      {"LineFeedThenCarriageReturn", u"a\n\rb", u"a\n?b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ConsoleSafe(c.Text), c.Shown);
  }
}

}  // namespace
