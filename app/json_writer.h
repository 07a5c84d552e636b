#pragma once
// A forward-only writer of compact JSON into one growing byte buffer. It knows
// the upload's text form: which characters are escaped and how, the integer,
// boolean and date-time forms, and where the commas go. Everything it writes
// is printable ASCII, so the bytes are the text, and each byte has one form
// in an HTML form's encoding: the writer can put either into its buffer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/form_bytes.h"
#include "platform/datetime.h"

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

  // "name": in the form encoding.
  std::string_view FormEncodedProperty() const { return formProperty_; }

  std::string encoded_;
  std::string formProperty_;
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
  void WriteStartObject();
  void WriteEndObject();
  void WriteStartArray();
  void WriteEndArray();

  // A property name alone; its value must be written next.
  void WritePropertyName(const JsonEncodedText& name);

  // A property with its value.
  void WriteNumber(const JsonEncodedText& name, int32_t value);
  void WriteBoolean(const JsonEncodedText& name, bool value);
  // An absent text is written as null.
  void WriteString(const JsonEncodedText& name, const std::optional<std::u16string>& value);
  void WriteString(const JsonEncodedText& name, std::u16string_view value);
  void WriteDateTime(const JsonEncodedText& name, Platform::DateTime value);
  void WriteNull(const JsonEncodedText& name);

  // A null as an array element or after WritePropertyName.
  void WriteNullValue();

  // The buffer's bytes so far (the prefix included).
  std::string_view Written() const { return std::string_view(buffer_.data(), size_); }

  // Ends the writing and hands over the whole buffer. The writer is empty
  // afterwards.
  std::string TakeText();

 private:
  // Makes room for n more JSON bytes in their output form and returns where
  // they go.
  char* Reserve(size_t n);
  // One structural character ("{", ",", ...).
  void PutChar(char c);
  void Separate();
  void WriteName(const JsonEncodedText& name);
  void WriteQuotedText(std::u16string_view text);
  void WriteQuotedDateTime(Platform::DateTime value);

  // buffer_.size() is the capacity; size_ bytes of it are written.
  std::string buffer_;
  size_t size_ = 0;
  // A value or a closed container stands before the next item at this level.
  bool needComma_ = false;
};

// The plain writer: its buffer holds the JSON text.
using JsonWriter = BasicJsonWriter<JsonBytes>;
// The writer whose buffer holds the form encoding of the JSON text.
using FormEncodedJsonWriter = BasicJsonWriter<FormEncodedJsonBytes>;

extern template class BasicJsonWriter<JsonBytes>;
extern template class BasicJsonWriter<FormEncodedJsonBytes>;

}  // namespace Quorvik
