/*
 * Checks Platform::Sha1 against known digests, which Hex turns from 20 raw bytes into lowercase
 * text for comparison.
 */
#include "platform/sha1.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Hex(const std::array<std::uint8_t, 20>& digest) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (auto b : digest) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

TEST(Sha1, MatchesTheStandardVectors) {
  EXPECT_EQ(Hex(Platform::Sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Hex(Platform::Sha1("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  // These 56 bytes no longer fit one 64-byte block together with the padding byte and the 8-byte
  // length, so a second block is needed.
  EXPECT_EQ(Hex(Platform::Sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
}

}  // namespace
