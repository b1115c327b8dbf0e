#include "samples/Rijndael.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <array>

namespace wp::samples {
namespace {

// Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
std::uint8_t XTime(std::uint8_t a) { return static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1b : 0x00)); }
std::uint8_t Mul(std::uint8_t a, std::uint8_t b) {
  std::uint8_t product = 0;
  while (b != 0) {
    if (b & 1) product ^= a;
    a = XTime(a);
    b >>= 1;
  }
  return product;
}
std::uint8_t RotateLeft(std::uint8_t b, int n) { return static_cast<std::uint8_t>((b << n) | (b >> (8 - n))); }

struct SBoxes {
  std::array<std::uint8_t, 256> forward{};
  std::array<std::uint8_t, 256> inverse{};
};

// S-box: the multiplicative inverse (0 maps to 0) followed by the affine map with constant 0x63.
// Built once, on first use (thread-safe static initialisation).
const SBoxes& Boxes() {
  static const SBoxes boxes = [] {
    SBoxes b;
    for (int a = 0; a < 256; ++a) {
      std::uint8_t inv = 0;
      for (int c = 1; c < 256 && a != 0; ++c) {
        if (Mul(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(c)) == 1) {
          inv = static_cast<std::uint8_t>(c);
          break;
        }
      }
      const std::uint8_t s = static_cast<std::uint8_t>(inv ^ RotateLeft(inv, 1) ^ RotateLeft(inv, 2) ^
                                                       RotateLeft(inv, 3) ^ RotateLeft(inv, 4) ^ 0x63);
      b.forward[static_cast<std::size_t>(a)] = s;
      b.inverse[s] = static_cast<std::uint8_t>(a);
    }
    return b;
  }();
  return boxes;
}

bool ValidSize(std::size_t bytes) { return bytes == 16 || bytes == 24 || bytes == 32; }

// Columns by which row r moves left in ShiftRows.
int ShiftOf(int row, int columns) {
  if (row == 0) return 0;
  if (columns == 8) return row == 1 ? 1 : row + 1;  // 1, 3, 4
  return row;                                       // 1, 2, 3
}

using State = std::array<std::uint8_t, 32>;  // byte r + 4c is row r of column c

void AddRoundKey(State& s, const std::uint8_t* key, int columns) {
  for (int i = 0; i < 4 * columns; ++i) s[static_cast<std::size_t>(i)] ^= key[i];
}

void SubBytes(State& s, int columns, const std::array<std::uint8_t, 256>& box) {
  for (int i = 0; i < 4 * columns; ++i) s[static_cast<std::size_t>(i)] = box[s[static_cast<std::size_t>(i)]];
}

void ShiftRows(State& s, int columns, bool inverse) {
  for (int r = 1; r < 4; ++r) {
    std::array<std::uint8_t, 8> row{};
    const int shift = ShiftOf(r, columns);
    for (int c = 0; c < columns; ++c) {
      const int from = inverse ? (c - shift + columns) % columns : (c + shift) % columns;
      row[static_cast<std::size_t>(c)] = s[static_cast<std::size_t>(r + 4 * from)];
    }
    for (int c = 0; c < columns; ++c) s[static_cast<std::size_t>(r + 4 * c)] = row[static_cast<std::size_t>(c)];
  }
}

void MixColumns(State& s, int columns, bool inverse) {
  // Each column times the fixed polynomial 3x^3 + x^2 + x + 2, or its inverse Bx^3 + Dx^2 + 9x + E.
  const std::uint8_t k0 = inverse ? 0x0e : 0x02, k1 = inverse ? 0x0b : 0x03;
  const std::uint8_t k2 = inverse ? 0x0d : 0x01, k3 = inverse ? 0x09 : 0x01;
  for (int c = 0; c < columns; ++c) {
    std::uint8_t* col = &s[static_cast<std::size_t>(4 * c)];
    const std::uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
    col[0] = static_cast<std::uint8_t>(Mul(a0, k0) ^ Mul(a1, k1) ^ Mul(a2, k2) ^ Mul(a3, k3));
    col[1] = static_cast<std::uint8_t>(Mul(a0, k3) ^ Mul(a1, k0) ^ Mul(a2, k1) ^ Mul(a3, k2));
    col[2] = static_cast<std::uint8_t>(Mul(a0, k2) ^ Mul(a1, k3) ^ Mul(a2, k0) ^ Mul(a3, k1));
    col[3] = static_cast<std::uint8_t>(Mul(a0, k1) ^ Mul(a1, k2) ^ Mul(a2, k3) ^ Mul(a3, k0));
  }
}

}  // namespace

