/*
 * Derives name-based UUIDs with a SHA-1 of its own and writes them as text. NameUuid hashes the
 * namespace's bytes followed by the name, keeps the first 16 of the digest's 20 bytes and sets the
 * version and variant bits over them. Sha1 pads a copy of its input to whole blocks and gives them
 * in order to HashBlock, which carries the state from one to the next.
 */
#include "web/name_uuid.h"

#include <cstddef>

namespace {

// `bits` must be 1 to 31: 0 would shift right by 32, which is undefined.
uint32_t RotateLeft(uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

// One 64-byte block of SHA-1 (FIPS 180-4) into `state`.
void HashBlock(const uint8_t* block, std::array<uint32_t, 5>& state) {
  uint32_t words[80];
  for (int i = 0; i < 16; ++i) {
    words[i] = static_cast<uint32_t>(block[4 * i]) << 24 | block[4 * i + 1] << 16 |
               block[4 * i + 2] << 8 | block[4 * i + 3];
  }
  for (int i = 16; i < 80; ++i)
    words[i] = RotateLeft(words[i - 3] ^ words[i - 8] ^ words[i - 14] ^ words[i - 16], 1);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  for (int i = 0; i < 80; ++i) {
    uint32_t mixed = i < 20   ? ((b & c) | (~b & d)) + 0x5A827999
                     : i < 40 ? (b ^ c ^ d) + 0x6ED9EBA1
                     : i < 60 ? ((b & c) | (b & d) | (c & d)) + 0x8F1BBCDC
                              : (b ^ c ^ d) + 0xCA62C1D6;
    uint32_t next = RotateLeft(a, 5) + mixed + e + words[i];
    e = d;
    d = c;
    c = RotateLeft(b, 30);
    b = a;
    a = next;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

// The SHA-1 digest of `bytes`.
std::array<uint8_t, 20> Sha1(const std::string& bytes) {
  std::array<uint32_t, 5> state = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::string padded = bytes + '\x80';
  // Zeros up to 8 bytes short of a block's end, where the length goes: 55 bytes of input need none
  // after the 0x80, 56 need 63 and so a second block.
  padded.append((64 + 56 - padded.size() % 64) % 64, '\0');
  uint64_t bits = static_cast<uint64_t>(bytes.size()) * 8;
  for (int shift = 56; shift >= 0; shift -= 8) padded += static_cast<char>(bits >> shift);
  for (size_t at = 0; at < padded.size(); at += 64)
    HashBlock(reinterpret_cast<const uint8_t*>(padded.data()) + at, state);
  std::array<uint8_t, 20> digest;
  // High byte first, on any host: byte 5 is bits 16 to 23 of state[1].
  for (size_t i = 0; i < digest.size(); ++i)
    digest[i] = static_cast<uint8_t>(state[i / 4] >> (24 - 8 * (i % 4)));
  return digest;
}

}  // namespace

Uuid NameUuid(const Uuid& space, const std::string& name) {
  std::array<uint8_t, 20> digest = Sha1(std::string(space.begin(), space.end()) + name);
  Uuid uuid;
  for (size_t i = 0; i < uuid.size(); ++i) uuid[i] = digest[i];
  uuid[6] = static_cast<uint8_t>((uuid[6] & 0x0F) | 0x50);  // version 5
  uuid[8] = static_cast<uint8_t>((uuid[8] & 0x3F) | 0x80);  // the RFC's variant
  return uuid;
}

std::string UuidUrn(const Uuid& uuid) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text = "urn:uuid:";
  for (size_t i = 0; i < uuid.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kDigits[uuid[i] >> 4];
    text += kDigits[uuid[i] & 0x0F];
  }
  return text;
}
