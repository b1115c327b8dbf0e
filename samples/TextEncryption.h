#pragma once
// Text encryption with a pass phrase, into a self-contained text that carries everything except
// the pass phrase. The encrypted notes are stored in this format, so it must not change:
//
//   Base64 (standard alphabet, '=' padding, no line breaks) of
//     bytes 0..31   salt, 32 random bytes
//     bytes 32..63  initialisation vector, 32 random bytes
//     bytes 64..    Rijndael with a 32-byte block and a 32-byte key, CBC, PKCS#7 padding, over the
//                   UTF-8 bytes of the text: n plain bytes give 32 * (n / 32 + 1) bytes
//   key = PBKDF2 with HMAC-SHA-1 over the pass phrase's UTF-8 bytes, the salt, 1000 iterations,
//         32 bytes
//
// So the empty text becomes 96 bytes (128 characters). The format is fixed by the stored notes:
// 1000 iterations of SHA-1 are cheap for someone guessing pass phrases, and nothing authenticates
// the cipher text (a damaged text is refused only when its padding or its UTF-8 breaks).
//
// Cost: each Encrypt or Decrypt runs the 1000-iteration derivation once. Stateless; any thread.

#include <string>
#include <string_view>

#include "samples/Rijndael.h"

namespace wp::samples {

class TextCipher {
 public:
  static constexpr std::size_t kSaltBytes = 32;
  static constexpr std::size_t kIvBytes = 32;
  static constexpr std::size_t kBlockBytes = 32;
  static constexpr std::size_t kKeyBytes = 32;
  static constexpr int kIterations = 1000;

  // CipherError when the text is not valid UTF-8 (it could never be read back).
  static std::string Encrypt(std::string_view plainText, std::string_view passPhrase);
  // The same with a given salt and vector (32 bytes each, else CipherError). Only for checking
  // the format against known answers: a stored note must never reuse a salt or a vector.
  static std::string EncryptWith(std::string_view plainText, std::string_view passPhrase,
                                 std::span<const std::uint8_t> salt, std::span<const std::uint8_t> iv);
  // CipherError when the text is not valid Base64, is too short or not a whole number of blocks,
  // has invalid padding (usually a wrong pass phrase), or decrypts to bytes that are not UTF-8.
  // A wrong pass phrase that passes both checks by chance gives meaningless text.
  static std::string Decrypt(std::string_view encryptedText, std::string_view passPhrase);
  // 32 bytes from the operating system's cryptographic generator; std::runtime_error if it fails.
  static Bytes RandomBytes32();
};

// The pieces, for the format's users and its tests.
std::string Base64Encode(std::span<const std::uint8_t> bytes);
// Strict: only the standard alphabet, a length that is a multiple of 4 and at most two '=' at the
// end; anything else (white space included) is a CipherError.
Bytes Base64Decode(std::string_view text);
// PBKDF2 (RFC 2898) with HMAC-SHA-1.
Bytes Pbkdf2HmacSha1(std::string_view password, std::span<const std::uint8_t> salt, int iterations, std::size_t length);
// Well-formed UTF-8: no overlong forms, surrogates or code points above U+10FFFF.
bool IsValidUtf8(std::string_view text);

}  // namespace wp::samples
