// Measures of large packs, one per invocation, so that each process's memory is its own. Run by
// bench/run-large.sh (a Release build); every figure is printed as "<name> <value>" lines.
//
//   wp_large_bench generate WORDS DATA_DIR   writes a generated pack of WORDS words into DATA_DIR
//                                            (as many word-category links, a fifth as many media
//                                            items, 1,000 categories, 66 letters) and prints
//                                            "database PATH"
//   wp_large_bench scan DATABASE             a plain SQLite scan that steps every row and column of
//                                            the tables a full load reads: scan_ms (median of 3)
//   wp_large_bench open WORDS DATA_DIR       opens that pack as the pack manager does, with the
//                                            load on its worker while frames run at 60 per second:
//                                            open_ms (Begin to the ready event), longest_frame_ms,
//                                            frames, rss_mb after the open, database_mb; the first
//                                            open (the working copy made) and then a reopen
//   wp_large_bench list RECORDS              the engine's scrolling list over RECORDS records in a
//                                            1280 x 800 offscreen window, drawing included:
//                                            show_ms (count set to the first frame drawn),
//                                            frame_ms (median frame with it shown, scrolling),
//                                            rows_made
//   wp_large_bench toggles COUNT             COUNT toggles joining one group, "any on" asked after
//                                            each (what a list that makes one row per record
//                                            does), then all destroyed: join_ms, leave_ms
//   wp_large_bench archive MB SERVE_DIR      a pack archive of about MB megabytes (a three-word
//                                            pack database and 400 files of incompressible bytes,
//                                            stored) as SERVE_DIR/big.zip, and SERVE_DIR/packs.json
//                                            listing it, for the pack web service: archive_bytes
//   wp_large_bench installed WORDS APP_DIR   records the generated pack of WORDS words as installed
//                                            in the preferences of an application run with
//                                            --data-dir APP_DIR --config-dir APP_DIR (the pack
//                                            folder itself is put there by the caller)
//   wp_large_bench files COUNT DIR           COUNT tiny PNG pictures (picture00000.png, ...) in DIR
//                                            (made; refused when it holds anything), for the file
//                                            dialog: files
//
// After its two opens, "open" also times what the word browser asks for the letter "a": the
// search (search_a_ms, median of 5) and the words it finds (search_a_words).

#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "content/data/DataManager.h"
#include "content/data/PackPaths.h"
#include "content/packs/PackInfo.h"
#include "content/root/RootBuilder.h"
#include "engine/archive/ZipArchive.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/io/Application.h"
#include "engine/io/JsonUtility.h"
#include "engine/io/Log.h"
#include "engine/render/Surface.h"
#include "engine/ui/Builders.h"
#include "engine/ui/VirtualList.h"
#include "tests/support/content/PackGenerator.h"
#include "tests/support/content/TestPictures.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t n = std::char_traits<char>::length(field);
  while (std::getline(status, line)) {
    if (line.compare(0, n, field) == 0) return std::strtol(line.c_str() + n, nullptr, 10);
  }
  return 0;
}

std::string FolderName(int words) { return "pack_Large" + std::to_string(words) + "_1"; }

wp::testdata::PackSpec Spec(int words) {
  wp::testdata::PackSpec spec;
  spec.folderName = FolderName(words);
  spec.baseLetters.clear();
  for (char c = 'a'; c <= 'z'; ++c) spec.baseLetters.emplace_back(1, c);
  spec.variants = {{"à", "a"}, {"á", "a"}, {"â", "a"}, {"ã", "a"}, {"ä", "a"}, {"å", "a"}, {"ā", "a"},
                   {"ă", "a"}, {"è", "e"}, {"é", "e"}, {"ê", "e"}, {"ë", "e"}, {"ē", "e"}, {"ę", "e"},
                   {"ì", "i"}, {"í", "i"}, {"î", "i"}, {"ï", "i"}, {"ī", "i"}, {"ò", "o"}, {"ó", "o"},
                   {"ô", "o"}, {"õ", "o"}, {"ö", "o"}, {"ō", "o"}, {"ù", "u"}, {"ú", "u"}, {"û", "u"},
                   {"ü", "u"}, {"ū", "u"}, {"ý", "y"}, {"ÿ", "y"}, {"ñ", "n"}, {"ç", "c"}};
  spec.words = words;
  spec.categories = 1000;
  spec.mediaItems = words / 5;
  spec.itemGroups = 20;
  spec.membersPerGroup = 10;
  spec.pictures = wp::testdata::FileMode::NamesOnly;
  spec.videos = wp::testdata::FileMode::NamesOnly;
  spec.rootPictures = {};
  return spec;
}

