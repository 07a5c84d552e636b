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

// The hexadecimal digits after "\\u" stand for themselves in either output.
template <class Output>
char* PutUnicodeEscape(char* out, char16_t unit) {
  out = Output::Put(out, '\\');
  out[0] = 'u';
  out[1] = kHex[(unit >> 12) & 0xF];
  out[2] = kHex[(unit >> 8) & 0xF];
  out[3] = kHex[(unit >> 4) & 0xF];
  out[4] = kHex[unit & 0xF];
  return out + 5;
}

// Writes the escaped text at out, which has room for kMaxEscapedUnit JSON
// bytes per code unit in their output form, and returns the end.
template <class Output>
char* Escape(char* out, std::u16string_view text) {
  const char16_t* p = text.data();
  const char16_t* const end = p + text.size();
  while (p < end) {
    const char16_t c = *p++;
    if (c < 0x80) {
      const char form = kAsciiEscape.form[c];
      if (form == 0) {
        out = Output::Put(out, static_cast<char>(c));
      } else if (form == 'u') {
        out = PutUnicodeEscape<Output>(out, c);
      } else {
        out = Output::Put(out, '\\');
        out = Output::Put(out, form);
      }
    } else if (!Platform::IsSurrogate(c)) {
      out = PutUnicodeEscape<Output>(out, c);
    } else {
      // A pair is written as its two units; a lone surrogate as U+FFFD.
      const Platform::ScalarAt scalar =
          Platform::NextScalar(std::u16string_view(p - 1, static_cast<size_t>(end - p) + 1), 0);
      if (scalar.Units == 2) {
        out = PutUnicodeEscape<Output>(out, c);
        out = PutUnicodeEscape<Output>(out, *p++);
      } else {
        out = PutUnicodeEscape<Output>(out, static_cast<char16_t>(scalar.Value));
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
  char* const end = Escape<JsonBytes>(encoded_.data(), text);
  encoded_.resize(static_cast<size_t>(end - encoded_.data()));
  const std::string property = '"' + encoded_ + "\":";
  formProperty_.resize(property.size() * FormEncodedJsonBytes::kWidth + 1);
  char* out = formProperty_.data();
  for (const char c : property) out = FormEncodedJsonBytes::Put(out, c);
  formProperty_.resize(static_cast<size_t>(out - formProperty_.data()));
}

template <class Output>
BasicJsonWriter<Output>::BasicJsonWriter(size_t initialCapacity) {
  buffer_.resize(initialCapacity);
}

template <class Output>
BasicJsonWriter<Output>::BasicJsonWriter(std::string prefix, size_t initialCapacity) : buffer_(std::move(prefix)) {
  size_ = buffer_.size();
  if (buffer_.size() < initialCapacity) buffer_.resize(initialCapacity);
}

template <class Output>
char* BasicJsonWriter<Output>::Reserve(size_t n) {
  // The form's four-byte copies write one byte past the last form.
  n = n * Output::kWidth + (Output::kWidth > 1 ? 1 : 0);
  if (buffer_.size() - size_ < n) {
    size_t capacity = buffer_.size() * 2;
    if (capacity < size_ + n) capacity = size_ + n;
    buffer_.resize(capacity);
  }
  return buffer_.data() + size_;
}

template <class Output>
void BasicJsonWriter<Output>::PutChar(char c) {
  size_ = static_cast<size_t>(Output::Put(Reserve(1), c) - buffer_.data());
}

template <class Output>
void BasicJsonWriter<Output>::Separate() {
  if (needComma_) PutChar(',');
}

template <class Output>
void BasicJsonWriter<Output>::WriteStartObject() {
  Separate();
  PutChar('{');
  needComma_ = false;
}

template <class Output>
void BasicJsonWriter<Output>::WriteEndObject() {
  PutChar('}');
  needComma_ = true;
}

template <class Output>
void BasicJsonWriter<Output>::WriteStartArray() {
  Separate();
  PutChar('[');
  needComma_ = false;
}

template <class Output>
void BasicJsonWriter<Output>::WriteEndArray() {
  PutChar(']');
  needComma_ = true;
}

template <class Output>
void BasicJsonWriter<Output>::WriteName(const JsonEncodedText& name) {
  Separate();
  if constexpr (Output::kWidth == 1) {
    const std::string_view bytes = name.EncodedUtf8();
    char* out = Reserve(bytes.size() + 3);
    *out++ = '"';
    std::memcpy(out, bytes.data(), bytes.size());
    out += bytes.size();
    *out++ = '"';
    *out++ = ':';
    size_ = static_cast<size_t>(out - buffer_.data());
  } else {
    const std::string_view form = name.FormEncodedProperty();
    // The form is already in output bytes, so this asks for more room than
    // it takes.
    char* const out = Reserve(form.size());
    std::memcpy(out, form.data(), form.size());
    size_ += form.size();
  }
  needComma_ = false;
}

template <class Output>
void BasicJsonWriter<Output>::WritePropertyName(const JsonEncodedText& name) {
  WriteName(name);
}

// Digits and "-" are the same in either output, so numbers and the words
// true, false and null are written as they are.
template <class Output>
void BasicJsonWriter<Output>::WriteNumber(const JsonEncodedText& name, int32_t value) {
  WriteName(name);
  char* out = Reserve(11);  // "-2147483648"
  size_ = static_cast<size_t>(std::to_chars(out, out + 11, value).ptr - buffer_.data());
  needComma_ = true;
}

template <class Output>
void BasicJsonWriter<Output>::WriteBoolean(const JsonEncodedText& name, bool value) {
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

template <class Output>
void BasicJsonWriter<Output>::WriteQuotedText(std::u16string_view text) {
  char* out = Reserve(text.size() * kMaxEscapedUnit + 2);
  out = Output::Put(out, '"');
  out = Escape<Output>(out, text);
  out = Output::Put(out, '"');
  size_ = static_cast<size_t>(out - buffer_.data());
}

template <class Output>
void BasicJsonWriter<Output>::WriteString(const JsonEncodedText& name, std::u16string_view value) {
  WriteName(name);
  WriteQuotedText(value);
  needComma_ = true;
}

template <class Output>
void BasicJsonWriter<Output>::WriteString(const JsonEncodedText& name, const std::optional<std::u16string>& value) {
  if (!value) {
    WriteNull(name);
    return;
  }
  WriteString(name, std::u16string_view(*value));
}

template <class Output>
void BasicJsonWriter<Output>::WriteQuotedDateTime(Platform::DateTime value) {
  const int64_t ticks = value.Ticks();
  const Platform::CivilTime c = Platform::ToCivil(ticks);
  char* out = Reserve(kMaxDateTime);
  out = Output::Put(out, '"');
  out = Put4(out, c.Year);
  *out++ = '-';
  out = Put2(out, c.Month);
  *out++ = '-';
  out = Put2(out, c.Day);
  *out++ = 'T';
  out = Put2(out, c.Hour);
  out = Output::Put(out, ':');
  out = Put2(out, c.Minute);
  out = Output::Put(out, ':');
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
    case Platform::DateTimeKind::Unspecified: break;
    case Platform::DateTimeKind::Utc: *out++ = 'Z'; break;
    case Platform::DateTimeKind::Local:
    case Platform::DateTimeKind::LocalDaylight: {
      const bool daylight = value.Kind() == Platform::DateTimeKind::LocalDaylight;
      // Whole minutes, truncated towards zero; the sign follows what is left.
      int64_t minutes = Platform::OffsetForLocal(ticks, daylight) / Platform::TicksPerMinute;
      out = Output::Put(out, minutes < 0 ? '-' : '+');
      if (minutes < 0) minutes = -minutes;
      out = Put2(out, static_cast<int>(minutes / 60));
      out = Output::Put(out, ':');
      out = Put2(out, static_cast<int>(minutes % 60));
      break;
    }
  }
  out = Output::Put(out, '"');
  size_ = static_cast<size_t>(out - buffer_.data());
}

template <class Output>
void BasicJsonWriter<Output>::WriteDateTime(const JsonEncodedText& name, Platform::DateTime value) {
  WriteName(name);
  WriteQuotedDateTime(value);
  needComma_ = true;
}

template <class Output>
void BasicJsonWriter<Output>::WriteNull(const JsonEncodedText& name) {
  WriteName(name);
  WriteNullValue();
}

template <class Output>
void BasicJsonWriter<Output>::WriteNullValue() {
  Separate();
  std::memcpy(Reserve(4), "null", 4);
  size_ += 4;
  needComma_ = true;
}

template <class Output>
std::string BasicJsonWriter<Output>::TakeText() {
  buffer_.resize(size_);
  std::string text = std::move(buffer_);
  buffer_ = std::string();
  size_ = 0;
  needComma_ = false;
  return text;
}

template class BasicJsonWriter<JsonBytes>;
template class BasicJsonWriter<FormEncodedJsonBytes>;

}  // namespace Quorvik
