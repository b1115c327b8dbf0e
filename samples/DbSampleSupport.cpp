#include "samples/DbSampleSupport.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <system_error>

#include "engine/dbkit/SqliteConnection.h"
#include "engine/io/Application.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "samples/DbSampleRecords.h"

namespace wp::dbsamples {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string Trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsSpace(text[begin])) ++begin;
  while (end > begin && IsSpace(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

int ParseIntOrZero(std::string_view text) {
  const std::string trimmed = Trim(text);
  std::string_view digits = trimmed;
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    if (!digits.empty() && digits.front() == '-') return 0;
  }
  if (digits.empty()) return 0;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return 0;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return 0;
  return static_cast<int>(value);
}

std::string FormatNumber(float value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return "0";
  return std::string(buffer, end);
}

engine::DbManager* ManagerOf(const engine::Ref<engine::DbManager>& manager, std::string_view screen) {
  engine::DbManager* db = manager.Get();
  if (db == nullptr) engine::Debug::LogError(std::string(screen) + ": no database manager is set");
  return db;
}

void RunInTransaction(engine::DbManager& db, const std::function<void()>& steps) {
  const bool beganHere = !db.IsInTransaction();
  db.BeginTransaction();
  try {
    steps();
  } catch (...) {
    if (beganHere) db.Rollback();
    throw;
  }
  db.Commit();
}

}  // namespace wp::dbsamples

namespace wp::dbsamples {

namespace {

constexpr std::string_view kCreateChildren =
    "CREATE TABLE IF NOT EXISTS Children (id INTEGER PRIMARY KEY, parentId INTEGER NOT NULL, name TEXT)";

constexpr std::string_view kParentsEmpty = "SELECT COUNT(*) AS id FROM Parents";
constexpr std::string_view kSeedParents =
    "INSERT INTO Parents (id, name) VALUES (1, 'Fruit'), (2, 'Vegetables'), (3, 'Spices')";
constexpr std::string_view kSeedChildren =
    "INSERT INTO Children (id, parentId, name) VALUES (1, 1, 'apple'), (2, 1, 'pear'), (3, 1, 'plum'), "
    "(4, 2, 'carrot'), (5, 2, 'leek')";

constexpr std::string_view kReadingsEmpty = "SELECT COUNT(*) AS firstInt FROM Readings";
constexpr std::string_view kSeedMainReadings =
    "INSERT INTO Readings (firstInt, secondInt, name, value1, value2, value3, thirdInt, note) VALUES "
    "(1, 10, 'Morning', 1.5, 2.25, 3, 7, 'clear sky'), "
    "(2, 20, 'Noon', 4.5, 0.5, 1, 8, ''), "
    "(3, 30, 'Evening', 2, 6.75, 0.25, 9, 'light rain')";
constexpr std::string_view kSeedAttachedReadings =
    "INSERT INTO Readings (firstInt, secondInt, name, value1, value2, value3, thirdInt, note) VALUES "
    "(1, 100, 'Attached north', 10, 11, 12, 1, 'from the shipped file'), "
    "(2, 200, 'Attached south', 20, 21, 22, 2, 'from the shipped file')";

bool IsEmpty(engine::DbManager& db, std::string_view countStatement) {
  const engine::Rows rows = db.QueryRows(countStatement);
  const auto first = rows.At(0);
  const auto count = first ? first->Value(0) : std::nullopt;
  return !count || count->ToInt64() == 0;
}

}  // namespace

void PrepareSampleDatabase(engine::DbManager& db) {
  db.CreateTable<SampleRow>();
  db.CreateTable<ParentChildRow>();
  (void)db.Execute(kCreateChildren);
  db.CreateTable<AttachedDbRow>();
  db.CreateTable<ImageRow>();
  RunInTransaction(db, [&] {
    if (IsEmpty(db, kParentsEmpty)) {
      (void)db.Execute(kSeedParents);
      (void)db.Execute(kSeedChildren);
    }
    if (IsEmpty(db, kReadingsEmpty)) (void)db.Execute(kSeedMainReadings);
  });
}

engine::Blob AttachedDatabaseBytes() {
  const std::string folder = engine::Application::temporaryCachePath();
  std::string path;
  for (int attempt = 0;; ++attempt) {
    path = engine::Path::Combine(folder, "attached-sample-" + std::to_string(std::random_device{}()) +
                                             std::string(engine::DbManager::kFileExtension));
    if (!engine::File::Exists(path)) break;
    if (attempt > 8) throw engine::DbError("no free scratch name for the attached sample database");
  }
  std::optional<engine::Blob> bytes;
  {
    engine::SqliteConnection connection;
    connection.Open(path);
    connection.CreateTable<AttachedDbRow>();
    (void)connection.Execute(kSeedAttachedReadings);
    connection.Close();
    bytes = engine::File::ReadAllBytes(path);
  }
  (void)engine::File::Delete(path);
  if (!bytes) throw engine::DbError("the attached sample database could not be read back");
  return std::move(*bytes);
}

}  // namespace wp::dbsamples
