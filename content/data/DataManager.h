#pragma once
// DataManager: the one keeper of the active pack's content. It sits on a scene object that also
// carries the database kit's manager (engine::DbManager) and survives scene loads with it.
//
// Life cycle: nothing is loaded at start-up. The pack manager sets PackPaths::activePackFolder,
// registers a ready handler and calls InstallDatabase, which creates the pack's working database
// in the user-data tree when it is missing, opens it and runs LoadAll. LoadAll empties the caches,
// runs the loaders in the order words, texts, letters, categories, word-category links, filter
// maps, item groups, media items, then sets isReady and raises the ready event. isReady is false
// from the start of a load until it completes; a failed load leaves it false, with the caches
// filled as far as the load got, and raises nothing.
//
// Caches are the records themselves: getters that say "itself" hand out the cache, the others
// copies. The writes (Add*, Update*, Delete*, Link*, Unlink*) change the working database and the
// caches they name, never isReady, and raise no event. Links change only the database: the cached
// wordCategoryLinks keep the state of the last full load. The search index follows `words`; change
// words, their text and their search key only through these operations.
//
// Loading off the main thread: BeginInstallDatabase and BeginLoadAll do the same work on worker
// threads while the frames go on: the copy of the pack database for a first installation, then
// the words (read in row ranges side by side on a large pack) beside the other tables, each with a
// connection of its own; the previous pack's caches are freed there too. The main thread starts
// the search index once the words are in and, in the first Update after everything is done, hands
// the caches over at once and writes the loaders' log lines in their order; then isReady is set
// and the ready event raised there, exactly as after a load that runs to its end inside
// InstallDatabase. isReady is false, and the caches are empty, from the Begin call until that
// hand-over. A failure hands over what the load got, leaves isReady false and raises loadFailed
// instead (the message says why). LoadProgress tells how far the work got (0 to 1).
// Cost on the main thread: no cache is read, copied, sorted or freed there, at Begin or at the
// hand-over.
//
// Failures are logged and answered with null, an empty text or an empty list, except where a
// comment says the operation raises (engine::DbError from the kit, ContentLoadError from a loader).
// Main thread only (the workers touch only what they load and free).

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "content/data/OrderedMap.h"
#include "content/data/WordSearchIndex.h"
#include "content/records/ContentRecords.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/dbkit/DbManager.h"

namespace wp {

// Letter text (ordinal, case-sensitive) to letter record, in load order.
using LetterMap = OrderedMap<std::string, LetterPtr>;
// Group record (by identity) to its members, in load order.
using ItemGroupMap = OrderedMap<ItemGroupPtr, GroupMemberList>;
using CharFoldMap = std::unordered_map<char32_t, char32_t>;
// First letter (engine::intl::LetterKey) to the words that start with it, in load order.
using InitialMap = std::map<std::string, WordList, std::less<>>;

// A word-category link as the data manager keeps it: its two identifiers (a million links cost
// 8 MB). The link rows themselves are read from the database.
struct WordCategoryPair {
  int wordId = 0;
  int categoryId = 0;
  bool operator==(const WordCategoryPair&) const = default;
};
using WordCategoryPairList = std::vector<WordCategoryPair>;

// A loader failure that ends a full load (a word row without a text, for instance).
class ContentLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DataManager : public engine::Behaviour {
 public:
  // ---- caches ----
  WordList words;  // every word, in load order, search keys set
  // By first letter (engine::intl::LetterKey, current culture: a conjunct or an accented letter
  // typed either way is one key); no empty texts.
  InitialMap wordsByInitial;
  std::unordered_map<std::string, std::string> texts;  // user-interface texts by key
  LetterMap letters;
  CategoryList categories;  // sorted by name (ordinal, ignoring case) at load and after an add or update
  std::map<std::string, bool> letterFilter;  // letter name upper-cased (invariant) -> enabled
  std::map<int, bool> categoryFilter;        // category id -> enabled; a missing id counts as enabled
  WordCategoryPairList wordCategoryLinks;    // as of the last full load
  ItemGroupMap itemGroups;
  MediaItemList mediaItems;
  // Variant letter -> base letter, first characters lower-cased (current culture). Absent until
  // first use; every full load drops it, so each pack is folded by its own letters.
  std::optional<CharFoldMap> charFoldMap;
  bool letterFilterOn = false;
  bool categoryFilterOn = false;
  bool isReady = false;
  engine::Ref<engine::DbManager> dbManager;  // the manager of this object, taken at set-up
  engine::Event<> dataReady;
  // Raised on the main thread when a load begun by BeginInstallDatabase or BeginLoadAll fails.
  engine::Event<std::string> loadFailed;

