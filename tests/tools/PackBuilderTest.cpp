/*
 * Builds small packs from manifests written into scratch folders and reads the results back
 * through the records, the SQL and the archive code. One group of tests uses a fixed manifest with
 * pieces of its text swapped, to check the files and rows produced and the errors given for bad
 * input. Another generates successive revisions of a pack and compares maps from row names to
 * identifiers, which have to survive from one build to the next. When the pack tool is configured,
 * a last test runs the demo script and installs two revisions from a running server. The builds
 * write below their own scratch folder, so what one test leaves there does not reach another.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "content/packs/PackInfo.h"
#include "content/records/ContentRecords.h"
#include "content/records/PackSchema.h"
#include "engine/archive/ZipArchive.h"
#include "engine/dbkit/SqliteConnection.h"
#include "engine/io/JsonUtility.h"
#include "engine/net/FileDownload.h"
#include "tests/tools/TestServers.h"
#include "tools/pack/PackBuilder.h"

namespace {

namespace fs = std::filesystem;
using testing_servers::ReadFile;
using testing_servers::ScratchFolder;
using testing_servers::WriteFile;

// A source folder with a few files and a manifest naming them; REPLACE_* spots are swapped per case.
constexpr const char* kManifest = R"({
  "pack": {"name": "Tiny", "idText": "tiny-1", "versionText": "3", "author": "tests", "languages": ["es"]},
  "listPicture": "root/list.png",
  "homePictures": ["root/home.png"],
  "texts": {"noWord": "Nada", "title": "Diminuto"},
  "letters": [{"name": "a", "picture": "letters/a.png"}, {"name": "á", "picture": "letters/a2.png", "baseLetter": "a"},
              {"name": "b", "picture": "letters/a.png"}, {"name": "l", "picture": "letters/a.png"},
              {"name": "o", "picture": "letters/a.png"}, {"name": "r", "picture": "letters/a.png"}],
  "categories": [{"name": "uno", "picture": "cat.png"}, {"name": "dos", "picture": "cat.png"}],
  "mediaItems": [{"name": "clip", "video": "clip.mp4", "text": "más"}],
  "words": [
    {"text": "ala", "picture": "REPLACE_PICTURE", "videos": ["w/ala.mp4", "w/ala-2.mp4"], "categories": ["dos", "uno"],
     "mediaItems": ["clip"]},
    {"text": "árbol", "picture": "w/arbol.png", "videos": ["w/ala.mp4"]}
  ],
  "itemGroups": [{"name": "g", "members": [{"name": "m1", "picture": "g/m1.png", "video": "g/m1.mp4"}]},
                 {"name": "h", "members": [{"name": "m2", "picture": "g/m2.png", "video": "g/m1.mp4"}]}]
})";

// The picture goes into the JSON text as it stands, without escaping, so a caller that wants a
// backslash in the name has to pass it already doubled for JSON.
std::string Manifest(const std::string& picture = "w/ala.png") {
  std::string text = kManifest;
  text.replace(text.find("REPLACE_PICTURE"), std::string("REPLACE_PICTURE").size(), picture);
  return text;
}

// Tiny real media (the build checks that the application shows them): a 3 x 2 PNG, a 2-frame video.
const fs::path kPicture = fs::path(WP_FIXTURES_DIR) / "media" / "rgba_3x2.png";
const fs::path kVideo = fs::path(WP_FIXTURES_DIR) / "media" / "clip_h264.mp4";

// Overwriting matters because some tests write their sources twice into one scratch folder, and a
// plain copy_file fails on an existing target.
void CopyMedia(const fs::path& from, const fs::path& to) {
  fs::create_directories(to.parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// Lays out each file that the unmodified manifest names, whichever manifest is passed in. A file
// that a changed manifest no longer uses is therefore still present in the source folder.
void WriteSources(const fs::path& source, const std::string& manifest) {
  for (const char* file :
       {"root/list.png", "root/home.png", "letters/a.png", "letters/a2.png", "cat.png", "clip.mp4", "w/ala.png",
        "w/ala.mp4", "w/ala-2.mp4", "w/arbol.png", "g/m1.png", "g/m1.mp4", "g/m2.png"}) {
    // The sources of one kind all have the same bytes, so the tests tell them apart by name and
    // place, not by content.
    CopyMedia(std::string_view(file).ends_with(".png") ? kPicture : kVideo, source / file);
  }
  WriteFile(source / "manifest.json", manifest);
}

// Expects the sources in root/src and puts all output in root/out. Calling it again with the same
// root builds over the earlier result, which the rebuild and refusal tests depend on.
tools::PackBuildResult Build(const fs::path& root) {
  tools::PackBuildOptions options;
  options.manifest = root / "src" / "manifest.json";
  options.outputFolder = root / "out";
  options.listFile = root / "out" / "packs.json";
  options.allowMissingTexts = true;  // the tiny pack defines two texts only
  return tools::BuildPack(options);
}

// Relative path -> bytes of every file below folder.
std::map<std::string, std::string> Tree(const fs::path& folder) {
  // Folders themselves are left out, so an empty folder makes no difference when two trees are
  // compared. The generic form of the path gives forward slashes, which the expected names in the
  // tests use too.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).generic_string()] = ReadFile(entry.path());
  }
  return files;
}

// Follows one build from manifest to output: first the database rows, then the files in the pack
// folder, then the archive and the pack list.
TEST(PackBuilder, RowsReadBackThroughTheRecordsAsWritten) {
  ScratchFolder scratch;
  WriteSources(scratch.path() / "src", Manifest());
  const auto result = Build(scratch.path());
  ASSERT_TRUE(result.ok) << result.error;
  // The folder name joins the pack's name and idText: Tiny and tiny-1 give pack_Tiny_tiny-1. The
  // expected path is canonical because the scratch path may run through symbolic links.
  EXPECT_EQ(result.packFolder, fs::canonical(scratch.path() / "out") / "pack_Tiny_tiny-1");

  engine::SqliteConnection db;
  db.Open((result.packFolder / "database" / "pack_Tiny_tiny-1.db").string(), engine::OpenMode::MustExist);

  const auto words = db.Query<wp::WordEntry>(wp::sql::kAllWords);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0]->id, 1);
  EXPECT_EQ(words[0]->text, "ala");
  EXPECT_EQ(words[0]->pictureFile, "ala.png");
  EXPECT_EQ(words[0]->videoFile, "ala.mp4");
  EXPECT_EQ(words[0]->secondVideoFile, "ala-2.mp4");
  EXPECT_EQ(words[1]->text, "árbol");
  // The manifest gives this word a single video, so the second column must read back as null and
  // not as an empty text.
  EXPECT_EQ(words[1]->secondVideoFile, std::nullopt);
  for (const auto& word : words) {
    EXPECT_EQ(word->firstMergeFlag, 1);  // pack content, skipped by the merge
    EXPECT_EQ(word->secondMergeFlag, 0);
    EXPECT_EQ(word->isCustom, 0);
  }

  const auto letters = db.Query<wp::LetterInfo>(wp::sql::kAllLetters);
  // The expected count, six, is taken from the manifest itself, so adding a letter there does not
  // break this line. The indexes used below still depend on the order of the first two.
  ASSERT_EQ(letters.size(), nlohmann::json::parse(Manifest())["letters"].size());
  EXPECT_EQ(letters[0]->baseLetter, std::nullopt);
  EXPECT_EQ(letters[1]->name, "á");
  EXPECT_EQ(letters[1]->baseLetter, "a");
  EXPECT_EQ(letters[1]->pictureFile, "a2.png");

  // "ala" lies in both categories (listed as dos, uno), "árbol" in none.
  EXPECT_EQ(db.Query<wp::WordEntry>(wp::sql::kWordsOfCategory, 1).size(), 1u);
  // Category identifiers follow the categories array, so uno is 1 and dos is 2, although the word
  // names dos first.
  const auto inDos = db.Query<wp::WordEntry>(wp::sql::kWordsOfCategory, 2);
  ASSERT_EQ(inDos.size(), 1u);
  EXPECT_EQ(inDos[0]->text, "ala");
  const auto links = db.Query<wp::WordCategoryLink>(wp::sql::kAllWordCategoryLinks);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0]->firstMergeFlag, 1);
  EXPECT_EQ(links[0]->secondMergeFlag, 0);

  const auto items = db.Query<wp::MediaItem>(wp::sql::kMediaItemsOfWord, 1);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->name, "clip");
  EXPECT_EQ(items[0]->videoFile, "clip.mp4");
  EXPECT_EQ(items[0]->extraText, "más");

  const auto texts = db.Query<wp::TextEntry>(wp::sql::kAllTexts);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->key, "noWord");
  EXPECT_EQ(texts[0]->text, "Nada");

  const auto groups = db.Query<wp::ItemGroup>(wp::sql::kAllItemGroups);
  ASSERT_EQ(groups.size(), 2u);
  // Asks for the second group by the identifier just read, so a member attached to the wrong group
  // shows up. Its video is the file that the first group's member uses as well.
  const auto members = db.Query<wp::GroupMember>(wp::sql::kMembersOfGroup, groups[1]->id);
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0]->name, "m2");
  EXPECT_EQ(members[0]->pictureFile, "m2.png");
  EXPECT_EQ(members[0]->videoFile, "m1.mp4");

  // Files sit where the pack paths look for them, shared sources copied once.
  const auto files = Tree(result.packFolder);
  for (const char* file : {"packlist.png", "home.png", "media/letters/a2.png", "media/categories/cat.png",
                           "media/mediaitems/clip.mp4", "media/words/ala-2.mp4", "media/groups/m1.mp4"}) {
    EXPECT_TRUE(files.contains(file)) << file;
  }
  // The manifest lists one home picture, which becomes home.png. A home2.png would mean that a
  // picture had been written which nobody asked for.
  EXPECT_EQ(files.at("home.png"), ReadFile(scratch.path() / "src" / "root" / "home.png"));
  EXPECT_FALSE(files.contains("home2.png"));
  // Two pictures at the root, two for letters, one for categories, one media item video, four
  // files for words and three for groups make 13. Letters b, l, o and r reuse a.png, and both
  // groups reuse m1.mp4, so none of these adds a file.
  EXPECT_EQ(files.size(), 14u);  // 13 media and the database

  // The list entry and the list: the pack's members as written, the archive's real size.
  EXPECT_EQ(result.entry.sizeBytes, static_cast<std::int64_t>(fs::file_size(result.archive)));
  // The archive is named by the bare idText, without an extension, in the packs folder beside the
  // list.
  EXPECT_EQ(result.archive, fs::canonical(scratch.path() / "out") / "packs" / "tiny-1");
  const auto list = wp::ReadRemotePackList(ReadFile(scratch.path() / "out" / "packs.json"));
  ASSERT_EQ(list.packs.size(), 1u);
  EXPECT_EQ(list.packs[0].idText, "tiny-1");
  EXPECT_EQ(list.packs[0].versionText, "3");
  EXPECT_EQ(list.packs[0].author, "tests");
  EXPECT_EQ(list.packs[0].wordCount, 2);
  EXPECT_EQ(list.packs[0].sizeBytes, result.entry.sizeBytes);
  // The digest in the list is compared with one computed afresh from the archive on disk, so the
  // entry has to describe the finished file. SHA-256 is 32 bytes, hence 64 hexadecimal digits.
  EXPECT_EQ(list.packs[0].sha256, engine::FileSha256(result.archive));
  EXPECT_EQ(list.packs[0].sha256->size(), 64u);
  EXPECT_EQ(engine::JsonUtility::FromJson<wp::PackInfo>(ReadFile(result.entryFile)).sizeBytes, result.entry.sizeBytes);
}

TEST(PackBuilder, ArchiveExtractsIntoThePackFolder) {
  ScratchFolder scratch;
  WriteSources(scratch.path() / "src", Manifest());
  const auto result = Build(scratch.path());
  ASSERT_TRUE(result.ok) << result.error;

  const fs::path installed = scratch.path() / "installed";
  ASSERT_TRUE(engine::ZipArchive::ExtractToDirectory(result.archive, installed));
  // Equal trees also show that the archive holds the pack's contents at its top level: a wrapping
  // folder would add a prefix to each extracted path.
  EXPECT_EQ(Tree(installed), Tree(result.packFolder));

  // A rebuild replaces the pack folder whole: a file gone from the manifest is gone from the output.
  WriteSources(scratch.path() / "src", Manifest("w/arbol.png"));
  const auto rebuilt = Build(scratch.path());
  ASSERT_TRUE(rebuilt.ok) << rebuilt.error;
  // Both words now use w/arbol.png. The file w/ala.png still lies in the sources, so its absence
  // here shows that the output follows the manifest and not the source folder.
  EXPECT_FALSE(fs::exists(rebuilt.packFolder / "media/words/ala.png"));
  // The .building folder must not outlast a finished build. The refusal test checks the same after
  // a failed one.
  EXPECT_FALSE(fs::exists(scratch.path() / "out" / "pack_Tiny_tiny-1.building"));
}

// A good build comes first, so that each refused one has an archive, a list and a pack folder that
// it could damage.
TEST(PackBuilder, RefusesFileNamesThatLeaveTheSourceFolder) {
  ScratchFolder scratch;
  WriteSources(scratch.path() / "src", Manifest());
  ASSERT_TRUE(Build(scratch.path()).ok);
  const auto archiveBefore = ReadFile(scratch.path() / "out" / "packs" / "tiny-1");
  const auto listBefore = ReadFile(scratch.path() / "out" / "packs.json");

  // The outside file really exists, so the names leading to it cannot be refused merely because
  // nothing is there.
  WriteFile(scratch.path() / "outside.png", "outside the source folder");
  fs::create_directories(scratch.path() / "src" / "links");
  // The link's own path stays inside the source folder and only its target lies outside, so
  // comparing the text of the path would not notice it.
  fs::create_symlink(scratch.path() / "outside.png", scratch.path() / "src" / "links" / "out.png");
  const fs::path absolute = scratch.path() / "outside.png";
  // The second name enters w and then climbs two levels, which amounts to ../outside.png. The
  // fifth reaches the builder as ..\outside.png once C++ and JSON have each removed one level of
  // escaping. The last two stay inside the source folder but name a missing file and a folder,
  // neither of which can serve as a picture.
  for (const std::string& picture : {std::string("../outside.png"), std::string("w/../../outside.png"),
                                     absolute.string(), std::string("links/out.png"), std::string("..\\\\outside.png"),
                                     std::string("w/missing.png"), std::string("w")}) {
    SCOPED_TRACE(picture);
    WriteFile(scratch.path() / "src" / "manifest.json", Manifest(picture));
    const auto result = Build(scratch.path());
    EXPECT_FALSE(result.ok);
    // The message has to point at the offending manifest member, which is the first word's picture
    // in each of these cases.
    EXPECT_NE(result.error.find("words[0].picture"), std::string::npos) << result.error;
    // Nothing that was built before is touched, and nothing is left half-built.
    EXPECT_EQ(ReadFile(scratch.path() / "out" / "packs" / "tiny-1"), archiveBefore);
    EXPECT_EQ(ReadFile(scratch.path() / "out" / "packs.json"), listBefore);
    EXPECT_TRUE(fs::exists(scratch.path() / "out" / "pack_Tiny_tiny-1" / "media" / "words" / "ala.png"));
    EXPECT_FALSE(fs::exists(scratch.path() / "out" / "pack_Tiny_tiny-1.building"));
  }
}

TEST(PackBuilder, RefusesManifestsThatDoNotFormAPack) {
  const std::string manifest = Manifest();
  // Replaces the first occurrence only, and the text must occur: otherwise find gives npos and
  // replace throws std::out_of_range. The searched texts include the JSON quotes, so they match
  // whole strings and not parts of longer ones.
  const auto with = [&](std::string from, std::string to) {
    std::string text = manifest;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Each case but the last spoils one spot of a good manifest. The idText becomes part of file
  // names, so it may not contain a path. The category tres is not defined. In the picture case,
  // w/ala.png and g/ala.png would both land at media/words/ala.png. In the base letter case, b is
  // itself a listed letter, so what is refused is b as the base of á.
  const struct {
    std::string manifest;
    std::string error;
  } cases[] = {
      {with("\"tiny-1\"", "\"../x\""), "plain file name"},
      {with("\"categories\": [\"dos\", \"uno\"]", "\"categories\": [\"tres\"]"), "words[0].categories[0]"},
      {with("\"w/arbol.png\"", "\"g/ala.png\""), "words[1].picture"},  // another file named ala.png
      {with("\"baseLetter\": \"a\"", "\"baseLetter\": \"b\""), "letters[1]"},
      {"[1, 2]", "not a JSON object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    // A fresh folder for each case: no earlier build can have written packs.json, so its absence
    // at the end says something about this build.
    ScratchFolder scratch;
    WriteSources(scratch.path() / "src", c.manifest);
    // Puts a file at g/ala.png, so that the picture case is not refused simply because its source
    // is missing.
    CopyMedia(fs::path(WP_FIXTURES_DIR) / "hostile" / "empty_first_idat.png", scratch.path() / "src" / "g" / "ala.png");
    const auto result = Build(scratch.path());
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    EXPECT_FALSE(fs::exists(scratch.path() / "out" / "packs.json"));
  }
}

TEST(PackBuilder, ListKeepsOtherPacksAndReplacesTheSameIdentifier) {
  ScratchFolder scratch;
  const fs::path list = scratch.path() / "packs.json";
  // This list uses the object form, with members that PackInfo need not know. They have to survive
  // because the file may carry more than the builder understands.
  WriteFile(list, R"({"packs": [{"idText": "other", "name": "Other", "unknownMember": [1, 2]},
                                {"idText": "tiny-1", "versionText": "1"}], "note": "kept"})");
  wp::PackInfo entry;
  entry.name = "Tiny";
  entry.idText = "tiny-1";
  entry.versionText = "2";
  std::string error;
  ASSERT_TRUE(tools::AddToPackList(list, entry, error)) << error;
  const auto written = nlohmann::json::parse(ReadFile(list));
  // Still two entries: tiny-1 is replaced where it stood, at index 1, and not appended as a third.
  ASSERT_EQ(written["packs"].size(), 2u);
  EXPECT_EQ(written["packs"][0]["unknownMember"], nlohmann::json::array({1, 2}));
  EXPECT_EQ(written["packs"][1]["versionText"], "2");
  EXPECT_EQ(written["note"], "kept");

  // A new list, and a list in the form the builder writes, are the bare array.
  const fs::path fresh = scratch.path() / "fresh.json";
  ASSERT_TRUE(tools::AddToPackList(fresh, entry, error)) << error;
  // A new idText makes the same entry a different pack, so the second call appends to the file
  // that the first one created.
  entry.idText = "second";
  ASSERT_TRUE(tools::AddToPackList(fresh, entry, error)) << error;
  const auto array = nlohmann::json::parse(ReadFile(fresh));
  ASSERT_TRUE(array.is_array());
  ASSERT_EQ(array.size(), 2u);
  EXPECT_EQ(array[1]["idText"], "second");
  EXPECT_EQ(wp::ReadRemotePackList(ReadFile(fresh)).packs.size(), 2u);

  // Three kinds of damage: packs is not an array, the document is valid JSON of the wrong type,
  // and the JSON is cut short. In each case the call must fail and leave the bytes alone, since
  // writing a new list would lose whatever the old file held.
  for (const char* damaged : {R"({"packs": {"not": "a list"}})", "7", "[1,"}) {
    SCOPED_TRACE(damaged);
    WriteFile(list, damaged);
    EXPECT_FALSE(tools::AddToPackList(list, entry, error));
    EXPECT_EQ(ReadFile(list), damaged);
  }
}

// ---- identifiers across revisions ----

// A manifest with the given rows; categories must hold "cosas" and "otras": a word starting with
// "c" lies in "cosas", any other in "otras", and has that category's media item.
std::string RevisionManifest(const std::string& version, const std::vector<std::string>& words,
                             const std::vector<std::string>& categories, const std::vector<std::string>& members) {
  // The ordered variant keeps members in insertion order, where plain nlohmann::json sorts them by
  // name. Every row shares p.png and v.mp4, so two revisions differ in their rows and version but
  // not in their media.
  nlohmann::ordered_json manifest;
  manifest["pack"] = {{"name", "Rev"}, {"idText", "rev"}, {"versionText", version}};
  manifest["letters"] = nlohmann::ordered_json::array();
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    manifest["letters"].push_back({{"name", std::string(1, letter)}, {"picture", "p.png"}});
  }
  manifest["categories"] = nlohmann::ordered_json::array();
  manifest["mediaItems"] = nlohmann::ordered_json::array();
  for (const auto& name : categories) {
    manifest["categories"].push_back({{"name", name}, {"picture", "p.png"}});
    manifest["mediaItems"].push_back({{"name", "clip " + name}, {"video", "v.mp4"}});
  }
  manifest["words"] = nlohmann::ordered_json::array();
  for (const auto& text : words) {
    const std::string category = text[0] == 'c' ? "cosas" : "otras";
    // In these nested lists a single value in braces becomes a JSON array, so {category} gives
    // ["cosas"], while a list of pairs that each begin with a string becomes an object.
    manifest["words"].push_back({{"text", text},
                                 {"picture", "p.png"},
                                 {"videos", {"v.mp4"}},
                                 {"categories", {category}},
                                 {"mediaItems", {"clip " + category}}});
  }
  nlohmann::ordered_json group = {{"name", "grupo"}, {"members", nlohmann::ordered_json::array()}};
  for (const auto& name : members)
    group["members"].push_back({{"name", name}, {"picture", "p.png"}, {"video", "v.mp4"}});
  manifest["itemGroups"] = {group};
  return manifest.dump(2);
}

// "key=id" of every row of every kept table, read back from a built pack database.
std::map<std::string, std::string> IdsOf(const fs::path& packDatabase) {
  engine::SqliteConnection db;
  db.Open(packDatabase.string(), engine::OpenMode::MustExist);
  std::map<std::string, std::string> ids;
  // Each query yields a text key and an identifier. The prefix keeps tables apart, as a category
  // and a member may share a name. Links are keyed by the names at both ends, as in "link
  // casa>cosas", so a link can be matched between revisions without relying on the identifiers
  // under test.
  for (const char* sql :
       {"SELECT 'word ' || text, id FROM Words", "SELECT 'category ' || name, id FROM Categories",
        "SELECT 'media item ' || name, id FROM MediaItems", "SELECT 'letter ' || name, id FROM Letters",
        "SELECT 'group ' || name, id FROM ItemGroups", "SELECT 'member ' || name, id FROM GroupMembers",
        "SELECT 'link ' || w.text || '>' || c.name, l.id FROM WordCategoryLinks l JOIN Words w ON w.id = l.wordId "
        "JOIN Categories c ON c.id = l.categoryId",
        "SELECT 'media link ' || w.text || '>' || m.name, l.id FROM WordMediaItemLinks l JOIN Words w ON "
        "w.id = l.wordId JOIN MediaItems m ON m.id = l.mediaItemId"}) {
    const engine::Rows rows = db.QueryRows(sql, engine::Params{});
    for (std::size_t i = 0; i < rows.size(); ++i) ids[rows.At(i)->Value(0)->ToText()] = rows.At(i)->Value(1)->ToText();
  }
  return ids;
}

// The parts that vary between revisions; the letters and the one group are the same in each. The
// tests fill it with nested braces, so the order of the fields matters.
struct Revision {
  std::vector<std::string> words;
  std::vector<std::string> categories;
  std::vector<std::string> members;
};

// Each call overwrites the sources of the call before, so earlier identifiers can reach a later
// build only through the named previous database or the pack already in the output folder.
tools::PackBuildResult BuildRevision(const fs::path& root, const std::string& version, const Revision& revision,
                                     const fs::path& out, std::optional<fs::path> previous = std::nullopt) {
  CopyMedia(kPicture, root / "src" / "p.png");
  CopyMedia(kVideo, root / "src" / "v.mp4");
  WriteFile(root / "src" / "manifest.json",
            RevisionManifest(version, revision.words, revision.categories, revision.members));
  tools::PackBuildOptions options;
  options.manifest = root / "src" / "manifest.json";
  options.outputFolder = out;
  // Left empty, this makes the builder look for an earlier build of the pack in the output folder.
  options.previous = std::move(previous);
  options.allowMissingTexts = true;
  return tools::BuildPack(options);
}

// The file name is fixed because RevisionManifest gives each revision the name Rev and the idText
// rev.
fs::path DatabaseOf(const tools::PackBuildResult& result) { return result.packFolder / "database" / "pack_Rev_rev.db"; }

// Revision 2 inserts rows before the earlier ones; every row of revision 1 keeps its identifier
// (its own and that of its links), whether the previous revision is named or found in the
// output folder, and new rows lie above revision 1's largest identifier.
TEST(PackBuilder, LaterRevisionKeepsTheIdentifiersOfThePreviousOne) {
  const Revision first{{"casa", "perro", "sol"}, {"cosas", "otras"}, {"uno", "tres"}};
  // Numbering by position alone would give cama 1, casa 2 and luna 3. Keeping identifiers means
  // casa 1, perro 2 and sol 3 as before, then cama 4 and luna 5. The category animales has no
  // words, so it adds a category and a media item but no links.
  const Revision second{
      {"cama", "casa", "luna", "perro", "sol"}, {"animales", "cosas", "otras"}, {"dos", "uno", "tres"}};
  for (const bool named : {true, false}) {
    SCOPED_TRACE(named ? "--previous" : "previous build in the output folder");
    ScratchFolder scratch;
    const auto r1 = BuildRevision(scratch.path(), "1", first, scratch.path() / "r1");
    ASSERT_TRUE(r1.ok) << r1.error;
    EXPECT_FALSE(r1.previous);
    // Has to be read before the second build, which replaces this database when both revisions
    // share an output folder.
    const auto before = IdsOf(DatabaseOf(r1));
    ASSERT_EQ(before.at("word perro"), "2");  // a first revision numbers in manifest order

    // With a named previous, the second revision goes to an empty folder, so the name is the only
    // source of the old identifiers. Otherwise it goes over the first, with nothing named.
    const fs::path out = named ? scratch.path() / "r2" : scratch.path() / "r1";
    const auto r2 =
        BuildRevision(scratch.path(), "2", second, out, named ? std::optional<fs::path>(DatabaseOf(r1)) : std::nullopt);
    ASSERT_TRUE(r2.ok) << r2.error;
    ASSERT_TRUE(r2.previous);
    const auto after = IdsOf(DatabaseOf(r2));
    // A row that has vanished fails the test as well, because at() throws for a missing key.
    for (const auto& [key, id] : before) EXPECT_EQ(after.at(key), id) << key;

    // New rows: above the previous largest of their table, each identifier once.
    std::map<std::string, int> largest;  // table -> largest identifier of revision 1
    const auto tableOf = [](const std::string& key) { return key.substr(0, key.rfind(' ')); };
    for (const auto& [key, id] : before) largest[tableOf(key)] = std::max(largest[tableOf(key)], std::stoi(id));
    std::map<std::string, std::set<std::string>> seen;
    for (const auto& [key, id] : after) {
      EXPECT_TRUE(seen[tableOf(key)].insert(id).second) << key << " reuses " << id;
      if (!before.contains(key)) {
        EXPECT_GT(std::stoi(id), largest[tableOf(key)]) << key;
      }
    }
    EXPECT_EQ(after.at("word cama"), "4");
    EXPECT_EQ(after.at("word luna"), "5");
  }
}

// An identifier dropped by one revision never names another row in a later one.
TEST(PackBuilder, DroppedIdentifiersAreNotGivenOutAgain) {
  ScratchFolder scratch;
  const fs::path out = scratch.path() / "out";
  ASSERT_TRUE(BuildRevision(scratch.path(), "1", {{"casa", "perro", "sol"}, {"cosas", "otras"}, {"uno"}}, out).ok);
  const auto r2 = BuildRevision(scratch.path(), "2", {{"casa", "perro"}, {"cosas", "otras"}, {"uno"}}, out);
  ASSERT_TRUE(r2.ok) << r2.error;
  EXPECT_FALSE(IdsOf(DatabaseOf(r2)).contains("word sol"));
  // The database this build starts from holds only casa and perro, with 2 as the largest word
  // identifier. Counting on from the remaining rows would give mar the 3 that once meant sol, so
  // the builder must also carry forward the numbers already used.
  const auto r3 = BuildRevision(scratch.path(), "3", {{"casa", "perro", "mar"}, {"cosas", "otras"}, {"uno"}}, out);
  ASSERT_TRUE(r3.ok) << r3.error;
  const auto ids = IdsOf(DatabaseOf(r3));
  EXPECT_EQ(ids.at("word mar"), "4");  // not 3, which was "sol"
  // Links follow the same rule: revision 1 had one for each of its three words, and the third went
  // away with sol.
  EXPECT_EQ(ids.at("link mar>otras"), "4");
}

// A previous revision that is not a pack database fails the build and leaves the outputs as they were.
TEST(PackBuilder, PreviousThatIsNotAPackDatabaseFailsTheBuild) {
  ScratchFolder scratch;
  const Revision revision{{"casa"}, {"cosas", "otras"}, {"uno"}};
  const auto r1 = BuildRevision(scratch.path(), "1", revision, scratch.path() / "out");
  ASSERT_TRUE(r1.ok) << r1.error;
  // Names and bytes of the whole output folder, compared after each failed build.
  const auto outputs = Tree(scratch.path() / "out");
  WriteFile(scratch.path() / "notes.db", "not a database");
  // One file exists but is not a database, the other does not exist. The output folder holds a
  // usable earlier build all the while, so a failure also shows that a named previous is not
  // quietly replaced by that one.
  for (const fs::path& previous : {scratch.path() / "notes.db", scratch.path() / "missing.db"}) {
    const auto failed = BuildRevision(scratch.path(), "2", revision, scratch.path() / "out", previous);
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.error.find("previous revision"), std::string::npos) << failed.error;
    EXPECT_EQ(Tree(scratch.path() / "out"), outputs);
  }
}

#ifdef WP_PACK_TOOL
// The demo script with the real tool, served by the real pack web service.
TEST(PackBuilder, DemoRevisionsBuildAndAreServed) {
  ScratchFolder scratch;
  const fs::path served = scratch.path() / "served";
  const auto buildDemo = [&](const char* revision) {
    // The single quotes let the paths contain spaces. Only standard output is discarded, so error
    // messages from the script still show up in the test log.
    const std::string command = "bash '" WP_SOURCE_DIR "/tools/pack/build-demo.sh' '" + served.string() +
                                "' '" WP_PACK_TOOL "' " + revision + " >/dev/null";
    return std::system(command.c_str());
  };
  ASSERT_EQ(buildDemo("1"), 0);

  // Started once, after revision 1 is in place, and kept running while revision 2 is published, so
  // a list or archive held over from the first would be noticed.
  testing_servers::RunningPackServer server(served);
  ASSERT_EQ(server.bindError(), "");
  testing_servers::HttpClient client(server.baseAddress());
  const testing_servers::Headers headers = {
      {"Authorization", std::string("Bearer ") + testing_servers::kTestCredential}};

  // The content each revision's manifest lists, which the built pack must hold.
  const auto manifest = [](const char* revision) {
    return nlohmann::json::parse(
        ReadFile(fs::path(WP_SOURCE_DIR) / "assets" / "demo" / (std::string("manifest-r") + revision + ".json")));
  };

  // What the application does with the list and the archive: read the array, extract the archive
  // into the pack's folder, open the pack database in it.
  const auto install = [&](const fs::path& data, const nlohmann::json& source) {
    // The checks in this lambda are EXPECT ones because an ASSERT returns without a value, which
    // does not compile where a result is returned.
    const auto listed = client.Get("/packs", headers);
    EXPECT_TRUE(listed && listed->status == 200);
    // A failed request is read as an empty array, so the size check below ends the lambda before
    // packs[0] is touched.
    const wp::PackList list = wp::ReadRemotePackList(listed ? listed->body : "[]");
    EXPECT_EQ(list.packs.size(), 1u);
    if (list.packs.size() != 1) return std::make_pair(wp::PackInfo{}, std::vector<std::shared_ptr<wp::WordEntry>>{});
    const wp::PackInfo pack = list.packs[0];
    const auto archive = client.Get("/packs/" + *pack.idText, headers);
    EXPECT_TRUE(archive && archive->status == 200);
    EXPECT_EQ(static_cast<std::int64_t>(archive ? archive->body.size() : 0), pack.sizeBytes);
    WriteFile(data / "Palabras.zip", archive ? archive->body : "");
    const fs::path folder = data / *wp::PackFolderName(pack);
    EXPECT_TRUE(engine::ZipArchive::ExtractToDirectory(data / "Palabras.zip", folder));
    EXPECT_TRUE(fs::is_regular_file(folder / "packlist.png"));
    EXPECT_TRUE(fs::is_regular_file(folder / "home.png"));
    EXPECT_TRUE(fs::is_regular_file(folder / "home2.png"));
    engine::SqliteConnection db;
    db.Open((folder / "database" / (*wp::PackFolderName(pack) + ".db")).string(), engine::OpenMode::MustExist);
    auto words = db.Query<wp::WordEntry>(wp::sql::kAllWords);
    // Compared as sets, so the order of the rows plays no part, only which texts are there.
    std::set<std::string> texts;
    for (const auto& word : words) {
      texts.insert(*word->text);
      EXPECT_TRUE(fs::is_regular_file(folder / "media" / "words" / *word->pictureFile)) << *word->text;
      EXPECT_TRUE(fs::is_regular_file(folder / "media" / "words" / *word->videoFile)) << *word->text;
      if (word->secondVideoFile) {
        EXPECT_TRUE(fs::is_regular_file(folder / "media" / "words" / *word->secondVideoFile)) << *word->text;
      }
    }
    std::set<std::string> listedTexts;
    for (const auto& word : source.at("words")) listedTexts.insert(word.at("text").get<std::string>());
    EXPECT_EQ(texts, listedTexts);
    // Comparing null with <> is not true in SQL, so this counts only letters that have a base
    // letter.
    EXPECT_GE(db.Query<wp::LetterInfo>("SELECT * FROM Letters WHERE baseLetter <> ''").size(), 3u);
    EXPECT_EQ(db.Query<wp::ItemGroup>(wp::sql::kAllItemGroups).size(), source.at("itemGroups").size());
    EXPECT_FALSE(db.Query<wp::TextEntry>("SELECT * FROM Texts WHERE key = 'noWord'").empty());
    return std::make_pair(pack, words);
  };

  // Each revision is installed into its own data folder, so files left from the first cannot hide
  // something missing from the second.
  const auto [first, firstWords] = install(scratch.path() / "data1", manifest("1"));
  EXPECT_EQ(first.versionText, "1");
  EXPECT_LT(first.sizeBytes, 5 * 1000 * 1000);  // the demo is downloaded on first run: it stays small

  // Publishing revision 2 while the service runs: the next list and archive are the new ones.
  ASSERT_EQ(buildDemo("2"), 0);
  const auto [second, secondWords] = install(scratch.path() / "data2", manifest("2"));
  EXPECT_EQ(second.versionText, "2");
  EXPECT_LT(second.sizeBytes, 5 * 1000 * 1000);
  EXPECT_EQ(second.idText, first.idText);
  // More words than before means there is something new for the loop below to test, not only kept
  // identifiers.
  ASSERT_GT(secondWords.size(), firstWords.size());
  // Built with --previous: a word of both revisions keeps its identifier, a new word lies above.
  std::map<std::string, int> firstIds;
  int firstLargest = 0;
  for (const auto& word : firstWords) {
    firstIds[*word->text] = word->id;
    firstLargest = std::max(firstLargest, word->id);
  }
  for (const auto& word : secondWords) {
    const auto kept = firstIds.find(*word->text);
    if (kept != firstIds.end()) {
      EXPECT_EQ(word->id, kept->second) << *word->text;
    } else {
      EXPECT_GT(word->id, firstLargest) << *word->text;
    }
  }
  const fs::path folder = *wp::PackFolderName(first);
  // The demo's home picture differs between the revisions, so equal bytes would mean that the
  // second install received the old content.
  EXPECT_NE(ReadFile(scratch.path() / "data1" / folder / "home.png"),
            ReadFile(scratch.path() / "data2" / folder / "home.png"));
}
#endif

}  // namespace
