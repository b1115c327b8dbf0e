#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "content/packs/PackInfo.h"
#include "content/records/ContentRecords.h"
#include "content/records/PackSchema.h"
#include "engine/archive/ZipArchive.h"
#include "engine/dbkit/SqliteConnection.h"
#include "engine/io/JsonUtility.h"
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
  "letters": [{"name": "a", "picture": "letters/a.png"}, {"name": "á", "picture": "letters/a2.png", "baseLetter": "a"}],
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

std::string Manifest(const std::string& picture = "w/ala.png") {
  std::string text = kManifest;
  text.replace(text.find("REPLACE_PICTURE"), std::string("REPLACE_PICTURE").size(), picture);
  return text;
}

void WriteSources(const fs::path& source, const std::string& manifest) {
  for (const char* file : {"root/list.png", "root/home.png", "letters/a.png", "letters/a2.png", "cat.png", "clip.mp4",
                           "w/ala.png", "w/ala.mp4", "w/ala-2.mp4", "w/arbol.png", "g/m1.png", "g/m1.mp4", "g/m2.png"}) {
    WriteFile(source / file, std::string("bytes of ") + file);
  }
  WriteFile(source / "manifest.json", manifest);
}

tools::PackBuildResult Build(const fs::path& root) {
  tools::PackBuildOptions options;
  options.manifest = root / "src" / "manifest.json";
  options.outputFolder = root / "out";
  options.listFile = root / "out" / "packs.json";
  return tools::BuildPack(options);
}

// Relative path -> bytes of every file below folder.
std::map<std::string, std::string> Tree(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).generic_string()] = ReadFile(entry.path());
  }
  return files;
}

TEST(PackBuilder, RowsReadBackThroughTheRecordsAsWritten) {
  ScratchFolder scratch;
  WriteSources(scratch.path() / "src", Manifest());
  const auto result = Build(scratch.path());
  ASSERT_TRUE(result.ok) << result.error;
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
  EXPECT_EQ(words[1]->secondVideoFile, std::nullopt);
  for (const auto& word : words) {
    EXPECT_EQ(word->firstMergeFlag, 1);  // pack content, skipped by the merge
    EXPECT_EQ(word->secondMergeFlag, 0);
    EXPECT_EQ(word->isCustom, 0);
  }

  const auto letters = db.Query<wp::LetterInfo>(wp::sql::kAllLetters);
  ASSERT_EQ(letters.size(), 2u);
  EXPECT_EQ(letters[0]->baseLetter, std::nullopt);
  EXPECT_EQ(letters[1]->name, "á");
  EXPECT_EQ(letters[1]->baseLetter, "a");
  EXPECT_EQ(letters[1]->pictureFile, "a2.png");

  // "ala" lies in both categories (listed as dos, uno), "árbol" in none.
  EXPECT_EQ(db.Query<wp::WordEntry>(wp::sql::kWordsOfCategory, 1).size(), 1u);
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
  EXPECT_EQ(files.at("home.png"), "bytes of root/home.png");
  EXPECT_FALSE(files.contains("home2.png"));
  EXPECT_EQ(files.size(), 14u);  // 13 media and the database

  // The list entry and the list: the pack's members as written, the archive's real size.
  EXPECT_EQ(result.entry.sizeBytes, static_cast<std::int64_t>(fs::file_size(result.archive)));
  const auto list = engine::JsonUtility::FromJson<wp::PackList>(ReadFile(scratch.path() / "out" / "packs.json"));
  ASSERT_EQ(list.packs.size(), 1u);
  EXPECT_EQ(list.packs[0].idText, "tiny-1");
  EXPECT_EQ(list.packs[0].versionText, "3");
  EXPECT_EQ(list.packs[0].author, "tests");
  EXPECT_EQ(list.packs[0].wordCount, 2);
  EXPECT_EQ(list.packs[0].sizeBytes, result.entry.sizeBytes);
  EXPECT_EQ(engine::JsonUtility::FromJson<wp::PackInfo>(ReadFile(result.entryFile)).sizeBytes, result.entry.sizeBytes);
}

