/*
 * Turns a pack manifest into a pack folder, an archive and a JSON list entry. BuildPack hands its
 * options to Build, which parses and checks the manifest, fills a staging folder with media and a
 * database, zips that folder, swaps it into place and then writes the entry. MediaPlacer and
 * StableIds live for one build and are shared with DatabaseWriter, which copies a row's files and
 * takes its identifier before it inserts the row. Faults travel as exceptions until BuildPack
 * turns them into an error text. The order of steps matters: previous identifiers are loaded
 * before the first row is written, and the archive is saved before the old pack folder is removed.
 */
#include "tools/pack/PackBuilder.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

#include "content/data/PackPaths.h"
#include "content/records/ContentRecords.h"
#include "content/records/PackSchema.h"
#include "engine/archive/ZipArchive.h"
#include "engine/dbkit/SqliteConnection.h"
#include "engine/io/JsonUtility.h"
#include "engine/net/FileDownload.h"
#include "tools/pack/PackCheck.h"
#include "tools/pack/StableIds.h"

namespace {
// The folder of the archives in the output: the application's default item path.
constexpr std::string_view kArchiveFolderName = "packs";
}  // namespace

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace tools {

namespace {

// Carries a message meant for the person who wrote the manifest. It needs no handler of its own:
// Build's cleanup rethrows whatever it catches, and BuildPack reads what() through std::exception.
class BuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---- manifest access: every failure names the member ----

const Json& Member(const Json& object, const char* key, const std::string& where) {
  // A value that is no object is reported as lacking the member, so callers need not test the type
  // first. The returned reference points into the manifest and is valid as long as that is.
  if (!object.is_object() || !object.contains(key)) throw BuildError(where + ": missing \"" + key + "\"");
  return object.at(key);
}

std::string Text(const Json& object, const char* key, const std::string& where) {
  const Json& value = Member(object, key, where);
  // The type test must stay first: get_ref throws a JSON exception on a value that is not a
  // string, and that message would lack the member's place in the manifest.
  if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
    throw BuildError(where + "." + key + ": must be a text that is not empty");
  }
  return value.get<std::string>();
}

std::optional<std::string> OptionalText(const Json& object, const char* key, const std::string& where) {
  // An explicit null counts as absent, but an empty text is returned as it is, unlike in Text.
  // Callers that treat empty as "none" test for it themselves, as Letters does with baseLetter.
  if (!object.contains(key) || object.at(key).is_null()) return std::nullopt;
  if (!object.at(key).is_string()) throw BuildError(where + "." + key + ": must be a text");
  return object.at(key).get<std::string>();
}

// An absent member reads as an empty array.
const Json& Array(const Json& object, const char* key, const std::string& where) {
  // Static because the function returns a reference: a local array would be gone by the time the
  // caller loops over it.
  static const Json kEmpty = Json::array();
  // Absence is the one case read as empty. A member that is present but null falls through to the
  // type test and is refused.
  if (!object.contains(key)) return kEmpty;
  const Json& value = object.at(key);
  if (!value.is_array()) throw BuildError(where + "." + key + ": must be an array");
  return value;
}

// Builds the place shown in messages, counting from zero. Calls nest: Item("words", 3) gives
// "words[3]", and Item("words[3].videos", 0) gives "words[3].videos[0]".
std::string Item(const std::string& where, std::size_t index) { return where + "[" + std::to_string(index) + "]"; }

std::string ReadWholeFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw BuildError("cannot read " + file.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes bytes to a temporary file beside target, then renames it over target.
void WriteReplacing(const fs::path& target, std::string_view bytes) {
  // The temporary file shares the target's folder so that the rename stays within one file system.
  // The process id keeps two processes that write the same target apart, as in
  // "demo.json.tmp-4711".
  const fs::path temporary = target.parent_path() / (target.filename().string() + ".tmp-" + std::to_string(::getpid()));
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Pushes the buffered bytes out now, so that a full disk shows in the stream's state before
    // the test below and not after the target has been replaced.
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      fs::remove(temporary, ignored);
      throw BuildError("cannot write " + target.string());
    }
  }
  std::error_code ec;
  fs::rename(temporary, target, ec);
  if (ec) {
    // A second error code, because the message below still needs the rename's own ec.
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw BuildError("cannot replace " + target.string() + ": " + ec.message());
  }
}

