#pragma once
// SHA-1 digests, from the system's cryptography library.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace Platform {

// The cryptography library could not compute a digest.
class HashError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Returns the 20-byte SHA-1 digest of the bytes. Raises HashError when the
// library fails.
std::array<std::uint8_t, 20> Sha1(std::string_view bytes);

}  // namespace Platform
