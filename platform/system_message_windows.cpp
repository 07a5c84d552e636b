/*
 * Asks Windows for an error code's text, copies it, trims it and converts it to UTF-8.
 */
#include <windows.h>

#include <string>

#include "platform/system_message.h"
#include "platform/utf.h"

namespace Platform {

std::string SystemMessage(unsigned long code) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in text, hence the
  // cast; LocalFree must release it.
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::u16string message;
  if (n > 0 && text != nullptr) message.assign(reinterpret_cast<const char16_t*>(text), n);
  if (text != nullptr) LocalFree(text);
  std::string utf8 = Utf16ToUtf8(Trim(message));
  // Also covers a message of nothing but white space.
  if (utf8.empty()) utf8 = "error " + std::to_string(code);
  return utf8;
}

}  // namespace Platform
