#include "content/records/PackSchema.h"

#include "content/records/ContentRecords.h"
#include "engine/dbkit/SqliteConnection.h"

namespace wp {

void CreatePackSchema(engine::SqliteConnection& connection) {
  connection.CreateTable<WordEntry>();
  connection.CreateTable<TextEntry>();
  connection.CreateTable<LetterInfo>();
  connection.CreateTable<Category>();
  connection.CreateTable<MediaItem>();
  connection.CreateTable<ItemGroup>();
  connection.CreateTable<GroupMember>();
  connection.CreateTable<WordCategoryLink>();
  connection.CreateTable<WordMediaItemLink>();
  // The member statement selects by group; the link lookups by word and target.
  connection.Execute("CREATE INDEX IF NOT EXISTS GroupMembersByGroup ON GroupMembers (extraNumber)");
  connection.Execute("CREATE INDEX IF NOT EXISTS WordCategoryLinksByWord ON WordCategoryLinks (wordId, categoryId)");
  connection.Execute("CREATE INDEX IF NOT EXISTS WordCategoryLinksByCategory ON WordCategoryLinks (categoryId)");
  connection.Execute("CREATE INDEX IF NOT EXISTS WordMediaItemLinksByWord ON WordMediaItemLinks (wordId, mediaItemId)");
  connection.Execute("CREATE INDEX IF NOT EXISTS WordMediaItemLinksByItem ON WordMediaItemLinks (mediaItemId)");
}

}  // namespace wp
