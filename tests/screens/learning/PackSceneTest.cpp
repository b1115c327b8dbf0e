#include <algorithm>
#include <string>
#include <vector>

#include "content/media/MediaFiles.h"
#include "engine/dbkit/SqliteConnection.h"
#include "tests/screens/learning/LearningFixture.h"

namespace wp::learning_test {
namespace {

using engine::LogLevel;

// The whole road on a generated pack: loaded as the pack manager loads it, a letter typed in the
// pack scene, and what the scene shows compared with the pack database itself.
class PackSceneTest : public LearningTest {};

TEST_F(PackSceneTest, ATypedLetterShowsAWordWithThePictureVideoAndMediaItemsOfTheDatabase) {
  testdata::PackSpec spec;
  spec.words = 60;
  spec.mediaItemsPerWord = 2;
  spec.videoSource = Fixture("clip_h264.mp4");
  LoadPackScene(spec);
  WordLookupScreen& lookup = *screens.lookup;
  h.log.Clear();

  h.Type("c");
  ASSERT_NE(lookup.currentEntry, nullptr) << h.log.Dump();
  const WordEntry& shown = *lookup.currentEntry;

  engine::SqliteConnection db;
  db.Open(pack.databasePath, engine::OpenMode::MustExist);
  const auto row = db.QueryFirst<WordEntry>("SELECT * FROM Words WHERE id = ?1", shown.id);
  ASSERT_TRUE(row.has_value());
  const WordEntry& stored = **row;
  EXPECT_EQ(shown.text, stored.text);
  EXPECT_EQ(stored.text->front(), 'c');
  EXPECT_EQ(lookup.wordLabel->text, *stored.text);

  // The picture on screen is the stored picture file's.
  PackPaths& paths = *PackPaths::Instance();
  const auto picturePath = paths.GetWordMediaPath(stored.pictureFile);
  const auto expected = MediaFiles::LoadSprite(picturePath);
  ASSERT_NE(expected, MediaFiles::DefaultSprite());
  ASSERT_NE(lookup.pictureImage->sprite, nullptr);
  EXPECT_NE(lookup.pictureImage->sprite, MediaFiles::DefaultSprite());
  EXPECT_EQ(lookup.pictureImage->sprite->texture()->pixels(), expected->texture()->pixels());

  // The linked media items are the stored links'.
  std::vector<std::string> storedItems;
  for (const auto& item : db.Query<MediaItem>(
           "SELECT m.* FROM MediaItems m JOIN WordMediaItemLinks l ON l.mediaItemId = m.id WHERE l.wordId = ?1",
           shown.id)) {
    storedItems.push_back(*item->name);
  }
  std::vector<std::string> shownItems;
  for (const MediaItemPtr& item : *lookup.linkedMediaItems) shownItems.push_back(*item->name);
  std::sort(storedItems.begin(), storedItems.end());
  std::sort(shownItems.begin(), shownItems.end());
  EXPECT_EQ(shownItems.size(), 2u);
  EXPECT_EQ(shownItems, storedItems);
  EXPECT_TRUE(lookup.relatedItemsButton->gameObject()->activeSelf());

  // The stage plays the word's first video.
  StepUntil([&] { return screens.stageVideo->isShown(); });
  EXPECT_TRUE(screens.stageVideo->isShown());
  EXPECT_EQ(screens.stageVideo->videoPlayer->url, *paths.GetWordMediaPath(stored.videoFile));

  // The pager pages those items with their videos from the pack tree.
  lookup.OpenMediaItemPager();
  MediaItemPager& pager = *screens.pager;
  EXPECT_EQ(pager.nameLabel->text, *lookup.linkedMediaItems->front()->name);
  StepUntil([&] { return pager.videoPanel->isShown(); });
  EXPECT_TRUE(pager.videoPanel->isShown());
  EXPECT_EQ(pager.videoPanel->videoPlayer->url, *paths.GetMediaItemPath(lookup.linkedMediaItems->front()->videoFile));
  pager.Next();
  EXPECT_EQ(pager.nameLabel->text, *(*lookup.linkedMediaItems)[1]->name);
  screens.pagerCloseButton->Press();
  EXPECT_FALSE(pager.pagerRoot->activeSelf());
  EXPECT_EQ(h.log.Count(LogLevel::Error), 0) << h.log.Dump();
}

}  // namespace
}  // namespace wp::learning_test
