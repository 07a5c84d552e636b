#include "app/json_writer.h"

#include <charconv>
#include <cstring>

#include "platform/clock.h"
#include "platform/utf.h"

namespace Quorvik {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// How an ASCII character is written: 0 as itself, 'u' as "\u00XX", any other
// letter as that short escape after a backslash.
constexpr auto kAsciiEscape = [] {
  struct Table {
    char form[128] = {};
  } t;
  for (int c = 0; c < 0x20; ++c) t.form[c] = 'u';
  t.form[0x7F] = 'u';
  t.form[static_cast<unsigned char>('\b')] = 'b';
  t.form[static_cast<unsigned char>('\t')] = 't';
  t.form[static_cast<unsigned char>('\n')] = 'n';
  t.form[static_cast<unsigned char>('\f')] = 'f';
  t.form[static_cast<unsigned char>('\r')] = 'r';
  t.form[static_cast<unsigned char>('\\')] = '\\';
  // Characters that mean something in HTML are escaped too, so the text is
  // safe wherever the server shows it.
  for (char c : {'"', '&', '\'', '+', '<', '>', '`'}) t.form[static_cast<unsigned char>(c)] = 'u';
  return t;
}();

// The most bytes one code unit can take: "\uXXXX".
constexpr size_t kMaxEscapedUnit = 6;
// "9999-12-31T23:59:59.9999999+14:00" and its quotation marks, with room.
constexpr size_t kMaxDateTime = 40;

char* PutUnicodeEscape(char* out, char16_t unit) {
  out[0] = '\\';
  out[1] = 'u';
  out[2] = kHex[(unit >> 12) & 0xF];
  out[3] = kHex[(unit >> 8) & 0xF];
  out[4] = kHex[(unit >> 4) & 0xF];
  out[5] = kHex[unit & 0xF];
  return out + 6;
}

// Writes the escaped text at out, which has room for kMaxEscapedUnit bytes per
// code unit, and returns the end.
char* Escape(char* out, std::u16string_view text) {
  const char16_t* p = text.data();
  const char16_t* const end = p + text.size();
  while (p < end) {
    const char16_t c = *p++;
    if (c < 0x80) {
      const char form = kAsciiEscape.form[c];
      if (form == 0) {
        *out++ = static_cast<char>(c);
      } else if (form == 'u') {
        out = PutUnicodeEscape(out, c);
      } else {
        out[0] = '\\';
        out[1] = form;
        out += 2;
      }
    } else if (!Platform::IsSurrogate(c)) {
      out = PutUnicodeEscape(out, c);
    } else {
      // A pair is written as its two units; a lone surrogate as U+FFFD.
      const Platform::ScalarAt scalar = Platform::NextScalar(std::u16string_view(p - 1, static_cast<size_t>(end - p) + 1), 0);
      if (scalar.Units == 2) {
        out = PutUnicodeEscape(out, c);
        out = PutUnicodeEscape(out, *p++);
      } else {
        out = PutUnicodeEscape(out, static_cast<char16_t>(scalar.Value));
      }
    }
  }
  return out;
}

char* Put2(char* out, int v) {
  out[0] = static_cast<char>('0' + v / 10 % 10);
  out[1] = static_cast<char>('0' + v % 10);
  return out + 2;
}

char* Put4(char* out, int v) {
  out[0] = static_cast<char>('0' + v / 1000 % 10);
  out[1] = static_cast<char>('0' + v / 100 % 10);
  return Put2(out + 2, v % 100);
}

}  // namespace

JsonEncodedText::JsonEncodedText(std::u16string_view text) {
  encoded_.resize(text.size() * kMaxEscapedUnit);
  char* const end = Escape(encoded_.data(), text);
  encoded_.resize(static_cast<size_t>(end - encoded_.data()));
}

JsonWriter::JsonWriter(size_t initialCapacity) { buffer_.resize(initialCapacity); }

char* JsonWriter::Reserve(size_t n) {
  if (buffer_.size() - size_ < n) {
    size_t capacity = buffer_.size() * 2;
    if (capacity < size_ + n) capacity = size_ + n;
    buffer_.resize(capacity);
  }
  return buffer_.data() + size_;
}

void JsonWriter::Separate() {
  if (needComma_) {
    *Reserve(1) = ',';
    ++size_;
  }
}

void JsonWriter::WriteStartObject() {
  Separate();
  *Reserve(1) = '{';
  ++size_;
  needComma_ = false;
}

void JsonWriter::WriteEndObject() {
  *Reserve(1) = '}';
  ++size_;
  needComma_ = true;
}

void JsonWriter::WriteStartArray() {
  Separate();
  *Reserve(1) = '[';
  ++size_;
  needComma_ = false;
}

