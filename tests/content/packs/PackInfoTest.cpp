/*
 * Checks that pack descriptions survive JSON, are matched, sorted and named as folders by fixed
 * rules, and outlast a restart as the installed list. Small helpers build the packs, and the tests
 * of the plain functions work on those alone. The installed list lives as JSON text under one
 * PlayerPrefs key, so its tests share a fixture that stores a list, makes pack folders in a
 * scratch data folder and reads the raw text back. Loading can also write: it saves a cleaned list
 * after dropping entries, so those tests compare the returned list, the log and the stored text.
 */
#include "content/packs/PackInfo.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/io/Files.h"
#include "engine/io/JsonUtility.h"
#include "engine/io/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/text/Culture.h"
#include "tests/support/content/ScratchFolders.h"

using namespace engine;
using namespace wp;

namespace {

// Takes plain strings, so it can't give a null text; tests that need one use PackInfo{} or set the
// optional fields themselves.
PackInfo Pack(std::string name, std::string id, std::string version = "1") {
  PackInfo p;
  p.name = std::move(name);
  p.idText = std::move(id);
  p.versionText = std::move(version);
  return p;
}

// Gives each field a value that a careless conversion would change. A field added to PackInfo has
// to be added here and in ExpectSame, or the round trips won't notice its loss.
PackInfo FullPack() {
  PackInfo p = Pack("Palabras", "demo-es", "2.0");
  p.description = "Letras y palabras";
  p.author = std::nullopt;  // a null text must stay null
  // Above 4,294,967,295, so a size squeezed into 32 bits would come back different.
  p.sizeBytes = 5'000'000'000LL;
  p.languages = {"es", "es-MX"};
  p.releaseDate = "2026-01-31";
  p.formatVersion = 3;
  p.wordCount = -7;
  // Empty, not null: beside the null author it shows that the two are kept apart.
  p.homepage = "";
  p.publishedAt = 1'767'225'600LL;
  return p;
}

// Uses EXPECT throughout, so one run reports every field that differs.
void ExpectSame(const PackInfo& a, const PackInfo& b) {
  EXPECT_EQ(a.description, b.description);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.idText, b.idText);
  EXPECT_EQ(a.author, b.author);
  EXPECT_EQ(a.versionText, b.versionText);
  EXPECT_EQ(a.sizeBytes, b.sizeBytes);
  EXPECT_EQ(a.languages, b.languages);
  EXPECT_EQ(a.releaseDate, b.releaseDate);
  EXPECT_EQ(a.formatVersion, b.formatVersion);
  EXPECT_EQ(a.wordCount, b.wordCount);
  EXPECT_EQ(a.homepage, b.homepage);
  EXPECT_EQ(a.publishedAt, b.publishedAt);
}

TEST(PackListJsonTest, EveryFieldSurvivesARoundTripWithNullTextsKept) {
  PackList list;
  list.packs = {FullPack(), PackInfo{}};
  const std::string json = JsonUtility::ToJson(list);

  // Looks at the text itself first: a null written as "" and read back as null would pass the
  // round trip alone.
  const auto parsed = nlohmann::json::parse(json);
  ASSERT_EQ(parsed.size(), 1u);  // one member holding the array
  ASSERT_TRUE(parsed["packs"].is_array());
  EXPECT_TRUE(parsed["packs"][0]["author"].is_null());
  EXPECT_EQ(parsed["packs"][0]["homepage"], "");
  EXPECT_TRUE(parsed["packs"][1]["name"].is_null());

  const auto back = JsonUtility::FromJson<PackList>(json);
  ASSERT_EQ(back.packs.size(), 2u);
  ExpectSame(back.packs[0], list.packs[0]);
  ExpectSame(back.packs[1], list.packs[1]);
}

