#include "content/records/ContentRecords.h"

namespace wp {
namespace {

constexpr unsigned kKey = engine::PrimaryKey | engine::AutoIncrement;

template <class R>
engine::Schema<R> PictureSchema(const char* table) {
  return engine::Schema<R>(table)
      .Field("id", &PictureEntry::id, kKey)
      .Field("name", &PictureEntry::name)
      .Field("pictureFile", &PictureEntry::pictureFile)
      .Field("firstMergeFlag", &PictureEntry::firstMergeFlag)
      .Field("isCustom", &PictureEntry::isCustom)
      .Field("baseLetter", &PictureEntry::baseLetter)
      .Field("createdAt", &PictureEntry::createdAt)
      .Field("updatedAt", &PictureEntry::updatedAt)
      .Field("secondMergeFlag", &PictureEntry::secondMergeFlag);
}

}  // namespace

const engine::Schema<WordEntry>& WordEntry::Describe() {
  static const auto schema = engine::Schema<WordEntry>("Words")
                                 .Field("id", &WordEntry::id, kKey)
                                 .Field("text", &WordEntry::text)
                                 .Field("searchKey", &WordEntry::searchKey, engine::NotColumn)
                                 .Field("pictureFile", &WordEntry::pictureFile)
                                 .Field("videoFile", &WordEntry::videoFile)
                                 .Field("secondVideoFile", &WordEntry::secondVideoFile)
                                 .Field("firstMergeFlag", &WordEntry::firstMergeFlag)
                                 .Field("extraText", &WordEntry::extraText)
                                 .Field("createdAt", &WordEntry::createdAt)
                                 .Field("updatedAt", &WordEntry::updatedAt)
                                 .Field("isCustom", &WordEntry::isCustom)
                                 .Field("secondMergeFlag", &WordEntry::secondMergeFlag)
                                 .Field("extraNumber", &WordEntry::extraNumber);
  return schema;
}

const engine::Schema<TextEntry>& TextEntry::Describe() {
  static const auto schema = engine::Schema<TextEntry>("Texts")
                                 .Field("id", &TextEntry::id, kKey)
                                 .Field("key", &TextEntry::key)
                                 .Field("text", &TextEntry::text)
                                 .Field("extraText", &TextEntry::extraText)
                                 .Field("extraNumber", &TextEntry::extraNumber)
                                 .Field("createdAt", &TextEntry::createdAt)
                                 .Field("updatedAt", &TextEntry::updatedAt)
                                 .Field("extraNumber2", &TextEntry::extraNumber2);
  return schema;
}

const engine::Schema<LetterInfo>& LetterInfo::Describe() {
  static const auto schema = PictureSchema<LetterInfo>("Letters");
  return schema;
}

const engine::Schema<Category>& Category::Describe() {
  static const auto schema = PictureSchema<Category>("Categories");
  return schema;
}

const engine::Schema<MediaItem>& MediaItem::Describe() {
  static const auto schema = engine::Schema<MediaItem>("MediaItems")
                                 .Field("id", &MediaItem::id, kKey)
                                 .Field("name", &MediaItem::name)
                                 .Field("videoFile", &MediaItem::videoFile)
                                 .Field("firstMergeFlag", &MediaItem::firstMergeFlag)
                                 .Field("extraText", &MediaItem::extraText)
                                 .Field("isCustom", &MediaItem::isCustom)
                                 .Field("secondMergeFlag", &MediaItem::secondMergeFlag)
                                 .Field("extraNumber", &MediaItem::extraNumber)
                                 .Field("createdAt", &MediaItem::createdAt)
                                 .Field("updatedAt", &MediaItem::updatedAt);
  return schema;
}

const engine::Schema<ItemGroup>& ItemGroup::Describe() {
  static const auto schema = engine::Schema<ItemGroup>("ItemGroups")
                                 .Field("id", &ItemGroup::id, kKey)
                                 .Field("name", &ItemGroup::name)
                                 .Field("extraNumber", &ItemGroup::extraNumber)
                                 .Field("extraText", &ItemGroup::extraText)
                                 .Field("extraNumber2", &ItemGroup::extraNumber2)
                                 .Field("createdAt", &ItemGroup::createdAt)
                                 .Field("updatedAt", &ItemGroup::updatedAt);
  return schema;
}

const engine::Schema<GroupMember>& GroupMember::Describe() {
  static const auto schema = engine::Schema<GroupMember>("GroupMembers")
                                 .Field("id", &GroupMember::id, kKey)
                                 .Field("extraNumber", &GroupMember::extraNumber)
                                 .Field("name", &GroupMember::name)
                                 .Field("pictureFile", &GroupMember::pictureFile)
                                 .Field("videoFile", &GroupMember::videoFile)
                                 .Field("extraNumber2", &GroupMember::extraNumber2)
                                 .Field("extraNumber3", &GroupMember::extraNumber3)
                                 .Field("extraText", &GroupMember::extraText)
                                 .Field("createdAt", &GroupMember::createdAt)
                                 .Field("updatedAt", &GroupMember::updatedAt)
                                 .Field("extraNumber4", &GroupMember::extraNumber4);
  return schema;
}

const engine::Schema<WordCategoryLink>& WordCategoryLink::Describe() {
  static const auto schema = engine::Schema<WordCategoryLink>("WordCategoryLinks")
                                 .Field("id", &WordCategoryLink::id, kKey)
                                 .Field("wordId", &WordCategoryLink::wordId)
                                 .Field("categoryId", &WordCategoryLink::categoryId)
                                 .Field("createdAt", &WordCategoryLink::createdAt)
                                 .Field("updatedAt", &WordCategoryLink::updatedAt)
                                 .Field("extraNumber", &WordCategoryLink::extraNumber)
                                 .Field("firstMergeFlag", &WordCategoryLink::firstMergeFlag)
                                 .Field("secondMergeFlag", &WordCategoryLink::secondMergeFlag);
  return schema;
}

const engine::Schema<WordMediaItemLink>& WordMediaItemLink::Describe() {
  static const auto schema = engine::Schema<WordMediaItemLink>("WordMediaItemLinks")
                                 .Field("id", &WordMediaItemLink::id, kKey)
                                 .Field("wordId", &WordMediaItemLink::wordId)
                                 .Field("mediaItemId", &WordMediaItemLink::mediaItemId)
                                 .Field("extraNumber", &WordMediaItemLink::extraNumber)
                                 .Field("firstMergeFlag", &WordMediaItemLink::firstMergeFlag)
                                 .Field("secondMergeFlag", &WordMediaItemLink::secondMergeFlag)
                                 .Field("extraNumber2", &WordMediaItemLink::extraNumber2)
                                 .Field("createdAt", &WordMediaItemLink::createdAt)
                                 .Field("updatedAt", &WordMediaItemLink::updatedAt);
  return schema;
}

const engine::Schema<InsertedRow>& InsertedRow::Describe() {
  static const auto schema = engine::Schema<InsertedRow>("").Field("id", &InsertedRow::id);
  return schema;
}

}  // namespace wp
