/*
 * Maps pack records to and from JSON, orders and finds them by idText, forms their folder names
 * and keeps the installed list in the preferences. The service's answer is checked and wrapped so
 * that it reads through the same schema as the stored list. The installed list lives under a
 * single key and is written whole, so changing one record means reading the stored list, altering
 * it and saving all of it. A stored entry that cannot be parsed is logged and not overwritten by
 * the functions that read it.
 */
#include "content/packs/PackInfo.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/io/Application.h"
#include "engine/io/Files.h"
#include "engine/io/JsonUtility.h"
#include "engine/io/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/text/Collation.h"
#include "engine/text/Culture.h"

namespace wp {

// The schema is built on the first call and shared afterwards. The quoted texts are the member
// names in the stored list and in the service's answer, so changing one cuts that field off from
// data already written.
const engine::Schema<PackInfo>& PackInfo::Describe() {
  static const auto schema = engine::Schema<PackInfo>("PackInfo")
                                 .Field("description", &PackInfo::description)
                                 .Field("name", &PackInfo::name)
                                 .Field("idText", &PackInfo::idText)
                                 .Field("author", &PackInfo::author)
                                 .Field("versionText", &PackInfo::versionText)
                                 .Field("sizeBytes", &PackInfo::sizeBytes)
                                 .Field("languages", &PackInfo::languages)
                                 .Field("releaseDate", &PackInfo::releaseDate)
                                 .Field("formatVersion", &PackInfo::formatVersion)
                                 .Field("wordCount", &PackInfo::wordCount)
                                 .Field("homepage", &PackInfo::homepage)
                                 .Field("publishedAt", &PackInfo::publishedAt)
                                 .Field("sha256", &PackInfo::sha256);
  return schema;
}

const engine::Schema<PackList>& PackList::Describe() {
  // The member name must stay the one spelled in kPackListWrapPrefix, or a wrapped service list
  // would no longer fill packs.
  static const auto schema = engine::Schema<PackList>("PackList").Field("packs", &PackList::packs);
  return schema;
}

bool HasSameIdText(const PackInfo& a, const PackInfo& b) { return a.idText == b.idText; }

// Two null identifiers count as equal, so a record without idText finds the first stored record
// that also lacks one.
int FindPackIndex(const PackList& list, const PackInfo& pack) {
  for (std::size_t i = 0; i < list.packs.size(); ++i) {
    if (HasSameIdText(list.packs[i], pack)) return static_cast<int>(i);
  }
  return -1;
}

int CompareByIdText(const PackInfo& a, const PackInfo& b) {
  // With a null on either side the result comes from presence alone: null against a text gives 0 -
  // 1 = -1, the reverse gives 1, two nulls give 0. Below this line both texts can be dereferenced.
  if (!a.idText || !b.idText) return (a.idText ? 1 : 0) - (b.idText ? 1 : 0);
  return engine::intl::Compare(*a.idText, *b.idText, engine::Culture::Current());
}

void SortByIdText(PackList& list) {
  // The order follows the culture in force during the call, so a list saved under one culture may
  // not be in order under another.
  std::stable_sort(list.packs.begin(), list.packs.end(),
                   [](const PackInfo& a, const PackInfo& b) { return CompareByIdText(a, b) < 0; });
}

// The text is inserted unchecked, so it must already be valid JSON: "[]" becomes {"packs":[]}.
std::string WrapPackListArray(std::string_view arrayText) {
  std::string wrapped;
  wrapped.reserve(kPackListWrapPrefix.size() + arrayText.size() + kPackListWrapSuffix.size());
  wrapped.append(kPackListWrapPrefix).append(arrayText).append(kPackListWrapSuffix);
  return wrapped;
}

PackList ReadRemotePackList(std::string_view arrayText) {
  // Only a top-level array is a pack list: wrapped, an object or a bare value would read as an
  // empty list (members of the wrong type are ignored) and hide the service's fault.
  const auto parsed = nlohmann::json::parse(arrayText, nullptr, /*allow_exceptions=*/false);
  // With exceptions switched off, unparsable text, empty text included, yields a discarded value.
  // Throwing here gives callers one exception type for a bad answer.
  if (parsed.is_discarded()) throw engine::JsonError("the pack list is not JSON");
  if (!parsed.is_array()) throw engine::JsonError("the pack list is not a JSON array");
  // The parse above accepts only one complete document, so text such as [],"x":1 has been refused
  // before the wrapping could turn it into a valid object. Its result serves as a check only; the
  // records are read from the wrapped text.
  return engine::JsonUtility::FromJson<PackList>(WrapPackListArray(arrayText));
}

namespace {

std::string Describe(const PackInfo& pack) {
  // Appended piece by piece: the chained operator+ form trips a false -Wrestrict in optimised builds.
  std::string text = "\"";
  text += pack.name.value_or("(null)");
  text += "\" (";
  text += pack.idText.value_or("(null)");
  text += ")";
  return text;
}

}  // namespace

std::optional<std::string> PackFolderName(const PackInfo& pack) {
  // The null tests come first, so the dereferences behind them are reached only with both texts
  // set. Each part is checked by itself, so neither can add a path level.
  const bool plain = pack.name && pack.idText && engine::Path::IsPlainFileName(*pack.name) &&
                     engine::Path::IsPlainFileName(*pack.idText);
  if (!plain) {
    engine::Debug::LogWarning("Pack " + Describe(pack) +
                              " refused: its name and identifier must each form one plain folder name");
    return std::nullopt;
  }
  // Name "Basic" with identifier "a1" gives "pack_Basic_a1". The name is part of the folder, so a
  // pack renamed under the same identifier gets a different folder.
  return std::string(kPackFolderPrefix) + *pack.name + std::string(kPackFolderSeparator) + *pack.idText;
}

PackList LoadInstalledPacks() {
  const std::string key(kInstalledPacksKey);
  if (!engine::PlayerPrefs::HasKey(key)) return PackList{};

  PackList stored;
  try {
    stored = engine::JsonUtility::FromJson<PackList>(engine::PlayerPrefs::GetString(key));
  } catch (const engine::JsonError& e) {
    engine::Debug::LogError(std::string("The list of installed packs could not be read: ") + e.what());
    return PackList{};
  }

  PackList kept;
  // Set only when a record is dropped, so a list that merely has missing folders is not written
  // again.
  bool changed = false;
  for (auto& pack : stored.packs) {
    if (!PackFolderName(pack)) {
      engine::Debug::LogWarning("Installed pack \"" + pack.name.value_or("") + "\" (" + pack.idText.value_or("") +
                                ") has no usable folder name; it is removed from the installed list");
      changed = true;
      continue;
    }
    // A folder that is missing (a drive not yet mounted, a folder moved away) is no reason to
    // forget the pack: it stays listed and is offered for a reinstall.
    if (!IsPackFolderPresent(pack)) {
      engine::Debug::LogWarning("Installed pack \"" + pack.name.value_or("") + "\" (" + pack.idText.value_or("") +
                                ") has no folder; it needs to be installed again");
    }
    kept.packs.push_back(std::move(pack));
  }

  if (changed) {
    engine::Debug::Log("The list of installed packs was cleaned");
    // A failed save does not stop the start: the caller still gets the cleaned list, and the
    // stored one is cleaned again at the next load.
    if (!SaveInstalledPacks(kept)) engine::Debug::LogWarning("The cleaned list of installed packs was not saved");
  }
  // Reached with an empty stored list as well as when every record was refused; in the second case
  // the empty list has been passed to the save already.
  if (kept.packs.empty()) {
    engine::Debug::LogWarning("No pack is installed");
    return PackList{};
  }
  engine::Debug::Log("Installed packs: " + std::to_string(kept.packs.size()));
  return kept;
}

bool IsPackFolderPresent(const PackInfo& pack) {
  const auto folder = PackFolderName(pack);
  // A refused folder name gives false before any path is built, so such a pack counts as not
  // present.
  return folder && engine::Directory::Exists(engine::Path::Combine(engine::Application::persistentDataPath(), *folder));
}

bool SaveInstalledRecord(const PackInfo& pack) {
  PackList list;
  const std::string key(kInstalledPacksKey);
  if (engine::PlayerPrefs::HasKey(key)) {
    try {
      list = engine::JsonUtility::FromJson<PackList>(engine::PlayerPrefs::GetString(key));
    } catch (const engine::JsonError& e) {
      engine::Debug::LogError(std::string("The list of installed packs could not be read: ") + e.what());
      // Going on would save a list with just this pack in place of the unreadable entry, and the
      // other records would be lost.
      return false;
    }
  }
  // A replaced record keeps its position, since its sort key is the same; only an added one makes
  // sorting necessary.
  if (const int index = FindPackIndex(list, pack); index >= 0) {
    list.packs[static_cast<std::size_t>(index)] = pack;
  } else {
    list.packs.push_back(pack);
    SortByIdText(list);
  }
  return SaveInstalledPacks(list);
}

// Reads the preferences anew on each call and returns a copy, so the result reflects what was last
// stored and not a list the caller loaded earlier.
std::optional<PackInfo> StoredInstalledRecord(const PackInfo& pack) {
  const std::string key(kInstalledPacksKey);
  if (!engine::PlayerPrefs::HasKey(key)) return std::nullopt;
  try {
    const auto list = engine::JsonUtility::FromJson<PackList>(engine::PlayerPrefs::GetString(key));
    if (const int index = FindPackIndex(list, pack); index >= 0) return list.packs[static_cast<std::size_t>(index)];
  } catch (const engine::JsonError& e) {
    engine::Debug::LogError(std::string("The list of installed packs could not be read: ") + e.what());
  }
  return std::nullopt;
}

// Replaces the whole entry, so list must hold every installed pack and not just the changed ones.
// SetString has to come before Save, whose result is the one returned.
bool SaveInstalledPacks(const PackList& list) {
  engine::PlayerPrefs::SetString(std::string(kInstalledPacksKey), engine::JsonUtility::ToJson(list));
  return engine::PlayerPrefs::Save();
}

}  // namespace wp