void UseDataDir(const std::string& dir) {
  engine::ApplicationPaths paths;
  paths.dataDir = dir;
  paths.cacheDir = dir + "/.cache";
  paths.configDir = dir + "/.config";
  engine::Application::SetPaths(paths);
}

int Generate(int words, const std::string& dir) {
  UseDataDir(dir);
  const auto pack = wp::testdata::GeneratePack(dir, Spec(words));
  std::printf("database %s\n", pack.databasePath.c_str());
  return 0;
}

// Steps every row and reads every column of the tables the full load reads.
std::size_t PlainScan(sqlite3* db) {
  std::size_t bytes = 0;
  for (const char* sql : {"SELECT * FROM Words", "SELECT * FROM Texts", "SELECT * FROM Letters",
                          "SELECT * FROM Categories", "SELECT * FROM WordCategoryLinks", "SELECT * FROM ItemGroups",
                          "SELECT * FROM GroupMembers", "SELECT * FROM MediaItems"}) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) continue;
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      for (int i = 0; i < columns; ++i) {
        if (sqlite3_column_type(statement, i) == SQLITE_TEXT) {
          bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, i));
        } else {
          bytes += static_cast<std::size_t>(sqlite3_column_int64(statement, i) & 1);
        }
      }
    }
    sqlite3_finalize(statement);
  }
  return bytes;
}

int Scan(const std::string& database) {
  std::vector<double> runs;
  std::size_t bytes = 0;
  for (int i = 0; i < 3; ++i) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
    const auto start = Clock::now();
    bytes += PlainScan(db);
    runs.push_back(MsSince(start));
    sqlite3_close(db);
  }
  std::printf("scan_ms %.1f\nscan_bytes %zu\n", Median(runs), bytes / 3);
  return 0;
}

// One open as the pack manager makes it, frames paced at 60 per second meanwhile.
void OpenOnce(const char* label, const std::string& database) {
  wp::DataManager& data = *wp::DataManager::Instance();
  bool ready = false;
  const engine::ListenerId id = data.AddReadyListener(nullptr, [&ready] { ready = true; });
  double longest = 0;
  int frames = 0;
  const auto start = Clock::now();
  // The click that opens the pack runs Begin inside a frame: its cost is that frame's.
  if (!data.BeginInstallDatabase(database)) {
    std::printf("%s_failed 1\n", label);
    return;
  }
  longest = MsSince(start);
  while (!ready && data.IsLoading()) {
    const auto frameStart = Clock::now();
    engine::World::Get().Step(kFrame);
    const double ms = MsSince(frameStart);
    longest = std::max(longest, ms);
    ++frames;
    if (ms < kFrame * 1000) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(kFrame * 1000 - ms));
  }
  const double open = MsSince(start);
  data.RemoveReadyListener(id);
  std::printf("%s_ok %d\n%s_open_ms %.1f\n%s_longest_frame_ms %.1f\n%s_frames %d\n%s_rss_mb %.1f\n", label,
              ready ? 1 : 0, label, open, label, longest, label, frames, label,
              static_cast<double>(StatusKb("VmRSS:")) / 1024.0);
}

