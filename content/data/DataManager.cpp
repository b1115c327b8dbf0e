// DataManager: life cycle, installation of the working database, the full load and the getters.
#include "content/data/DataManager.h"

#include <exception>
#include <unordered_set>

#include "content/data/DataManagerMessages.h"
#include "content/data/PackPaths.h"
#include "content/records/PackSchema.h"
#include "engine/io/Application.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/text/Casing.h"
#include "engine/text/CodePoints.h"
#include "engine/text/Letters.h"

namespace wp {
namespace {

using engine::Debug;

std::string Count(const char* what, std::size_t n) { return "Loaded " + std::to_string(n) + " " + what; }

// Copies the pack database next to the working database's final name and renames it into place,
// so a failed copy never leaves a truncated working database that a later load would reuse.
void CopyIntoPlace(const std::string& source, const std::string& target) {
  auto bytes = engine::File::ReadAllBytes(source);
  if (!bytes) throw ContentLoadError("cannot read the pack database " + source);
  if (!engine::Directory::CreateDirectory(engine::Path::GetDirectoryName(target))) {
    throw ContentLoadError("cannot create the folder of " + target);
  }
  const std::string partial = target + ".part";
  if (!engine::File::WriteAllBytes(partial, *bytes) || !engine::File::Move(partial, target)) {
    (void)engine::File::Delete(partial);
    throw ContentLoadError("cannot write the working database " + target);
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
  dbManager = gameObject()->GetComponent<engine::DbManager>();
}

void DataManager::Start() {
  if (!dbManager) Debug::LogError("The data manager's object has no database component");
}

void DataManager::OnDestroy() { CloseDatabase(); }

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

void DataManager::InstallDatabase(const std::string& packDatabasePath) {
  const auto working = WorkingDatabasePath();
  if (!working) throw ContentLoadError("no active pack folder: the working database has no place");
  const std::string managerName = *WorkingDatabaseManagerName();
  if (engine::File::Exists(*working)) {
    Db().databaseName = managerName;
    Db().ForceInitialise();
    LoadAll();
    return;
  }
  try {
    CopyIntoPlace(packDatabasePath, *working);
    Db().databaseName = managerName;
    Db().ForceInitialise();
    LoadAll();
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Installing the pack database failed: ") + e.what());
    // The copy was never a valid working database and holds nothing of the user's: it goes, so
    // that a later good pack database is copied afresh instead of this one being reopened.
    Db().Release();
    for (const std::string& leftover : {*working, *working + "-journal"}) {
      if (engine::File::Exists(leftover) && !engine::File::Delete(leftover)) {
        Debug::LogError("Could not remove the unusable working database " + leftover);
      }
    }
  }
}

// ---- the full load ----

void DataManager::LoadAll() {
  isReady = false;
  words.clear();
  wordsByInitial.clear();
  letters.clear();
  itemGroups.clear();
  mediaItems.clear();
  charFoldMap.reset();
  searchIndex_.Clear();

  LoadWords();
  // The index is made while the other tables load, so that the first search costs what later
  // ones do; the data count as ready only once it is finished.
  searchIndex_.StartBuild(words);
  LoadTexts();
  LoadLetters();
  LoadCategories();
  LoadWordCategoryLinks();
  BuildFilterMaps();
  LoadItemGroups();
  LoadMediaItems();
  searchIndex_.FinishBuild();

  isReady = true;
  dataReady.Invoke();
}

void DataManager::LoadWords() {
  try {
    auto rows = Db().Query<WordEntry>(sql::kAllWords);
    Debug::Log(Count("words", rows.size()));
    words.reserve(rows.size());
    for (auto& word : rows) {
      if (!word->text) throw ContentLoadError("word " + std::to_string(word->id) + " has no text");
      SetSearchKey(*word);
      words.push_back(word);
      AddToInitials(word);
    }
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Loading the words failed: ") + e.what());
    throw;
  }
}

void DataManager::LoadTexts() {
  texts.clear();
  auto rows = Db().Query<TextEntry>(sql::kAllTexts);
  Debug::Log(Count("texts", rows.size()));
  for (const auto& row : rows) {
    if (row->key && !row->key->empty() && row->text && !row->text->empty()) texts[*row->key] = *row->text;
  }
}

void DataManager::LoadLetters() {
  auto rows = Db().Query<LetterInfo>(sql::kAllLetters);
  Debug::Log(Count("letters", rows.size()));
  for (auto& row : rows) {
    if (row->name && !row->name->empty()) letters.Set(*row->name, row);
  }
}

void DataManager::LoadCategories() {
  try {
    categories = Db().Query<Category>(sql::kAllCategories);
    // Every screen lists the categories by name, as they are after an add or an update.
    SortCategories();
    Debug::Log(Count("categories", categories.size()));
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Loading the categories failed: ") + e.what());
    categories.clear();
  }
}

void DataManager::LoadWordCategoryLinks() {
  try {
    wordCategoryLinks = Db().Query<WordCategoryLink>(sql::kAllWordCategoryLinks);
    Debug::Log(Count("word-category links", wordCategoryLinks.size()));
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Loading the word-category links failed: ") + e.what());
    wordCategoryLinks.clear();
  }
}

void DataManager::BuildFilterMaps() {
  letterFilter.clear();
  categoryFilter.clear();
  for (const auto& [name, letter] : letters) {
    if (!name.empty()) letterFilter.try_emplace(engine::intl::ToUpperInvariant(name), true);
  }
  for (const auto& category : categories) {
    if (category) categoryFilter.try_emplace(category->id, true);
  }
}

void DataManager::LoadItemGroups() {
  auto groups = Db().Query<ItemGroup>(sql::kAllItemGroups);
  Debug::Log(Count("item groups", groups.size()));
  for (auto& group : groups) {
    Debug::Log("Item group " + std::to_string(group->id) + ": " + group->name.value_or(""));
    itemGroups.Set(group, Db().Query<GroupMember>(sql::kMembersOfGroup, group->id));
  }
}

void DataManager::LoadMediaItems() {
  try {
    mediaItems = Db().Query<MediaItem>(sql::kAllMediaItems);
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Loading the media items failed: ") + e.what());
    throw;
  }
}

// ---- caches of words ----

void DataManager::SetSearchKey(WordEntry& word) { word.searchKey = SearchKeyOf(word.text); }

std::optional<char32_t> DataManager::InitialOf(const OptText& text) {
  if (!text || text->empty()) return std::nullopt;
  // The first letter as a reader sees it, composed: "é" typed as "e" plus an accent is filed
  // under "É"; a letter of several code points is filed under its first one.
  const char32_t first = engine::intl::FirstLetterStart(*text);
  return engine::intl::ToUpper(first, engine::Culture::Current());
}

void DataManager::AddToInitials(const WordPtr& word) {
  if (const auto initial = InitialOf(word->text)) wordsByInitial[*initial].push_back(word);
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
