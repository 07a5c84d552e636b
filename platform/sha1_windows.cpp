// SHA-1 through the Windows CNG API.
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/sha1.h"

namespace Platform {
namespace {

[[noreturn]] void Fail(const char* step, NTSTATUS status) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
  throw HashError(std::string("Cannot compute the SHA-1 digest (") + step + " failed with status " + code + ")");
}

bool Ok(NTSTATUS status) { return status >= 0; }

// The provider and the hash object, released on every path.
struct Handles {
  BCRYPT_ALG_HANDLE Algorithm = nullptr;
  BCRYPT_HASH_HANDLE Hash = nullptr;
  ~Handles() {
    if (Hash != nullptr) BCryptDestroyHash(Hash);
    if (Algorithm != nullptr) BCryptCloseAlgorithmProvider(Algorithm, 0);
  }
};

}  // namespace

std::array<std::uint8_t, 20> Sha1(std::string_view bytes) {
  Handles h;
  NTSTATUS s = BCryptOpenAlgorithmProvider(&h.Algorithm, BCRYPT_SHA1_ALGORITHM, nullptr, 0);
  if (!Ok(s)) Fail("BCryptOpenAlgorithmProvider", s);
  // The hash object's memory is left to CNG (Windows 7 and later).
  s = BCryptCreateHash(h.Algorithm, &h.Hash, nullptr, 0, nullptr, 0, 0);
  if (!Ok(s)) Fail("BCryptCreateHash", s);
  // BCryptHashData takes at most 4 GiB at once; a 32-bit process never has
  // more, but keep the loop honest.
  size_t done = 0;
  do {
    const size_t n = std::min<size_t>(bytes.size() - done, 0x40000000);
    s = BCryptHashData(h.Hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data() + done)), static_cast<ULONG>(n),
                       0);
    if (!Ok(s)) Fail("BCryptHashData", s);
    done += n;
  } while (done < bytes.size());
  std::array<std::uint8_t, 20> digest{};
  s = BCryptFinishHash(h.Hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
  if (!Ok(s)) Fail("BCryptFinishHash", s);
  return digest;
}

}  // namespace Platform
