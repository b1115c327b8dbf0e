#pragma once
// A persistent root in a scene, a scratch data folder and small generated packs whose rows a test
// changes with plain statements before it loads them, as the pack manager would: folder first,
// then the database.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/data/DataManager.h"
#include "content/data/PackPaths.h"
#include "content/root/RootBuilder.h"
#include "engine/core/SceneManager.h"
#include "engine/dbkit/SqliteConnection.h"
#include "engine/text/Culture.h"
#include "tests/support/content/PackGenerator.h"
#include "tests/support/content/ScratchFolders.h"
#include "tests/support/engine/core/Harness.h"

namespace data_test {

// Writes a small file, making its folders on the way.
inline void Touch(const std::string& path, const std::string& content = "bytes") {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << content;
}

// A pack with a few rows of everything; the tests add the rows that show their case.
inline wp::testdata::PackSpec SmallSpec(const std::string& folder = "pack_Small_1") {
  wp::testdata::PackSpec spec;
  spec.folderName = folder;
  spec.words = 12;
  spec.categories = 3;
  spec.mediaItems = 2;
  spec.itemGroups = 1;
  spec.membersPerGroup = 2;
  spec.pictures = wp::testdata::FileMode::NamesOnly;
  spec.videos = wp::testdata::FileMode::NamesOnly;
  spec.rootPictures = {};
  return spec;
}

// Every row of every pack table of the database at path, as text, table by table: equal for a
// working database that holds exactly the pack's content.
inline std::vector<std::string> PackRows(const std::string& path) {
  engine::SqliteConnection db;
  db.Open(path, engine::OpenMode::MustExist);
  std::vector<std::string> rows;
  for (const char* table : {"Words", "Texts", "Letters", "Categories", "MediaItems", "ItemGroups", "GroupMembers",
                            "WordCategoryLinks", "WordMediaItemLinks"}) {
    const engine::Rows found = db.QueryRows(std::string("SELECT * FROM ") + table + " ORDER BY id", engine::Params{});
    for (std::size_t i = 0; i < found.size(); ++i) {
      std::string row = table;
      for (std::size_t c = 0; c < found.At(i)->size(); ++c) row += "|" + found.At(i)->Value(c)->ToText();
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

class DataFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Culture::SetCurrent(engine::Culture::Invariant());
    engine::SceneManager::Register("Pack", [] { wp::BuildPersistentRoot(); });
    h.LoadScene("Pack");
    ASSERT_NE(wp::DataManager::Instance(), nullptr);
  }
  void TearDown() override { engine::Culture::SetCurrent(engine::Culture::Invariant()); }

  wp::DataManager& data() { return *wp::DataManager::Instance(); }
  wp::PackPaths& paths() { return *wp::PackPaths::Instance(); }

  wp::testdata::GeneratedPack Make(const wp::testdata::PackSpec& spec) {
    return wp::testdata::GeneratePack(folders.dataPath(), spec);
  }
  // Runs each statement on the database file at path.
  static void Exec(const std::string& path, std::initializer_list<std::string_view> statements) {
    engine::SqliteConnection db;
    db.Open(path, engine::OpenMode::MustExist);
    for (std::string_view sql : statements) db.Execute(sql, engine::Params{});
  }
  void Load(const wp::testdata::GeneratedPack& pack) {
    paths().activePackFolder = pack.folderName;
    data().InstallDatabase(pack.databasePath);
  }
  // The working database of the active pack (after a first load).
  std::string Working() const { return wp::DataManager::WorkingDatabasePath().value(); }
  std::unique_ptr<engine::SqliteConnection> OpenWorking() const {
    auto db = std::make_unique<engine::SqliteConnection>();
    db->Open(Working(), engine::OpenMode::MustExist);
    return db;
  }

  wp::testdata::ScratchFolders folders;
  engine::testkit::Harness h;
};

}  // namespace data_test