// Copies the manifest's files into the pack folder being built. A destination is written once;
// naming it again with the same source is fine, with another source it is refused.
class MediaPlacer {
 public:
  MediaPlacer(fs::path sourceFolder, fs::path packFolder)
      : sourceFolder_(std::move(sourceFolder)), packFolder_(std::move(packFolder)) {}

  // Copies the named file into folder (relative to the pack folder) under its own name and returns
  // that name, the one the record stores.
  std::string Place(const fs::path& folder, std::string_view name, const std::string& where) {
    // The stored name comes from the resolved path, without its folders. "a/cat.png" and
    // "b/cat.png" placed in the same folder therefore both want "cat.png", and PlaceAs refuses the
    // second.
    const fs::path source = Resolve(name, where);
    const std::string fileName = source.filename().string();
    PlaceAs(folder / fileName, source, where);
    return fileName;
  }

  // Copies the named file to the given path relative to the pack folder.
  void PlaceAt(const fs::path& target, std::string_view name, const std::string& where) {
    // For files that have a fixed name in the pack: the caller picks the target name and the
    // source's own name is dropped.
    PlaceAs(target, Resolve(name, where), where);
  }

  int filesWritten() const { return static_cast<int>(placed_.size()); }

 private:
  // Returns the canonical path, so that "cat.png" and "./cat.png" compare equal in PlaceAs and
  // count as the same source.
  fs::path Resolve(std::string_view name, const std::string& where) const {
    std::string error;
    auto source = ResolveSourceFile(sourceFolder_, name, error);
    if (!source) throw BuildError(where + ": " + error);
    return *source;
  }

  void PlaceAs(const fs::path& target, const fs::path& source, const std::string& where) {
    // emplace leaves an existing entry alone, so on a repeat it->second is the source that took
    // the destination first. That is what both the comparison and the message rely on.
    const auto [it, inserted] = placed_.emplace(target, source);
    if (!inserted) {
      if (it->second == source) return;
      throw BuildError(where + ": " + target.generic_string() + " is already taken by " + it->second.string());
    }
    std::error_code ec;
    fs::create_directories((packFolder_ / target).parent_path(), ec);
    // Runs when the folder could be created; otherwise ec keeps the first failure, and the single
    // test below reports either one.
    if (!ec) fs::copy_file(source, packFolder_ / target, fs::copy_options::overwrite_existing, ec);
    if (ec) throw BuildError(where + ": cannot copy " + source.string() + ": " + ec.message());
  }

  fs::path sourceFolder_;
  fs::path packFolder_;
  std::map<fs::path, fs::path> placed_;  // destination (relative) -> canonical source
};

// Pack content as the merge recognises it.
template <class R>
void MarkPackContent(R& record, const engine::DateTime& now) {
  // Used for letters, categories, media items, words and the two kinds of link. Texts, groups and
  // group members do not pass through here and get just the two times.
  record.firstMergeFlag = 1;
  record.secondMergeFlag = 0;
  record.createdAt = now;
  record.updatedAt = now;
}

// Writes the manifest's rows into an open database whose schema exists. It holds references to the
// connection, the placer and the identifiers, so these must outlive it. It starts no transaction;
// Build wraps one around Write. An instance serves one Write, since the name maps and the word
// count are never reset.
class DatabaseWriter {
 public:
  DatabaseWriter(engine::SqliteConnection& db, MediaPlacer& media, StableIds& ids)
      : db_(db), media_(media), ids_(ids) {}