  // The language of the pack being opened or shown (the first language of its list entry, e.g.
  // "he"; empty when unknown), set by whoever opens the pack before its scene is built. The pack
  // scene lays itself out from the right when it is a right-to-left language.
  std::string packLanguage;

  // The process-wide instance; null before set-up and once its object is gone.
  static DataManager* Instance() { return instance_.Get(); }

  DataManager();
  ~DataManager() override;

  // ---- life cycle ----
  // Set-up: becomes the instance and takes the manager of its own object, or, when a live instance
  // exists, logs a warning and destroys its own object.
  void Awake() override;
  // Logs an error when the object has no database manager.
  void Start() override;
  // Hands over a load the worker has finished (see the top of this file).
  void Update() override;
  // Tear-down: stops a load that runs (waiting for the worker's current step), then
  // CloseDatabase (nothing for a duplicate or without a manager).
  void OnDestroy() override;

  // Creates the working database from the pack database when it is missing (through a temporary
  // file in the same folder and a rename, so a failed copy leaves nothing behind), points the
  // manager at it and runs LoadAll; every failure of that first installation is logged, ends the
  // operation and removes the new working database again (the next call starts afresh). When the working database
  // exists it is opened unchanged and loaded without catching anything: a failure raises to the caller. Without an
  // active pack folder: raises ContentLoadError before anything is touched.
  void InstallDatabase(const std::string& packDatabasePath);
  // The full load (see the top of this file). Raises the failure of the words, texts, letters,
  // filter-map, item-group and media-item loaders; categories and links fail to an empty list.
  void LoadAll();
  // Releases the manager's connection (the next operation reopens it). Caches and isReady stay.
  void CloseDatabase();

  // InstallDatabase and LoadAll on a worker thread (see the top of this file). A first installation
  // that fails removes its new working database again, as InstallDatabase does. False (logged,
  // nothing started) without an active pack folder or a database manager. A load that still runs
  // is stopped first; so is one when InstallDatabase or LoadAll is called.
  bool BeginInstallDatabase(const std::string& packDatabasePath);
  bool BeginLoadAll();
  bool IsLoading() const { return job_ != nullptr; }
  // 0 to 1 while a begun load runs; 1 when none does.
  float LoadProgress() const;

  // The working database of the active pack, and the name the database kit is given for it.
  static std::optional<std::string> WorkingDatabasePath();
  static std::optional<std::string> WorkingDatabaseManagerName();

  // ---- ready event ----
  // Handlers run after every completed full load, in registration order, until removed; a handler
  // may remove itself while it runs. Remove takes the latest registration of that owner and method.
  template <class O>
  void AddReadyListener(O* owner, void (O::*method)()) {
    dataReady.AddListener(owner, method);
  }
  template <class O>
  void RemoveReadyListener(O* owner, void (O::*method)()) {
    dataReady.RemoveListener(owner, method);
  }
  // A closure bound to the owner's lifetime (null: no owner); remove it by the returned id.
  engine::ListenerId AddReadyListener(const engine::Object* owner, std::function<void()> handler);
  void RemoveReadyListener(engine::ListenerId id);
  bool IsReady() const { return isReady; }

  // ---- getters (not ready: a warning and the empty result) ----
  LetterMap GetAllLetters() const;                                    // a copy
  LetterMap GetLetters(const std::vector<std::string>& names) const;  // in the order asked, each once
  LetterPtr GetLetter(std::string_view name) const;                   // null when absent
  CategoryList* GetCategories();                                      // the cache itself; null when not ready
  WordList GetAllWords() const;                                       // a copy
  ItemGroupMap* GetItemGroups();                                      // the cache itself; null when not ready
  // Fresh from the database (new records, not the cached ones); raise the kit's failures.
  MediaItemList QueryMediaItems();
  WordList GetWordsOfCategory(const CategoryPtr& category);  // null: error, empty list
  WordList GetWordsOfMediaItem(const MediaItemPtr& item);    // null: error, empty list
  MediaItemList GetMediaItemsOfWord(const WordPtr& word);    // null: error, empty list

  // ---- text lookup ----
  // The text stored for the key, or the key itself when the table lacks it (also before a load).
  std::string GetText(std::string_view key) const;

