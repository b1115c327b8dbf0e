#pragma once
// Synthetic content packs for tests, benchmarks and the pack builder: a real pack folder in the
// layout the pack paths describe (database folder with the pack database, one media folder per
// kind, pictures at the pack root), with a real SQLite database made by the pack schema and tiny
// real PNG pictures.
//
// Everything is deterministic: the same spec gives the same rows and files. Identifiers are
// 1..n in each table, in the order described beside each field below. Rows carry the pack's merge
// flags (first 1, second 0). Cost: the rows go in through prepared statements in one transaction
// (100,000 words with their links take well under a second on a release build); writing one picture per
// record costs a file each, so large packs use FileMode::Shared.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wp::testdata {

// How record file names map to files on disk.
enum class FileMode {
  PerRecord,  // every record names its own file, and every file is written
  Shared,     // records cycle through a few files per kind (kSharedFiles), each written once
  NamesOnly,  // records name their own files; the media folders stay empty
};

struct PackSpec {
  // The pack's folder name in the persistent data folder.
  std::string folderName = "pack_Generated_1";

  // Base letters, then variants with their base letter. Word i begins with letter i modulo the
  // letter count (bases first, then variants), so every letter has words when words >= letters.
  std::vector<std::string> baseLetters = {"a", "b", "c", "d", "e", "i", "n", "o", "s", "u"};
  std::vector<std::pair<std::string, std::string>> variants = {{"á", "a"}, {"é", "e"}, {"í", "i"},
                                                               {"ñ", "n"}, {"ö", "o"}, {"ü", "u"}};

  int words = 40;
  // The words' texts as written (any script), word i taking text i modulo their count; empty:
  // texts made of the letters (GeneratedWordText).
  std::vector<std::string> wordTexts;
  int categories = 4;
  int mediaItems = 6;
  int itemGroups = 2;
  int membersPerGroup = 3;
  // Word i is linked to categories (i + k) mod categories + 1 for k < categoriesPerWord, and the
  // same for media items; capped at the table's size.
  int categoriesPerWord = 1;
  int mediaItemsPerWord = 1;
  // Every n-th word (1 = all, 0 = none) has a second video.
  int secondVideoEvery = 3;

  // User-interface texts, key and text.
  std::vector<std::pair<std::string, std::string>> texts = {
      {"title", "Words"}, {"search", "Search"}, {"random", "Random word"}, {"empty", "Nothing here yet"}};
  // Every key the screens look up (kPackTextKeys) gets its own text, GeneratedPackText(key),
  // unless texts names it already: a label showing the wrong key, or the raw key, shows it.
  bool textForEveryKey = false;
  // Pictures at the pack root.
  std::vector<std::string> rootPictures = {"home.png", "list.png"};

  FileMode pictures = FileMode::PerRecord;
  FileMode videos = FileMode::Shared;
  // A video copied under every video name that is written; empty: no video file is written.
  std::string videoSource;
  // Side of the square PNG pictures, in pixels.
  int pictureSize = 4;
};

struct GeneratedPack {
  std::string folderName;
  std::string packFolder;                // full path
  std::string databasePath;              // full path of the pack database
  std::vector<std::string> wordTexts;    // by word identifier - 1
  std::vector<std::string> letterNames;  // by letter identifier - 1: bases, then variants
  int filesWritten = 0;
};

inline constexpr int kSharedFiles = 3;

// The text of word i (0-based): spec.wordTexts[i modulo their count] when given, else its first
// letter followed by a unique tail of base letters a-z.
std::string GeneratedWordText(const PackSpec& spec, int index);
std::string GeneratedCategoryName(int index);  // "Category 1" for index 0
std::string GeneratedMediaItemName(int index);
std::string GeneratedGroupName(int index);
// The text of a pack-text key in a pack generated with textForEveryKey: distinct for each key and
// never the key itself.
std::string GeneratedPackText(std::string_view key);

// Writes the pack into dataFolder/<spec.folderName>, replacing a pack database of that name.
// Throws std::runtime_error (or engine::DbError) when a file or the database cannot be written.
GeneratedPack GeneratePack(const std::string& dataFolder, const PackSpec& spec);

}  // namespace wp::testdata
