#pragma once
// A forward-only writer of compact JSON into one growing byte buffer. It knows
// the upload's text form: which characters are escaped and how, the integer,
// boolean and date-time forms, and where the commas go. Everything it writes
// is printable ASCII, so the bytes are the text, and each byte has one form
// in an HTML form's encoding: the writer can put either into its buffer.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "app/form_bytes.h"
#include "platform/datetime.h"
#include "platform/utf.h"

namespace Quorvik {

// How the writer's JSON bytes land in its buffer: as they are.
struct JsonBytes {
  // The most buffer bytes one JSON byte takes.
  static constexpr size_t kWidth = 1;
  static char* Put(char* out, char c) {
    *out = c;
    return out + 1;
  }
};

// Or each byte in its form encoding ("%22" for a quotation mark), so that
// the buffer holds the form field's value and never the JSON text itself.
// Digits, letters, "-" and "." stand for themselves, so numbers, true, false
// and null are the same in both.
struct FormEncodedJsonBytes {
  // Three characters at most, and one byte of room for the four-byte copy.
  static constexpr size_t kWidth = 3;
  static char* Put(char* out, char c) { return PutFormByte(out, static_cast<unsigned char>(c)); }
};

namespace JsonForms {

// Bytes of a fixed size, of which the first Length count: copied whole, so
// that writing them is a few plain stores whatever their length.
template <size_t N>
struct Padded {
  char Bytes[N] = {};
  unsigned char Length = 0;
};

// An ASCII character as a text writes it ("\u0022" for a quotation mark,
// "\n" for a line feed, itself for most), in the output's form.
using EscapedAscii = Padded<8>;

// The forms of the 128 ASCII characters in one output.
struct AsciiForms {
  EscapedAscii Of[128];
};

extern const AsciiForms kPlainAscii;
extern const AsciiForms kFormAscii;

template <class Output>
const AsciiForms& AsciiFor() {
  if constexpr (Output::kWidth == 1) {
    return kPlainAscii;
  } else {
    return kFormAscii;
  }
}

// The most bytes a property's fixed copy takes, and the most a code unit of
// text takes in either output ("%5CuXXXX").
inline constexpr size_t kPropertyCopy = 32;
inline constexpr size_t kMaxUnitBytes = 8;

inline constexpr char kHex[] = "0123456789ABCDEF";

// Writes "\u" and the unit's four upper-case hexadecimal digits in the
// output's form at out and returns the end; the digits stand for
// themselves in either output.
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

// The two digits of every number below 100.
inline constexpr auto kDigitPairs = [] {
  struct Table {
    char Pair[200] = {};
  } t;
  for (int i = 0; i < 100; ++i) {
    t.Pair[2 * i] = static_cast<char>('0' + i / 10);
    t.Pair[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

// Writes the value in decimal at out, which has room for 11 bytes, and
// returns the end: "-" before a negative value, no leading zeros. Digits
// and "-" are the same in either output.
inline char* PutInt32(char* out, int32_t value) {
  uint32_t u = static_cast<uint32_t>(value);
  if (value < 0) {
    *out++ = '-';
    u = 0u - u;
  }
  int digits = 1;
  for (uint32_t rest = u; rest >= 10; rest /= 10) ++digits;
  char* const end = out + digits;
  char* p = end;
  while (u >= 100) {
    p -= 2;
    std::memcpy(p, kDigitPairs.Pair + 2 * (u % 100), 2);
    u /= 100;
  }
  if (u >= 10) {
    std::memcpy(p - 2, kDigitPairs.Pair + 2 * u, 2);
  } else {
    p[-1] = static_cast<char>('0' + u);
  }
  return end;
}

// Writes the escaped text in the output's form at out, which has room for
// kMaxUnitBytes bytes per code unit, and returns the end.
template <class Output>
char* Escape(char* out, std::u16string_view text);

}  // namespace JsonForms

template <class Output>
class BasicJsonWriter;

// A property name escaped once, so that writing it is a plain copy.
class JsonEncodedText {
 public:
  explicit JsonEncodedText(std::u16string_view text);

  // The escaped bytes, without the quotation marks.
  std::string_view EncodedUtf8() const { return encoded_; }

 private:
  template <class Output>
  friend class BasicJsonWriter;

  // ,"name": in one output's form, the separator first, padded for one
  // fixed copy where it fits one.
  struct Property {
    std::string Bytes;
    // The bytes of the separator at its start.
    size_t Comma = 0;
    // Bytes copied whole, when Bytes fits kPropertyCopy.
    JsonForms::Padded<JsonForms::kPropertyCopy + 4> Fixed;
    bool FitsFixed = false;
  };

  template <class Output>
  const Property& PropertyIn() const {
    if constexpr (Output::kWidth == 1) {
      return plainProperty_;
    } else {
      return formProperty_;
    }
  }

  static Property MakeProperty(std::string_view bytes, size_t comma);

  std::string encoded_;
  Property plainProperty_;
  Property formProperty_;
};

template <class Output>
class BasicJsonWriter {
 public:
  // initialCapacity: the buffer bytes reserved before the first write; the
  // buffer grows by doubling beyond that.
  explicit BasicJsonWriter(size_t initialCapacity = 256);
  // The same, with the buffer starting with the given bytes, which stay
  // before everything written and come back with TakeText.
  BasicJsonWriter(std::string prefix, size_t initialCapacity);

  // Start and end of an object or an array. Nesting is the caller's to keep
  // balanced; the writer only places the separators.
  void WriteStartObject() { WriteStart('{'); }
  void WriteEndObject() { WriteEnd('}'); }
  void WriteStartArray() { WriteStart('['); }
  void WriteEndArray() { WriteEnd(']'); }

  // A property name alone; its value must be written next.
  void WritePropertyName(const JsonEncodedText& name) {
    size_ = End(PutName(Room(name, 0), name));
    needComma_ = false;
  }

  // A property with its value.
  void WriteNumber(const JsonEncodedText& name, int32_t value) {
    char* out = PutName(Room(name, 11), name);  // "-2147483648"
    size_ = End(JsonForms::PutInt32(out, value));
    needComma_ = true;
  }
  void WriteBoolean(const JsonEncodedText& name, bool value) {
    char* const out = PutName(Room(name, 8), name);
    // One eight-byte copy, of which four or five bytes count.
    std::memcpy(out, value ? "true\0\0\0\0" : "false\0\0\0", 8);
    size_ = End(out + (value ? 4 : 5));
    needComma_ = true;
  }
  // An absent text is written as null.
  void WriteString(const JsonEncodedText& name, const std::optional<std::u16string>& value) {
    if (!value) {
      WriteNull(name);
      return;
    }
    WriteString(name, std::u16string_view(*value));
  }
  void WriteString(const JsonEncodedText& name, std::u16string_view value) {
    char* out = PutName(Room(name, value.size() * JsonForms::kMaxUnitBytes + 2 * Output::kWidth + 1), name);
    out = Output::Put(out, '"');
    out = JsonForms::Escape<Output>(out, value);
    out = Output::Put(out, '"');
    size_ = End(out);
    needComma_ = true;
  }
  void WriteDateTime(const JsonEncodedText& name, Platform::DateTime value);
  void WriteNull(const JsonEncodedText& name) {
    WritePropertyName(name);
    WriteNullValue();
  }

  // A null as an array element or after WritePropertyName.
  void WriteNullValue() {
    char* out = Reserve(1 + 4);
    if (needComma_) out = Output::Put(out, ',');
    std::memcpy(out, "null", 4);
    size_ = End(out + 4);
    needComma_ = true;
  }

  // The buffer's bytes so far (the prefix included).
  std::string_view Written() const { return std::string_view(buffer_.data(), size_); }

  // Ends the writing and hands over the whole buffer. The writer is empty
  // afterwards.
  std::string TakeText();

 private:
  // Makes room for n more buffer bytes and returns where they go.
  char* ReserveBytes(size_t n) {
    if (buffer_.size() - size_ < n) Grow(n);
    return buffer_.data() + size_;
  }
  // Makes room for n more JSON bytes in their output form (and the one byte
  // past the last form that the form's four-byte copies write).
  char* Reserve(size_t n) { return ReserveBytes(n * Output::kWidth + (Output::kWidth > 1 ? 1 : 0)); }
  // Room for the separator and name, then value more buffer bytes.
  char* Room(const JsonEncodedText& name, size_t value) {
    const JsonEncodedText::Property& p = name.PropertyIn<Output>();
    return ReserveBytes((p.FitsFixed ? sizeof p.Fixed.Bytes : p.Bytes.size()) + value);
  }
  void Grow(size_t n);
  size_t End(const char* out) const { return static_cast<size_t>(out - buffer_.data()); }

  // The separator where one is due, then "name": at out; returns the end.
  char* PutName(char* out, const JsonEncodedText& name) const {
    const JsonEncodedText::Property& p = name.PropertyIn<Output>();
    const size_t skip = needComma_ ? 0 : p.Comma;
    if (p.FitsFixed) {
      std::memcpy(out, p.Fixed.Bytes + skip, JsonForms::kPropertyCopy);
    } else {
      std::memcpy(out, p.Bytes.data() + skip, p.Bytes.size() - skip);
    }
    return out + (p.Bytes.size() - skip);
  }
  void WriteStart(char c) {
    char* out = Reserve(2);
    if (needComma_) out = Output::Put(out, ',');
    size_ = End(Output::Put(out, c));
    needComma_ = false;
  }
  void WriteEnd(char c) {
    size_ = End(Output::Put(Reserve(1), c));
    needComma_ = true;
  }
  void WriteQuotedDateTime(Platform::DateTime value);

  // buffer_.size() is the capacity; size_ bytes of it are written.
  std::string buffer_;
  size_t size_ = 0;
  // A value or a closed container stands before the next item at this level.
  bool needComma_ = false;
};

template <class Output>
char* JsonForms::Escape(char* out, std::u16string_view text) {
  const AsciiForms& ascii = AsciiFor<Output>();
  const char16_t* p = text.data();
  const char16_t* const end = p + text.size();
  while (p < end) {
    const char16_t c = *p++;
    if (c < 0x80) {
      const EscapedAscii& form = ascii.Of[c];
      std::memcpy(out, form.Bytes, sizeof form.Bytes);
      out += form.Length;
    } else if (!Platform::IsSurrogate(c)) {
      out = PutUnicodeEscape<Output>(out, c);
    } else if (Platform::IsHighSurrogate(c) && p < end && Platform::IsLowSurrogate(*p)) {
      // A pair is written as its two units; a lone surrogate as U+FFFD.
      out = PutUnicodeEscape<Output>(out, c);
      out = PutUnicodeEscape<Output>(out, *p++);
    } else {
      out = PutUnicodeEscape<Output>(out, u'\uFFFD');
    }
  }
  return out;
}

// The plain writer: its buffer holds the JSON text.
using JsonWriter = BasicJsonWriter<JsonBytes>;
// The writer whose buffer holds the form encoding of the JSON text.
using FormEncodedJsonWriter = BasicJsonWriter<FormEncodedJsonBytes>;

extern template class BasicJsonWriter<JsonBytes>;
extern template class BasicJsonWriter<FormEncodedJsonBytes>;

}  // namespace Quorvik
