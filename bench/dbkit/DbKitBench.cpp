// The kit's costs on the paths a full pack load and a merge take: reading a whole table into
// records, and writing many records inside one transaction.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/dbkit/SqliteConnection.h"

namespace {

struct Word {
  int id = 0;
  std::optional<std::string> text;
  std::optional<std::string> pictureFile;
  std::optional<std::string> videoFile;
  int firstMergeFlag = 0;
  engine::DateTime createdAt;
  engine::DateTime updatedAt;
  int isCustom = 0;

  static const engine::Schema<Word>& Describe() {
    static const auto schema = engine::Schema<Word>("Words")
                                   .Field("id", &Word::id, engine::PrimaryKey | engine::AutoIncrement)
                                   .Field("text", &Word::text)
                                   .Field("pictureFile", &Word::pictureFile)
                                   .Field("videoFile", &Word::videoFile)
                                   .Field("firstMergeFlag", &Word::firstMergeFlag)
                                   .Field("createdAt", &Word::createdAt)
                                   .Field("updatedAt", &Word::updatedAt)
                                   .Field("isCustom", &Word::isCustom);
    return schema;
  }
};

std::string ScratchFile(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()) + ".db")).string();
}

std::shared_ptr<Word> MakeWord(int i) {
  auto w = std::make_shared<Word>();
  w->text = "word" + std::to_string(i);
  w->pictureFile = "picture" + std::to_string(i) + ".png";
  w->videoFile = "video" + std::to_string(i) + ".mp4";
  w->createdAt = engine::DateTime::FromParts(2024, 1, 1, 12, 0, 0, i);
  w->updatedAt = w->createdAt;
  return w;
}

void BM_QueryWholeTable(benchmark::State& state) {
  const std::string path = ScratchFile("wp_dbkit_bench_query");
  std::filesystem::remove(path);
  engine::SqliteConnection db;
  db.Open(path);
  db.CreateTable<Word>();
  std::vector<std::shared_ptr<Word>> words;
  for (int i = 0; i < state.range(0); ++i) words.push_back(MakeWord(i));
  (void)db.InsertAll(words);
  for (auto _ : state) {
    auto rows = db.Query<Word>("SELECT * FROM Words");
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  db.Close();
  std::filesystem::remove(path);
}
BENCHMARK(BM_QueryWholeTable)->Arg(1000)->Arg(10000);

void BM_InsertAllInTransaction(benchmark::State& state) {
  const std::string path = ScratchFile("wp_dbkit_bench_insert");
  std::filesystem::remove(path);
  engine::SqliteConnection db;
  db.Open(path);
  db.CreateTable<Word>();
  for (auto _ : state) {
    state.PauseTiming();
    db.Execute("DELETE FROM Words");
    std::vector<std::shared_ptr<Word>> words;
    for (int i = 0; i < state.range(0); ++i) words.push_back(MakeWord(i));
    state.ResumeTiming();
    benchmark::DoNotOptimize(db.InsertAll(words));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  db.Close();
  std::filesystem::remove(path);
}
BENCHMARK(BM_InsertAllInTransaction)->Arg(1000);

}  // namespace
