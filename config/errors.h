#pragma once
// The error kinds of the INI library. Every one carries its message as UTF-16
// (Message) and as UTF-8 (what).

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/utf.h"

namespace Ini {

// The general error type: the root of every error the library raises.
class Exception : public std::exception {
 public:
  explicit Exception(std::u16string message, std::exception_ptr inner = nullptr)
      : message_(std::move(message)), utf8_(Platform::Utf16ToUtf8(message_)), inner_(std::move(inner)) {}
  const char* what() const noexcept override { return utf8_.c_str(); }
  const std::u16string& Message() const noexcept { return message_; }
  // The cause, or null.
  const std::exception_ptr& InnerException() const noexcept { return inner_; }

 private:
  std::u16string message_;
  std::string utf8_;
  std::exception_ptr inner_;
};

// An argument that is not acceptable.
class ArgumentException : public Exception {
 public:
  using Exception::Exception;
};

// A required argument that is none or empty; names the parameter.
class MissingArgumentException : public ArgumentException {
 public:
  explicit MissingArgumentException(std::u16string paramName)
      : ArgumentException(u"Value cannot be null or empty. (Parameter '" + paramName + u"')"),
        paramName_(std::move(paramName)) {}
  const std::u16string& ParamName() const noexcept { return paramName_; }

 private:
  std::u16string paramName_;
};

// An operation that is not valid in the object's current state.
class InvalidOperationException : public Exception {
 public:
  using Exception::Exception;
};

// A file that does not exist.
class FileNotFoundException : public Exception {
 public:
  FileNotFoundException(std::u16string message, std::u16string fileName)
      : Exception(std::move(message)), fileName_(std::move(fileName)) {}
  const std::u16string& FileName() const noexcept { return fileName_; }

 private:
  std::u16string fileName_;
};

// A line of configuration text that the reader cannot read. The message is
// "Line <number>: <reason>"; LineNumber is the 1-based number of that line.
class ParserException : public Exception {
 public:
  ParserException(std::u16string_view message, int32_t lineNumber)
      : Exception(u"Line " + Platform::U16(std::to_string(lineNumber)) + u": " + std::u16string(message)),
        lineNumber_(lineNumber) {}
  int32_t LineNumber() const noexcept { return lineNumber_; }

 private:
  int32_t lineNumber_;
};

}  // namespace Ini