  // Counts inserted word rows. Build copies it into the list entry after Write has returned.
  int wordCount = 0;

  void Write(const Json& manifest) {
    // Read once and passed down, so that the rows of one build carry the same time.
    const engine::DateTime now = engine::DateTime::Now();
    const fs::path mediaFolder = wp::PackPaths::MediaFolderName();
    Texts(manifest, now);
    Letters(manifest, mediaFolder / wp::PackPaths::LetterPictureFolderName(), now);
    Categories(manifest, mediaFolder / wp::PackPaths::CategoryPictureFolderName(), now);
    MediaItems(manifest, mediaFolder / wp::PackPaths::MediaItemFolderName(), now);
    // Must come after Categories and MediaItems: a word refers to both by name, and References
    // finds just the names those two calls have put into the maps.
    Words(manifest, mediaFolder / wp::PackPaths::WordMediaFolderName(), now);
    Groups(manifest, mediaFolder / wp::PackPaths::GroupMediaFolderName(), now);
  }

 private:
  void Texts(const Json& manifest, const engine::DateTime& now) {
    if (!manifest.contains("texts")) return;
    const Json& texts = manifest.at("texts");
    if (!texts.is_object()) throw BuildError("texts: must be an object of keys and texts");
    for (const auto& [key, value] : texts.items()) {
      // An empty key is refused, while an empty text is accepted. Rows of this table are found by
      // key, and no identifier is taken for them.
      if (key.empty() || !value.is_string()) throw BuildError("texts." + key + ": must be a text with a key");
      wp::TextEntry row;
      row.key = key;
      row.text = value.get<std::string>();
      row.createdAt = now;
      row.updatedAt = now;
      db_.Insert(row);
    }
  }

  void Letters(const Json& manifest, const fs::path& folder, const engine::DateTime& now) {
    const Json& letters = Array(manifest, "letters", "manifest");
    // Names met so far, in manifest order. It serves both the test for duplicates and the rule
    // that a base letter comes before its variants.
    std::set<std::string> known;
    for (std::size_t i = 0; i < letters.size(); ++i) {
      const std::string where = Item("letters", i);
      wp::LetterInfo row;
      row.name = Text(letters[i], "name", where);
      if (!known.insert(*row.name).second) throw BuildError(where + ": letter " + *row.name + " is listed twice");
      row.baseLetter = OptionalText(letters[i], "baseLetter", where);
      // An empty baseLetter is let through and stored as it stands, meaning no base to look up.
      if (row.baseLetter && !row.baseLetter->empty() && !known.contains(*row.baseLetter)) {
        throw BuildError(where + ": base letter " + *row.baseLetter + " must be listed before its variants");
      }
      row.pictureFile = media_.Place(folder, Text(letters[i], "picture", where), where + ".picture");
      MarkPackContent(row, now);
      // The identifier is taken under the letter's name, the key that finds the same row again in
      // a later revision. Renaming a letter thus gives it a new key.
      row.id = Id(StableIds::Table::Letters, *row.name);
      db_.Insert(row);
    }
  }

  void Categories(const Json& manifest, const fs::path& folder, const engine::DateTime& now) {
    const Json& categories = Array(manifest, "categories", "manifest");
    for (std::size_t i = 0; i < categories.size(); ++i) {
      const std::string where = Item("categories", i);
      wp::Category row;
      row.name = Text(categories[i], "name", where);
      row.pictureFile = media_.Place(folder, Text(categories[i], "picture", where), where + ".picture");
      MarkPackContent(row, now);
      row.id = Id(StableIds::Table::Categories, *row.name);
      db_.Insert(row);
      // Records the identifier for Words to look up. Testing for the duplicate after the insert
      // does no harm, because the exception makes Build discard the staging folder with the
      // database in it.
      if (!categoryIds_.emplace(*row.name, row.id).second) throw BuildError(where + ": the name is listed twice");
    }
  }

