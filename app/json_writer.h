#pragma once
// A forward-only writer of compact JSON into one growing byte buffer. It knows
// the upload's text form: which characters are escaped and how, the integer,
// boolean and date-time forms, and where the commas go. Everything it writes
// is printable ASCII, so the bytes are the text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/datetime.h"

namespace Quorvik {

// A property name escaped once, so that writing it is a plain copy.
class JsonEncodedText {
 public:
  explicit JsonEncodedText(std::u16string_view text);

  // The escaped bytes, without the quotation marks.
  std::string_view EncodedUtf8() const { return encoded_; }

 private:
  std::string encoded_;
};

class JsonWriter {
 public:
  // initialCapacity: the bytes reserved before the first write; the buffer
  // grows by doubling beyond that.
  explicit JsonWriter(size_t initialCapacity = 256);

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

  // The bytes written so far.
  std::string_view Written() const { return std::string_view(buffer_.data(), size_); }

  // Ends the writing and hands over the whole text. The writer is empty
  // afterwards.
  std::string TakeText();

 private:
  // Makes room for n more bytes and returns where they go.
  char* Reserve(size_t n);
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

}  // namespace Quorvik
