// What the pack scene's screens show after the user's own moves, on a generated pack: the stage
// after every mode change, word change and stop; the exercise keeping the answer hidden; the home
// screen's letter; empty lists; a filter in force; the small behaviours at work.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/media/MediaFiles.h"
#include "engine/core/EventSystem.h"
#include "engine/core/Input.h"
#include "engine/ui/Builders.h"
#include "engine/ui/Dropdown.h"
#include "screens/learning/ChoiceTile.h"
#include "screens/learning/HoverLabel.h"
#include "screens/learning/ScrollSensitivity.h"
#include "screens/learning/SmallBehaviourWiring.h"
#include "tests/screens/learning/LearningFixture.h"

namespace wp::learning_test {
namespace {

class PackSceneBehaviourTest : public LearningTest {
 protected:
  static testdata::PackSpec StageSpec() {
    testdata::PackSpec spec = PlainSpec({"a", "b", "c"}, 2);  // "c" has no words
    spec.videoSource = Fixture("clip_h264.mp4");
    return spec;
  }
  engine::GameObject* stagePicture() { return screens.media->pictureImage->gameObject(); }
  void ChooseMode(WordMediaMode mode) {
    screens.modeToggles[static_cast<size_t>(mode)]->SetIsOn(true);
    h.Step();
  }
  // The picture file of the word shown, as the media files read it.
  std::shared_ptr<engine::Sprite> StoredPicture() {
    const WordEntry& word = *screens.lookup->currentEntry;
    return MediaFiles::LoadSprite(PackPaths::Instance()->GetWordMediaPath(word.pictureFile));
  }
  std::string StoredVideo() {
    return *PackPaths::Instance()->GetWordMediaPath(screens.lookup->currentEntry->videoFile);
  }
  // The word card's picture is the stored picture file's.
  bool CardShowsTheWordsPicture() {
    const engine::Image& image = *screens.lookup->pictureImage;
    return image.gameObject()->activeInHierarchy() && image.sprite &&
           image.sprite->texture()->pixels() == StoredPicture()->texture()->pixels();
  }
  // The stage's video panel shows the stored picture file in its place.
  bool StageShowsTheWordsPicture() {
    const VideoPanel& video = *screens.stageVideo;
    return video.state() == VideoPanelState::Picture && video.isShown() && video.rawImage->texture &&
           video.rawImage->texture->pixels() == StoredPicture()->texture()->pixels();
  }
  void PressButton(const std::string& name) {
    engine::GameObject* object = engine::World::Get().Find(name);
    ASSERT_NE(object, nullptr) << name;
    object->GetComponent<engine::Button>()->Press();
    h.Step();
  }
};

// The practise card over the stage, opened by its own control.
class PractiseTest : public PackSceneBehaviourTest {};

TEST_F(PackSceneBehaviourTest, TheStageShowsOnlyWhatTheChosenModeShowsForTheCurrentWord) {
  LoadPackScene(StageSpec());
  h.Type("a");
  ChooseMode(WordMediaMode::Picture);
  ASSERT_TRUE(stagePicture()->activeSelf());
  EXPECT_EQ(screens.media->pictureImage->sprite->texture()->pixels(), StoredPicture()->texture()->pixels());

  // Video after picture: the picture goes, also when the next word comes before any spelling.
  ChooseMode(WordMediaMode::FirstVideo);
  EXPECT_FALSE(stagePicture()->activeSelf());
  h.Type("b");
  EXPECT_FALSE(stagePicture()->activeSelf()) << "no picture of the old word over the new word's video";
  EXPECT_EQ(screens.stageVideo->videoPlayer->url,
            *PackPaths::Instance()->GetWordMediaPath(screens.lookup->currentEntry->videoFile));

  // The picture mode shows the new word's picture after a word change.
  ChooseMode(WordMediaMode::Picture);
  h.Type("a");
  ASSERT_TRUE(stagePicture()->activeSelf());
  EXPECT_EQ(screens.media->pictureImage->sprite->texture()->pixels(), StoredPicture()->texture()->pixels());
  PressButton("Stop");
  EXPECT_FALSE(stagePicture()->activeSelf()) << "the picture mode's image goes";
  EXPECT_TRUE(StageShowsTheWordsPicture()) << "stop leaves the word's picture, not an empty stage";

  ChooseMode(WordMediaMode::SecondVideo);
  EXPECT_FALSE(stagePicture()->activeSelf());
}

TEST_F(PractiseTest, PractiseKeepsThePictureAndTheSpokenWordAndHidesWhatWritesTheWord) {
  LoadPackScene(StageSpec());
  EXPECT_FALSE(screens.practiseButton->interactable()) << "no word yet";
  screens.practiseButton->Press();  // a press on the greyed control opens nothing
  h.Step();
  EXPECT_FALSE(screens.exercise.exercise->gameObject()->activeInHierarchy());
  h.Type("b");
  ASSERT_TRUE(screens.practiseButton->interactable());
  ChooseMode(WordMediaMode::LetterPictures);  // the spelling writes the word: it must not run
  engine::GameObject* word = screens.lookup->wordLabel->gameObject();
  engine::GameObject* hint = engine::World::Get().Find("Hint");
  ASSERT_NE(hint, nullptr);

  screens.practiseButton->Press();
  h.Step();
  MissingLetterExercise& exercise = *screens.exercise.exercise;
  ASSERT_TRUE(exercise.gameObject()->activeInHierarchy());
  EXPECT_FALSE(word->activeSelf()) << "the card's text would give the answer away";
  EXPECT_FALSE(hint->activeSelf());
  EXPECT_TRUE(CardShowsTheWordsPicture()) << "the picture is the clue";
  EXPECT_FALSE(stagePicture()->activeSelf()) << "no spelling on the stage";
  EXPECT_EQ(screens.stageVideo->videoPlayer->url, StoredVideo()) << "the first video plays: the thing and its sound";
  h.StepUntil([&] { return screens.stageVideo->state() == VideoPanelState::Video; });
  EXPECT_EQ(screens.stageVideo->state(), VideoPanelState::Video);
  h.Advance(3.0);
  EXPECT_FALSE(stagePicture()->activeSelf()) << "the spelling did not start later either";

  // Wrong and right answers each have their own look.
  const std::string answer(1, static_cast<char>(exercise.word.front() - 'a' + 'A'));
  h.Type(exercise.word.front() == 'a' ? "B" : "A");
  ASSERT_TRUE(exercise.feedbackPanel->activeSelf());
  const auto oneOf = [](const std::string& text, const char* kind) {
    for (int i = 1; i <= 3; ++i) {
      if (text.find(Shows((std::string(kind) + std::to_string(i)).c_str())) != std::string::npos) return true;
    }
    return false;
  };
  const engine::Color wrongFill = exercise.feedbackImage->color;
  const engine::Color wrongText = exercise.feedbackLabel->color;
  EXPECT_TRUE(oneOf(exercise.feedbackLabel->text, "wrongAnswer")) << exercise.feedbackLabel->text;
  h.Type(answer);
  ASSERT_TRUE(exercise.IsComplete());
  EXPECT_TRUE(oneOf(exercise.feedbackLabel->text, "rightAnswer")) << exercise.feedbackLabel->text;
  EXPECT_NE(exercise.feedbackImage->color, wrongFill);
  EXPECT_NE(exercise.feedbackLabel->color, wrongText);
  // Red for a wrong letter, green for the right one.
  EXPECT_GT(wrongFill.r, wrongFill.g);
  EXPECT_GT(exercise.feedbackImage->color.g, exercise.feedbackImage->color.r);

  screens.exercise.closeButton->Press();
  h.Step();
  EXPECT_TRUE(word->activeSelf());
  EXPECT_TRUE(hint->activeSelf());
  EXPECT_TRUE(stagePicture()->activeSelf()) << "the chosen mode (the spelling) runs again";
}

TEST_F(PractiseTest, ASolvedRoundOffersAnotherWordAndNextLetterShowsOnlyWhereItActs) {
  LoadPackScene(PlainSpec({"a", "b", "c"}, 6));
  h.Type("a");
  screens.practiseButton->Press();
  h.Step();
  MissingLetterExercise& exercise = *screens.exercise.exercise;
  engine::GameObject* another = screens.exercise.nextWordButton->gameObject();
  engine::GameObject* reveal = screens.exercise.revealButton->gameObject();
  struct Case {
    LetterHideMode mode;
    bool revealShown;
  };
  for (const Case& c :
       {Case{LetterHideMode::FirstLetter, false}, Case{LetterHideMode::RandomLetter, false},
        Case{LetterHideMode::WholeWordInOrder, false}, Case{LetterHideMode::RevealLetterByLetter, true}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    screens.exercise.modeToggles[static_cast<size_t>(c.mode)]->SetIsOn(true);
    h.Step();
    EXPECT_EQ(reveal->activeInHierarchy(), c.revealShown);
    EXPECT_FALSE(another->activeInHierarchy()) << "a round runs";
  }

  // Solved by revealing every letter: the reveal control gives way to another word.
  const std::string first = exercise.word;
  for (size_t i = 0; i < first.size(); ++i) h.Press(engine::KeyCode::Space);
  ASSERT_TRUE(exercise.IsComplete());
  EXPECT_FALSE(reveal->activeInHierarchy());
  ASSERT_TRUE(another->activeInHierarchy());
  screens.exercise.nextWordButton->Press();
  h.Step();
  EXPECT_TRUE(exercise.gameObject()->activeInHierarchy()) << "still practising";
  EXPECT_NE(exercise.word, first) << "another word of the pack";
  EXPECT_NE(std::find(pack.wordTexts.begin(), pack.wordTexts.end(), exercise.word), pack.wordTexts.end());
  EXPECT_EQ(screens.lookup->currentEntry->text, exercise.word);
  EXPECT_FALSE(exercise.IsComplete()) << "a new round, all blanks";
  EXPECT_FALSE(another->activeInHierarchy());

  // Solved by three wrong letters: the solution shows, and another word is offered too.
  screens.exercise.modeToggles[static_cast<size_t>(LetterHideMode::FirstLetter)]->SetIsOn(true);
  h.Step();
  const char wrong = exercise.word.front() == 'z' ? 'Y' : 'Z';
  for (int i = 0; i < 3; ++i) h.Type(std::string(1, wrong));
  ASSERT_TRUE(exercise.IsComplete());
  EXPECT_EQ(exercise.feedbackLabel->text, Shows("solution"));
  EXPECT_TRUE(another->activeInHierarchy());
}

TEST_F(PackSceneBehaviourTest, OpeningAPackShowsItsHomeScreen) {
  LoadPackScene(StageSpec(), Page::Home);
  ASSERT_EQ(screens.tabs.size(), screens.pages.size());
  for (size_t i = 0; i < screens.pages.size(); ++i) {
    const bool home = i == PackScreens::kHomeTab;
    EXPECT_EQ(screens.pages[i]->activeSelf(), home) << screens.pages[i]->name();
    EXPECT_EQ(screens.tabs[i]->isOn(), home) << screens.pages[i]->name();
  }
  // The letter its hint asks for leads to the look-up with a word of that letter.
  h.Type("b");
  h.Step();
  EXPECT_TRUE(screens.tabs[PackScreens::kLookupTab]->isOn());
  ASSERT_NE(screens.lookup->currentEntry, nullptr);
  EXPECT_EQ(screens.lookup->currentEntry->text->front(), 'b');
}

TEST_F(PackSceneBehaviourTest, StopAndTheEndOfTheSpellingLeaveTheWordsPictureOnTheStage) {
  LoadPackScene(StageSpec());
  h.Type("a");
  // Stop, from a playing video.
  h.StepUntil([&] { return screens.stageVideo->state() == VideoPanelState::Video; });
  PressButton("Stop");
  EXPECT_FALSE(screens.stageVideo->videoPlayer->isPlaying());
  EXPECT_TRUE(StageShowsTheWordsPicture());
  // Replay after stop plays the word's video again.
  ASSERT_TRUE(screens.replayButton->interactable());
  screens.replayButton->Press();
  h.StepUntil([&] { return screens.stageVideo->state() == VideoPanelState::Video; });
  EXPECT_EQ(screens.stageVideo->state(), VideoPanelState::Video);
  EXPECT_EQ(screens.stageVideo->videoPlayer->url, StoredVideo());
  // The spelling's last letter, after its time.
  ChooseMode(WordMediaMode::LetterPictures);
  EXPECT_FALSE(StageShowsTheWordsPicture()) << "the spelling runs";
  h.Advance(static_cast<double>(screens.lookup->currentEntry->text->size()) * screens.media->secondsPerLetter + 0.5);
  EXPECT_FALSE(stagePicture()->activeSelf()) << "no letter left over";
  EXPECT_TRUE(StageShowsTheWordsPicture());
  EXPECT_FALSE(screens.replayButton->interactable()) << "no video to play again in the spelling mode";
}

TEST_F(PackSceneBehaviourTest, AVideoThatCannotPlayShowsTheWordsPicture) {
  testdata::PackSpec spec = StageSpec();
  spec.videoSource = Fixture("damaged.mp4");
  LoadPackScene(spec);
  h.Type("b");
  h.StepUntil([&] { return screens.stageVideo->state() == VideoPanelState::Picture; });
  EXPECT_TRUE(StageShowsTheWordsPicture()) << "not a blank panel";
  EXPECT_FALSE(screens.replayButton->interactable()) << "nothing to play again";
}

TEST_F(PackSceneBehaviourTest, ReplayPlaysTheVideoAgainFromItsStart) {
  LoadPackScene(StageSpec());
  EXPECT_FALSE(screens.replayButton->interactable()) << "no video yet";
  h.Type("a");
  VideoPanel& video = *screens.stageVideo;
  engine::VideoPlayer& player = *video.videoPlayer;
  // The stage plays a video once and holds it.
  h.StepUntil([&] { return video.state() == VideoPanelState::Video && !player.isPlaying(); });
  ASSERT_EQ(video.state(), VideoPanelState::Video);
  ASSERT_FALSE(player.isPlaying()) << "played once, not on a loop";
  ASSERT_TRUE(screens.replayButton->interactable());
  const auto before = video.renderTexture;
  // Shared with the handler, which the panel still calls when the scene goes.
  auto seen = std::make_shared<std::vector<VideoPanelState>>();
  video.stateChanged.AddListener(&video, [seen](VideoPanel* panel) { seen->push_back(panel->state()); });
  const std::vector<VideoPanelState>& states = *seen;
  screens.replayButton->Press();
  h.StepUntil([&] { return player.isPlaying(); });
  EXPECT_TRUE(player.isPlaying());
  EXPECT_EQ(player.url, StoredVideo()) << "the same file";
  EXPECT_LT(player.time(), 0.5) << "from its start";
  EXPECT_NE(video.renderTexture, before);
  h.StepUntil([&] { return states.size() >= 2; });
  EXPECT_EQ(states, (std::vector<VideoPanelState>{VideoPanelState::Preparing, VideoPanelState::Video}));
  EXPECT_TRUE(screens.replayButton->interactable());
}

TEST_F(PackSceneBehaviourTest, EnterOnAnUnknownTextSaysSoAndKeepsTheFocusInTheField) {
  LoadPackScene(StageSpec());
  h.Type("a");
  const WordPtr shown = screens.lookup->currentEntry;
  engine::TextInputField& field = *screens.lookup->inputField;
  field.Select();
  h.Type("zzz");
  h.Press(engine::KeyCode::Return);
  ASSERT_TRUE(screens.lookup->messagePanel->activeSelf());
  EXPECT_EQ(screens.lookup->messageLabel->text, Shows("noWord") + " (zzz)");
  EXPECT_TRUE(field.isFocused());
  EXPECT_EQ(field.text(), "zzz");
  // The next letters go on into the field, not to the letter look-up.
  h.Press(engine::KeyCode::Backspace);
  h.Press(engine::KeyCode::Backspace);
  h.Press(engine::KeyCode::Backspace);
  h.Type("b");
  EXPECT_EQ(field.text(), "b");
  EXPECT_EQ(screens.lookup->currentEntry, shown) << "no word of the letter b was fetched";
}

TEST_F(PackSceneBehaviourTest, ALetterWithoutWordsSaysSoInsteadOfAnEmptyList) {
  LoadPackScene(StageSpec());
  screens.tabs[PackScreens::kBrowseTab]->SetIsOn(true);
  h.Step(2);
  WordBrowserScreen& browser = *screens.words.browser;
  std::vector<ChoiceTile*> tiles;
  for (engine::GameObject* child : browser.choiceContainer->children())
    tiles.push_back(child->GetComponent<ChoiceTile>());
  ASSERT_EQ(tiles.size(), 3u);
  tiles[2]->toggle->SetIsOn(true);  // "C"
  h.Step();
  EXPECT_EQ(browser.wordContainer->childCount(), 0);
  ASSERT_TRUE(browser.noWordsLabel->gameObject()->activeSelf());
  EXPECT_EQ(browser.noWordsLabel->text, Shows("noWordsListed"));
  EXPECT_FALSE(browser.wordScroll->verticalScrollbar->gameObject()->activeSelf()) << "nothing to scroll";

  tiles[0]->toggle->SetIsOn(true);  // "A": one word, fewer than fit
  h.Step(2);
  EXPECT_EQ(browser.wordContainer->childCount(), 1);
  EXPECT_FALSE(browser.noWordsLabel->gameObject()->activeSelf());
  EXPECT_FALSE(browser.wordScroll->verticalScrollbar->gameObject()->activeSelf());
}

TEST_F(PackSceneBehaviourTest, AFilterInForceIsShownAndNamedByTheNoWordMessage) {
  LoadPackScene(StageSpec());
  engine::TextLabel& indicator = *screens.lookup->filterIndicator;
  EXPECT_FALSE(indicator.gameObject()->activeSelf());

  // Through the filter panel's own controls: letters on, only "A" chosen.
  screens.filterButton->Press();
  h.Step();
  screens.letterFilterSwitch->SetIsOn(true);
  PressButton("By letter none");
  WordFilterPanel& filter = *screens.filter;
  ASSERT_FALSE(filter.letterToggles.empty());
  filter.letterToggles.front()->SetIsOn(true);
  screens.filterCloseButton->Press();
  h.Step();
  ASSERT_TRUE(indicator.gameObject()->activeSelf());
  EXPECT_EQ(indicator.text, Shows("filterOn"));

  h.Type("b");  // left out by the filter
  ASSERT_TRUE(screens.lookup->messagePanel->activeSelf());
  EXPECT_NE(screens.lookup->messageLabel->text.find(Shows("filterMayHide")), std::string::npos)
      << screens.lookup->messageLabel->text;

  // Every letter chosen again: the filter leaves nothing out and the indicator goes.
  screens.filterButton->Press();
  h.Step();
  PressButton("By letter all");
  screens.filterCloseButton->Press();
  h.Step();
  EXPECT_FALSE(indicator.gameObject()->activeSelf());
}

TEST_F(PackSceneBehaviourTest, TheSmallBehavioursAreAttachedAndTakeEffect) {
  LoadPackScene(StageSpec());
  // Every scroll view scrolls with the list sensitivity.
  int scrollViews = 0;
  std::vector<engine::GameObject*> pending{screens.canvas->gameObject()};
  while (!pending.empty()) {
    engine::GameObject* object = pending.back();
    pending.pop_back();
    if (auto* scroll = object->GetComponent<engine::ScrollRect>()) {
      ++scrollViews;
      EXPECT_NE(object->GetComponent<ScrollSensitivity>(), nullptr) << object->name();
      EXPECT_FLOAT_EQ(scroll->scrollSensitivity, kListScrollSensitivity) << object->name();
    }
    for (engine::GameObject* child : object->children()) pending.push_back(child);
  }
  EXPECT_GE(scrollViews, 3);

  // A tile shows its hover label while the pointer is over it.
  screens.tabs[PackScreens::kBrowseTab]->SetIsOn(true);
  h.Step(2);
  engine::GameObject* tile = screens.words.browser->choiceContainer->GetChild(0);
  ASSERT_NE(tile, nullptr);
  auto* hover = tile->GetComponent<HoverLabel>();
  ASSERT_NE(hover, nullptr);
  engine::Input::FeedMouseMove(tile->GetComponent<engine::RectTransform>()->worldRect().center());
  h.Step(2);
  ASSERT_TRUE(hover->labelInstance);
  EXPECT_TRUE(hover->labelInstance->activeInHierarchy());
  EXPECT_EQ(hover->labelInstance->GetComponentInChildren<engine::TextLabel>(true)->text, Shows("tileHint"));
  engine::Input::FeedMouseMove({2, 2});
  h.Step(2);
  EXPECT_FALSE(hover->labelInstance->activeSelf());
}

TEST_F(PackSceneBehaviourTest, AnAttachedDropdownOpensWithTheChosenOptionInView) {
  Boot();
  engine::TextDropdown* dropdown = nullptr;
  {
    engine::BuildScope scope;
    engine::Canvas* canvas = engine::ui::MakeCanvas("Drop-down canvas");
    dropdown = engine::ui::MakeDropdown(canvas->gameObject(), "Letters");
    engine::ui::Rect(dropdown->gameObject())->Place({0, 0}, {100, 100}, {280, 44});
    std::vector<std::string> options;
    for (char c = 'a'; c <= 't'; ++c) options.emplace_back(1, c);  // 20, more than the list shows
    dropdown->AddOptions(options);
    AttachScrollAndDropdownBehaviours(canvas->gameObject());
  }
  h.Step();
  struct Case {
    int chosen;
    bool atTop;
    bool atBottom;
  };
  for (const Case& c : {Case{19, false, true}, Case{0, true, false}, Case{10, false, false}}) {
    SCOPED_TRACE(c.chosen);
    dropdown->SetValue(c.chosen);
    dropdown->Show();
    h.Step(3);
    engine::ScrollRect* list = dropdown->listScrollRect();
    ASSERT_NE(list, nullptr);
    const float position = list->verticalNormalizedPosition();
    EXPECT_EQ(position > 0.999f, c.atTop) << position;
    EXPECT_EQ(position < 0.001f, c.atBottom) << position;
    dropdown->Hide();
    h.Step();
  }
}

}  // namespace
}  // namespace wp::learning_test