  void MediaItems(const Json& manifest, const fs::path& folder, const engine::DateTime& now) {
    const Json& items = Array(manifest, "mediaItems", "manifest");
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::string where = Item("mediaItems", i);
      wp::MediaItem row;
      row.name = Text(items[i], "name", where);
      row.videoFile = media_.Place(folder, Text(items[i], "video", where), where + ".video");
      // Stays unset when the manifest has no text for the item; name and video are required.
      row.extraText = OptionalText(items[i], "text", where);
      MarkPackContent(row, now);
      row.id = Id(StableIds::Table::MediaItems, *row.name);
      db_.Insert(row);
      if (!mediaItemIds_.emplace(*row.name, row.id).second) throw BuildError(where + ": the name is listed twice");
    }
  }

  void Words(const Json& manifest, const fs::path& folder, const engine::DateTime& now) {
    const Json& words = Array(manifest, "words", "manifest");
    for (std::size_t i = 0; i < words.size(); ++i) {
      const std::string where = Item("words", i);
      const Json& word = words[i];
      wp::WordEntry row;
      row.text = Text(word, "text", where);
      row.pictureFile = media_.Place(folder, Text(word, "picture", where), where + ".picture");
      const Json& videos = Array(word, "videos", where);
      // The row has two video fields, so a third file would have no place. The loop below puts
      // index 0 into videoFile and index 1 into secondVideoFile.
      if (videos.size() > 2) throw BuildError(where + ".videos: a word has at most two videos");
      for (std::size_t v = 0; v < videos.size(); ++v) {
        if (!videos[v].is_string()) throw BuildError(Item(where + ".videos", v) + ": must be a file name");
        const std::string file = media_.Place(folder, videos[v].get<std::string>(), Item(where + ".videos", v));
        (v == 0 ? row.videoFile : row.secondVideoFile) = file;
      }
      MarkPackContent(row, now);
      // Taken before the links are built, because they store row.id as their wordId.
      row.id = Id(StableIds::Table::Words, *row.text);
      db_.Insert(row);
      ++wordCount;

      for (const auto& [categoryId, name] : References(word, "categories", categoryIds_, where)) {
        wp::WordCategoryLink link;
        link.wordId = row.id;
        link.categoryId = categoryId;
        MarkPackContent(link, now);
        // The key is made from the word's text and the category's name, not from their numbers, so
        // it can be formed again from a later manifest.
        link.id = Id(StableIds::Table::WordCategoryLinks, PairKey(*row.text, name));
        db_.Insert(link);
      }
      for (const auto& [mediaItemId, name] : References(word, "mediaItems", mediaItemIds_, where)) {
        wp::WordMediaItemLink link;
        link.wordId = row.id;
        link.mediaItemId = mediaItemId;
        MarkPackContent(link, now);
        link.id = Id(StableIds::Table::WordMediaItemLinks, PairKey(*row.text, name));
        db_.Insert(link);
      }
    }
  }

  void Groups(const Json& manifest, const fs::path& folder, const engine::DateTime& now) {
    const Json& groups = Array(manifest, "itemGroups", "manifest");
    for (std::size_t i = 0; i < groups.size(); ++i) {
      const std::string where = Item("itemGroups", i);
      wp::ItemGroup group;
      group.name = Text(groups[i], "name", where);
      group.createdAt = now;
      group.updatedAt = now;
      // Needed before the members are read: their rows point back to the group through it.
      group.id = Id(StableIds::Table::ItemGroups, *group.name);
      db_.Insert(group);
      const Json& members = Array(groups[i], "members", where);
      for (std::size_t m = 0; m < members.size(); ++m) {
        const std::string memberWhere = Item(where + ".members", m);
        wp::GroupMember member;
        // Holds the identifier of the group the member belongs to.
        member.extraNumber = group.id;
        member.name = Text(members[m], "name", memberWhere);
        member.pictureFile = media_.Place(folder, Text(members[m], "picture", memberWhere), memberWhere + ".picture");
        member.videoFile = media_.Place(folder, Text(members[m], "video", memberWhere), memberWhere + ".video");
        member.createdAt = now;
        member.updatedAt = now;
        // Keyed by group and member name together, since the same member name may occur in two
        // groups.
        member.id = Id(StableIds::Table::GroupMembers, PairKey(*group.name, *member.name));
        db_.Insert(member);
      }
    }
  }

  int Id(StableIds::Table table, const std::string& key) {
    const std::int64_t id = ids_.Take(table, key);
    // StableIds counts in 64 bits while the rows hold an int. With a 32-bit int, 2147483647 is the
    // last identifier accepted; the next one stops the build instead of wrapping to a negative
    // number.
    if (id > std::numeric_limits<int>::max()) throw BuildError("identifiers of the previous revision run out");
    return static_cast<int>(id);
  }

  // The identifiers and names listed under key; each must be known and listed once.
  static std::vector<std::pair<int, std::string>> References(const Json& word, const char* key,
                                                             const std::map<std::string, int>& ids,
                                                             const std::string& where) {
    // Keeps the order of the manifest. The name travels with the identifier because the caller
    // needs it for the link's key.
    std::vector<std::pair<int, std::string>> out;
    const Json& names = Array(word, key, where);
    for (std::size_t n = 0; n < names.size(); ++n) {
      const std::string nameWhere = Item(where + "." + key, n);
      if (!names[n].is_string()) throw BuildError(nameWhere + ": must be a name");
      const auto found = ids.find(names[n].get<std::string>());
      if (found == ids.end()) throw BuildError(nameWhere + ": no such entry: " + names[n].get<std::string>());
      // Compares identifiers with those already collected. A repeated name would otherwise yield
      // two links with the same key.
      if (std::any_of(out.begin(), out.end(), [&](const auto& listed) { return listed.first == found->second; })) {
        throw BuildError(nameWhere + ": listed twice");
      }
      out.emplace_back(found->second, found->first);
    }
    return out;
  }

  engine::SqliteConnection& db_;
  MediaPlacer& media_;
  StableIds& ids_;
  // Name to identifier, filled by Categories and read by Words; mediaItemIds_ does the same for
  // MediaItems.
  std::map<std::string, int> categoryIds_;
  std::map<std::string, int> mediaItemIds_;
};

