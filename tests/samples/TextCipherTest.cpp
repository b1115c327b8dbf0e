/*
 * Tests the text encryption from the bottom up: the Rijndael block cipher and the key derivation
 * against fixed vectors, then TextCipher as a whole. A stored text is the Base64 form of a 32-byte
 * salt, a 32-byte initialisation vector and one or more 32-byte cipher blocks, and the length and
 * damage tests count in these units. Encrypt draws salt and vector at random, so an exact result
 * can be compared only through EncryptWith, which is handed both. Refused input is expected to
 * surface as a CipherError.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SampleTestSupport.h"
#include "samples/Rijndael.h"
#include "samples/TextEncryption.h"

using namespace wp::samples;

namespace {

// Turns each pair of digits into one byte, so "0c60" gives two bytes. The loop condition adds to i
// instead of subtracting from the size, which would wrap round for an empty string; an odd last
// digit is dropped.
Bytes Hex(std::string_view hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

TEST(RijndaelTest, MatchesPublishedVectorsForEveryBlockSizeThatMatters) {
  const struct {
    const char* key;
    const char* plain;
    const char* cipher;
  } cases[] = {
      // 128-bit block: the AES examples.
      {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
       "8ea2b7ca516745bfeafc49904b496089"},
      // 256-bit block with a 256-bit key, the form the encrypted notes use.
      {"2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe",
       "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8",
       "a49406115dfb30a40418aafa4869b7c6a886ff31602a7dd19c889dc64f7e4e7a"},
      {"8000000000000000000000000000000000000000000000000000000000000000",
       "0000000000000000000000000000000000000000000000000000000000000000",
       "e62abce069837b65309be4eda2c0e149fe56c07b7082d3287f592c4a4927a277"},
  };
  for (const auto& c : cases) {
    const Bytes key = Hex(c.key), plain = Hex(c.plain), expected = Hex(c.cipher);
    // The block size follows from the plain text: 32 hex digits make a 16-byte block and 64 make a
    // 32-byte one.
    const Rijndael cipher(key, plain.size());
    Bytes block(plain.size());
    cipher.EncryptBlock(plain.data(), block.data());
    EXPECT_EQ(block, expected) << c.cipher;
    // Input and output are the same buffer here, so DecryptBlock must not overwrite bytes it still
    // has to read.
    cipher.DecryptBlock(block.data(), block.data());
    EXPECT_EQ(block, plain) << c.cipher;
  }
  // Rijndael's round count is 6 plus the larger of key and block length in 32-bit words; 32 bytes
  // are 8 words, so 8 + 6 = 14.
  EXPECT_EQ(Rijndael(Hex(cases[2].key), 32).rounds(), 14);
}

TEST(Pbkdf2Test, MatchesPublishedHmacSha1Vectors) {
  // The two calls differ only in the iteration count. The 20 bytes asked for are exactly one
  // HMAC-SHA1 digest.
  EXPECT_EQ(Pbkdf2HmacSha1("password", Hex("73616c74"), 1, 20), Hex("0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"));
  EXPECT_EQ(Pbkdf2HmacSha1("password", Hex("73616c74"), 4096, 20), Hex("4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"));
}

TEST(TextCipherTest, AFixedSaltAndVectorGiveTheKnownStoredText) {
  const samples_test::KnownNote k;
  const Bytes salt = Hex(k.saltHex), iv = Hex(k.ivHex);
  EXPECT_EQ(TextCipher::EncryptWith(k.text, k.passPhrase, salt, iv), k.stored);
  // Decrypt is given no salt or vector, as it reads both from the front of the stored text.
  EXPECT_EQ(TextCipher::Decrypt(k.stored, k.passPhrase), k.text);
  // A 16-byte salt is refused because the stored layout has a fixed 32 bytes for it.
  EXPECT_THROW(TextCipher::EncryptWith(k.text, k.passPhrase, Bytes(16), iv), CipherError);
}

TEST(TextCipherTest, TextsComeBackUnchangedAndTheLengthFollowsTheBlocks) {
  const std::string texts[] = {
      "",
      std::string(31, 'a'),
      std::string(32, 'b'),
      "Crème brûlée à la façon de Zoë",  // accented letters take two bytes each
      "line one\nline two\ttab \"quoted\" \xF0\x9F\x98\x80",
  };
  for (const std::string& text : texts) {
    const std::string encrypted = TextCipher::Encrypt(text, "pass phrase");
    // The 64 bytes are salt and vector. Padding adds at least one byte, so a full block brings
    // another: 31 bytes of text give 64 + 32 = 96, and 32 bytes give 64 + 64 = 128.
    const std::size_t bytes = 64 + 32 * (text.size() / 32 + 1);
    EXPECT_EQ(Base64Decode(encrypted).size(), bytes) << text;
    EXPECT_EQ(encrypted.size(), 4 * ((bytes + 2) / 3)) << text;
    EXPECT_EQ(TextCipher::Decrypt(encrypted, "pass phrase"), text);
  }
  EXPECT_EQ(TextCipher::Encrypt("", "p").size(), 128u);
  EXPECT_EQ(TextCipher::Encrypt(std::string(31, 'x'), "p").size(), 128u);
  const std::string full = TextCipher::Encrypt(std::string(32, 'x'), "p");
  // 128 bytes are 42 groups of three and two left over, so Base64 needs 43 groups of four, 172
  // characters, with a single "=" at the end.
  EXPECT_EQ(full.size(), 172u);
  EXPECT_EQ(full.back(), '=');
  EXPECT_NE(full[170], '=');
}

TEST(TextCipherTest, EachEncryptionDrawsANewSaltAndVector) {
  const std::string first = TextCipher::Encrypt("same text", "same phrase");
  const std::string second = TextCipher::Encrypt("same text", "same phrase");
  EXPECT_NE(first, second);
  const Bytes a = Base64Decode(first), b = Base64Decode(second);
  // Salt and vector are compared separately, so that one of them staying fixed is not hidden by
  // the other changing.
  EXPECT_FALSE(std::equal(a.begin(), a.begin() + 32, b.begin())) << "salt";
  EXPECT_FALSE(std::equal(a.begin() + 32, a.begin() + 64, b.begin() + 32)) << "initialisation vector";
  EXPECT_EQ(TextCipher::Decrypt(first, "same phrase"), "same text");
  EXPECT_EQ(TextCipher::Decrypt(second, "same phrase"), "same text");
  EXPECT_NE(TextCipher::RandomBytes32(), TextCipher::RandomBytes32());
}

TEST(TextCipherTest, AWrongPassPhraseIsAFailureNeverTheText) {
  // Padding and UTF-8 checks together refuse a wrong key; over many texts not one slips through.
  for (int i = 0; i < 40; ++i) {
    // The lengths run from 6 bytes at 0 to 46 at 39, passing the block size of 32 at 25, so texts
    // of one and of two blocks are tried.
    const std::string text = "note " + std::to_string(i) + std::string(static_cast<std::size_t>(i), 'z');
    const std::string encrypted = TextCipher::Encrypt(text, "right");
    EXPECT_THROW(TextCipher::Decrypt(encrypted, "wrong"), CipherError) << i;
  }
}

TEST(TextCipherTest, DamagedTextsAreRefused) {
  const std::string good = TextCipher::Encrypt("some note", "p");
  std::string flipped = good;
  // Character 100 begins the 26th group of four and so falls in byte 75, inside the only cipher
  // block, bytes 64 to 95.
  flipped[100] = flipped[100] == 'A' ? 'B' : 'A';  // a changed last block breaks the padding or the text
  const std::string cases[] = {
      "not base64!",
      good.substr(0, 124),                         // not a multiple of four
      good.substr(0, 84),                          // salt and vector but no whole block
      good + "AAAA",                               // three more bytes: not whole blocks
      good.substr(0, 64) + " " + good.substr(65),  // white space inside
  };
  for (const std::string& text : cases) EXPECT_THROW(TextCipher::Decrypt(text, "p"), CipherError) << text;
  // A damaged block can by chance still end in valid padding and UTF-8, so either an exception or
  // a different text is accepted; only the original text coming back fails.
  try {
    EXPECT_NE(TextCipher::Decrypt(flipped, "p"), "some note");
  } catch (const CipherError&) {
  }
}

TEST(TextCipherTest, TextsThatAreNotUtf8AreNotEncrypted) {
  // This byte opens a two-byte sequence whose second byte is missing.
  EXPECT_THROW(TextCipher::Encrypt("\xC3", "p"), CipherError);
  EXPECT_THROW(TextCipher::Encrypt("\xED\xA0\x80", "p"), CipherError) << "a surrogate";
  EXPECT_TRUE(IsValidUtf8("plain ascii and \xC3\xA9"));
}

}  // namespace