TEST(PackBuilder, ArchiveExtractsIntoThePackFolder) {
  ScratchFolder scratch;
  WriteSources(scratch.path() / "src", Manifest());
  const auto result = Build(scratch.path());
  ASSERT_TRUE(result.ok) << result.error;

  const fs::path installed = scratch.path() / "installed";
  ASSERT_TRUE(engine::ZipArchive::ExtractToDirectory(result.archive, installed));
  EXPECT_EQ(Tree(installed), Tree(result.packFolder));

  // A rebuild replaces the pack folder whole: a file gone from the manifest is gone from the output.
  WriteSources(scratch.path() / "src", Manifest("w/arbol.png"));
  const auto rebuilt = Build(scratch.path());
  ASSERT_TRUE(rebuilt.ok) << rebuilt.error;
  EXPECT_FALSE(fs::exists(rebuilt.packFolder / "media/words/ala.png"));
  EXPECT_FALSE(fs::exists(scratch.path() / "out" / "pack_Tiny_tiny-1.building"));
}

TEST(PackBuilder, RefusesFileNamesThatLeaveTheSourceFolder) {
  ScratchFolder scratch;
  WriteSources(scratch.path() / "src", Manifest());
  ASSERT_TRUE(Build(scratch.path()).ok);
  const auto archiveBefore = ReadFile(scratch.path() / "out" / "tiny-1.zip");
  const auto listBefore = ReadFile(scratch.path() / "out" / "packs.json");

  WriteFile(scratch.path() / "outside.png", "outside the source folder");
  fs::create_directories(scratch.path() / "src" / "links");
  fs::create_symlink(scratch.path() / "outside.png", scratch.path() / "src" / "links" / "out.png");
  const fs::path absolute = scratch.path() / "outside.png";
  for (const std::string& picture : {std::string("../outside.png"), std::string("w/../../outside.png"), absolute.string(),
                                    std::string("links/out.png"), std::string("..\\\\outside.png"),
                                    std::string("w/missing.png"), std::string("w")}) {
    SCOPED_TRACE(picture);
    WriteFile(scratch.path() / "src" / "manifest.json", Manifest(picture));
    const auto result = Build(scratch.path());
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("words[0].picture"), std::string::npos) << result.error;
    // Nothing that was built before is touched, and nothing is left half-built.
    EXPECT_EQ(ReadFile(scratch.path() / "out" / "tiny-1.zip"), archiveBefore);
    EXPECT_EQ(ReadFile(scratch.path() / "out" / "packs.json"), listBefore);
    EXPECT_TRUE(fs::exists(scratch.path() / "out" / "pack_Tiny_tiny-1" / "media" / "words" / "ala.png"));
    EXPECT_FALSE(fs::exists(scratch.path() / "out" / "pack_Tiny_tiny-1.building"));
  }
}

TEST(PackBuilder, RefusesManifestsThatDoNotFormAPack) {
  const std::string manifest = Manifest();
  const auto with = [&](std::string from, std::string to) {
    std::string text = manifest;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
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
    ScratchFolder scratch;
    WriteSources(scratch.path() / "src", c.manifest);
    WriteFile(scratch.path() / "src" / "g" / "ala.png", "another picture of that name");
    const auto result = Build(scratch.path());
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    EXPECT_FALSE(fs::exists(scratch.path() / "out" / "packs.json"));
  }
}