// A folder that does not exist is no error for remove_all, so the first build of a pack passes
// here too.
void RemoveTree(const fs::path& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  if (ec) throw BuildError("cannot remove " + folder.string() + ": " + ec.message());
}

// Does the work of BuildPack and throws on failure. Until the swap near the end, the previous pack
// folder stays as it was, so a build that fails earlier leaves it usable and its database
// available for identifiers.
PackBuildResult Build(const PackBuildOptions& options) {
  std::error_code ec;
  if (!fs::is_regular_file(options.manifest, ec)) throw BuildError("no manifest at " + options.manifest.string());
  // Made absolute first because a bare "pack.json" has an empty parent path, which canonical could
  // not resolve. Run in /work, it gives /work.
  const fs::path sourceFolder = fs::canonical(fs::absolute(options.manifest).parent_path());

  // With exceptions off, malformed JSON comes back as a discarded value, which the test below
  // reports together with a top level that is not an object.
  const Json manifest = Json::parse(ReadWholeFile(options.manifest), nullptr, /*allow_exceptions=*/false);
  if (manifest.is_discarded() || !manifest.is_object()) {
    throw BuildError(options.manifest.string() + " is not a JSON object");
  }
  // A pack with a fault the check finds is never built.
  const auto faults = CheckManifest(manifest, options.manifest, {.allowMissingTexts = options.allowMissingTexts});
  if (!faults.empty()) throw BuildError(FormatFaults(faults, options.manifest));

  PackBuildResult result;
  const Json& pack = Member(manifest, "pack", "manifest");
  if (!pack.is_object()) throw BuildError("pack: must be an object");
  result.entry = engine::JsonUtility::FromJson<wp::PackInfo>(pack.dump());
  // These three calls are made for their exceptions and their results are dropped. The one for
  // idText is what allows result.entry.idText to be dereferenced below.
  Text(pack, "name", "pack");
  Text(pack, "idText", "pack");
  Text(pack, "versionText", "pack");
  const auto folderName = wp::PackFolderName(result.entry);
  if (!folderName) throw BuildError("pack: name and idText must each be one plain file name");
  const std::string idText = *result.entry.idText;

  // Has to precede canonical, which fails on a path that does not exist.
  fs::create_directories(options.outputFolder, ec);
  if (ec) throw BuildError("cannot create " + options.outputFolder.string() + ": " + ec.message());
  const fs::path output = fs::canonical(options.outputFolder);
  result.packFolder = output / *folderName;
  // Where the application asks for it with its default item path (/packs/<idText>), so that the
  // output folder can be served as it is by a plain web server.
  result.archive = output / std::string(kArchiveFolderName) / idText;
  // With output /out and idText "demo", the entry is /out/demo.json and the archive is
  // /out/packs/demo, without an extension.
  result.entryFile = output / (idText + ".json");

  // Identifiers of the previous revision: the one named, else the pack database of the last build
  // in this output folder.
  StableIds ids;
  std::optional<fs::path> previous = options.previous;
  // Lies inside the finished pack folder, which the swap below deletes, so its identifiers have to
  // be read before that.
  const fs::path lastBuild =
      result.packFolder / wp::PackPaths::DatabaseFolderName() / (*folderName + wp::PackPaths::PackDatabaseSuffix());
  // A database named in the options wins. If neither is there, ids starts without a previous
  // revision.
  if (!previous && fs::exists(lastBuild, ec)) previous = lastBuild;
  if (previous) ids.LoadPrevious(previous->string());
  result.previous = previous;

  // Built beside the old pack folder and swapped in once complete.
  const fs::path staging = output / (*folderName + ".building");
  RemoveTree(staging);
  fs::create_directories(staging / wp::PackPaths::DatabaseFolderName());
  try {
    MediaPlacer media(sourceFolder, staging);
    // Optional, but when present it must be a text that is not empty and name an existing file.
    if (manifest.contains("listPicture")) {
      media.PlaceAt(wp::kPackListPictureFileName, Text(manifest, "listPicture", "manifest"), "listPicture");
    }
    const Json& home = Array(manifest, "homePictures", "manifest");
    if (home.size() > 2) throw BuildError("homePictures: at most two pictures");
    for (std::size_t i = 0; i < home.size(); ++i) {
      if (!home[i].is_string()) throw BuildError(Item("homePictures", i) + ": must be a file name");
      // The first picture and the second go to two fixed names, so their order in the manifest
      // decides which is which.
      media.PlaceAt(i == 0 ? wp::kHomePictureFileName : wp::kHomeSecondPictureFileName, home[i].get<std::string>(),
                    Item("homePictures", i));
    }

    // Declared inside the try block, so that on an exception the connection is destroyed before
    // the handler removes the folder holding its file.
    engine::SqliteConnection db;
    db.Open(
        (staging / wp::PackPaths::DatabaseFolderName() / (*folderName + wp::PackPaths::PackDatabaseSuffix())).string());
    wp::CreatePackSchema(db);
    // One transaction around the rows spares SQLite a commit for each insert.
    db.BeginTransaction();
    DatabaseWriter writer(db, media, ids);
    writer.Write(manifest);
    // Comes after Write because that is where the identifiers are taken, and before Commit so that
    // the marks are stored together with the rows.
    ids.WriteHighWaterMarks(db);
    db.Commit();
    // Closed before the folder is archived, so that SQLite has finished with the file when the zip
    // writer reads it.
    db.Close();
    // Replaces any count the manifest's pack object gave with the number of rows written.
    result.entry.wordCount = writer.wordCount;

    engine::ZipWriter zip;
    if (const auto added = zip.AddFolderTree(staging); !added) throw BuildError("archive: " + added.error);

    // Save reads the files, so the archive is written while the staging folder still holds them.
    fs::create_directories(result.archive.parent_path());
    if (const auto saved = zip.Save(result.archive); !saved) throw BuildError("archive: " + saved.error);
    // Waits until the new archive is saved. The old folder has to go first, since a rename cannot
    // replace a directory that still has files in it.
    RemoveTree(result.packFolder);
    fs::rename(staging, result.packFolder);
  } catch (...) {
    // A failed cleanup is ignored, so that the caller sees the exception that stopped the build.
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    throw;
  }

  // Size and hash are read from the saved archive, so they describe the bytes on disk and override
  // whatever the manifest said.
  result.entry.sizeBytes = static_cast<std::int64_t>(fs::file_size(result.archive));
  result.entry.sha256 = engine::FileSha256(result.archive);
  // Written after the archive is in place, so that a new entry does not announce an archive that
  // has yet to appear.
  WriteReplacing(result.entryFile, engine::JsonUtility::ToJson(result.entry, /*prettyPrint=*/true) + "\n");
  if (options.listFile) {
    std::string error;
    // A failure here still fails the build, although the folder, the archive and the entry file
    // are already the new ones.
    if (!AddToPackList(*options.listFile, result.entry, error)) throw BuildError(error);
  }
  result.ok = true;
  return result;
}

}  // namespace

