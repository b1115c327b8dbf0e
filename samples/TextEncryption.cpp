#include "samples/TextEncryption.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>

namespace wp::samples {
namespace {

// Holds derived key bytes and wipes them when it goes out of scope.
struct WipedBytes {
  Bytes bytes;
  ~WipedBytes() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool IsBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int written =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

Bytes Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) throw CipherError("the encrypted text is not valid Base64 (length)");
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    if (!IsBase64Char(text[i])) throw CipherError("the encrypted text is not valid Base64 (character)");
  }
  if (text.empty()) return {};
  Bytes out(3 * (text.size() / 4));
  const int decoded =
      EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (decoded < 0 || static_cast<std::size_t>(decoded) != out.size()) {
    throw CipherError("the encrypted text is not valid Base64");
  }
  // EVP_DecodeBlock counts the '=' as zero bytes.
  out.resize(out.size() - padding);
  return out;
}

Bytes Pbkdf2HmacSha1(std::string_view password, std::span<const std::uint8_t> salt, int iterations,
                     std::size_t length) {
  Bytes key(length);
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                        iterations, EVP_sha1(), static_cast<int>(length), key.data()) != 1) {
    throw std::runtime_error("the key derivation failed");
  }
  return key;
}

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t extra;
    std::uint32_t cp;
    if (b0 < 0x80) {
      ++i;
      continue;
    } else if (b0 >= 0xc2 && b0 <= 0xdf) {
      extra = 1, cp = b0 & 0x1fu;
    } else if (b0 >= 0xe0 && b0 <= 0xef) {
      extra = 2, cp = b0 & 0x0fu;
    } else if (b0 >= 0xf0 && b0 <= 0xf4) {
      extra = 3, cp = b0 & 0x07u;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3fu);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

Bytes TextCipher::RandomBytes32() {
  Bytes bytes(32);
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw std::runtime_error("the cryptographic random generator failed");
  }
  return bytes;
}

std::string TextCipher::Encrypt(std::string_view plainText, std::string_view passPhrase) {
  const Bytes salt = RandomBytes32();
  const Bytes iv = RandomBytes32();
  return EncryptWith(plainText, passPhrase, salt, iv);
}

std::string TextCipher::EncryptWith(std::string_view plainText, std::string_view passPhrase,
                                    std::span<const std::uint8_t> salt, std::span<const std::uint8_t> iv) {
  if (!IsValidUtf8(plainText)) throw CipherError("the text to encrypt is not valid UTF-8");
  if (salt.size() != kSaltBytes || iv.size() != kIvBytes)
    throw CipherError("the salt and the vector take 32 bytes each");
  const WipedBytes key{Pbkdf2HmacSha1(passPhrase, salt, kIterations, kKeyBytes)};
  const Rijndael cipher(key.bytes, kBlockBytes);
  const Bytes encrypted = EncryptCbcPkcs7(cipher, iv, AsBytes(plainText));

  Bytes all;
  all.reserve(salt.size() + iv.size() + encrypted.size());
  all.insert(all.end(), salt.begin(), salt.end());
  all.insert(all.end(), iv.begin(), iv.end());
  all.insert(all.end(), encrypted.begin(), encrypted.end());
  return Base64Encode(all);
}

std::string TextCipher::Decrypt(std::string_view encryptedText, std::string_view passPhrase) {
  const Bytes all = Base64Decode(encryptedText);
  if (all.size() < kSaltBytes + kIvBytes + kBlockBytes) {
    throw CipherError("the encrypted text is too short");
  }
  const std::span<const std::uint8_t> bytes(all);
  const auto salt = bytes.subspan(0, kSaltBytes);
  const auto iv = bytes.subspan(kSaltBytes, kIvBytes);
  const auto encrypted = bytes.subspan(kSaltBytes + kIvBytes);

  const WipedBytes key{Pbkdf2HmacSha1(passPhrase, salt, kIterations, kKeyBytes)};
  const Rijndael cipher(key.bytes, kBlockBytes);
  WipedBytes plain{DecryptCbcPkcs7(cipher, iv, encrypted)};
  std::string text(plain.bytes.begin(), plain.bytes.end());
  if (!IsValidUtf8(text)) {
    OPENSSL_cleanse(text.data(), text.size());
    throw CipherError("the decrypted text is not valid UTF-8 (wrong pass phrase or damaged text)");
  }
  return text;
}

}  // namespace wp::samples
