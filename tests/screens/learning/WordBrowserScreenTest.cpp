// The word browser page of the pack scene against a real generated pack: tiles by letter and by
// category, the word rows they list, the chosen word's video and the tiles' hover preview.

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "content/data/PackPaths.h"
#include "content/media/MediaFiles.h"
#include "tests/screens/learning/LearningFixture.h"

namespace wp::learning_test {
namespace {

using engine::LogLevel;

class WordBrowserScreenTest : public LearningTest {
 protected:
  // Letters b, ch, a, á (variant of a) and x (its base letter is the empty text), in that loading
  // order; word i begins with letter i modulo 5.
  static testdata::PackSpec BrowserSpec() {
    testdata::PackSpec spec = PlainSpec({"b", "ch", "a"}, 15);
    spec.variants = {{"á", "a"}, {"x", ""}};
    spec.categories = 3;
    spec.videoSource = Fixture("clip_mpeg4.mp4");
    return spec;
  }
  void Open(const testdata::PackSpec& spec = BrowserSpec()) {
    LoadPackScene(spec);
    screens.tabs[PackScreens::kBrowseTab]->SetIsOn(true);
    h.Step();
  }
  WordBrowserScreen& browser() { return *screens.words.browser; }

  std::vector<ChoiceTile*> Tiles() {
    std::vector<ChoiceTile*> out;
    for (engine::GameObject* child : browser().choiceContainer->children()) {
      if (auto* tile = child->GetComponent<ChoiceTile>()) out.push_back(tile);
    }
    return out;
  }
  std::vector<std::string> TileTexts() {
    std::vector<std::string> out;
    for (ChoiceTile* tile : Tiles())
      out.push_back(tile->mode == ChoiceTile::kTextMode ? tile->label->text : tile->caption->text);
    return out;
  }
  // The rows that show a word, in the order of their words.
  std::vector<learning::WordListItem*> Rows() {
    std::map<std::size_t, learning::WordListItem*> byRecord;
    for (engine::GameObject* child : browser().wordContainer->children()) {
      auto* row = child->GetComponent<learning::WordListItem>();
      const std::optional<std::size_t> record = browser().wordList->RecordOf(child);
      if (row && record && child->activeSelf()) byRecord[*record] = row;
    }
    std::vector<learning::WordListItem*> out;
    for (const auto& [record, row] : byRecord) out.push_back(row);
    return out;
  }
  std::multiset<std::string> RowTexts() {
    std::multiset<std::string> out;
    for (auto* row : Rows()) out.insert(row->label->text);
    return out;
  }
  std::vector<bool> RowStates() {
    std::vector<bool> out;
    for (auto* row : Rows()) out.push_back(row->toggle->isOn());
    return out;
  }
  // Chooses tile i as a click would and lets the old rows go.
  void Choose(int i) {
    Tiles()[static_cast<size_t>(i)]->toggle->SetIsOn(true);
    h.Step();
  }
  // The generated words whose text begins with one of the prefixes.
  std::multiset<std::string> WordsBeginningWith(const std::vector<std::string>& prefixes) {
    std::multiset<std::string> out;
    for (const std::string& w : pack.wordTexts) {
      for (const std::string& p : prefixes) {
        if (w.rfind(p, 0) == 0) {
          out.insert(w);
          break;
        }
      }
    }
    return out;
  }
  std::string PlayingUrl() { return screens.words.video->videoPlayer->url; }
};

TEST_F(WordBrowserScreenTest, LetterTilesAreTheBaseLettersInLoadingOrderAndListTheirWordsWithVariants) {
  Open();
  // Two-character letters qualify here, and so does a letter whose base letter is the empty text.
  EXPECT_EQ(TileTexts(), (std::vector<std::string>{"B", "CH", "A", "X"}));
  for (ChoiceTile* tile : Tiles()) {
    EXPECT_EQ(tile->mode, ChoiceTile::kTextMode);
    EXPECT_TRUE(tile->textRoot->activeSelf());
    EXPECT_FALSE(tile->pictureRoot->activeSelf());
    EXPECT_FALSE(tile->toggle->isOn());
  }
  EXPECT_TRUE(Rows().empty());

  Choose(2);  // A: the words of a and of its variant á
  EXPECT_EQ(RowTexts(), WordsBeginningWith({"a", "á"}));
  Choose(1);  // CH: the whole letter text is the prefix
  EXPECT_EQ(RowTexts(), WordsBeginningWith({"ch"}));
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_EQ(h.log.Count(LogLevel::Error), 0) << h.log.Dump();
}

TEST_F(WordBrowserScreenTest, CategoryTilesShowPicturesAndListTheLinkedWords) {
  Open();
  screens.words.categoryModeToggle->SetIsOn(true);
  EXPECT_EQ(browser().mode, WordBrowserScreen::kCategoryMode);
  h.Step();
  EXPECT_EQ(TileTexts(), (std::vector<std::string>{"Category 1", "Category 2", "Category 3"}));
  for (ChoiceTile* tile : Tiles()) {
    EXPECT_EQ(tile->mode, ChoiceTile::kPictureMode);
    EXPECT_TRUE(tile->pictureRoot->activeSelf());
    EXPECT_FALSE(tile->textRoot->activeSelf());
    EXPECT_NE(tile->picture->sprite, nullptr);
  }
  // Word i is linked to category (i mod 3) + 1.
  Choose(1);
  std::multiset<std::string> expected;
  for (size_t i = 1; i < pack.wordTexts.size(); i += 3) expected.insert(pack.wordTexts[i]);
  EXPECT_EQ(RowTexts(), expected);

  // Back to letters: the tiles are rebuilt, the rows of the last choice stay.
  screens.words.letterModeToggle->SetIsOn(true);
  h.Step();
  EXPECT_EQ(TileTexts(), (std::vector<std::string>{"B", "CH", "A", "X"}));
  EXPECT_EQ(RowTexts(), expected);
}

TEST_F(WordBrowserScreenTest, OnlyAListingAfterNoChosenRowStartsWithItsFirstWordPlaying) {
  Open();
  Choose(0);  // B
  ASSERT_FALSE(Rows().empty());
  EXPECT_TRUE(RowStates().front());
  const WordPtr first = Rows().front()->item;
  EXPECT_EQ(PlayingUrl(), PackPaths::Instance()->GetWordMediaPath(first->videoFile).value());
  h.StepUntil([&] { return screens.words.video->isShown(); });
  EXPECT_TRUE(screens.words.video->isShown());

  // The previous rows still count when the next listing is built: nothing is chosen, the video
  // stops until the user chooses a word.
  Choose(2);
  const std::vector<bool> states = RowStates();
  EXPECT_EQ(std::count(states.begin(), states.end(), true), 0);
  EXPECT_FALSE(screens.words.video->videoPlayer->isPlaying());
  Rows()[2]->toggle->SetIsOn(true);
  EXPECT_EQ(PlayingUrl(), PackPaths::Instance()->GetWordMediaPath(Rows()[2]->item->videoFile).value());

  // An empty listing removes the rows; the one after it chooses its first row again.
  browser().ShowWords(WordList{});
  h.Step();
  EXPECT_TRUE(Rows().empty());
  EXPECT_FLOAT_EQ(browser().wordScroll->verticalNormalizedPosition(), 1.0f);
  Choose(3);
  ASSERT_FALSE(Rows().empty());
  EXPECT_TRUE(RowStates().front());
  EXPECT_EQ(PlayingUrl(), PackPaths::Instance()->GetWordMediaPath(Rows().front()->item->videoFile).value());
}

TEST_F(WordBrowserScreenTest, AWordWithoutAVideoIsReportedAndItsPictureShowsInstead) {
  Open();
  Choose(0);
  h.StepUntil([&] { return screens.words.video->isShown(); });
  auto silent = std::make_shared<WordEntry>(*Rows().front()->item);
  silent->videoFile.reset();
  h.log.Clear();
  browser().OnWordChosen(silent);
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "has no video"), 1) << h.log.Dump();
  EXPECT_FALSE(screens.words.video->videoPlayer->isPlaying());
  // Its picture file, as stored, in the video's place.
  const auto stored = MediaFiles::LoadSprite(PackPaths::Instance()->GetWordMediaPath(silent->pictureFile));
  ASSERT_EQ(screens.words.video->state(), VideoPanelState::Picture);
  EXPECT_TRUE(screens.words.video->isShown());
  EXPECT_EQ(screens.words.video->rawImage->texture->pixels(), stored->texture()->pixels());
}