TEST(PackBuilder, ListKeepsOtherPacksAndReplacesTheSameIdentifier) {
  ScratchFolder scratch;
  const fs::path list = scratch.path() / "packs.json";
  WriteFile(list, R"({"packs": [{"idText": "other", "name": "Other", "unknownMember": [1, 2]},
                                {"idText": "tiny-1", "versionText": "1"}], "note": "kept"})");
  wp::PackInfo entry;
  entry.name = "Tiny";
  entry.idText = "tiny-1";
  entry.versionText = "2";
  std::string error;
  ASSERT_TRUE(tools::AddToPackList(list, entry, error)) << error;
  const auto written = nlohmann::json::parse(ReadFile(list));
  ASSERT_EQ(written["packs"].size(), 2u);
  EXPECT_EQ(written["packs"][0]["unknownMember"], nlohmann::json::array({1, 2}));
  EXPECT_EQ(written["packs"][1]["versionText"], "2");
  EXPECT_EQ(written["note"], "kept");

  WriteFile(list, R"({"packs": {"not": "a list"}})");
  EXPECT_FALSE(tools::AddToPackList(list, entry, error));
  EXPECT_EQ(ReadFile(list), R"({"packs": {"not": "a list"}})");
}

#ifdef WP_PACK_TOOL
// The demo script with the real tool, served by the real pack web service.
TEST(PackBuilder, DemoRevisionsBuildAndAreServed) {
  ScratchFolder scratch;
  const fs::path served = scratch.path() / "served";
  const auto buildDemo = [&](const char* revision) {
    const std::string command = "bash '" WP_SOURCE_DIR "/tools/pack/build-demo.sh' '" + served.string() +
                                "' '" WP_PACK_TOOL "' " + revision + " >/dev/null";
    return std::system(command.c_str());
  };
  ASSERT_EQ(buildDemo("1"), 0);

  testing_servers::RunningPackServer server(served);
  ASSERT_EQ(server.bindError(), "");
  httplib::Client client(server.baseAddress());
  const httplib::Headers headers = {{"Authorization", std::string("Bearer ") + testing_servers::kTestCredential}};

  // The content each revision's manifest lists, which the built pack must hold.
  const auto manifest = [](const char* revision) {
    return nlohmann::json::parse(ReadFile(fs::path(WP_SOURCE_DIR) / "assets" / "demo" / (std::string("manifest-r") + revision + ".json")));
  };

  // What the application does with the list and the archive: read the array, extract the archive
  // into the pack's folder, open the pack database in it.
  const auto install = [&](const fs::path& data, const nlohmann::json& source) {
    const auto listed = client.Get("/packs", headers);
    EXPECT_TRUE(listed && listed->status == 200);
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
    EXPECT_GE(db.Query<wp::LetterInfo>("SELECT * FROM Letters WHERE baseLetter <> ''").size(), 3u);
    EXPECT_EQ(db.Query<wp::ItemGroup>(wp::sql::kAllItemGroups).size(), source.at("itemGroups").size());
    EXPECT_FALSE(db.Query<wp::TextEntry>("SELECT * FROM Texts WHERE key = 'noWord'").empty());
    return std::make_pair(pack, words);
  };

  const auto [first, firstWords] = install(scratch.path() / "data1", manifest("1"));
  EXPECT_EQ(first.versionText, "1");
  EXPECT_LT(first.sizeBytes, 5 * 1000 * 1000);  // the demo is downloaded on first run: it stays small

  // Publishing revision 2 while the service runs: the next list and archive are the new ones.
  ASSERT_EQ(buildDemo("2"), 0);
  const auto [second, secondWords] = install(scratch.path() / "data2", manifest("2"));
  EXPECT_EQ(second.versionText, "2");
  EXPECT_LT(second.sizeBytes, 5 * 1000 * 1000);
  EXPECT_EQ(second.idText, first.idText);
  ASSERT_GT(secondWords.size(), firstWords.size());
  for (std::size_t i = 0; i < firstWords.size(); ++i) {  // the first revision's rows keep their identifiers
    EXPECT_EQ(secondWords[i]->id, firstWords[i]->id);
    EXPECT_EQ(secondWords[i]->text, firstWords[i]->text);
  }
  const fs::path folder = *wp::PackFolderName(first);
  EXPECT_NE(ReadFile(scratch.path() / "data1" / folder / "home.png"), ReadFile(scratch.path() / "data2" / folder / "home.png"));
}
#endif

}  // namespace
