/*
 * Parses the key-to-text object of a JSON manifest and merges it into a pack spec. An unreadable
 * file, invalid JSON, a missing "texts" object or a value that is not a string ends in an
 * exception.
 */
#include "tests/support/content/DemoManifest.h"

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace wp::testdata {

std::map<std::string, std::string> ManifestTexts(const std::string& manifestPath) {
  std::ifstream in(manifestPath);
  if (!in) throw std::runtime_error("Cannot read the manifest " + manifestPath);
  const nlohmann::json manifest = nlohmann::json::parse(in);
  std::map<std::string, std::string> texts;
  for (const auto& [key, text] : manifest.at("texts").items()) texts[key] = text.get<std::string>();
  return texts;
}

std::string DemoManifestPath(const std::string& assetsFolder, int revision) {
  return assetsFolder + "/demo/manifest-r" + std::to_string(revision) + ".json";
}

void UseManifestTexts(PackSpec& spec, const std::map<std::string, std::string>& texts) {
  // Entries with the same key go first, since appending to a list of pairs would otherwise leave
  // two for one key.
  std::erase_if(spec.texts, [&](const auto& entry) { return texts.contains(entry.first); });
  for (const auto& [key, text] : texts) spec.texts.emplace_back(key, text);
}

}  // namespace wp::testdata