int Open(int words, const std::string& dir) {
  UseDataDir(dir);
  engine::Debug::SetStderrEnabled(false);
  engine::World::Get().Reset();
  engine::SceneManager::ClearRegistry();
  engine::SceneManager::Register("Boot", [] { wp::BuildPersistentRoot(); });
  engine::SceneManager::LoadScene("Boot");
  engine::World::Get().Step(kFrame);
  const std::string folder = FolderName(words);
  const std::string database = dir + "/" + folder + "/database/" + folder + ".db";
  wp::PackPaths::Instance()->activePackFolder = folder;
  // The first open makes the working copy: start from none.
  if (const auto working = wp::DataManager::WorkingDatabasePath()) std::filesystem::remove(*working);
  std::printf("database_mb %.1f\n", static_cast<double>(std::filesystem::file_size(database)) / (1024.0 * 1024.0));
  OpenOnce("first", database);
  OpenOnce("again", database);
  // What the word browser asks when the letter "a" is clicked.
  std::vector<double> searches;
  std::size_t found = 0;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    found = wp::DataManager::Instance()->SearchWords(std::string("a")).size();
    searches.push_back(MsSince(start));
  }
  std::printf("search_a_ms %.1f\nsearch_a_words %zu\n", Median(searches), found);
  engine::World::Get().Reset();
  return 0;
}