void JsonWriter::WriteEndArray() {
  *Reserve(1) = ']';
  ++size_;
  needComma_ = true;
}

void JsonWriter::WriteName(const JsonEncodedText& name) {
  Separate();
  const std::string_view bytes = name.EncodedUtf8();
  char* out = Reserve(bytes.size() + 3);
  *out++ = '"';
  std::memcpy(out, bytes.data(), bytes.size());
  out += bytes.size();
  *out++ = '"';
  *out++ = ':';
  size_ = static_cast<size_t>(out - buffer_.data());
  needComma_ = false;
}

void JsonWriter::WritePropertyName(const JsonEncodedText& name) { WriteName(name); }

void JsonWriter::WriteNumber(const JsonEncodedText& name, int32_t value) {
  WriteName(name);
  char* out = Reserve(11);  // "-2147483648"
  size_ = static_cast<size_t>(std::to_chars(out, out + 11, value).ptr - buffer_.data());
  needComma_ = true;
}

void JsonWriter::WriteBoolean(const JsonEncodedText& name, bool value) {
  WriteName(name);
  char* out = Reserve(5);
  if (value) {
    std::memcpy(out, "true", 4);
    size_ += 4;
  } else {
    std::memcpy(out, "false", 5);
    size_ += 5;
  }
  needComma_ = true;
}

void JsonWriter::WriteQuotedText(std::u16string_view text) {
  char* out = Reserve(text.size() * kMaxEscapedUnit + 2);
  *out++ = '"';
  out = Escape(out, text);
  *out++ = '"';
  size_ = static_cast<size_t>(out - buffer_.data());
}

void JsonWriter::WriteString(const JsonEncodedText& name, std::u16string_view value) {
  WriteName(name);
  WriteQuotedText(value);
  needComma_ = true;
}

void JsonWriter::WriteString(const JsonEncodedText& name, const std::optional<std::u16string>& value) {
  if (!value) {
    WriteNull(name);
    return;
  }
  WriteString(name, std::u16string_view(*value));
}

void JsonWriter::WriteQuotedDateTime(Platform::DateTime value) {
  const int64_t ticks = value.Ticks();
  const Platform::CivilTime c = Platform::ToCivil(ticks);
  char* out = Reserve(kMaxDateTime);
  *out++ = '"';
  out = Put4(out, c.Year);
  *out++ = '-';
  out = Put2(out, c.Month);
  *out++ = '-';
  out = Put2(out, c.Day);
  *out++ = 'T';
  out = Put2(out, c.Hour);
  *out++ = ':';
  out = Put2(out, c.Minute);
  *out++ = ':';
  out = Put2(out, c.Second);
  if (c.Fraction != 0) {
    // Seven digits with the trailing zeros dropped.
    char digits[7];
    int64_t f = c.Fraction;
    for (int i = 6; i >= 0; --i, f /= 10) digits[i] = static_cast<char>('0' + f % 10);
    int n = 7;
    while (digits[n - 1] == '0') --n;
    *out++ = '.';
    std::memcpy(out, digits, static_cast<size_t>(n));
    out += n;
  }
  switch (value.Kind()) {
    case Platform::DateTimeKind::Unspecified:
      break;
    case Platform::DateTimeKind::Utc:
      *out++ = 'Z';
      break;
    case Platform::DateTimeKind::Local:
    case Platform::DateTimeKind::LocalDaylight: {
      const bool daylight = value.Kind() == Platform::DateTimeKind::LocalDaylight;
      // Whole minutes, truncated towards zero; the sign follows what is left.
      int64_t minutes = Platform::OffsetForLocal(ticks, daylight) / Platform::TicksPerMinute;
      *out++ = minutes < 0 ? '-' : '+';
      if (minutes < 0) minutes = -minutes;
      out = Put2(out, static_cast<int>(minutes / 60));
      *out++ = ':';
      out = Put2(out, static_cast<int>(minutes % 60));
      break;
    }
  }
  *out++ = '"';
  size_ = static_cast<size_t>(out - buffer_.data());
}

void JsonWriter::WriteDateTime(const JsonEncodedText& name, Platform::DateTime value) {
  WriteName(name);
  WriteQuotedDateTime(value);
  needComma_ = true;
}

void JsonWriter::WriteNull(const JsonEncodedText& name) {
  WriteName(name);
  WriteNullValue();
}

void JsonWriter::WriteNullValue() {
  Separate();
  std::memcpy(Reserve(4), "null", 4);
  size_ += 4;
  needComma_ = true;
}

std::string JsonWriter::TakeText() {
  buffer_.resize(size_);
  std::string text = std::move(buffer_);
  buffer_ = std::string();
  size_ = 0;
  needComma_ = false;
  return text;
}

}  // namespace Quorvik
