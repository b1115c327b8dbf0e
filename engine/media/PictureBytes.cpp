#include "engine/media/PictureBytes.h"

#include <algorithm>
#include <cstring>

namespace engine::picture_bytes {

namespace {

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

// Reads like the decoder: a byte past the end reads as 0.
class Reader {
 public:
  Reader(std::span<const std::uint8_t> bytes, std::size_t pos) : bytes_(bytes), pos_(pos) {}
  int Byte() { return pos_ < bytes_.size() ? bytes_[pos_++] : (pos_++, 0); }
  int BigEndian16() {
    const int high = Byte();
    return (high << 8) | Byte();
  }
  void Skip(std::size_t count) { pos_ += count; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_;
};

// The table-definition segment whose length field starts at pos, read as the decoder reads it.
bool SegmentTablesFit(std::span<const std::uint8_t> jpeg, std::size_t pos) {
  Reader in(jpeg, pos);
  int remaining = in.BigEndian16() - 2;
  while (remaining > 0) {
    const int kind = in.Byte();
    if ((kind >> 4) > 1 || (kind & 15) > 3) return true;  // the decoder refuses the segment here
    int codes = 0;
    for (int i = 0; i < 16; ++i) codes += in.Byte();
    if (codes > 256) return false;
    in.Skip(static_cast<std::size_t>(codes));
    remaining -= 17 + codes;
  }
  return true;
}

}  // namespace

Format Detect(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= sizeof kPngSignature && std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0) {
    return Format::Png;
  }
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return Format::Jpeg;
  return Format::Other;
}

PngCheck CheckPng(std::span<const std::uint8_t> png) {
  constexpr std::size_t kHeader = 8;  // length, type
  constexpr std::size_t kChecksum = 4;
  PngCheck check;
  auto& out = check.cleaned;
  std::size_t pos = sizeof kPngSignature;
  const auto at = [&](std::size_t offset) { return png.begin() + static_cast<std::ptrdiff_t>(offset); };
  while (png.size() - pos >= kHeader) {
    const std::uint32_t length = BigEndian32(png.data() + pos);
    const bool imageData = std::memcmp(png.data() + pos + 4, "IDAT", 4) == 0;
    const std::size_t room = png.size() - pos - kHeader;
    if (imageData && length == 0) {  // dropped, also when its checksum is cut off
      if (!out) out.emplace(png.begin(), at(pos));
      pos += kHeader + std::min(room, kChecksum);
      continue;
    }
    if (length > room || room - length < kChecksum) {
      if (imageData) return {true, std::nullopt};
      break;
    }
    const std::size_t next = pos + kHeader + length + kChecksum;
    if (out) out->insert(out->end(), at(pos), at(next));
    pos = next;
  }
  if (out) out->insert(out->end(), at(pos), png.end());
  return check;
}

bool HuffmanTablesFit(std::span<const std::uint8_t> jpeg) {
  constexpr std::uint8_t kDefineHuffmanTables = 0xC4;
  for (std::size_t i = 0; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == kDefineHuffmanTables && !SegmentTablesFit(jpeg, i + 2)) return false;
  }
  return true;
}

std::vector<std::uint8_t> WithDefaultTables(std::span<const std::uint8_t> jpeg) {
  constexpr int kSlots = 4;  // table identifiers 0..3 of each kind
  // Quantisation tables: 8-bit, every factor 1. The start marker and the tables' segment head make
  // the first six bytes at once (an insert after the two-byte start trips a false array-bounds
  // warning of GCC 12 at -O3).
  constexpr int kQuantisationLength = 2 + kSlots * (1 + 64);
  std::vector<std::uint8_t> out = {0xFF, 0xD8, 0xFF, 0xDB, kQuantisationLength >> 8, kQuantisationLength & 0xFF};
  for (std::uint8_t slot = 0; slot < kSlots; ++slot) {
    out.push_back(slot);
    out.insert(out.end(), 64, 1);
  }
  // Huffman tables, DC and AC: one code of one bit for the symbol 0.
  constexpr int kHuffmanLength = 2 + 2 * kSlots * (1 + 16 + 1);
  out.insert(out.end(), {0xFF, 0xC4, kHuffmanLength >> 8, kHuffmanLength & 0xFF});
  for (std::uint8_t kind = 0; kind < 2; ++kind) {
    for (std::uint8_t slot = 0; slot < kSlots; ++slot) {
      out.push_back(static_cast<std::uint8_t>(kind << 4 | slot));
      out.push_back(1);
      out.insert(out.end(), 15, 0);
      out.push_back(0);
    }
  }
  if (jpeg.size() > 2) out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

}  // namespace engine::picture_bytes
