#include "app/json_writer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/upload_run.h"
#include "platform/datetime.h"
#include "support/scoped_env.h"

namespace {

using Platform::DateTime;
using Platform::DateTimeKind;
using Quorvik::JsonEncodedText;
using Quorvik::JsonWriter;

struct EscapeCase {
  const char* name;
  std::u16string text;
  std::string written;
};

class JsonEscaping : public testing::TestWithParam<EscapeCase> {};

TEST_P(JsonEscaping, WritesPrintableAsciiOnly) {
  const auto& c = GetParam();
  const JsonEncodedText encoded(c.text);
  const std::string_view got = encoded.EncodedUtf8();
  EXPECT_EQ(got, c.written);
  // A byte from 0x80 up fails with either kind of char: 0xC3 is -61 where char is signed and 195
  // where it is not.
  for (const char b : got) EXPECT_TRUE(b >= 0x20 && b <= 0x7E) << "byte " << int(b);

  // A string value goes through the same escaping, between quotation marks.
  JsonWriter writer;
  writer.WriteStartObject();
  writer.WriteString(JsonEncodedText(u"t"), std::u16string_view(c.text));
  writer.WriteEndObject();
  EXPECT_EQ(writer.TakeText(), "{\"t\":\"" + c.written + "\"}");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonEscaping,
    testing::Values(
        EscapeCase{"plain_with_space_and_slash", u"a/b c~", "a/b c~"}, EscapeCase{"empty", u"", ""},
        EscapeCase{"apostrophe", u"it's", "it\\u0027s"}, EscapeCase{"plus", u"x+y", "x\\u002By"},
        EscapeCase{"angle_brackets", u"Fox<1>", "Fox\\u003C1\\u003E"},
        EscapeCase{"ampersand", u"North & South", "North \\u0026 South"},
        EscapeCase{"quotation_mark", u"say \"hi\"", "say \\u0022hi\\u0022"},
        EscapeCase{"grave_accent", u"`", "\\u0060"}, EscapeCase{"backslash", u"a\\b", "a\\\\b"},
        EscapeCase{"short_escapes", u"\b\t\n\f\r", "\\b\\t\\n\\f\\r"}, EscapeCase{"vertical_tab", u"\v", "\\u000B"},
        EscapeCase{"nul", std::u16string(1, u'\0'), "\\u0000"}, EscapeCase{"unit_separator", u"\x1F", "\\u001F"},
        EscapeCase{"delete", u"\x7F", "\\u007F"}, EscapeCase{"e_acute", u"é", "\\u00E9"},
        EscapeCase{"first_non_ascii", u"\x80", "\\u0080"}, EscapeCase{"last_bmp", u"\xFFFF", "\\uFFFF"},
        EscapeCase{"game_mode_name", u"常规作战", "\\u5E38\\u89C4\\u4F5C\\u6218"},
        EscapeCase{"pair_above_bmp", u"😀", "\\uD83D\\uDE00"}, EscapeCase{"lone_high_then_x", u"\xD83Dx", "\\uFFFDx"},
        EscapeCase{"lone_high_at_end", u"a\xD83D", "a\\uFFFD"}, EscapeCase{"lone_low", u"\xDE00", "\\uFFFD"},
        EscapeCase{"pair_reversed", u"\xDE00\xD83D", "\\uFFFD\\uFFFD"},
        EscapeCase{"two_highs_then_low", u"\xD83D\xD83D\xDE00", "\\uFFFD\\uD83D\\uDE00"}),
    [](const auto& test) { return std::string(test.param.name); });

// Turns a calendar time into ticks of 100 nanoseconds, with the fraction counted in ticks, so
// 2500000 is a quarter of a second. A date that FromCivil refuses is reported as a test failure.
int64_t Ticks(int y, int mo, int d, int h, int mi, int s, int64_t fraction = 0) {
  int64_t t = 0;
  EXPECT_TRUE(Platform::FromCivil({y, mo, d, h, mi, s, fraction}, t));
  return t;
}

struct DateTimeCase {
  const char* name;
  const char* tz;  // nullptr: whatever zone the test runs in
  DateTime value;
  std::string written;
};

// The results may depend only on the zone each row sets, never on the
// machine's own.
class JsonDateTimeZoned : public testing::TestWithParam<DateTimeCase> {};

TEST_P(JsonDateTimeZoned, WritesIsoFormWithOffsetOfItsKind) {
  const auto& c = GetParam();
  std::optional<TestSupport::ScopedZone> zone;
  if (c.tz) {
    zone.emplace(c.tz);
    QUORVIK_SKIP_UNLESS_ZONE_APPLIES(*zone);
  }
#ifdef _WIN32
  if (std::string_view(c.name).starts_with("seconds_offset"))
    GTEST_SKIP() << "Windows zone rules have no local mean time: for 1900 they give the modern offset";
#endif
  JsonWriter writer;
  writer.WriteStartObject();
  writer.WriteDateTime(JsonEncodedText(u"d"), c.value);
  writer.WriteEndObject();
  EXPECT_EQ(writer.TakeText(), "{\"d\":\"" + c.written + "\"}");
}

constexpr auto kUtc = DateTimeKind::Utc;
constexpr auto kUnspecified = DateTimeKind::Unspecified;
constexpr auto kLocal = DateTimeKind::Local;
// Marks a local time as the first occurrence of a repeated hour; for a time that occurs once the
// mark changes nothing.
constexpr auto kDaylight = DateTimeKind::LocalDaylight;

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonDateTimeZoned,
    testing::Values(
        DateTimeCase{"utc_whole_second", nullptr, DateTime(Ticks(2023, 11, 5, 13, 5, 9), kUtc), "2023-11-05T13:05:09Z"},
        DateTimeCase{"unspecified_fraction", nullptr, DateTime(Ticks(2023, 11, 5, 21, 5, 9, 1234500), kUnspecified),
                     "2023-11-05T21:05:09.12345"},
        DateTimeCase{"zero", nullptr, DateTime(), "0001-01-01T00:00:00"},
        DateTimeCase{"utc_last_tick", nullptr, DateTime(Platform::MaxTicks, kUtc), "9999-12-31T23:59:59.9999999Z"},
        DateTimeCase{"local_plus8_quarter_second", "UTC-8", DateTime(Ticks(2023, 11, 5, 21, 5, 9, 2500000), kLocal),
                     "2023-11-05T21:05:09.25+08:00"},
        DateTimeCase{"local_minus0330_one_tick", "UTC+3:30", DateTime(Ticks(2023, 1, 2, 3, 4, 5, 1), kLocal),
                     "2023-01-02T03:04:05.0000001-03:30"},
        DateTimeCase{"local_zero_offset_has_plus", "UTC0", DateTime(Ticks(2024, 1, 1, 0, 0, 0), kLocal),
                     "2024-01-01T00:00:00+00:00"},
        DateTimeCase{"local_summer", "America/New_York", DateTime(Ticks(2024, 7, 1, 12, 0, 0), kLocal),
                     "2024-07-01T12:00:00-04:00"},
        // 01:30 happens twice on 2024-11-03 in New York: EDT, then EST.
        DateTimeCase{"repeated_hour_unmarked", "America/New_York", DateTime(Ticks(2024, 11, 3, 1, 30, 0), kLocal),
                     "2024-11-03T01:30:00-05:00"},
        DateTimeCase{"repeated_hour_marked", "America/New_York", DateTime(Ticks(2024, 11, 3, 1, 30, 0), kDaylight),
                     "2024-11-03T01:30:00-04:00"},
        DateTimeCase{"mark_outside_repeated_hour", "America/New_York",
                     DateTime(Ticks(2024, 1, 15, 1, 30, 0), kDaylight), "2024-01-15T01:30:00-05:00"},
        // Dublin's zone data calls winter its daylight time; summer is still
        // the first occurrence of the repeated hour.
        DateTimeCase{"negative_saving_unmarked", "Europe/Dublin", DateTime(Ticks(2024, 10, 27, 1, 30, 0), kLocal),
                     "2024-10-27T01:30:00+00:00"},
        DateTimeCase{"negative_saving_marked", "Europe/Dublin", DateTime(Ticks(2024, 10, 27, 1, 30, 0), kDaylight),
                     "2024-10-27T01:30:00+01:00"},
        // Mean solar time offsets with seconds: whole minutes towards zero.
        DateTimeCase{"seconds_offset_positive", "Asia/Shanghai", DateTime(Ticks(1900, 6, 1, 12, 0, 0), kLocal),
                     "1900-06-01T12:00:00+08:05"},
        DateTimeCase{"seconds_offset_negative", "Europe/Dublin", DateTime(Ticks(1900, 6, 1, 12, 0, 0), kLocal),
                     "1900-06-01T12:00:00-00:25"}),
    [](const auto& test) { return std::string(test.param.name); });

