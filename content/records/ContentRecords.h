#pragma once
// The rows of a pack database, one record type per table. Every field is a column of the same name
// (except WordEntry::searchKey, which lives only in memory), so the database kit maps result
// columns onto fields by name: a column without a field is ignored, a field without a column keeps
// its default, NULL gives a null text.
//
// Records are plain data shared by reference (std::shared_ptr): the record a cache of the data
// manager holds is the very object a screen receives, and editors change such records in place.
// Records define no equality; "the same record" always means the same object.
//
// Merge flags. The column names are the stored ones and stay; what they mean:
//   firstMergeFlag   1: the row comes from the pack; 0: the user made it
//   secondMergeFlag  the identifier of the pack row this row replaces (the user's change of a pack
//                    row designates that row, normally itself); 0: it replaces none
// The user-database merge skips pack content (1, 0), puts a replacing row's values onto the pack
// row it names, and inserts the user's own rows. ComesFromPack and ReplacedPackRowId below read
// the two flags by what they mean.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/DateTime.h"
#include "engine/io/Fields.h"

namespace wp {

using OptText = std::optional<std::string>;
using engine::DateTime;

// Table Words.
struct WordEntry {
  // The numbers first and the texts after them: no padding between fields (a million words in
  // memory at once).
  int id = 0;
  int firstMergeFlag = 0;   // 1: comes from the pack (see the top of this file)
  int isCustom = 0;         // 1 once the user made or changed the word
  int secondMergeFlag = 0;  // identifier of the pack row this row replaces; 0: none
  int extraNumber = 0;
  OptText text;             // as shown; words made by the user are stored lower-case
  OptText searchKey;        // accent-folded lower-case text; set by the data manager, never stored
  OptText pictureFile;      // word-media folder of the pack tree, or of the user-data tree when isCustom
  OptText videoFile;        // same folder rule
  OptText secondVideoFile;  // same folder rule; null or empty for none
  OptText extraText;
  DateTime createdAt;
  DateTime updatedAt;

  static const engine::Schema<WordEntry>& Describe();
};

// Table Texts: one user-interface text of the pack, looked up by key.
struct TextEntry {
  int id = 0;
  OptText key;
  OptText text;
  OptText extraText;
  int extraNumber = 0;
  DateTime createdAt;
  DateTime updatedAt;
  int extraNumber2 = 0;

  static const engine::Schema<TextEntry>& Describe();
};

// The form shared by letters and categories; both tables have these columns.
struct PictureEntry {
  int id = 0;
  OptText name;            // the category name, or the letter itself (one or more characters)
  OptText pictureFile;     // category pictures (pack or user-data tree by isCustom) or letter pictures (pack tree)
  int firstMergeFlag = 0;  // 1: comes from the pack (see the top of this file)
  int isCustom = 0;
  // A letter: the base letter it is a variant of; null or empty for a base letter.
  // A category: carried along (null for new categories).
  OptText baseLetter;
  DateTime createdAt;
  DateTime updatedAt;
  int secondMergeFlag = 0;  // identifier of the pack row this row replaces; 0: none
};

// Table Letters.
struct LetterInfo : PictureEntry {
  static const engine::Schema<LetterInfo>& Describe();
};

// Table Categories.
struct Category : PictureEntry {
  static const engine::Schema<Category>& Describe();
};

// Table MediaItems: a named video that words can be linked to.
struct MediaItem {
  int id = 0;
  OptText name;
  OptText videoFile;       // media-item folder of the pack tree, or of the user-data tree when isCustom
  int firstMergeFlag = 0;  // 1: comes from the pack (see the top of this file)
  OptText extraText;       // null for new items; written by the insert and copied by the merge
  int isCustom = 0;
  int secondMergeFlag = 0;  // identifier of the pack row this row replaces; 0: none
  int extraNumber = 0;
  DateTime createdAt;
  DateTime updatedAt;

  static const engine::Schema<MediaItem>& Describe();
};

// Table ItemGroups.
struct ItemGroup {
  int id = 0;
  OptText name;
  int extraNumber = 0;
  OptText extraText;
  int extraNumber2 = 0;
  DateTime createdAt;
  DateTime updatedAt;

  static const engine::Schema<ItemGroup>& Describe();
};

// Table GroupMembers. A member belongs to the group whose identifier its extraNumber holds.
struct GroupMember {
  int id = 0;
  int extraNumber = 0;  // the identifier of the member's group
  OptText name;
  OptText pictureFile;  // item-group media folder of the pack tree
  OptText videoFile;    // same folder
  int extraNumber2 = 0;
  int extraNumber3 = 0;
  OptText extraText;
  DateTime createdAt;
  DateTime updatedAt;
  int extraNumber4 = 0;

  static const engine::Schema<GroupMember>& Describe();
};

// Table WordCategoryLinks. The link insert writes extraNumber 1 and firstMergeFlag 0 (with
// secondMergeFlag 0), so that links the user made are carried over by the merge.
struct WordCategoryLink {
  int id = 0;
  int wordId = 0;
  int categoryId = 0;
  DateTime createdAt;
  DateTime updatedAt;
  int extraNumber = 0;
  int firstMergeFlag = 0;   // 1: comes from the pack (see the top of this file)
  int secondMergeFlag = 0;  // identifier of the pack row this row replaces; 0: none

  static const engine::Schema<WordCategoryLink>& Describe();
};

// Table WordMediaItemLinks; the link insert writes its constants as for WordCategoryLink.
struct WordMediaItemLink {
  int id = 0;
  int wordId = 0;
  int mediaItemId = 0;
  int extraNumber = 0;
  int firstMergeFlag = 0;   // 1: comes from the pack (see the top of this file)
  int secondMergeFlag = 0;  // identifier of the pack row this row replaces; 0: none
  int extraNumber2 = 0;
  DateTime createdAt;
  DateTime updatedAt;

  static const engine::Schema<WordMediaItemLink>& Describe();
};

// The one-row result of the last-insert query; only the identifier is read.
struct InsertedRow {
  int id = 0;

  static const engine::Schema<InsertedRow>& Describe();
};

using WordPtr = std::shared_ptr<WordEntry>;
using LetterPtr = std::shared_ptr<LetterInfo>;
using CategoryPtr = std::shared_ptr<Category>;
using MediaItemPtr = std::shared_ptr<MediaItem>;
using ItemGroupPtr = std::shared_ptr<ItemGroup>;
using GroupMemberPtr = std::shared_ptr<GroupMember>;

using WordList = std::vector<WordPtr>;
using CategoryList = std::vector<CategoryPtr>;
using MediaItemList = std::vector<MediaItemPtr>;
using GroupMemberList = std::vector<GroupMemberPtr>;
using WordCategoryLinkList = std::vector<std::shared_ptr<WordCategoryLink>>;
using WordMediaItemLinkList = std::vector<std::shared_ptr<WordMediaItemLink>>;

// The merge flags by what they mean (see the top of this file).
template <class R>
bool ComesFromPack(const R& row) {
  return row.firstMergeFlag == 1;
}
template <class R>
int ReplacedPackRowId(const R& row) {
  return row.secondMergeFlag;
}

}  // namespace wp
