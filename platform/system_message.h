#pragma once
// The text of a Windows system error code, for the messages of the Windows
// sources. (Declared without the Windows headers: DWORD is unsigned long.)

#include <string>

namespace Platform {

// Returns the system's message for the code as UTF-8, trimmed, or
// "error N" when the system has none.
std::string SystemMessage(unsigned long code);

}  // namespace Platform
