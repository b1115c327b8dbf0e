#pragma once
// The Rijndael block cipher with any of its block and key sizes (16, 24 or 32 bytes each), and CBC
// mode with PKCS#7 padding over it. With a 16-byte block it is AES; the encrypted notes use the
// 32-byte block with a 32-byte key (14 rounds), which no library on this machine offers.
//
// Written from the cipher's published definition: state bytes go in column by column, the
// S-box is computed from the inverse in GF(2^8) and the affine map, and ShiftRows shifts rows
// 1, 2, 3 by (1, 2, 3) columns for 4- and 6-column blocks and by (1, 3, 4) for 8-column blocks.
// The table look-ups depend on key and data, so this is not hardened against cache-timing
// observers on the same machine.
//
// Stateless apart from the round keys, which are wiped when the cipher is destroyed. Any thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace wp::samples {

using Bytes = std::vector<std::uint8_t>;

// Encrypted input that cannot be decrypted: a length that is not a whole number of blocks,
// invalid padding, damaged encoding. The message never holds key, pass phrase or plain text.
class CipherError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Rijndael {
 public:
  // key.size() and blockBytes must each be 16, 24 or 32 (std::invalid_argument otherwise).
  Rijndael(std::span<const std::uint8_t> key, std::size_t blockBytes);
  ~Rijndael();
  Rijndael(const Rijndael&) = delete;
  Rijndael& operator=(const Rijndael&) = delete;

  std::size_t blockSize() const { return static_cast<std::size_t>(4 * columns_); }
  int rounds() const { return rounds_; }

  // One block of blockSize() bytes; in and out may be the same buffer.
  void EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const;
  void DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const;

 private:
  int columns_;  // block columns (4 bytes each)
  int rounds_;
  Bytes roundKeys_;  // (rounds + 1) round keys of blockSize() bytes, in state byte order
};

// CBC with PKCS#7 padding to the cipher's block: always 1 to blockSize() padding bytes, so n plain
// bytes give (n / blockSize() + 1) blocks. iv must be one block (std::invalid_argument otherwise).
Bytes EncryptCbcPkcs7(const Rijndael& cipher, std::span<const std::uint8_t> iv, std::span<const std::uint8_t> plain);
// The inverse. CipherError when the input is empty or not a whole number of blocks, or when the
// padding is not valid PKCS#7 (the usual sign of a wrong key).
Bytes DecryptCbcPkcs7(const Rijndael& cipher, std::span<const std::uint8_t> iv,
                      std::span<const std::uint8_t> encrypted);

}  // namespace wp::samples