TEST_F(WordBrowserScreenTest, TheSameModeKeepsTheTilesAndReopeningRebuildsThemAFrameLater) {
  Open();
  const std::vector<ChoiceTile*> before = Tiles();
  browser().SetMode(WordBrowserScreen::kLetterMode);
  h.Step();
  EXPECT_EQ(Tiles(), before);
  EXPECT_TRUE(before.front()->gameObject()->activeSelf());

  // Leaving the page and coming back rebuilds the tiles one frame after the page shows again.
  screens.tabs[PackScreens::kLookupTab]->SetIsOn(true);
  h.Step();
  screens.tabs[PackScreens::kBrowseTab]->SetIsOn(true);
  EXPECT_EQ(Tiles(), before);
  h.Step(2);
  const std::vector<ChoiceTile*> after = Tiles();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_NE(after.front(), before.front());
}

TEST_F(WordBrowserScreenTest, OnlyPictureTilesLiftTheirPreviewOutOfTheStripBesideTheTileAndBack) {
  Open();
  ChoiceTile* text = Tiles().front();
  engine::GameObject* textPreview = text->hoverPreview.Get();
  text->OnPointerEnter({});
  EXPECT_EQ(textPreview->parent(), text->gameObject());
  EXPECT_FALSE(textPreview->activeSelf());

  screens.words.categoryModeToggle->SetIsOn(true);
  h.Step();
  ChoiceTile* tile = Tiles().front();
  engine::GameObject* preview = tile->hoverPreview.Get();
  engine::GameObject* lifted = tile->gameObject()->parent()->parent()->parent();
  const engine::ScreenRect where = engine::RectTransform::WorldRectOf(preview);
  tile->OnPointerEnter({});
  EXPECT_EQ(preview->parent(), lifted);
  EXPECT_EQ(lifted->children().back(), preview) << "drawn above its new siblings";
  EXPECT_TRUE(preview->activeSelf());
  h.Step();
  // Beside the tile (not over the list below it), top-aligned with it, inside the window.
  const engine::ScreenRect moved = engine::RectTransform::WorldRectOf(preview);
  const engine::ScreenRect own = engine::RectTransform::WorldRectOf(tile->gameObject());
  EXPECT_NEAR(moved.width, where.width, 0.5f);
  EXPECT_GT(moved.width, 100.0f);
  EXPECT_TRUE(moved.x >= own.xMax() || moved.xMax() <= own.x) << moved.x << " tile " << own.x << ".." << own.xMax();
  EXPECT_NEAR(moved.y, own.y, 0.5f);
  EXPECT_GE(moved.x, 0.0f);
  EXPECT_LE(moved.xMax(), static_cast<float>(engine::Screen::width()) + 0.5f);
  EXPECT_LE(moved.yMax(), static_cast<float>(engine::Screen::height()) + 0.5f);
  tile->OnPointerExit({});
  EXPECT_EQ(preview->parent(), tile->gameObject());
  EXPECT_FALSE(preview->activeSelf());
}

