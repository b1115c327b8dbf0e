#pragma once
// The pack database's tables and the statements that read and write them. The working database in
// the user-data tree has the same tables. Every statement binds its values as positional
// parameters (?1, ?2, ... in the order given beside it); none is ever built from a value.

#include <string_view>

namespace engine {
class SqliteConnection;
}

namespace wp {

// Creates every table of a pack database (Words, Texts, Letters, Categories, MediaItems,
// ItemGroups, GroupMembers, WordCategoryLinks, WordMediaItemLinks) that is missing; existing tables
// are left as they are. Raises engine::DbError on failure.
void CreatePackSchema(engine::SqliteConnection& connection);

namespace sql {

// ---- Words ----
inline constexpr std::string_view kAllWords = "SELECT * FROM Words";
// categoryId
inline constexpr std::string_view kWordsOfCategory =
    "SELECT w.* FROM Words w JOIN WordCategoryLinks l ON l.wordId = w.id WHERE l.categoryId = ?1";
// mediaItemId
inline constexpr std::string_view kWordsOfMediaItem =
    "SELECT w.* FROM Words w JOIN WordMediaItemLinks l ON l.wordId = w.id WHERE l.mediaItemId = ?1";
// id
inline constexpr std::string_view kWordById = "SELECT * FROM Words WHERE id = ?1";
// text, pictureFile, videoFile, secondVideoFile, firstMergeFlag, createdAt, updatedAt, isCustom
inline constexpr std::string_view kInsertWord =
    "INSERT INTO Words (text, pictureFile, videoFile, secondVideoFile, firstMergeFlag, createdAt, updatedAt, "
    "isCustom) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
// The updates also point the secondMergeFlag of a pack row (firstMergeFlag 1, secondMergeFlag 0)
// at the row itself, so that the merge carries the user's change over into a reinstalled pack
// instead of skipping the row as unchanged pack content.
// text, pictureFile, videoFile, secondVideoFile, isCustom (1), updatedAt (now), id
inline constexpr std::string_view kUpdateWord =
    "UPDATE Words SET text = ?1, pictureFile = ?2, videoFile = ?3, secondVideoFile = ?4, isCustom = ?5, "
    "updatedAt = ?6, secondMergeFlag = CASE WHEN firstMergeFlag = 1 AND secondMergeFlag = 0 THEN id "
    "ELSE secondMergeFlag END WHERE id = ?7";
// id: one row when the word is stored
inline constexpr std::string_view kWordExists = "SELECT id FROM Words WHERE id = ?1";
// id
inline constexpr std::string_view kDeleteWord = "DELETE FROM Words WHERE id = ?1";
// file name: the number of words that name it in any of their file columns
inline constexpr std::string_view kWordsNamingFile =
    "SELECT COUNT(*) FROM Words WHERE pictureFile = ?1 OR videoFile = ?1 OR secondVideoFile = ?1";
// file name: the number of custom words (whose files lie in the user-data tree) that name it
inline constexpr std::string_view kCustomWordsNamingFile =
    "SELECT COUNT(*) FROM Words WHERE isCustom = 1 AND (pictureFile = ?1 OR videoFile = ?1 OR secondVideoFile = ?1)";

// ---- Texts ----
inline constexpr std::string_view kAllTexts = "SELECT * FROM Texts";

// ---- Letters ----
inline constexpr std::string_view kAllLetters = "SELECT * FROM Letters";
// The rows the accent-folding map is built from, in table order.
inline constexpr std::string_view kFoldingLetters = "SELECT id, name, baseLetter FROM Letters";

// ---- Categories ----
inline constexpr std::string_view kAllCategories = "SELECT * FROM Categories";
// name, pictureFile, firstMergeFlag, createdAt, updatedAt, baseLetter, isCustom
inline constexpr std::string_view kInsertCategory =
    "INSERT INTO Categories (name, pictureFile, firstMergeFlag, createdAt, updatedAt, baseLetter, isCustom) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
// name, pictureFile, isCustom (1), updatedAt (now), id
inline constexpr std::string_view kUpdateCategory =
    "UPDATE Categories SET name = ?1, pictureFile = ?2, isCustom = ?3, updatedAt = ?4, "
    "secondMergeFlag = CASE WHEN firstMergeFlag = 1 AND secondMergeFlag = 0 THEN id ELSE secondMergeFlag END "
    "WHERE id = ?5";
// id: one row when the category is stored
inline constexpr std::string_view kCategoryExists = "SELECT id FROM Categories WHERE id = ?1";
// id
inline constexpr std::string_view kDeleteCategory = "DELETE FROM Categories WHERE id = ?1";
// file name: the number of categories that name it
inline constexpr std::string_view kCategoriesNamingFile = "SELECT COUNT(*) FROM Categories WHERE pictureFile = ?1";
inline constexpr std::string_view kCustomCategoriesNamingFile =
    "SELECT COUNT(*) FROM Categories WHERE isCustom = 1 AND pictureFile = ?1";

// ---- MediaItems ----
inline constexpr std::string_view kAllMediaItems = "SELECT * FROM MediaItems";
// wordId
inline constexpr std::string_view kMediaItemsOfWord =
    "SELECT m.* FROM MediaItems m JOIN WordMediaItemLinks l ON l.mediaItemId = m.id WHERE l.wordId = ?1";
// name, videoFile, firstMergeFlag, extraText, createdAt, updatedAt, isCustom
inline constexpr std::string_view kInsertMediaItem =
    "INSERT INTO MediaItems (name, videoFile, firstMergeFlag, extraText, createdAt, updatedAt, isCustom) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
// name, videoFile, isCustom (1), updatedAt (now), id
inline constexpr std::string_view kUpdateMediaItem =
    "UPDATE MediaItems SET name = ?1, videoFile = ?2, isCustom = ?3, updatedAt = ?4, "
    "secondMergeFlag = CASE WHEN firstMergeFlag = 1 AND secondMergeFlag = 0 THEN id ELSE secondMergeFlag END "
    "WHERE id = ?5";
// id: one row when the media item is stored
inline constexpr std::string_view kMediaItemExists = "SELECT id FROM MediaItems WHERE id = ?1";
// id
inline constexpr std::string_view kDeleteMediaItem = "DELETE FROM MediaItems WHERE id = ?1";
// file name: the number of media items that name it
inline constexpr std::string_view kMediaItemsNamingFile = "SELECT COUNT(*) FROM MediaItems WHERE videoFile = ?1";
inline constexpr std::string_view kCustomMediaItemsNamingFile =
    "SELECT COUNT(*) FROM MediaItems WHERE isCustom = 1 AND videoFile = ?1";

// ---- ItemGroups, GroupMembers ----
inline constexpr std::string_view kAllItemGroups = "SELECT * FROM ItemGroups";
// group id; a member's extraNumber holds its group's identifier
inline constexpr std::string_view kMembersOfGroup = "SELECT * FROM GroupMembers WHERE extraNumber = ?1";

// ---- WordCategoryLinks ----
inline constexpr std::string_view kAllWordCategoryLinks = "SELECT * FROM WordCategoryLinks";
// wordId, categoryId
inline constexpr std::string_view kWordCategoryLink =
    "SELECT * FROM WordCategoryLinks WHERE wordId = ?1 AND categoryId = ?2";
// updatedAt (now), link id
inline constexpr std::string_view kTouchWordCategoryLink = "UPDATE WordCategoryLinks SET updatedAt = ?1 WHERE id = ?2";
// wordId, categoryId, createdAt (now), updatedAt (now), 1 (extraNumber), 0 (firstMergeFlag)
inline constexpr std::string_view kInsertWordCategoryLink =
    "INSERT INTO WordCategoryLinks (wordId, categoryId, createdAt, updatedAt, extraNumber, firstMergeFlag, "
    "secondMergeFlag) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0)";
// wordId, categoryId
inline constexpr std::string_view kUnlinkWordFromCategory =
    "DELETE FROM WordCategoryLinks WHERE wordId = ?1 AND categoryId = ?2";

// ---- WordMediaItemLinks ----
// wordId, mediaItemId
inline constexpr std::string_view kWordMediaItemLink =
    "SELECT * FROM WordMediaItemLinks WHERE wordId = ?1 AND mediaItemId = ?2";
// updatedAt (now), link id
inline constexpr std::string_view kTouchWordMediaItemLink =
    "UPDATE WordMediaItemLinks SET updatedAt = ?1 WHERE id = ?2";
// wordId, mediaItemId, createdAt (now), updatedAt (now), 1 (extraNumber), 0 (firstMergeFlag)
inline constexpr std::string_view kInsertWordMediaItemLink =
    "INSERT INTO WordMediaItemLinks (wordId, mediaItemId, createdAt, updatedAt, extraNumber, firstMergeFlag, "
    "secondMergeFlag) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0)";
// wordId, mediaItemId
inline constexpr std::string_view kUnlinkWordFromMediaItem =
    "DELETE FROM WordMediaItemLinks WHERE wordId = ?1 AND mediaItemId = ?2";

// ---- any table ----
// One row whose id column is the identifier of the row inserted last on this connection.
inline constexpr std::string_view kLastInsertId = "SELECT last_insert_rowid() AS id";

}  // namespace sql
}  // namespace wp
