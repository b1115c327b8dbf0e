// DataManager: new words, categories and media items, and the links of words to them.
#include <algorithm>

#include "content/data/DataManager.h"
#include "content/data/DataManagerMessages.h"
#include "content/records/PackSchema.h"
#include "engine/io/Log.h"
#include "engine/text/Casing.h"
#include "engine/text/Collation.h"

namespace wp {
namespace {

using engine::Debug;

std::string NameOf(const OptText& name) { return name.value_or("(null)"); }

// Reads the identifier of the row just inserted; absent (logged) when the query finds no row.
std::optional<int> InsertedId(engine::DbManager& db, std::string_view what) {
  auto row = db.QueryFirst<InsertedRow>(sql::kLastInsertId);
  if (!row) {
    Debug::LogError(std::string("The identifier of the new ") + std::string(what) + " could not be read back");
    return std::nullopt;
  }
  return (*row)->id;
}

// Whether the row a link would name is still stored; a deleted one is refused with an error, so
// that no link ever points at a record that no longer exists.
bool Stored(engine::DbManager& db, std::string_view exists, int id, std::string_view what, const OptText& name) {
  if (db.QueryRows(exists, id).size() > 0) return true;
  Debug::LogError("The " + std::string(what) + " " + NameOf(name) + " (" + std::to_string(id) +
                  ") no longer exists; nothing is linked to it");
  return false;
}

}  // namespace

void DataManager::SortCategories() {
  std::sort(categories.begin(), categories.end(), [](const CategoryPtr& a, const CategoryPtr& b) {
    const std::string_view left = a && a->name ? std::string_view(*a->name) : std::string_view();
    const std::string_view right = b && b->name ? std::string_view(*b->name) : std::string_view();
    return engine::intl::CompareOrdinalIgnoreCase(left, right) < 0;
  });
}

void DataManager::AddWord(const WordPtr& word) {
  if (!word) {
    Debug::LogError("No word to add");
    return;
  }
  if (!word->text) {
    Debug::LogError("A word without a text cannot be added");
    return;
  }
  const int changed =
      Db().Execute(sql::kInsertWord, word->text, word->pictureFile, word->videoFile, word->secondVideoFile,
                   word->firstMergeFlag, word->createdAt, word->updatedAt, word->isCustom);
  if (changed != 1) {
    Debug::LogError("Adding the word " + *word->text + " changed " + std::to_string(changed) + " rows");
    return;
  }
  const auto id = InsertedId(Db(), "word");
  if (!id) return;
  Debug::Log("Added the word " + *word->text + " with id " + std::to_string(*id));
  word->id = *id;
  SetSearchKey(*word);
  words.push_back(word);
  searchIndex_.Add(word);  // the list already holds it: Index() would take it for an outside edit
  AddToInitials(word);
}

CategoryPtr DataManager::AddCategory(const CategoryPtr& category) {
  if (!category) {
    Debug::LogError("No category to add");
    return nullptr;
  }
  const int changed =
      Db().Execute(sql::kInsertCategory, category->name, category->pictureFile, category->firstMergeFlag,
                   category->createdAt, category->updatedAt, category->baseLetter, category->isCustom);
  if (changed != 1) {
    Debug::LogError("Adding the category " + NameOf(category->name) + " changed " + std::to_string(changed) + " rows");
    return nullptr;
  }
  const auto id = InsertedId(Db(), "category");
  if (!id) return std::make_shared<Category>();
  Debug::Log("Added the category " + NameOf(category->name) + " with id " + std::to_string(*id));
  category->id = *id;
  categories.push_back(category);
  SortCategories();
  return category;
}

MediaItemPtr DataManager::AddMediaItem(const MediaItemPtr& item) {
  if (!item) {
    Debug::LogError("No media item to add");
    return nullptr;
  }
  const int changed = Db().Execute(sql::kInsertMediaItem, item->name, item->videoFile, item->firstMergeFlag,
                                   item->extraText, item->createdAt, item->updatedAt, item->isCustom);
  if (changed != 1) {
    Debug::LogError("Adding the media item " + NameOf(item->name) + " changed " + std::to_string(changed) + " rows");
    return nullptr;
  }
  const auto id = InsertedId(Db(), "media item");
  if (!id) return std::make_shared<MediaItem>();
  Debug::Log("Added the media item " + NameOf(item->name) + " with id " + std::to_string(*id));
  item->id = *id;
  mediaItems.push_back(item);
  return item;
}

bool DataManager::LinkWordToCategory(const WordPtr& word, const CategoryPtr& category) {
  if (!word || !category) {
    Debug::LogError(messages::kNoWordOrCategory);
    return false;
  }
  if (!Stored(Db(), sql::kWordExists, word->id, "word", word->text) ||
      !Stored(Db(), sql::kCategoryExists, category->id, "category", category->name)) {
    return false;
  }
  if (auto link = Db().QueryFirst<WordCategoryLink>(sql::kWordCategoryLink, word->id, category->id)) {
    (void)Db().Execute(sql::kTouchWordCategoryLink, engine::DateTime::Now(), (*link)->id);
    return true;
  }
  const auto createdAt = engine::DateTime::Now();
  const auto updatedAt = engine::DateTime::Now();
  return Db().Execute(sql::kInsertWordCategoryLink, word->id, category->id, createdAt, updatedAt, 1, 0) == 1;
}

bool DataManager::LinkWordToMediaItem(const WordPtr& word, const MediaItemPtr& item) {
  if (!word || !item) {
    Debug::LogError(messages::kNoWordOrMediaItem);
    return false;
  }
  if (!Stored(Db(), sql::kWordExists, word->id, "word", word->text) ||
      !Stored(Db(), sql::kMediaItemExists, item->id, "media item", item->name)) {
    return false;
  }
  if (auto link = Db().QueryFirst<WordMediaItemLink>(sql::kWordMediaItemLink, word->id, item->id)) {
    (void)Db().Execute(sql::kTouchWordMediaItemLink, engine::DateTime::Now(), (*link)->id);
    return true;
  }
  const auto createdAt = engine::DateTime::Now();
  const auto updatedAt = engine::DateTime::Now();
  return Db().Execute(sql::kInsertWordMediaItemLink, word->id, item->id, createdAt, updatedAt, 1, 0) == 1;
}

// ---- the pop-ups' all-or-nothing saves ----

bool DataManager::InOwnTransaction(std::string_view what, const std::function<bool()>& write) {
  if (Db().IsInTransaction()) {
    Debug::LogError("The " + std::string(what) + " is not saved inside another transaction");
    return false;
  }
  try {
    Db().BeginTransaction();
    if (write()) {
      Db().Commit();
      return true;
    }
    Debug::LogError("The " + std::string(what) + " was not saved; nothing of it is kept");
  } catch (const std::exception& e) {
    Debug::LogError("The " + std::string(what) + " was not saved: " + e.what());
  }
  try {
    Db().Rollback();
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Rolling back failed: ") + e.what());
  }
  return false;
}

bool DataManager::SaveNewWord(const WordPtr& word) {
  if (!word) {
    Debug::LogError("No word to add");
    return false;
  }
  if (InOwnTransaction("new word " + word->text.value_or(""), [&] {
        AddWord(word);
        return word->id != 0;
      })) {
    return true;
  }
  if (word->id != 0) {  // cached before the commit failed
    searchIndex_.Remove(word.get());
    words.erase(std::remove(words.begin(), words.end(), word), words.end());
    RemoveFromInitials(word.get(), word->text);
    word->id = 0;
  }
  return false;
}

CategoryPtr DataManager::SaveNewCategory(const CategoryPtr& category, const WordList& linkedWords) {
  if (!category) {
    Debug::LogError("No category to add");
    return nullptr;
  }
  if (InOwnTransaction("new category " + NameOf(category->name), [&] {
        if (AddCategory(category) != category) return false;
        for (const WordPtr& word : linkedWords) {
          if (!LinkWordToCategory(word, category)) return false;
        }
        return true;
      })) {
    return category;
  }
  categories.erase(std::remove(categories.begin(), categories.end(), category), categories.end());
  category->id = 0;
  return nullptr;
}

MediaItemPtr DataManager::SaveNewMediaItem(const MediaItemPtr& item, const WordList& linkedWords) {
  if (!item) {
    Debug::LogError("No media item to add");
    return nullptr;
  }
  if (InOwnTransaction("new media item " + NameOf(item->name), [&] {
        if (AddMediaItem(item) != item) return false;
        for (const WordPtr& word : linkedWords) {
          if (!LinkWordToMediaItem(word, item)) return false;
        }
        return true;
      })) {
    return item;
  }
  mediaItems.erase(std::remove(mediaItems.begin(), mediaItems.end(), item), mediaItems.end());
  item->id = 0;
  return nullptr;
}

}  // namespace wp