  // ---- folding, search, filters, random words ----
  // Replaces each character found in the fold map by its base letter; length is kept. Builds the
  // map on first use (raises the kit's failure then). An empty map returns the text unchanged, null
  // included; with a non-empty map a null text is logged and answered with null.
  OptText NormalizeText(const OptText& text);
  void BuildCharMap();
  // Words whose search key starts with the folded query (culture-sensitive prefix test), ordered by
  // text (current culture, stable). Not ready, no words or a null query: a warning, an empty list.
  // The empty query gives every word. With a limit: the first `limit` words of that list, without
  // ordering the others (suggestions).
  WordList SearchWords(const OptText& query, std::size_t limit = WordSearchIndex::kAll);
  // The same restricted by the filters that apply; not ready, a null or an empty query: empty.
  WordList SearchWordsFiltered(const OptText& query, std::size_t limit = WordSearchIndex::kAll);
  // SearchWordsFiltered when either filter applies, else SearchWords.
  WordList Search(const OptText& query, std::size_t limit = WordSearchIndex::kAll);
  // Search's hits counted, not ordered: hits.At(i) is Search(query)[i] (the same checks, warnings
  // and filters), without sorting them all. Valid until the words change.
  WordSearchIndex::Hits SearchHits(const OptText& query);
  // The search key of a text, and of a query: lower-cased with the invariant culture's simple
  // (length-keeping) mapping, composed (NFC: a letter typed or stored either way is one key),
  // then folded. Builds the fold map on first use.
  OptText SearchKeyOf(const OptText& text);
  // Sets the letter and the first variant of it (load order) whose name is in the filter map.
  void SetLetterFilter(const OptText& letter, bool enabled);
  void SetCategoryFilter(int categoryId, bool enabled);
  void SetLetterFilterOn(bool on) { letterFilterOn = on; }
  void SetCategoryFilterOn(bool on) { categoryFilterOn = on; }
  bool IsCategoryEnabled(int categoryId) const;
  // Drawn with engine::Random; null when there is no candidate or the data are not ready.
  WordPtr GetRandomWord();
  // A word whose first letter is the letter's first letter, compared as wordsByInitial keys them
  // (casing, composed form): "e" plus U+0301 draws among the words that start with "é".
  WordPtr GetRandomWordForLetter(std::string_view letter);
  WordPtr GetRandomWordForLetter(char32_t letter);

  // ---- writes: add and link (raise the kit's failures) ----
  // The record gets its identifier and search key and joins words and wordsByInitial. A null
  // record or text, or an insert that changes other than one row, is logged and writes nothing.
  void AddWord(const WordPtr& word);
  // The same record with its identifier, joined to the list (kept sorted); null on failure; a new
  // empty record when the identifier cannot be read back (the row stays).
  [[nodiscard]] CategoryPtr AddCategory(const CategoryPtr& category);
  // As AddCategory; the item is appended to mediaItems.
  [[nodiscard]] MediaItemPtr AddMediaItem(const MediaItemPtr& item);
  // Inserts the link, or only touches its update time when it exists. No cache changes. False
  // (logged as an error) for a null argument, a word or target that is no longer stored (deleted
  // meanwhile: nothing is written, so no link names a record that does not exist) or an insert
  // that wrote no row.
  [[nodiscard]] bool LinkWordToCategory(const WordPtr& word, const CategoryPtr& category);
  [[nodiscard]] bool LinkWordToMediaItem(const WordPtr& word, const MediaItemPtr& item);

  // The saves of the new-item pop-ups, all or nothing: the new row and its links are written in
  // one transaction of their own. True / the added record when every row is written and committed;
  // otherwise (logged, the kit's failures caught) nothing is written, the caches are as they
  // were and the passed record keeps the identifier 0. Refused inside an open transaction.
  bool SaveNewWord(const WordPtr& word);
  [[nodiscard]] CategoryPtr SaveNewCategory(const CategoryPtr& category, const WordList& linkedWords);
  [[nodiscard]] MediaItemPtr SaveNewMediaItem(const MediaItemPtr& item, const WordList& linkedWords);

