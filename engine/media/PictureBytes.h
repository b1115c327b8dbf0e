#pragma once
// Checks of picture bytes made before the decoder sees them (engine/media internal). The decoder
// trusts parts of its input that a hostile file controls; each check here refuses or repairs one
// such part, so that the decoder only ever gets bytes it handles safely.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace engine::picture_bytes {

enum class Format { Other, Png, Jpeg };

// By the file's signature.
Format Detect(std::span<const std::uint8_t> bytes);

// What the PNG check found: a PNG to refuse, or the bytes to decode (nullopt: the bytes as given).
struct PngCheck {
  bool refused = false;
  std::optional<std::vector<std::uint8_t>> cleaned;
};

// Walks the PNG's chunks as the decoder does, as far as their lengths stay inside the bytes.
// - An image-data chunk whose declared length runs past the end is refused: the decoder reserves
//   the declared length before it reads, so a hundred bytes could claim gigabytes.
// - Empty image-data chunks are dropped: the decoder copies an empty first data chunk into a
//   buffer it has not allocated yet (undefined behaviour, though nothing is copied). An empty
//   chunk adds nothing to the image data, so dropping it changes no pixel.
PngCheck CheckPng(std::span<const std::uint8_t> png);

// Whether every Huffman table the decoder would read from the JPEG declares at most 256 codes.
// The decoder writes one entry per declared code into tables of 257 entries, so a table declaring
// more overwrites its own state. Every byte pair that can start a table-definition segment is
// checked the way the decoder would read the segment, wherever it lies in the file.
bool HuffmanTablesFit(std::span<const std::uint8_t> jpeg);

// The JPEG with quantisation and Huffman tables for every table slot defined ahead of its own.
// The decoder keeps its tables in memory it never clears, so a scan that uses a table the file
// never defines reads uninitialised memory as a table and indexes past its arrays. The tables put
// ahead are minimal (one code, the symbol 0) and every table the file defines replaces them; a file
// that defines all it uses decodes exactly as before.
std::vector<std::uint8_t> WithDefaultTables(std::span<const std::uint8_t> jpeg);

}  // namespace engine::picture_bytes
