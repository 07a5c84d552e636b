#include "app/json_writer.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/utf.h"

namespace Quorvik {
namespace {

// How an ASCII character is written: 0 as itself, 'u' as "\u00XX", any other
// letter as that short escape after a backslash.
constexpr auto kAsciiEscape = [] {
  struct Table {
    char form[128] = {};
  } t;
  // All control characters get the long form first; the assignments below then replace five of
  // them with short escapes, so this order matters.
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

// The escaped form of every ASCII character in one output.
template <class Output>
constexpr JsonForms::AsciiForms MakeAsciiForms() {
  JsonForms::AsciiForms forms{};
  for (int c = 0; c < 128; ++c) {
    // The JSON bytes first, then each in the output's form.
    char json[6] = {};
    size_t n = 0;
    const char form = kAsciiEscape.form[c];
    if (form == 0) {
      json[n++] = static_cast<char>(c);
    } else if (form == 'u') {
      json[n++] = '\\';
      json[n++] = 'u';
      json[n++] = '0';
      json[n++] = '0';
      json[n++] = JsonForms::kHex[c >> 4];
      json[n++] = JsonForms::kHex[c & 0xF];
    } else {
      json[n++] = '\\';
      json[n++] = form;
    }
    JsonForms::EscapedAscii& out = forms.Of[c];
    for (size_t i = 0; i < n; ++i) {
      if constexpr (Output::kWidth == 1) {
        out.Bytes[out.Length++] = json[i];
      } else {
        const FormByte& f = kFormBytes.entry[static_cast<unsigned char>(json[i])];
        for (unsigned char k = 0; k < f.Length; ++k) out.Bytes[out.Length++] = f.Chars[k];
      }
    }
  }
  return forms;
}

// "9999-12-31T23:59:59.9999999+14:00" and its quotation marks, with room.
constexpr size_t kMaxDateTime = 40;

// Pads with a zero: 7 gives "07". Only the last two decimal digits of a non-negative value are
// kept.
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

constexpr JsonForms::AsciiForms JsonForms::kPlainAscii = MakeAsciiForms<JsonBytes>();
constexpr JsonForms::AsciiForms JsonForms::kFormAscii = MakeAsciiForms<FormEncodedJsonBytes>();

JsonEncodedText::Property JsonEncodedText::MakeProperty(std::string_view bytes, size_t comma) {
  Property p;
  p.Bytes = bytes;
  p.Comma = comma;
  p.FitsFixed = bytes.size() <= JsonForms::kPropertyCopy;
  if (p.FitsFixed) {
    std::memcpy(p.Fixed.Bytes, bytes.data(), bytes.size());
    p.Fixed.Length = static_cast<unsigned char>(bytes.size());
  }
  return p;
}

JsonEncodedText::JsonEncodedText(std::u16string_view text) {
  encoded_.resize(text.size() * JsonForms::kMaxUnitBytes);
  char* const end = JsonForms::Escape<JsonBytes>(encoded_.data(), text);
  encoded_.resize(static_cast<size_t>(end - encoded_.data()));
  const std::string property = ",\"" + encoded_ + "\":";
  plainProperty_ = MakeProperty(property, 1);
  std::string form(property.size() * FormEncodedJsonBytes::kWidth + 1, '\0');
  char* out = form.data();
  for (const char c : property) out = FormEncodedJsonBytes::Put(out, c);
  form.resize(static_cast<size_t>(out - form.data()));
  formProperty_ = MakeProperty(form, 3);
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
void BasicJsonWriter<Output>::Grow(size_t n) {
  size_t capacity = buffer_.size() * 2;
  if (capacity < size_ + n) capacity = size_ + n;
  buffer_.resize(capacity);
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
  WritePropertyName(name);
  WriteQuotedDateTime(value);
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
