// DataManager: life cycle, installation of the working database, the full load and the getters.
#include "content/data/DataManager.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <unordered_set>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "content/data/DataManagerMessages.h"
#include "content/data/PackPaths.h"
#include "content/records/PackSchema.h"
#include "content/records/UserRemovals.h"
#include "content/text/PackTextSource.h"
#include "engine/dbkit/SqliteConnection.h"
#include "engine/io/Application.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/text/Casing.h"
#include "engine/text/CodePoints.h"
#include "engine/text/Collation.h"
#include "engine/text/Letters.h"

namespace wp {
namespace {

using engine::Debug;

std::string Count(const char* what, std::size_t n) { return "Loaded " + std::to_string(n) + " " + what; }

// Records read by a large load share their memory a run at a time: one allocation holds a run of
// records and the one count they share, instead of a block and a count per record (24 of the 304
// bytes a word takes). A run is freed once its last record is let go; records added later are
// made one by one. A run stays below the size the allocator maps on its own (see
// engine::Application::SetAllocatorPolicy), so runs fill its heaps without holes.
template <class R>
class RecordRuns {
 public:
  std::shared_ptr<R> Add(R& row) {
    if (used_ == kRun) {
      run_ = std::make_shared<R[]>(kRun);
      used_ = 0;
    }
    R& slot = run_[used_++];
    slot = std::move(row);
    return std::shared_ptr<R>(run_, &slot);
  }

