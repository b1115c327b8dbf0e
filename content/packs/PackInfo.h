#pragma once
// Pack records: the description of one content pack (PackInfo) and a list of them (PackList).
// The same two types carry the pack web service's list of available packs and the installed list
// that the application keeps in the preferences. The JSON member names are the field names below;
// the web service writes and serves the same members.
//
// Whole records are stored: the further fields are never read by the application, but the values
// the web service sends in them are kept in the installed list and written back unchanged. A null
// text stays null through every round trip (preferences and web service).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/Fields.h"

namespace wp {

struct PackInfo {
  std::optional<std::string> description;  // further field: a short description for people
  std::optional<std::string> name;         // display name; first variable part of the folder name
  std::optional<std::string> idText;       // identifier: identity, sort key, download address suffix
  std::optional<std::string> author;       // further field
  std::optional<std::string> versionText;  // revision text, compared with the installed copy's
  std::int64_t sizeBytes = 0;              // size of the pack's archive; divisor of the download progress
  std::vector<std::string> languages;      // further field: language codes of the content
  std::optional<std::string> releaseDate;  // further field
  int formatVersion = 0;                   // further field
  int wordCount = 0;                       // further field
  std::optional<std::string> homepage;     // further field
  std::int64_t publishedAt = 0;            // further field: seconds since 1970, 0 when unknown
  std::optional<std::string> sha256;       // hex SHA-256 of the archive, when the list gives one

  static const engine::Schema<PackInfo>& Describe();
};

struct PackList {
  std::vector<PackInfo> packs;

  static const engine::Schema<PackList>& Describe();
};

// ---- fixed texts ----

// Preference entries: the JSON form of the installed PackList, and the index of the installed pack
// last chosen in the pack manager's drop-down.
inline constexpr std::string_view kInstalledPacksKey = "installedPacks";
inline constexpr std::string_view kSelectedPackIndexKey = "selectedPackIndex";

// A pack's folder is kPackFolderPrefix + name + kPackFolderSeparator + idText.
inline constexpr std::string_view kPackFolderPrefix = "pack_";
inline constexpr std::string_view kPackFolderSeparator = "_";

// The web service answers the pack list as a bare JSON array; wrapped between these two texts it
// reads as a PackList.
inline constexpr std::string_view kPackListWrapPrefix = "{\"packs\":";
inline constexpr std::string_view kPackListWrapSuffix = "}";

// Pictures at the root of a pack folder: the picture of the pack's entry in the pack manager's list
// and the two pictures of the pack's home screen.
inline constexpr std::string_view kPackListPictureFileName = "packlist.png";
inline constexpr std::string_view kHomePictureFileName = "home.png";
inline constexpr std::string_view kHomeSecondPictureFileName = "home2.png";

// The opening of the log line written when a pack's data are ready, shared by the pack manager's
// ready handler and the user-database merge.
inline constexpr std::string_view kPackReadyLogPrefix = "Pack ready: ";

// ---- identity, order, wrapping ----

// Whether the two records name the same pack: ordinal equality of idText (null equals only null).
bool HasSameIdText(const PackInfo& a, const PackInfo& b);
// Index of the first record of list with pack's idText; -1 when there is none.
int FindPackIndex(const PackList& list, const PackInfo& pack);
// <0, 0 or >0: idText in the current culture's ordering (case counts); a null idText comes first.
int CompareByIdText(const PackInfo& a, const PackInfo& b);
// Sorts the list with CompareByIdText; records with equal identifiers keep their order.
void SortByIdText(PackList& list);

// The web service's top-level array, wrapped so that it reads as a PackList.
std::string WrapPackListArray(std::string_view arrayText);
// Reads the web service's answer as a PackList. Throws engine::JsonError when the text is not JSON
// or its top level is not an array (an object would otherwise read as an empty list).
PackList ReadRemotePackList(std::string_view arrayText);

// ---- folder name ----

// The pack's folder name. A name or identifier that is null, empty, ".", "..", or holds a '/' or a
// control character would not form one plain folder name: such a pack is refused with a warning
// (naming the pack) and nullopt is returned, so no path is ever formed from it.
std::optional<std::string> PackFolderName(const PackInfo& pack);

// ---- installed list in the preferences ----

// Reads the installed list at start-up. No entry: an empty list, nothing logged. An entry that does
// not read as a pack list: an error, an empty list, the entry left as it is. Packs whose folder
// name is refused are dropped with a warning each, and the cleaned list is saved at once; a pack
// whose folder is missing from the persistent data folder is kept (with a warning): it needs a
// reinstall (IsPackFolderPresent). Logs the number of installed packs, or a warning when there is
// none.
PackList LoadInstalledPacks();
// Whether the pack's folder exists in the persistent data folder.
bool IsPackFolderPresent(const PackInfo& pack);
// Replaces the stored record with the pack's identifier by pack (or adds it) in the installed list
// as saved, and saves it. False when the list cannot be read or written (logged).
[[nodiscard]] bool SaveInstalledRecord(const PackInfo& pack);
// The stored record with the pack's identifier; absent when there is none or the list is damaged.
std::optional<PackInfo> StoredInstalledRecord(const PackInfo& pack);
// Writes the list's JSON form under the installed-list entry and saves the preferences. False when
// the preferences could not be written (logged by PlayerPrefs).
[[nodiscard]] bool SaveInstalledPacks(const PackList& list);

}  // namespace wp