TEST(PackListJsonTest, ReadsTheServicesBareArrayWithUnknownAndMissingMembers) {
  // The two literals join into one array. 4294967296 is 2^32, which would become 0 if cut to 32
  // bits. A null versionText and a missing name must both read as null, a missing size as 0.
  const std::string body = R"([{"name":"Palabras","idText":"demo-es","versionText":null,"sizeBytes":4294967296,)"
                           R"("languages":["es"],"publishedAt":12,"unknown":{"x":1}},{"idText":"b"}])";
  const PackList list = ReadRemotePackList(body);
  ASSERT_EQ(list.packs.size(), 2u);
  EXPECT_EQ(list.packs[0].name, "Palabras");
  EXPECT_EQ(list.packs[0].versionText, std::nullopt);
  EXPECT_EQ(list.packs[0].sizeBytes, 4294967296LL);
  EXPECT_EQ(list.packs[0].languages, std::vector<std::string>{"es"});
  EXPECT_EQ(list.packs[0].publishedAt, 12);
  EXPECT_EQ(list.packs[1].name, std::nullopt);
  EXPECT_EQ(list.packs[1].sizeBytes, 0);

  // Wrapping gives the bare array the shape of the stored list. A web page in place of JSON must
  // throw, not pass for an empty list.
  EXPECT_EQ(WrapPackListArray("[]"), R"({"packs":[]})");
  EXPECT_THROW(ReadRemotePackList("<html>"), JsonError);
}

TEST(PackIdentityTest, IdentifierDecidesIdentityOrdinallyAndNullMatchesOnlyNull) {
  PackList list;
  // The first two identifiers differ only in case, so looking for "Demo" must give 1 even under
  // another name; ignoring case would give 0. The trailing space below isn't trimmed, though the
  // name matches.
  list.packs = {Pack("A", "demo"), Pack("B", "Demo"), PackInfo{}};
  EXPECT_EQ(FindPackIndex(list, Pack("other name", "Demo")), 1);
  EXPECT_EQ(FindPackIndex(list, Pack("A", "demo ")), -1);
  EXPECT_EQ(FindPackIndex(list, PackInfo{}), 2);
  EXPECT_EQ(FindPackIndex(PackList{}, Pack("A", "demo")), -1);
}

TEST(PackOrderTest, SortsByIdentifierInTheCurrentCultureWithNullFirst) {
  Culture::SetCurrent("en-US");
  PackList list;
  list.packs = {Pack("1", "b"), Pack("2", "B"), Pack("3", "á"), PackInfo{}, Pack("5", "a")};
  SortByIdText(list);
  std::vector<std::optional<std::string>> ids;
  for (const auto& p : list.packs) ids.push_back(p.idText);
  // Ordinal order would put "B" before "a" and "á" after "b"; the culture keeps the letters
  // together, with lower case first.
  const std::vector<std::optional<std::string>> expected = {std::nullopt, "a", "á", "b", "B"};
  EXPECT_EQ(ids, expected);
  // The culture is shared state, so it is put back for later tests. The check before it is an
  // EXPECT, so a wrong order still gets here.
  Culture::SetCurrent(Culture::Invariant());
}

TEST(PackFolderNameTest, FormsPrefixNameSeparatorIdentifier) {
  EXPECT_EQ(PackFolderName(Pack("Palabras en español", "demo-es")), "pack_Palabras en español_demo-es");
}

TEST(PackFolderNameTest, RefusesNamesThatWouldNotFormOnePlainFolderName) {
  struct Case {
    std::optional<std::string> name;
    std::optional<std::string> id;
  };
  // Each part is judged by itself: ".." is refused although pack_.._id would be a plain name. The
  // last name needs its length of 5, since a literal read as a C string would end at the zero byte
  // and lose what is being tested.
  const Case cases[] = {
      {std::nullopt, "id"}, {"name", std::nullopt}, {"", "id"},       {"name", ""},
      {"..", "id"},         {"name", "."},          {"a/b", "id"},    {"name", "../../etc"},
      {"/abs", "id"},       {"tab\there", "id"},    {"name", "nl\n"}, {std::string("nul\0x", 5), "id"},
  };
  for (const auto& c : cases) {
    PackInfo p;
    p.name = c.name;
    p.idText = c.id;
    // A new capture for each case, so the count of 1 belongs to this pack alone.
    LogCapture log;
    EXPECT_EQ(PackFolderName(p), std::nullopt) << p.name.value_or("(null)") << " / " << p.idText.value_or("(null)");
    EXPECT_EQ(log.Count(LogLevel::Warning, "refused"), 1);
  }
}

class InstalledPacksTest : public ::testing::Test {
 protected:
  // Dereferences the folder name, so call it only with packs whose name is accepted. A failed
  // ASSERT here leaves this helper, not the calling test.
  void MakeFolder(const PackInfo& pack) {
    ASSERT_TRUE(Directory::CreateDirectory(Path::Combine(scratch.dataPath(), *PackFolderName(pack))));
  }
  static void Store(const PackList& list) { ASSERT_TRUE(SaveInstalledPacks(list)); }
  static std::string StoredText() { return PlayerPrefs::GetString(std::string(kInstalledPacksKey)); }