// Every operation once, for either writer.
template <class Writer>
void WriteEveryForm(Writer& writer) {
  const JsonEncodedText a(u"a"), b(u"b"), c(u"c"), d(u"d"), e(u"e"), f(u"f"), g(u"g"), h(u"h"), i(u"i");
  writer.WriteStartArray();
  writer.WriteStartObject();
  writer.WriteNumber(a, -5);
  writer.WriteNumber(b, 0);
  writer.WriteNumber(c, 255);
  writer.WriteNumber(d, INT32_MIN);
  writer.WriteNumber(e, INT32_MAX);
  writer.WriteBoolean(f, true);
  writer.WriteBoolean(g, false);
  writer.WriteString(h, std::optional<std::u16string>());
  writer.WriteString(i, std::optional<std::u16string>(u""));
  writer.WritePropertyName(a);
  writer.WriteStartArray();
  writer.WriteEndArray();
  writer.WritePropertyName(b);
  writer.WriteNullValue();
  writer.WriteNull(c);
  writer.WriteEndObject();
  writer.WriteNullValue();
  writer.WriteStartObject();
  writer.WriteEndObject();
  writer.WriteEndArray();
}

// Integers are written digit pair by digit pair: every digit count and both
// signs, against the standard decimal text.
TEST(JsonWriter, WritesEveryIntegerWidthInDecimal) {
  const JsonEncodedText n(u"n");
  for (int64_t power = 1; power <= 1'000'000'000; power *= 10) {
    for (const int64_t v : {power - 1, power, power + 1, 2 * power - 1}) {
      for (const int64_t signed_ : {v, -v}) {
        if (signed_ < INT32_MIN || signed_ > INT32_MAX) continue;
        const int32_t value = static_cast<int32_t>(signed_);
        SCOPED_TRACE(value);
        JsonWriter writer(1);
        writer.WriteStartObject();
        writer.WriteNumber(n, value);
        writer.WriteEndObject();
        EXPECT_EQ(writer.TakeText(), "{\"n\":" + std::to_string(value) + "}");
      }
    }
  }
}