// Maps a name from the manifest to a canonical path below the source folder. It first judges the
// name as written, then resolves it on disk and compares again, because a symbolic link can lead
// elsewhere without any ".." in the name. error is set when nothing is returned.
std::optional<fs::path> ResolveSourceFile(const fs::path& sourceFolder, std::string_view name, std::string& error) {
  const fs::path relative{std::string(name)};
  if (name.empty()) {
    error = "empty file name";
    return std::nullopt;
  }
  // The archive reads a backslash as a separator, so a name holding one is refused here as well.
  if (relative.is_absolute() || name.find('\\') != std::string_view::npos) {
    error = "\"" + std::string(name) + "\" must be a relative path inside the source folder";
    return std::nullopt;
  }
  // Compares whole path parts: "a..b.png" passes, while "x/../y.png" is refused even though it
  // would stay inside.
  for (const auto& part : relative) {
    if (part == "..") {
      error = "\"" + std::string(name) + "\" leaves the source folder";
      return std::nullopt;
    }
  }
  std::error_code ec;
  const fs::path base = fs::canonical(sourceFolder, ec);
  // If the folder itself could not be resolved, ec is left as it is, so one test covers both a
  // missing folder and a missing file.
  const fs::path full = ec ? fs::path() : fs::canonical(base / relative, ec);
  if (ec) {
    error = "no file \"" + std::string(name) + "\" in " + sourceFolder.string();
    return std::nullopt;
  }
  // Walks both paths part by part. With base /src/demo, the file /src/demo2/a.png stops at "demo"
  // against "demo2", where a comparison of plain text would have taken it for a match.
  const auto [baseEnd, fullAt] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
  // The first condition means the base was not matched to its end, so the file lies elsewhere. The
  // second means nothing follows the base: the name, for instance ".", led to the folder itself.
  if (baseEnd != base.end() || fullAt == full.end()) {
    error = "\"" + std::string(name) + "\" leads outside the source folder";
    return std::nullopt;
  }
  if (!fs::is_regular_file(full, ec)) {
    error = "\"" + std::string(name) + "\" is not a regular file";
    return std::nullopt;
  }
  return full;
}