  testdata::ScratchFolders scratch;
};

// A missing key is a normal start, unlike a stored empty text, which is logged as an error further
// down.
TEST_F(InstalledPacksTest, FirstRunGivesAnEmptyListSilentlyAndWritesNothing) {
  LogCapture log;
  EXPECT_TRUE(LoadInstalledPacks().packs.empty());
  EXPECT_TRUE(log.entries().empty());
  EXPECT_FALSE(PlayerPrefs::HasKey(std::string(kInstalledPacksKey)));
}

TEST_F(InstalledPacksTest, SavedListPersistsAcrossARestartWithEveryField) {
  PackList list;
  list.packs = {FullPack(), Pack("Otro", "other")};
  // Both folders must exist, or the load would warn and the zero count at the end would fail.
  for (const auto& p : list.packs) MakeFolder(p);
  Store(list);
  PlayerPrefs::ReloadForTests();  // as after a restart: read from the file

  LogCapture log;
  const PackList loaded = LoadInstalledPacks();
  ASSERT_EQ(loaded.packs.size(), 2u);
  ExpectSame(loaded.packs[0], list.packs[0]);
  ExpectSame(loaded.packs[1], list.packs[1]);
  EXPECT_EQ(log.Count(LogLevel::Info, "Installed packs: 2"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

// A pack whose folder is missing stays listed (it needs a reinstall); one whose name forms no
// folder name is dropped and the cleaned list saved.
TEST_F(InstalledPacksTest, APackWithoutFolderIsKeptAndOneWithoutAFolderNameIsDropped) {
  PackList list;
  list.packs = {Pack("Uno", "one"), FullPack(), Pack("..", "bad")};  // the third is refused, never a path
  MakeFolder(list.packs[1]);
  Store(list);

  LogCapture log;
  const PackList loaded = LoadInstalledPacks();
  ASSERT_EQ(loaded.packs.size(), 2u);
  EXPECT_EQ(loaded.packs[0].idText, "one");
  EXPECT_FALSE(IsPackFolderPresent(loaded.packs[0]));
  EXPECT_EQ(loaded.packs[1].idText, "demo-es");
  EXPECT_TRUE(IsPackFolderPresent(loaded.packs[1]));
  EXPECT_EQ(log.Count(LogLevel::Warning, "\"Uno\" (one) has no folder; it needs to be installed again"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "removed from the installed list"), 1);
  // The count includes the pack without a folder but not the dropped one.
  EXPECT_EQ(log.Count(LogLevel::Info, "Installed packs: 2"), 1);

  // Three packs were stored; finding two after the reload shows that the load itself wrote the
  // cleaned list to the file.
  PlayerPrefs::ReloadForTests();
  const auto stored = JsonUtility::FromJson<PackList>(StoredText());
  ASSERT_EQ(stored.packs.size(), 2u);
  ExpectSame(stored.packs[0], list.packs[0]);
  ExpectSame(stored.packs[1], FullPack());  // the further fields are written back unchanged
}

TEST_F(InstalledPacksTest, OnlyRefusedNamesSaveAnEmptyListAndWarnNoPack) {
  PackList list;
  list.packs = {Pack("..", "bad"), Pack("a/b", "worse")};
  Store(list);

  LogCapture log;
  EXPECT_TRUE(LoadInstalledPacks().packs.empty());
  EXPECT_EQ(log.Count(LogLevel::Warning, "removed from the installed list"), 2);
  EXPECT_EQ(log.Count(LogLevel::Warning, "No pack is installed"), 1);
  // The key stays, holding a readable empty list.
  EXPECT_EQ(StoredText(), R"({"packs":[]})");
}

TEST_F(InstalledPacksTest, UnreadableEntryLogsAnErrorAndIsLeftAsItIs) {
  // An empty text, one that isn't JSON, and valid JSON of the wrong shape. Unlike refused names,
  // these cause no write: saving an empty list here would destroy whatever the entry held.
  for (const std::string text : {"", "not json", "[1,2]"}) {
    PlayerPrefs::SetString(std::string(kInstalledPacksKey), text);
    LogCapture log;
    EXPECT_TRUE(LoadInstalledPacks().packs.empty());
    EXPECT_EQ(log.Count(LogLevel::Error, "installed packs could not be read"), 1) << text;
    EXPECT_EQ(StoredText(), text);
  }
}

}  // namespace