Rijndael::Rijndael(std::span<const std::uint8_t> key, std::size_t blockBytes) {
  if (!ValidSize(key.size()) || !ValidSize(blockBytes)) {
    throw std::invalid_argument("Rijndael: key and block sizes must be 16, 24 or 32 bytes");
  }
  columns_ = static_cast<int>(blockBytes / 4);
  const int keyWords = static_cast<int>(key.size() / 4);
  rounds_ = std::max(columns_, keyWords) + 6;

  // Key expansion: words of 4 bytes, columns_ * (rounds_ + 1) of them.
  const auto& sbox = Boxes().forward;
  const int totalWords = columns_ * (rounds_ + 1);
  roundKeys_.assign(static_cast<std::size_t>(4 * totalWords), 0);
  std::copy(key.begin(), key.end(), roundKeys_.begin());
  std::uint8_t rcon = 0x01;
  for (int i = keyWords; i < totalWords; ++i) {
    std::array<std::uint8_t, 4> t;
    std::copy_n(&roundKeys_[static_cast<std::size_t>(4 * (i - 1))], 4, t.begin());
    if (i % keyWords == 0) {
      std::rotate(t.begin(), t.begin() + 1, t.end());
      for (auto& b : t) b = sbox[b];
      t[0] ^= rcon;
      rcon = XTime(rcon);
    } else if (keyWords > 6 && i % keyWords == 4) {
      for (auto& b : t) b = sbox[b];
    }
    for (int j = 0; j < 4; ++j) {
      roundKeys_[static_cast<std::size_t>(4 * i + j)] = static_cast<std::uint8_t>(
          roundKeys_[static_cast<std::size_t>(4 * (i - keyWords) + j)] ^ t[static_cast<std::size_t>(j)]);
    }
  }
}

Rijndael::~Rijndael() { OPENSSL_cleanse(roundKeys_.data(), roundKeys_.size()); }

void Rijndael::EncryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
  const auto& sbox = Boxes().forward;
  const std::size_t n = blockSize();
  State s{};
  std::copy_n(in, n, s.begin());
  AddRoundKey(s, roundKeys_.data(), columns_);
  for (int round = 1; round <= rounds_; ++round) {
    SubBytes(s, columns_, sbox);
    ShiftRows(s, columns_, false);
    if (round != rounds_) MixColumns(s, columns_, false);
    AddRoundKey(s, roundKeys_.data() + static_cast<std::size_t>(round) * n, columns_);
  }
  std::copy_n(s.begin(), n, out);
  OPENSSL_cleanse(s.data(), s.size());
}

void Rijndael::DecryptBlock(const std::uint8_t* in, std::uint8_t* out) const {
  const auto& inverseBox = Boxes().inverse;
  const std::size_t n = blockSize();
  State s{};
  std::copy_n(in, n, s.begin());
  AddRoundKey(s, roundKeys_.data() + static_cast<std::size_t>(rounds_) * n, columns_);
  for (int round = rounds_ - 1; round >= 0; --round) {
    ShiftRows(s, columns_, true);
    SubBytes(s, columns_, inverseBox);
    AddRoundKey(s, roundKeys_.data() + static_cast<std::size_t>(round) * n, columns_);
    if (round != 0) MixColumns(s, columns_, true);
  }
  std::copy_n(s.begin(), n, out);
  OPENSSL_cleanse(s.data(), s.size());
}

Bytes EncryptCbcPkcs7(const Rijndael& cipher, std::span<const std::uint8_t> iv, std::span<const std::uint8_t> plain) {
  const std::size_t n = cipher.blockSize();
  if (iv.size() != n) throw std::invalid_argument("CBC: the initialisation vector must be one block");
  const std::size_t pad = n - plain.size() % n;
  Bytes out(plain.begin(), plain.end());
  out.insert(out.end(), pad, static_cast<std::uint8_t>(pad));
  const std::uint8_t* previous = iv.data();
  for (std::size_t offset = 0; offset < out.size(); offset += n) {
    std::uint8_t* block = out.data() + offset;
    for (std::size_t i = 0; i < n; ++i) block[i] ^= previous[i];
    cipher.EncryptBlock(block, block);
    previous = block;
  }
  return out;
}

Bytes DecryptCbcPkcs7(const Rijndael& cipher, std::span<const std::uint8_t> iv,
                      std::span<const std::uint8_t> encrypted) {
  const std::size_t n = cipher.blockSize();
  if (iv.size() != n) throw std::invalid_argument("CBC: the initialisation vector must be one block");
  if (encrypted.empty() || encrypted.size() % n != 0) {
    throw CipherError("the cipher text is not a whole number of blocks");
  }
  Bytes out(encrypted.size());
  const std::uint8_t* previous = iv.data();
  for (std::size_t offset = 0; offset < encrypted.size(); offset += n) {
    cipher.DecryptBlock(encrypted.data() + offset, out.data() + offset);
    for (std::size_t i = 0; i < n; ++i) out[offset + i] ^= previous[i];
    previous = encrypted.data() + offset;
  }
  // Every padding byte is checked, without stopping at the first bad one.
  const std::uint8_t pad = out.back();
  bool valid = pad >= 1 && pad <= n;
  if (valid) {
    std::uint8_t diff = 0;
    for (std::size_t i = out.size() - pad; i < out.size(); ++i) diff |= static_cast<std::uint8_t>(out[i] ^ pad);
    valid = diff == 0;
  }
  if (!valid) {
    OPENSSL_cleanse(out.data(), out.size());
    throw CipherError("the padding is not valid (wrong key or damaged cipher text)");
  }
  out.resize(out.size() - pad);
  return out;
}

}  // namespace wp::samples