// Reads the list, replaces or appends the entry with the same idText and writes the list back
// whole. On failure it returns false with error set, and an existing file that is not a pack list
// is left unchanged.
bool AddToPackList(const fs::path& listFile, const wp::PackInfo& entry, std::string& error) {
  // A new list is the bare array the application reads; an existing list keeps its form (the bare
  // array, or the array under "packs" beside other members).
  Json list = Json::array();
  std::error_code ec;
  if (fs::exists(listFile, ec)) {
    std::ifstream in(listFile, std::ios::binary);
    list = Json::parse(in, nullptr, /*allow_exceptions=*/false);
    // An object without "packs" is accepted too. The contains test comes first because operator[]
    // on a mutable object would insert the missing member.
    const bool wrapped = list.is_object() && (!list.contains("packs") || list["packs"].is_array());
    if (!in.is_open() || list.is_discarded() || !(list.is_array() || wrapped)) {
      error = listFile.string() + " is not a pack list";
      return false;
    }
  }
  // For an object without "packs" this access adds the member as null, which the next line turns
  // into an empty array.
  Json& packs = list.is_array() ? list : list["packs"];
  if (packs.is_null()) packs = Json::array();
  const Json written = Json::parse(engine::JsonUtility::ToJson(entry));
  const auto same = std::find_if(packs.begin(), packs.end(), [&](const Json& pack) {
    // Entries that are no objects or have no idText are skipped. contains guards the lookup, as
    // operator[] on a const object requires the key; written is const as well, so the entry must
    // bring an idText.
    return pack.is_object() && pack.contains("idText") && pack["idText"] == written["idText"];
  });
  // The entry keeps its position in the list but is replaced as a whole: members the old one had
  // and the new one lacks are gone.
  if (same != packs.end()) {
    *same = written;
  } else {
    packs.push_back(written);
  }
  try {
    // A bare "packs.json" has an empty parent path, and there is no folder to create for it.
    if (!listFile.parent_path().empty()) fs::create_directories(listFile.parent_path());
    // Inside the try block because both the dump, on text that is not valid UTF-8, and
    // WriteReplacing report failure by throwing.
    WriteReplacing(listFile, list.dump(2) + "\n");
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

// The border between exceptions and results: faults from the manifest, the file system and the
// JSON library all end as a text in error. The failed result is a fresh one, so paths and entry
// data gathered before the failure are not handed out.
PackBuildResult BuildPack(const PackBuildOptions& options) {
  try {
    return Build(options);
  } catch (const std::exception& e) {
    PackBuildResult failed;
    failed.error = e.what();
    return failed;
  }
}

// The paragraphs on --list and --previous describe what AddToPackList and Build do, so a change to
// either belongs here too.
std::string PackToolUsage() {
  return "usage: wordpacks-pack --manifest FILE --out FOLDER [--list FILE] [--previous FILE] [--allow-missing-texts]\n"
         "       wordpacks-pack --manifest FILE --check [--allow-missing-texts]\n"
         "       wordpacks-pack --help | --version\n"
         "Builds the pack the manifest describes (its files are named relative to the manifest's\n"
         "folder) into FOLDER: the pack folder, the archive packs/<idText> and the list entry\n"
         "<idText>.json (with the archive's size and SHA-256).\n"
         "With --list, the entry also replaces the pack's entry in that pack list (packs.json of the\n"
         "folder the pack web service serves), which is created when missing as the JSON array the\n"
         "application reads.\n"
         "With --previous, the rows keep the identifiers they had in that pack database (the previous\n"
         "revision's); without it, a pack database of the same pack already in FOLDER serves as such.\n"
         "Build every later revision of a pack this way: the application finds the user's changes to\n"
         "pack rows by these identifiers.\n"
         "Every build first checks the pack and refuses it when it finds a fault: a text the\n"
         "application shows that the manifest lacks, a picture or video the application cannot show,\n"
         "an unknown member, a word listed twice or spelt with a character that is not a letter of\n"
         "the pack, a name that refers to nothing. --check only checks and lists every fault.\n"
         "--allow-missing-texts builds a draft whose missing texts show as their keys.\n"
         "The manifest format: docs/pack-format.md.\n";
}

}  // namespace tools