 private:
  static constexpr std::size_t kRun = 96 * 1024 / sizeof(R);
  std::shared_ptr<R[]> run_;
  std::size_t used_ = kRun;
};

// The lists grow by doubling while a load fills them; a pack's million words would leave about
// half of their room unused.
void ShrinkToFit(InitialMap& initials) {
  for (auto& entry : initials) entry.second.shrink_to_fit();
}

// By name, ordinal and ignoring case: the order every screen lists categories in.
void SortByName(CategoryList& categories) {
  std::sort(categories.begin(), categories.end(), [](const CategoryPtr& a, const CategoryPtr& b) {
    const std::string_view left = a && a->name ? std::string_view(*a->name) : std::string_view();
    const std::string_view right = b && b->name ? std::string_view(*b->name) : std::string_view();
    return engine::intl::CompareOrdinalIgnoreCase(left, right) < 0;
  });
}

// Removes a working database that a first installation made and could not load, so that a later
// good pack database is copied afresh instead of this one being reopened.
void RemoveUnusableCopy(const std::string& working) {
  for (const std::string& leftover : {working, working + "-journal"}) {
    if (engine::File::Exists(leftover) && !engine::File::Delete(leftover)) {
      Debug::LogError("Could not remove the unusable working database " + leftover);
    }
  }
}

// Copies the pack database to the working database's place through a temporary file in the same
// folder, flushed and then renamed, so a failed or killed copy never leaves a truncated working
// database that a later load would reuse. A file copy: its memory cost does not grow with the pack.
void CopyIntoPlace(const std::string& source, const std::string& target) {
  if (!engine::File::Exists(source)) throw ContentLoadError("cannot read the pack database " + source);
  if (!engine::Directory::CreateDirectory(engine::Path::GetDirectoryName(target))) {
    throw ContentLoadError("cannot create the folder of " + target);
  }
  if (const auto copied = engine::AtomicFile::Copy(source, target, engine::Overwrite::No); !copied) {
    throw ContentLoadError("cannot write the working database " + target + ": " + copied.error);
  }
}

}  // namespace

// ---- life cycle ----

void DataManager::Awake() {
  if (DataManager* current = Instance(); current != nullptr && current != this) {
    Debug::LogWarning("A second data manager exists; its object is removed");
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
  RegisterPackTexts();
  dbManager = gameObject()->GetComponent<engine::DbManager>();
}

void DataManager::Start() {
  if (!dbManager) Debug::LogError("The data manager's object has no database component");
}

void DataManager::OnDestroy() {
  StopJob();
  JoinTrim();
  CloseDatabase();
}

void DataManager::CloseDatabase() {
  engine::DbManager* db = dbManager.Get();
  if (db == nullptr) return;
  db->Release();
  db->Close();  // finds no connection after the release: nothing happens
}

engine::DbManager& DataManager::Db() {
  engine::DbManager* db = dbManager.Get();
  if (db == nullptr) throw engine::DbError("the data manager has no database component");
  return *db;
}

std::optional<std::string> DataManager::WorkingDatabasePath() {
  PackPaths* paths = PackPaths::Instance();
  if (paths == nullptr || paths->activePackFolder.empty()) return std::nullopt;
  const std::string& pack = paths->activePackFolder;
  return engine::Path::Combine(*paths->UserPackRoot(), PackPaths::DatabaseFolderName(),
                               pack + PackPaths::WorkingDatabaseSuffix());
}

std::optional<std::string> DataManager::WorkingDatabaseManagerName() {
  PackPaths* paths = PackPaths::Instance();
  if (paths == nullptr || paths->activePackFolder.empty()) return std::nullopt;
  const std::string& pack = paths->activePackFolder;
  return engine::Path::Combine(*paths->UserPackRoot(), PackPaths::DatabaseFolderName(),
                               pack + PackPaths::ManagerNameSuffix());
}

// ---- what a load reads ----

// Everything a full load reads, filled in the loaders' order. `reached` is the stage that ran last
// (kDone after a full load), so that a failed load hands over what it got, as loading in place did.
struct DataManager::Loaded {
  // Ends a load whose stop was asked for.
  struct Stopped {};
  enum Stage { kWords, kTexts, kLetters, kCategories, kLinks, kFilters, kItemGroups, kMediaItems, kDone };
  int reached = kWords;
  WordList words;
  InitialMap wordsByInitial;
  std::optional<Folding> folding;  // made with the first word
  std::unordered_map<std::string, std::string> texts;
  LetterMap letters;
  CategoryList categories;
  WordCategoryPairList wordCategoryLinks;
  std::map<std::string, bool> letterFilter;
  std::map<int, bool> categoryFilter;
  ItemGroupMap itemGroups;
  MediaItemList mediaItems;

  // On a worker the log lines wait for the hand-over, so that they reach the log on the main
  // thread and in order; otherwise they are written at once.
  bool deferLog = false;
  std::vector<std::pair<engine::LogLevel, std::string>> log;
  // Progress for the worker's stages (0 to 1); a stop asked for ends the load at the next stage.
  std::atomic<float> progress{0.0f};
  std::atomic<bool> stop{false};

  void Write(engine::LogLevel level, std::string message) {
    if (deferLog) {
      log.emplace_back(level, std::move(message));
    } else {
      Debug::Write(level, message);
    }
  }
  void Enter(int stage, float share) {
    if (stop.load(std::memory_order_relaxed)) throw Stopped();
    reached = stage;
    progress.store(share, std::memory_order_relaxed);
  }
};

template <class Source>
void DataManager::LoadWords(Source& db, Loaded& out) {
  using engine::LogLevel;
  out.Enter(Loaded::kWords, 0.0f);
  try {
    auto rows = db.template Query<WordEntry>(sql::kAllWords);
    out.Write(LogLevel::Info, Count("words", rows.size()));
    out.words.reserve(rows.size());
    for (auto& word : rows) {
      if (!word->text) throw ContentLoadError("word " + std::to_string(word->id) + " has no text");
      if (!out.folding) {
        out.folding.emplace();
        MakeFolding(db.template Query<LetterInfo>(sql::kFoldingLetters), *out.folding);
      }
      word->searchKey = FoldedKey(*word->text, out.folding->map, out.folding->ascii);
      out.words.push_back(word);
      AddToInitials(out.wordsByInitial, word);
    }
    ShrinkToFit(out.wordsByInitial);
  } catch (const std::exception& e) {
    out.Write(LogLevel::Error, std::string("Loading the words failed: ") + e.what());
    throw;
  }
  out.progress.store(1.0f, std::memory_order_relaxed);
}

template <class Source>
void DataManager::LoadRest(Source& db, Loaded& out) {
  using engine::LogLevel;
  out.Enter(Loaded::kTexts, 0.0f);
  const auto textRows = db.template Query<TextEntry>(sql::kAllTexts);
  out.Write(LogLevel::Info, Count("texts", textRows.size()));
  for (const auto& row : textRows) {
    if (row->key && !row->key->empty() && row->text && !row->text->empty()) out.texts[*row->key] = *row->text;
  }

  out.Enter(Loaded::kLetters, 0.1f);
  auto letterRows = db.template Query<LetterInfo>(sql::kAllLetters);
  out.Write(LogLevel::Info, Count("letters", letterRows.size()));
  for (auto& row : letterRows) {
    if (row->name && !row->name->empty()) out.letters.Set(*row->name, row);
  }

  out.Enter(Loaded::kCategories, 0.2f);
  try {
    out.categories = db.template Query<Category>(sql::kAllCategories);
    // Every screen lists the categories by name, as they are after an add or an update.
    SortByName(out.categories);
    out.Write(LogLevel::Info, Count("categories", out.categories.size()));
  } catch (const std::exception& e) {
    out.Write(LogLevel::Error, std::string("Loading the categories failed: ") + e.what());
    out.categories.clear();
  }

  out.Enter(Loaded::kLinks, 0.3f);
  try {
    db.template QueryEach<WordCategoryLink>(sql::kAllWordCategoryLinks, engine::Params{},
                                            [&out](WordCategoryLink& link) {
                                              out.wordCategoryLinks.push_back({link.wordId, link.categoryId});
                                            });
    out.wordCategoryLinks.shrink_to_fit();
    out.Write(LogLevel::Info, Count("word-category links", out.wordCategoryLinks.size()));
  } catch (const std::exception& e) {
    out.Write(LogLevel::Error, std::string("Loading the word-category links failed: ") + e.what());
    out.wordCategoryLinks.clear();
  }

  out.Enter(Loaded::kFilters, 0.6f);
  for (const auto& [name, letter] : out.letters) {
    if (!name.empty()) out.letterFilter.try_emplace(engine::intl::ToUpperInvariant(name), true);
  }
  for (const auto& category : out.categories) {
    if (category) out.categoryFilter.try_emplace(category->id, true);
  }

  out.Enter(Loaded::kItemGroups, 0.65f);
  auto groups = db.template Query<ItemGroup>(sql::kAllItemGroups);
  out.Write(LogLevel::Info, Count("item groups", groups.size()));
  for (auto& group : groups) {
    out.Write(LogLevel::Info, "Item group " + std::to_string(group->id) + ": " + group->name.value_or(""));
    out.itemGroups.Set(group, db.template Query<GroupMember>(sql::kMembersOfGroup, group->id));
  }

  out.Enter(Loaded::kMediaItems, 0.75f);
  try {
    // All or nothing, as one query: a failure leaves the list empty.
    RecordRuns<MediaItem> runs;
    MediaItemList items;
    db.template QueryEach<MediaItem>(sql::kAllMediaItems, engine::Params{},
                                     [&](MediaItem& row) { items.push_back(runs.Add(row)); });
    items.shrink_to_fit();
    out.mediaItems = std::move(items);
  } catch (const std::exception& e) {
    out.Write(LogLevel::Error, std::string("Loading the media items failed: ") + e.what());
    throw;
  }
  out.reached = Loaded::kDone;
  out.progress.store(1.0f, std::memory_order_relaxed);
}

void DataManager::StartLoad() {
  isReady = false;
  words.clear();
  wordsByInitial.clear();
  letters.clear();
  itemGroups.clear();
  mediaItems.clear();
  charFoldMap.reset();
  asciiFold_.reset();
  searchIndex_.Clear();
}

void DataManager::Adopt(Loaded& loaded) {
  const auto ran = [&loaded](int stage) { return loaded.reached >= stage; };
  words = std::move(loaded.words);
  wordsByInitial = std::move(loaded.wordsByInitial);
  if (loaded.folding) {
    charFoldMap = std::move(loaded.folding->map);
    asciiFold_ = loaded.folding->ascii;
  }
  if (ran(Loaded::kTexts)) texts = std::move(loaded.texts);
  if (ran(Loaded::kLetters)) letters = std::move(loaded.letters);
  if (ran(Loaded::kCategories)) categories = std::move(loaded.categories);
  if (ran(Loaded::kLinks)) wordCategoryLinks = std::move(loaded.wordCategoryLinks);
  if (ran(Loaded::kFilters)) {
    letterFilter = std::move(loaded.letterFilter);
    categoryFilter = std::move(loaded.categoryFilter);
  }
  if (ran(Loaded::kItemGroups)) itemGroups = std::move(loaded.itemGroups);
  if (ran(Loaded::kMediaItems)) mediaItems = std::move(loaded.mediaItems);
}

// ---- loading in place ----

void DataManager::InstallDatabase(const std::string& packDatabasePath) {
  StopJob();
  const auto working = WorkingDatabasePath();
  if (!working) throw ContentLoadError("no active pack folder: the working database has no place");
  const std::string managerName = *WorkingDatabaseManagerName();
  if (engine::File::Exists(*working)) {
    Db().databaseName = managerName;
    Db().ForceInitialise();
    TryEnsureUserRemovalLog(Db());
    LoadAll();
    return;
  }
  try {
    CopyIntoPlace(packDatabasePath, *working);
    Db().databaseName = managerName;
    Db().ForceInitialise();
    TryEnsureUserRemovalLog(Db());
    LoadAll();
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Installing the pack database failed: ") + e.what());
    // The copy was never a valid working database and holds nothing of the user's: it goes.
    Db().Release();
    RemoveUnusableCopy(*working);
  }
}

void DataManager::LoadAll() {
  StopJob();
  StartLoad();
  Loaded loaded;
  try {
    LoadWords(Db(), loaded);
    // The index is made while the other tables load, so that the first search costs what later
    // ones do; the data count as ready only once it is finished.
    searchIndex_.StartBuild(loaded.words);
    LoadRest(Db(), loaded);
  } catch (...) {
    Adopt(loaded);
    throw;
  }
  Adopt(loaded);
  searchIndex_.FinishBuild();
  StartTrim();
  isReady = true;
  dataReady.Invoke();
}

void DataManager::StartTrim() {
#if defined(__GLIBC__)
  // A load frees a great many small blocks on its workers (the records' first copies, the index's
  // sort keys); the allocator keeps their pages until asked.
  JoinTrim();
  trim_ = std::thread([] { malloc_trim(0); });
#endif
}

void DataManager::JoinTrim() {
  if (trim_.joinable()) trim_.join();
}

// ---- loading on a worker ----

// One begun load. The words and the other tables load side by side, each on a worker with a
// connection of its own (a first installation makes the working copy first); the main thread
// starts the index once the words are in and takes everything over when both are done, in the
// loaders' order.
class DataManager::Job {
 public:
  // Row ranges of the words table read side by side: at most this many, of at least so many rows.
  static constexpr std::int64_t kMaxWordReaders = 4;
  static constexpr std::int64_t kWordsPerReader = 2048;
  static constexpr std::string_view kWordRowBounds = "SELECT min(rowid), max(rowid), count(*) FROM Words";
  static constexpr std::string_view kWordsInRowRange = "SELECT * FROM Words WHERE rowid BETWEEN ?1 AND ?2";

  std::string working;                  // the working database the workers read
  std::string managerName;              // the database kit's name for it, given at hand-over
  std::optional<std::string> copyFrom;  // the pack database, for a first installation
  Loaded loaded;                        // the words (then everything, at hand-over)
  Loaded rest;                          // the other tables
  WordList indexWords;                  // the index's own copy of the words, made by the worker
  // The caches of the load before, freed by the worker rather than in a frame.
  std::unique_ptr<Loaded> discard;
  std::shared_ptr<void> discardIndex;
  std::exception_ptr failure, restFailure;
  std::atomic<bool> done{false}, restDone{false};
  bool indexStarted = false;
  std::thread worker, restWorker;

  ~Job() { Stop(); }

  // Asks the workers to end at their next stage and waits for them.
  void Stop() {
    loaded.stop.store(true);
    rest.stop.store(true);
    if (worker.joinable()) worker.join();
    if (restWorker.joinable()) restWorker.join();
  }

  void Start() {
    loaded.deferLog = rest.deferLog = true;
    worker = std::thread([this] { Run(); });
  }
  bool WordsIn() const { return done.load(std::memory_order_acquire); }
  bool Finished() const { return WordsIn() && restDone.load(std::memory_order_acquire); }
  float Progress() const {
    const float copy = copyFrom ? 0.3f : 0.0f;
    const float words = loaded.progress.load(std::memory_order_relaxed);
    const float others = rest.progress.load(std::memory_order_relaxed);
    return copy + (1.0f - copy) * (words + others) * 0.5f;
  }
  // After Finished (or Stop): the other tables join the words and their log lines follow, in the
  // loaders' order. A failure of the words ends the load there, as it does in place: the other
  // tables count as not read then.
  void Merge() {
    if (worker.joinable()) worker.join();
    if (restWorker.joinable()) restWorker.join();
    if (!failure) {
      loaded.reached = rest.reached;
      loaded.texts = std::move(rest.texts);
      loaded.letters = std::move(rest.letters);
      loaded.categories = std::move(rest.categories);
      loaded.wordCategoryLinks = std::move(rest.wordCategoryLinks);
      loaded.letterFilter = std::move(rest.letterFilter);
      loaded.categoryFilter = std::move(rest.categoryFilter);
      loaded.itemGroups = std::move(rest.itemGroups);
      loaded.mediaItems = std::move(rest.mediaItems);
      for (auto& line : rest.log) loaded.log.push_back(std::move(line));
      failure = restFailure;
    }
    rest.log.clear();
  }

 private:
  void Run() {
    discard.reset();
    discardIndex.reset();
    try {
      if (copyFrom) CopyIntoPlace(*copyFrom, working);
      restWorker = std::thread([this] { RunRest(); });
      LoadWordsSideBySide();
      indexWords = loaded.words;
    } catch (const Loaded::Stopped&) {
      // Asked for by the main thread, which drops this load: nothing to report.
    } catch (...) {
      failure = std::current_exception();
    }
    if (!restWorker.joinable()) restDone.store(true, std::memory_order_release);
    done.store(true, std::memory_order_release);
  }
  // The words in ranges of row identifiers, each range on a thread with a connection of its own,
  // joined in row order: the list one scan of the table gives (the full load's statement reads
  // the table in row order), in a fraction of the time on a large pack. Then, in list order, the
  // checks, initials and log line of the load in place.
  void LoadWordsSideBySide() {
    using engine::LogLevel;
    engine::SqliteConnection db;
    db.Open(working, engine::OpenMode::MustExist);
    std::int64_t first = 0, last = -1, count = 0;
    try {
      const auto bounds = db.QueryRows(kWordRowBounds, engine::Params{}).At(0);
      first = bounds->Value(0)->ToInt64();
      last = bounds->Value(1)->ToInt64();
      count = bounds->Value(2)->ToInt64();
    } catch (const engine::DbError&) {
      count = 0;  // no row identifiers to split by: one scan, which reports what is wrong
    }
    const std::int64_t ranges = std::min(kMaxWordReaders, count / kWordsPerReader);
    if (ranges < 2 || last < first) {
      LoadWords(db, loaded);
      return;
    }
    loaded.Enter(Loaded::kWords, 0.0f);
    try {
      loaded.folding.emplace();
      MakeFolding(db.Query<LetterInfo>(sql::kFoldingLetters), *loaded.folding);
      struct Range {
        std::int64_t from = 0, to = 0;
        WordList rows;
        std::exception_ptr failure;
        std::thread reader;
      };
      std::vector<Range> parts(static_cast<std::size_t>(ranges));
      const std::int64_t span = (last - first) / ranges + 1;
      for (std::int64_t i = 0; i < ranges; ++i) {
        Range& part = parts[static_cast<std::size_t>(i)];
        part.from = first + i * span;
        part.to = i + 1 == ranges ? last : part.from + span - 1;
        part.reader = std::thread([this, &part] {
          try {
            engine::SqliteConnection reader;
            reader.Open(working, engine::OpenMode::MustExist);
            const Folding& folding = *loaded.folding;
            RecordRuns<WordEntry> runs;
            reader.QueryEach<WordEntry>(kWordsInRowRange, engine::Params{part.from, part.to}, [&](WordEntry& row) {
              if (row.text) row.searchKey = FoldedKey(*row.text, folding.map, folding.ascii);
              part.rows.push_back(runs.Add(row));
            });
          } catch (...) {
            part.failure = std::current_exception();
          }
        });
      }
      for (Range& part : parts) part.reader.join();
      for (Range& part : parts) {
        if (part.failure) std::rethrow_exception(part.failure);
      }
      std::size_t rows = 0;
      for (const Range& part : parts) rows += part.rows.size();
      loaded.Write(LogLevel::Info, Count("words", rows));
      loaded.words.reserve(rows);
      for (Range& part : parts) {
        for (auto& word : part.rows) {
          if (!word->text) throw ContentLoadError("word " + std::to_string(word->id) + " has no text");
          loaded.words.push_back(word);
          AddToInitials(loaded.wordsByInitial, word);
        }
        part.rows = WordList{};
      }
      ShrinkToFit(loaded.wordsByInitial);
    } catch (const std::exception& e) {
      loaded.Write(LogLevel::Error, std::string("Loading the words failed: ") + e.what());
      throw;
    }
    loaded.progress.store(1.0f, std::memory_order_relaxed);
  }

  void RunRest() {
    try {
      engine::SqliteConnection db;
      db.Open(working, engine::OpenMode::MustExist);
      LoadRest(db, rest);
    } catch (const Loaded::Stopped&) {
    } catch (...) {
      restFailure = std::current_exception();
    }
    restDone.store(true, std::memory_order_release);
  }
};

DataManager::DataManager() = default;
DataManager::~DataManager() { JoinTrim(); }

bool DataManager::BeginInstallDatabase(const std::string& packDatabasePath) {
  StopJob();
  const auto working = WorkingDatabasePath();
  if (!working) {
    Debug::LogError("No active pack folder: the working database has no place");
    return false;
  }
  if (!dbManager) {
    Debug::LogError("The data manager has no database component");
    return false;
  }
  auto job = std::make_unique<Job>();
  job->working = *working;
  job->managerName = *WorkingDatabaseManagerName();
  if (!engine::File::Exists(*working)) job->copyFrom = packDatabasePath;
  StartJob(std::move(job));
  return true;
}

bool DataManager::BeginLoadAll() {
  StopJob();
  if (!dbManager) {
    Debug::LogError("The data manager has no database component");
    return false;
  }
  auto job = std::make_unique<Job>();
  job->working = Db().DatabasePath();
  job->managerName = Db().databaseName;
  StartJob(std::move(job));
  return true;
}

void DataManager::StartJob(std::unique_ptr<Job> job) {
  // Every cache is empty until the hand-over; the old ones are freed by the worker.
  isReady = false;
  auto old = std::make_unique<Loaded>();
  old->words = std::move(words);
  old->wordsByInitial = std::move(wordsByInitial);
  old->texts = std::move(texts);
  old->letters = std::move(letters);
  old->categories = std::move(categories);
  old->wordCategoryLinks = std::move(wordCategoryLinks);
  old->letterFilter = std::move(letterFilter);
  old->categoryFilter = std::move(categoryFilter);
  old->itemGroups = std::move(itemGroups);
  old->mediaItems = std::move(mediaItems);
  words.clear();
  wordsByInitial.clear();
  texts.clear();
  letters.clear();
  categories.clear();
  wordCategoryLinks.clear();
  letterFilter.clear();
  categoryFilter.clear();
  itemGroups.clear();
  mediaItems.clear();
  charFoldMap.reset();
  asciiFold_.reset();
  job->discard = std::move(old);
  job->discardIndex = searchIndex_.ClearAndTake();
  // The manager keeps no connection to a file the worker may be copying into place.
  Db().Release();
  job_ = std::move(job);
  job_->Start();
}

void DataManager::StopJob() {
  if (!job_) return;
  std::unique_ptr<Job> job = std::move(job_);
  job->Stop();  // waits for the workers' current steps
  searchIndex_.Clear();
  job->Merge();
  for (auto& [level, message] : job->loaded.log) Debug::Write(level, message);
  // A first installation that had already failed leaves nothing behind; one that was only stopped
  // keeps its copy, a whole copy of the pack database, for the next open.
  if (job->copyFrom && job->failure) RemoveUnusableCopy(job->working);
  Debug::LogWarning("A pack load was stopped before it ended");
}

float DataManager::LoadProgress() const { return job_ ? job_->loaded.progress.load(std::memory_order_relaxed) : 1.0f; }

void DataManager::Update() {
  if (!job_) return;
  if (!job_->indexStarted && job_->WordsIn() && !job_->failure) {
    // The worker no longer touches the words: the index is made from them beside the other tables.
    searchIndex_.StartBuild(std::move(job_->indexWords));
    job_->indexStarted = true;
  }
  if (!job_->Finished()) return;
  if (job_->indexStarted && searchIndex_.Building()) return;
  FinishJob();
}

void DataManager::FinishJob() {
  std::unique_ptr<Job> job = std::move(job_);
  job->Merge();
  for (auto& [level, message] : job->loaded.log) Debug::Write(level, message);
  job->loaded.log.clear();
  job->loaded.deferLog = false;
  std::exception_ptr failure = job->failure;
  if (!failure) {
    try {
      Db().databaseName = job->managerName;
      Db().ForceInitialise();
      TryEnsureUserRemovalLog(Db());
    } catch (...) {
      failure = std::current_exception();
    }
  }
  Adopt(job->loaded);
  if (failure) {
    std::string why = "the load failed";
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      why = e.what();
    } catch (...) {
    }
    searchIndex_.Clear();
    if (job->copyFrom) {
      Debug::LogError("Installing the pack database failed: " + why);
      // As in InstallDatabase: the new working database holds nothing of the user's and goes.
      Db().Release();
      RemoveUnusableCopy(job->working);
    } else {
      Debug::LogError("Loading the pack's data failed: " + why);
    }
    loadFailed.Invoke(why);
    return;
  }
  searchIndex_.FinishBuild();
  isReady = true;
  dataReady.Invoke();
}

// ---- caches of words ----

void DataManager::SetSearchKey(WordEntry& word) { word.searchKey = SearchKeyOf(word.text); }

std::optional<std::string> DataManager::InitialOf(const OptText& text) {
  if (!text || text->empty()) return std::nullopt;
  // The first letter as a reader sees it: "é" typed as "e" plus an accent is filed under "É", a
  // conjunct under the whole conjunct.
  return engine::intl::LetterKey(*text, engine::Culture::Current());
}

void DataManager::AddToInitials(const WordPtr& word) { AddToInitials(wordsByInitial, word); }

void DataManager::AddToInitials(InitialMap& initials, const WordPtr& word) {
  if (auto initial = InitialOf(word->text)) initials[std::move(*initial)].push_back(word);
}

void DataManager::RemoveFromInitials(const WordEntry* word, const OptText& text) {
  const auto initial = InitialOf(text);
  if (!initial) return;
  auto it = wordsByInitial.find(*initial);
  if (it == wordsByInitial.end()) return;
  std::erase_if(it->second, [word](const WordPtr& w) { return w.get() == word; });
}

// ---- ready event ----

engine::ListenerId DataManager::AddReadyListener(const engine::Object* owner, std::function<void()> handler) {
  return dataReady.AddListener(owner, std::move(handler));
}

void DataManager::RemoveReadyListener(engine::ListenerId id) { dataReady.RemoveListener(id); }

// ---- getters ----

LetterMap DataManager::GetAllLetters() const {
  if (!isReady) {
    Debug::LogWarning("Letters asked for before the data are ready");
    return {};
  }
  return letters;
}

LetterMap DataManager::GetLetters(const std::vector<std::string>& names) const {
  LetterMap found;
  if (!isReady) {
    Debug::LogWarning("Letters asked for before the data are ready");
    return found;
  }
  for (const auto& name : names) {
    if (found.Contains(name)) continue;
    if (const LetterPtr* letter = letters.Find(name)) found.Set(name, *letter);
  }
  return found;
}

LetterPtr DataManager::GetLetter(std::string_view name) const {
  if (!isReady) {
    Debug::LogWarning("A letter asked for before the data are ready");
    return nullptr;
  }
  const LetterPtr* letter = letters.Find(std::string(name));
  return letter ? *letter : nullptr;
}

CategoryList* DataManager::GetCategories() {
  if (!isReady) {
    Debug::LogWarning("Categories asked for before the data are ready");
    return nullptr;
  }
  return &categories;
}

WordList DataManager::GetAllWords() const {
  if (!isReady) {
    Debug::LogWarning("Words asked for before the data are ready");
    return {};
  }
  return words;
}

ItemGroupMap* DataManager::GetItemGroups() {
  if (!isReady) {
    Debug::LogWarning("Item groups asked for before the data are ready");
    return nullptr;
  }
  return &itemGroups;
}

MediaItemList DataManager::QueryMediaItems() {
  if (!isReady) {
    Debug::LogWarning("Media items asked for before the data are ready");
    return {};
  }
  return Db().Query<MediaItem>(sql::kAllMediaItems);
}

WordList DataManager::GetWordsOfCategory(const CategoryPtr& category) {
  if (!category) {
    Debug::LogError(messages::kNoCategory);
    return {};
  }
  auto found = Db().Query<WordEntry>(sql::kWordsOfCategory, category->id);
  for (auto& word : found) SetSearchKey(*word);
  return found;
}

WordList DataManager::GetWordsOfMediaItem(const MediaItemPtr& item) {
  if (!item) {
    Debug::LogError("No media item given for its words");
    return {};
  }
  auto found = Db().Query<WordEntry>(sql::kWordsOfMediaItem, item->id);
  for (auto& word : found) SetSearchKey(*word);
  return found;
}

MediaItemList DataManager::GetMediaItemsOfWord(const WordPtr& word) {
  if (!word) {
    Debug::LogError("No word given for its media items");
    return {};
  }
  return Db().Query<MediaItem>(sql::kMediaItemsOfWord, word->id);
}

}  // namespace wp