TEST(JsonWriter, PlacesSeparatorsAndWritesEveryValueForm) {
  JsonWriter writer(1);  // grows from a single byte
  WriteEveryForm(writer);
  EXPECT_EQ(writer.TakeText(),
            "[{\"a\":-5,\"b\":0,\"c\":255,\"d\":-2147483648,\"e\":2147483647,\"f\":true,\"g\":false,"
            "\"h\":null,\"i\":\"\",\"a\":[],\"b\":null,\"c\":null},null,{}]");
  EXPECT_EQ(writer.Written(), "");
}

// The form-encoding writer puts down the form of the plain writer's text
// after its prefix, whatever it writes, growing from almost nothing (its
// four-byte copies must stay inside the buffer).
TEST(FormEncodedJsonWriterZoned, WritesTheFormOfThePlainText) {
  using namespace std::string_view_literals;
  const JsonEncodedText name(u"na\"me <&>");
  auto writeTexts = [&](auto& writer) {
    WriteEveryForm(writer);
    writer.WriteStartObject();
    writer.WriteString(name, u"\"\\/\b\f\n\r\t \u00e9\U0001F600\xD83D \0 +%&="sv);
    writer.WriteDateTime(name, DateTime(0, DateTimeKind::Unspecified));
    writer.WriteDateTime(name, DateTime(Platform::MaxTicks, DateTimeKind::Utc));
    writer.WriteDateTime(name, DateTime(638'000'000'001'000'000, DateTimeKind::Local));
    writer.WriteDateTime(name, DateTime(638'200'000'000'000'000, DateTimeKind::LocalDaylight));
    writer.WriteEndObject();
  };
  JsonWriter plain;
  writeTexts(plain);
  const std::string text = plain.TakeText();
  for (const size_t capacity : {0u, 1u, 5u, 6u, 7u, 100u}) {
    SCOPED_TRACE(capacity);
    Quorvik::FormEncodedJsonWriter form(std::string("json="), capacity);
    writeTexts(form);
    EXPECT_EQ(form.TakeText(), "json=" + Quorvik::EncodeFormBytes(text));
  }
  Quorvik::FormEncodedJsonWriter bare(0);
  writeTexts(bare);
  EXPECT_EQ(bare.TakeText(), Quorvik::EncodeFormBytes(text));
}

}  // namespace
