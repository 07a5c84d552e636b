#include <openssl/err.h>
#include <openssl/evp.h>

#include "platform/sha1.h"

namespace Platform {

std::array<std::uint8_t, 20> Sha1(std::string_view bytes) {
  std::array<std::uint8_t, 20> digest{};
  unsigned int size = 0;
  // The one-shot call owns its hash context and frees it on every path.
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha1(), nullptr) != 1 || size != digest.size()) {
    const unsigned long code = ERR_get_error();
    char text[256] = "unknown error";
    if (code != 0) ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    throw HashError(std::string("Cannot compute the SHA-1 digest: ") + text);
  }
  return digest;
}

}  // namespace Platform