TEST_F(WordBrowserScreenTest, TenThousandWordsBuildOnlyTheRowsInViewAndScrollEachWordOnceKeepingTheChoice) {
  Open(PlainSpec({"a"}, 10000));
  Choose(0);
  const std::multiset<std::string> expected = WordsBeginningWith({"a"});
  ASSERT_EQ(expected.size(), 10000u);
  engine::VirtualList& list = *browser().wordList;
  ASSERT_EQ(list.count(), expected.size());
  const engine::ScreenRect view = list.scrollRect->viewport->worldRect();
  const float pitch = (list.rowHeight + list.spacing) * list.scrollRect->viewport->scaleFactor();
  ASSERT_GT(view.height, pitch);
  const auto allowed = static_cast<std::size_t>(std::ceil(view.height / pitch)) + 1 + 2 * list.margin;
  EXPECT_LE(browser().wordContainer->childCount(), static_cast<int>(allowed));

  // The third word is chosen; scrolling through the whole list must neither lose nor move it.
  Rows()[2]->toggle->SetIsOn(true);
  const WordPtr chosen = Rows()[2]->item;
  const std::string playing = PlayingUrl();
  std::map<std::size_t, std::string> seen;
  const float scrollable = list.scrollRect->scrollableSize().y;
  ASSERT_GT(scrollable, 0);
  std::size_t top = 0;
  for (float v = 1.0f;; v -= 0.9f * view.height / list.scrollRect->viewport->scaleFactor() / scrollable) {
    list.scrollRect->SetVerticalNormalizedPosition(std::max(v, 0.0f));
    h.Step();
    std::map<float, learning::WordListItem*> inView;  // top to bottom
    for (learning::WordListItem* row : Rows()) {
      const engine::ScreenRect r = row->GetComponent<engine::RectTransform>()->worldRect();
      if (r.Intersect(view).height > 0) inView[r.y] = row;
    }
    ASSERT_FALSE(inView.empty());
    std::size_t next = *list.RecordOf(inView.begin()->second->gameObject());
    ASSERT_GE(next, top) << "the view only moves on";
    top = next;
    for (const auto& [y, row] : inView) {
      EXPECT_EQ(list.RecordOf(row->gameObject()), next) << "consecutive words, each once";
      seen[next++] = row->label->text;
      EXPECT_EQ(row->toggle->isOn(), row->item == chosen);
    }
    EXPECT_LE(browser().wordContainer->childCount(), static_cast<int>(allowed));
    if (v <= 0.0f) break;
  }
  std::multiset<std::string> shown;
  for (const auto& [record, text] : seen) shown.insert(text);
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(list.selected(), 2u);
  EXPECT_EQ(PlayingUrl(), playing) << "scrolling chooses nothing";
}

}  // namespace
}  // namespace wp::learning_test
