#include <memory>
#include <string>

#include "tests/screens/learning/LearningFixture.h"

namespace wp::learning_test {
namespace {

using engine::LogLevel;

class MediaItemPagerTest : public LearningTest {
 protected:
  void SetUp() override {
    LearningTest::SetUp();
    LoadPackScene(PlainSpec({"a", "b"}, 4));
    pager = screens.pager;
  }
  static MediaItemPtr Item(const std::string& name, const std::string& video, int custom = 0) {
    auto item = std::make_shared<MediaItem>();
    item->name = name;
    item->videoFile = video;
    item->isCustom = custom;
    return item;
  }
  std::shared_ptr<MediaItemList> List(int count) {
    auto list = std::make_shared<MediaItemList>();
    for (int i = 0; i < count; ++i) list->push_back(Item("Item " + std::to_string(i + 1), ""));
    return list;
  }
  bool previousShown() { return pager->previousButton->gameObject()->activeSelf(); }
  bool nextShown() { return pager->nextButton->gameObject()->activeSelf(); }

  MediaItemPager* pager = nullptr;
};

TEST_F(MediaItemPagerTest, TheControlsAreHiddenAtTheEndsAndNothingMovesPastThem) {
  pager->Show(List(1));
  EXPECT_TRUE(pager->pagerRoot->activeSelf());
  EXPECT_FALSE(previousShown());
  EXPECT_FALSE(nextShown());
  pager->Next();
  pager->Previous();
  EXPECT_EQ(pager->index, 0);

  pager->Show(List(3));
  EXPECT_FALSE(previousShown());
  EXPECT_TRUE(nextShown());
  pager->nextButton->Press();
  EXPECT_TRUE(previousShown());
  EXPECT_TRUE(nextShown());
  pager->Next();
  EXPECT_EQ(pager->index, 2);
  EXPECT_EQ(pager->nameLabel->text, "Item 3");
  EXPECT_FALSE(nextShown());
  pager->Next();
  EXPECT_EQ(pager->index, 2);
  pager->previousButton->Press();
  EXPECT_EQ(pager->index, 1);
  EXPECT_EQ(pager->nameLabel->text, "Item 2");
}

TEST_F(MediaItemPagerTest, CustomItemsPlayFromTheUserDataTreeOthersFromThePackTree) {
  PackPaths& paths = *PackPaths::Instance();
  struct Case {
    int custom;
    std::string path;
  };
  for (const Case& c : {Case{1, *paths.GetUserMediaItemPath(std::string("clip.mp4"))},
                        Case{0, *paths.GetMediaItemPath(std::string("clip.mp4"))}}) {
    SCOPED_TRACE(c.custom);
    auto list = std::make_shared<MediaItemList>();
    list->push_back(Item("Clip", "clip.mp4", c.custom));
    h.log.Clear();
    pager->Show(list);
    EXPECT_EQ(h.log.Count(LogLevel::Warning, "does not exist: " + c.path), 1) << h.log.Dump();
  }
}

TEST_F(MediaItemPagerTest, AnItemWithoutAVideoShowsItsNameWithTheVideoStoppedAndHidden) {
  h.log.Clear();
  pager->Show(List(2));
  EXPECT_EQ(pager->nameLabel->text, "Item 1");
  EXPECT_FALSE(pager->videoPanel->isShown());
  EXPECT_FALSE(pager->videoPanel->videoPlayer->isPlaying());
  EXPECT_EQ(h.log.Count(LogLevel::Warning), 0) << h.log.Dump();
}

TEST_F(MediaItemPagerTest, AListThatShrankOrEmptiedIsNeverReadOutOfRange) {
  auto list = List(3);
  pager->Show(list);
  pager->Next();
  pager->Next();
  list->resize(1);
  pager->ShowCurrent();
  EXPECT_EQ(pager->nameLabel->text, "");
  EXPECT_FALSE(pager->videoPanel->isShown());
  pager->Next();
  EXPECT_EQ(pager->index, 2);
  pager->Previous();
  EXPECT_EQ(pager->index, 0);
  EXPECT_EQ(pager->nameLabel->text, "Item 1");

  list->clear();
  pager->ShowCurrent();
  EXPECT_EQ(pager->nameLabel->text, "");
  pager->UpdateButtons();
  EXPECT_FALSE(previousShown());
  EXPECT_FALSE(nextShown());
}

}  // namespace
}  // namespace wp::learning_test
