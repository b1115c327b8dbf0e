#pragma once
// The demo pack's manifests, read by tests that check what a pack provides: expectations come
// from the pack's own data, never from the screens' constants.

#include <map>
#include <string>

#include "tests/support/content/PackGenerator.h"

namespace wp::testdata {

// The "texts" object of a manifest (key -> text). Throws when the file is missing or unreadable.
std::map<std::string, std::string> ManifestTexts(const std::string& manifestPath);
// The demo manifest of a revision in an assets folder ("<assets>/demo/manifest-r1.json").
std::string DemoManifestPath(const std::string& assetsFolder, int revision = 1);
// Adds every text of the manifest to the generated pack's texts, replacing a text of the same key.
void UseManifestTexts(PackSpec& spec, const std::map<std::string, std::string>& texts);

}  // namespace wp::testdata
