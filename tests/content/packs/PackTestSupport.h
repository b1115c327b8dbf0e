#pragma once
// Archives for the installation tests: a regular one made by the project's writer, and a raw one
// written byte by byte, for entry names the writer (rightly) refuses.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/archive/ZipArchive.h"
#include "tests/support/content/PackGenerator.h"
#include "tests/tools/TestServers.h"

namespace packtest {

// ThreadSanitizer cannot follow a child forked from a process whose threads run (the pack web
// service's) once the child starts threads of its own (the installation's worker): the kill tests
// that fork run in the AddressSanitizer build.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kForkedChildrenAreTraced = false;
#else
inline constexpr bool kForkedChildrenAreTraced = true;
#endif

using Entries = std::vector<std::pair<std::string, std::string>>;

inline std::string ZipOf(const Entries& entries) {
  engine::ZipWriter writer;
  for (const auto& [name, text] : entries) {
    if (!writer.AddFile(name, std::string_view(text))) throw std::runtime_error("zip entry refused: " + name);
  }
  testing_servers::ScratchFolder folder;
  const auto path = folder.path() / "archive.zip";
  if (!writer.Save(path)) throw std::runtime_error("zip not written");
  return testing_servers::ReadFile(path);
}

// The archive of a small generated pack (its database, no media files) for the pack folder
// folderName, with the extra entries beside it.
inline std::string PackZipOf(const std::string& folderName, const Entries& extra = {}, int words = 3) {
  testing_servers::ScratchFolder build;
  wp::testdata::PackSpec spec;
  spec.folderName = folderName;
  spec.words = words;
  spec.pictures = wp::testdata::FileMode::NamesOnly;
  spec.videos = wp::testdata::FileMode::NamesOnly;
  spec.rootPictures = {};
  wp::testdata::GeneratePack(build.path().string(), spec);
  engine::ZipWriter writer;
  if (!writer.AddFolderTree(build.path() / folderName)) throw std::runtime_error("pack folder not added");
  for (const auto& [name, text] : extra) {
    if (!writer.AddFile(name, std::string_view(text))) throw std::runtime_error("zip entry refused: " + name);
  }
  const auto path = build.path() / "archive.zip";
  if (!writer.Save(path)) throw std::runtime_error("zip not written");
  return testing_servers::ReadFile(path);
}

inline std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xffffffffu;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A ZIP of stored entries with the names exactly as given.
inline std::string RawStoredZip(const Entries& entries) {
  std::string out;
  std::string central;
  const auto u16 = [](std::string& s, unsigned v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>((v >> 8) & 0xff));
  };
  const auto u32 = [&](std::string& s, std::uint32_t v) {
    u16(s, v & 0xffff);
    u16(s, v >> 16);
  };
  for (const auto& [name, data] : entries) {
    const auto offset = static_cast<std::uint32_t>(out.size());
    const auto crc = Crc32(data);
    const auto size = static_cast<std::uint32_t>(data.size());
    const auto nameLength = static_cast<unsigned>(name.size());
    u32(out, 0x04034b50);
    u16(out, 20), u16(out, 0), u16(out, 0), u16(out, 0), u16(out, 0x21);
    u32(out, crc), u32(out, size), u32(out, size);
    u16(out, nameLength), u16(out, 0);
    out += name;
    out += data;
    u32(central, 0x02014b50);
    u16(central, 20), u16(central, 20), u16(central, 0), u16(central, 0), u16(central, 0), u16(central, 0x21);
    u32(central, crc), u32(central, size), u32(central, size);
    u16(central, nameLength), u16(central, 0), u16(central, 0), u16(central, 0), u16(central, 0);
    u32(central, 0), u32(central, offset);
    central += name;
  }
  const auto centralOffset = static_cast<std::uint32_t>(out.size());
  out += central;
  u32(out, 0x06054b50);
  u16(out, 0), u16(out, 0);
  u16(out, static_cast<unsigned>(entries.size())), u16(out, static_cast<unsigned>(entries.size()));
  u32(out, static_cast<std::uint32_t>(central.size())), u32(out, centralOffset);
  u16(out, 0);
  return out;
}

}  // namespace packtest
