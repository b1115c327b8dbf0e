#pragma once
// The pack check: finds, before a pack is built, every fault of its manifest and media that a user
// of the application would otherwise meet (a raw text key on a button, a picture or video that does
// not show, a misspelt member that is silently ignored, a word that cannot be typed letter by
// letter). The builder runs it on every build and refuses a pack with faults; `wordpacks-pack
// --check` runs it alone. docs/pack-format.md describes what it enforces.
//
// Every fault is reported, in manifest order, each naming its place in the manifest
// ("words[3].videos[0]") and the file it concerns. Cost: every picture is decoded once and every
// video opened up to its first picture (a file named twice is checked once), so a check takes
// about as long as showing each picture and starting each video once.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace tools {

struct PackCheckOptions {
  // A draft: texts the application looks up may be missing (they show as their raw keys).
  bool allowMissingTexts = false;
};

struct PackFault {
  std::string place;    // in the manifest: "words[3].vidoes", "texts.tabHome", "pack"
  std::string message;  // what is wrong, naming the media file when it concerns one
};

// Checks the manifest (parsed from manifestFile) and the files it names, which lie relative to the
// manifest's folder.
std::vector<PackFault> CheckManifest(const nlohmann::ordered_json& manifest, const std::filesystem::path& manifestFile,
                                     const PackCheckOptions& options = {});

// Reads and checks the manifest file; a file that is missing or not a JSON object is one fault.
std::vector<PackFault> CheckManifestFile(const std::filesystem::path& manifestFile,
                                         const PackCheckOptions& options = {});

// One line per fault: "<manifest file>: <place>: <message>".
std::string FormatFaults(const std::vector<PackFault>& faults, const std::filesystem::path& manifestFile);

}  // namespace tools