int Archive(int megabytes, const std::string& dir) {
  engine::Debug::SetStderrEnabled(false);
  namespace fs = std::filesystem;
  const fs::path source = fs::path(dir) / "source";
  fs::remove_all(source);
  wp::testdata::PackSpec spec;
  spec.folderName = "pack_Big_big";
  spec.words = 3;
  spec.pictures = wp::testdata::FileMode::NamesOnly;
  spec.videos = wp::testdata::FileMode::NamesOnly;
  spec.rootPictures = {};
  wp::testdata::GeneratePack(source.string(), spec);
  const fs::path pack = source / spec.folderName;
  constexpr int kFiles = 400;
  const std::size_t each = (static_cast<std::size_t>(megabytes) << 20) / kFiles;
  std::mt19937_64 random(42);
  fs::create_directories(pack / "media");
  for (int i = 0; i < kFiles; ++i) {
    std::vector<std::uint64_t> words(each / sizeof(std::uint64_t));
    for (auto& word : words) word = random();
    std::ofstream(pack / "media" / ("file" + std::to_string(i) + ".bin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(words.size() * 8));
  }
  engine::ZipWriter writer;
  const fs::path archive = fs::path(dir) / "big.zip";
  if (!writer.AddFolderTree(pack, {}, engine::ZipCompression::Store) || !writer.Save(archive)) {
    std::fprintf(stderr, "wp_large_bench: the archive was not written\n");
    return 1;
  }
  fs::remove_all(source);
  wp::PackList list;
  wp::PackInfo& info = list.packs.emplace_back();
  info.name = "Big";
  info.idText = "big";
  info.versionText = "1";
  info.description = "A large pack";
  info.sizeBytes = static_cast<std::int64_t>(fs::file_size(archive));
  std::ofstream(fs::path(dir) / "packs.json") << engine::JsonUtility::ToJson(list);
  std::printf("archive_bytes %lld\n", static_cast<long long>(info.sizeBytes));
  return 0;
}

int Installed(int words, const std::string& dir) {
  engine::Debug::SetStderrEnabled(false);
  engine::ApplicationPaths paths;
  paths.dataDir = dir;
  paths.configDir = dir;
  paths.cacheDir = dir + "/.cache";
  engine::Application::SetPaths(paths);
  wp::PackList list;
  wp::PackInfo& info = list.packs.emplace_back();
  info.name = "Large" + std::to_string(words);
  info.idText = "1";
  info.versionText = "1";
  info.wordCount = words;
  return wp::SaveInstalledPacks(list) ? 0 : 1;
}

// One picture written, then copied: the dialog lists them and may preview any one of them.
int Files(int count, const std::string& dir) {
  namespace fs = std::filesystem;
  const fs::path folder(dir);
  std::error_code error;
  fs::create_directories(folder, error);
  if (error || !fs::is_empty(folder, error) || error) {
    std::fprintf(stderr, "wp_large_bench: %s is not a new or empty folder\n", dir.c_str());
    return 1;
  }
  const fs::path first = folder / "picture00000.png";
  if (count > 0 && !wp::testdata::WriteSolidPng(first.string(), 8, 8, 0x3070c0)) {
    std::fprintf(stderr, "wp_large_bench: the picture was not written\n");
    return 1;
  }
  for (int i = 1; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "picture%05d.png", i);
    fs::copy_file(first, folder / name);
  }
  std::printf("files %d\n", count);
  return 0;
}

int List(std::size_t records) {
  engine::Debug::SetStderrEnabled(false);
  if (!engine::render::EnsureContext()) return 1;
  engine::World::Get().Reset();
  engine::Screen::SetSize(1280, 800);
  std::vector<std::string> names;
  names.reserve(records);
  for (std::size_t i = 0; i < records; ++i) names.push_back("word " + std::to_string(i));
  engine::VirtualList* list = nullptr;
  int made = 0;
  {
    engine::BuildScope scope;
    auto* canvas = engine::ui::MakeCanvas("Canvas")->gameObject();
    list = engine::ui::MakeVirtualList(canvas, "List", 44);
    list->makeRow = [&made](engine::GameObject* parent) {
      ++made;
      return engine::ui::MakeToggle(parent, "Row", "")->gameObject();
    };
    list->bindRow = [&names](engine::GameObject* row, std::size_t record) {
      row->GetComponentInChildren<engine::TextLabel>()->text = names[record];
    };
  }
  auto target = engine::render::Target::Offscreen(1280, 800);
  if (!target) return 1;
  engine::World& world = engine::World::Get();
  world.Step(kFrame);
  (void)target->Draw();
  const auto start = Clock::now();
  list->SetCount(records);
  world.Step(kFrame);
  (void)target->Draw();
  const double show = MsSince(start);
  std::vector<double> frames;
  for (int i = 0; i < 120; ++i) {
    list->scrollRect->SetVerticalNormalizedPosition(1.0f - static_cast<float>(i) / 120.0f);
    const auto frameStart = Clock::now();
    world.Step(kFrame);
    (void)target->Draw();
    frames.push_back(MsSince(frameStart));
  }
  std::printf("show_ms %.2f\nframe_ms %.2f\nrows_made %d\n", show, Median(frames), made);
  target.reset();
  world.Reset();
  return 0;
}

int Toggles(int count) {
  engine::Debug::SetStderrEnabled(false);
  engine::World::Get().Reset();
  engine::World& world = engine::World::Get();
  engine::GameObject* root = engine::GameObject::Create("Root");
  auto* group = root->AddComponent<engine::ToggleGroup>();
  world.Step(kFrame);
  const auto start = Clock::now();
  std::size_t on = 0;
  for (int i = 0; i < count; ++i) {
    auto* toggle = engine::GameObject::Create("Toggle", root)->AddComponent<engine::Toggle>();
    toggle->SetGroup(group);
    if (!group->AnyTogglesOn()) toggle->SetIsOn(true);
    on += group->AnyTogglesOn() ? 1 : 0;
  }
  const double join = MsSince(start);
  const auto leaving = Clock::now();
  engine::Destroy(root);
  world.Step(kFrame);
  std::printf("join_ms %.1f\nleave_ms %.1f\nasked_on %zu\n", join, MsSince(leaving), on);
  world.Reset();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  engine::Application::SetAllocatorPolicy();  // as the application does
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "generate") return Generate(std::stoi(args[1]), args[2]);
  if (args.size() == 2 && args[0] == "scan") return Scan(args[1]);
  if (args.size() == 3 && args[0] == "open") return Open(std::stoi(args[1]), args[2]);
  if (args.size() == 2 && args[0] == "list") return List(std::stoul(args[1]));
  if (args.size() == 2 && args[0] == "toggles") return Toggles(std::stoi(args[1]));
  if (args.size() == 3 && args[0] == "archive") return Archive(std::stoi(args[1]), args[2]);
  if (args.size() == 3 && args[0] == "installed") return Installed(std::stoi(args[1]), args[2]);
  if (args.size() == 3 && args[0] == "files") return Files(std::stoi(args[1]), args[2]);
  std::fprintf(stderr,
               "usage: wp_large_bench generate WORDS DATA_DIR | scan DATABASE | open WORDS DATA_DIR | list RECORDS | "
               "toggles COUNT | archive MB SERVE_DIR | installed WORDS APP_DIR | files COUNT DIR\n");
  return 2;
}