  // ---- writes: update, delete, unlink (raise the kit's failures unless said otherwise) ----
  // The updates make the record custom. In this order: an unchanged pack file is copied into the
  // user-data tree (whole, through a temporary file and a rename; an earlier copy is kept only when
  // it is whole, of the pack file's size, or when a custom row names it as the user's own file);
  // the row is written; then each user file the record no longer names is deleted, unless another
  // row of the kind still names it. Files are only ever touched inside the record's kind folder,
  // under a stored name that stays inside it (relative, sub-folders allowed, no "." or ".."
  // component, no control character; any other name is left alone with a warning). Each returns
  // true once the row is written.
  // False (logged): no stored row, a user folder that cannot be made, a copy that fails, or a
  // statement that fails (a locked database, a refused write): then the row, the user files and
  // the caches are as they were; UpdateWord puts the passed record's text and files back as stored.
  bool UpdateWord(const WordPtr& word);              // the cached record, already changed by the caller
  bool UpdateCategory(const CategoryPtr& category);  // a new record replacing the one of its id
  bool UpdateMediaItem(const MediaItemPtr& item);
  // Remove the row and the record (that very object) from the caches; links and files stay. The
  // removal of a pack row (and of a pack link by the unlinks) is recorded in the working database
  // by its triggers (content/records/UserRemovals.h), so later revisions do not bring it back.
  void DeleteWord(const WordPtr& word);
  void DeleteCategory(const CategoryPtr& category);
  void DeleteMediaItem(const MediaItemPtr& item);
  // The number of link rows deleted; a null argument: an error and 0.
  [[nodiscard]] int UnlinkWordFromCategory(const WordPtr& word, const CategoryPtr& category);
  [[nodiscard]] int UnlinkWordFromMediaItem(const WordPtr& word, const MediaItemPtr& item);

 private:
  engine::DbManager& Db();
  // What a full load reads (DataManager.cpp), and the worker that fills it for the Begin calls.
  struct Loaded;
  class Job;
  // The words (with their search keys and initials), then the other tables in the loaders' order.
  template <class Source>
  static void LoadWords(Source& db, Loaded& out);
  template <class Source>
  static void LoadRest(Source& db, Loaded& out);
  // Clears the caches a load starts from; isReady false.
  void StartLoad();
  // Moves every cache whose loader ran into place (all of them after a full load).
  void Adopt(Loaded& loaded);
  void StartJob(std::unique_ptr<Job> job);
  // Stops a begun load and drops it (its worker is waited for); nothing when none runs.
  void StopJob();
  void FinishJob();

  // The fold map and its ASCII table, made from the folding letters' rows.
  struct Folding {
    CharFoldMap map;
    std::optional<std::array<char, 128>> ascii;
  };
  static void MakeFolding(const std::vector<LetterPtr>& rows, Folding& folding);
  // A text's search key with a given fold map (see SearchKeyOf).
  static std::string FoldedKey(const std::string& text, const CharFoldMap& map,
                               const std::optional<std::array<char, 128>>& ascii);
  void SetSearchKey(WordEntry& word);
  // The key of the text in wordsByInitial: its first letter (engine::intl::LetterKey, current
  // culture); absent for a null or empty text.
  static std::optional<std::string> InitialOf(const OptText& text);
  static void AddToInitials(InitialMap& initials, const WordPtr& word);
  // Runs write in a transaction of its own and commits it; false (logged, rolled back) when write
  // answers false or raises, or the commit fails.
  bool InOwnTransaction(std::string_view what, const std::function<bool()>& write);
  void AddToInitials(const WordPtr& word);
  void RemoveFromInitials(const WordEntry* word, const OptText& text);
  // First character of a text -> whether the letter filter lets it pass, for one scan.
  using InitialMemo = std::unordered_map<char32_t, bool>;
  bool PassesFilters(const WordEntry& word, const std::unordered_multimap<int, int>* categoriesOfWord,
                     InitialMemo* initials) const;
  std::unordered_multimap<int, int> CategoriesByWord() const;
  void SortCategories();
  WordSearchIndex& Index();
  // Whether an unfiltered search may run, with the warnings it gives when not.
  bool CanSearchWords(const OptText& query) const;
  // The filtered search's test of a word, for one scan (it holds the scan's memos).
  std::function<bool(const WordEntry&)> FilteredKeep();

  // Gives the pages a finished load left free back to the system, on a thread of its own (off the
  // frame loop); joined at tear-down.
  void StartTrim();
  void JoinTrim();

  WordSearchIndex searchIndex_{words};  // indexes `words`
  std::unique_ptr<Job> job_;
  std::thread trim_;
  // Made with the fold map: each ASCII character's fold, when every ASCII character folds to an
  // ASCII one (then an ASCII text's search key is made byte by byte); absent otherwise.
  std::optional<std::array<char, 128>> asciiFold_;
  static inline engine::Ref<DataManager> instance_;
};

}  // namespace wp
