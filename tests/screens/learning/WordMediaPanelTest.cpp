/*
 * Tests how the learning screen's stage presents a word: as a video, as its picture, or spelled
 * letter by letter. A test loads a pack scene from a spec, hands a word to the lookup page or sets
 * a mode on the panel, and then advances the harness clock to moments where the stage should
 * change. What is on show is judged by the picture's active flag and one pixel of its sprite, and
 * by the video panel's state and the log. The timed checks depend on the sum of the advances
 * before them.
 */
#include <memory>
#include <string>

#include "content/media/MediaFiles.h"
#include "engine/io/Files.h"
#include "tests/screens/learning/LearningFixture.h"

namespace wp::learning_test {
namespace {

using engine::LogLevel;

class WordMediaPanelTest : public LearningTest {
 protected:
  WordMediaPanel& media() { return *screens.media; }
  engine::Image& picture() { return *media().pictureImage; }
  bool pictureShown() { return picture().gameObject()->activeSelf(); }
  bool blankShown() { return pictureShown() && picture().sprite == media().blankSprite; }
  // The colour of the letter's own picture file.
  std::uint32_t LetterColour(const std::string& letter) {
    const auto path = PackPaths::Instance()->GetLetterPicturePath(data().GetLetter(letter)->pictureFile);
    // Loads the file afresh, which gives a different sprite object from the one on show, so a
    // pixel is compared instead. Letters can be told apart only if their pictures differ at (0,
    // 0).
    return MediaFiles::LoadSprite(path)->texture()->GetPixel(0, 0);
  }
  // Ignores whether the picture is visible and gives 0 when it has no sprite, so a test that cares
  // about visibility also checks pictureShown().
  std::uint32_t ShownColour() { return picture().sprite ? picture().sprite->texture()->GetPixel(0, 0) : 0; }
  WordPtr MakeWord(const std::string& text) {
    auto word = std::make_shared<WordEntry>();
    word->text = text;
    return word;
  }
  // Writes the mode field directly instead of calling SetMode, so the spelling starts with
  // ShowEntry and the advances that follow count from there.
  void Spell(const std::string& text) {
    media().mode = static_cast<int>(WordMediaMode::LetterPictures);
    screens.lookup->ShowEntry(MakeWord(text));
  }
};

// Each character gets one second, the space included: a is checked at 0.5 s, the blank at 1.5 s
// and b at 2.5 s. The checks at 2.9 s and 3.1 s bracket the end at 3 s.
TEST_F(WordMediaPanelTest, TheSpellingOfABShowsALetterABlankAndBThenHidesAfterThreeSeconds) {
  LoadPackScene(PlainSpec({"a", "b"}, 4));
  Spell("a b");
  h.Advance(0.5);
  ASSERT_TRUE(pictureShown());
  EXPECT_EQ(ShownColour(), LetterColour("a"));
  h.Advance(1.0);
  EXPECT_TRUE(blankShown());
  h.Advance(1.0);
  EXPECT_TRUE(pictureShown());
  EXPECT_EQ(ShownColour(), LetterColour("b"));
  h.Advance(0.4);
  EXPECT_TRUE(pictureShown());
  h.Advance(0.2);
  EXPECT_FALSE(pictureShown());
  EXPECT_EQ(h.log.Count(LogLevel::Error), 0) << h.log.Dump();
}

// With its own file the second a is a newly loaded sprite and follows directly, 2.0 s in all.
// Without the file both letters get the one shared default sprite, so a blank from 1.0 to 1.2 s
// separates them and the total grows to 2.2 s.
TEST_F(WordMediaPanelTest, ARepeatedLetterBlanksForAFifthOfASecondOnlyWhenItIsTheSameSprite) {
  struct Case {
    const char* name;
    bool deletePicture;
    double lasts;
  };
  for (const Case& c : {Case{"own picture", false, 2.0}, Case{"default picture", true, 2.2}}) {
    SCOPED_TRACE(c.name);
    LoadPackScene(PlainSpec({"a", "b"}, 4));
    if (c.deletePicture) {
      const auto path = PackPaths::Instance()->GetLetterPicturePath(data().GetLetter("a")->pictureFile);
      ASSERT_TRUE(engine::File::Delete(*path));
    }
    Spell("aa");
    h.Advance(0.5);
    const auto first = picture().sprite;
    ASSERT_TRUE(pictureShown());
    h.Advance(0.6);  // 1.1 s
    if (c.deletePicture) {
      EXPECT_EQ(first, MediaFiles::DefaultSprite());
      EXPECT_TRUE(blankShown());
      h.Advance(0.2);
      EXPECT_EQ(picture().sprite, first);
    } else {
      EXPECT_TRUE(pictureShown());
      EXPECT_NE(picture().sprite, first) << "a fresh load is another sprite";
      EXPECT_FALSE(blankShown());
    }
    const double elapsed = c.deletePicture ? 1.3 : 1.1;
    // Stops 0.1 s before the expected end: 2.0 - 0.1 - 1.1 is 0.8, reaching 1.9 s, and 2.2 - 0.1 -
    // 1.3 is also 0.8, reaching 2.1 s. The next 0.2 s crosses the end.
    h.Advance(c.lasts - 0.1 - elapsed);
    EXPECT_TRUE(pictureShown());
    h.Advance(0.2);
    EXPECT_FALSE(pictureShown());
    h.LoadScene("Boot");
  }
}

// A Devanagari conjunct (ka, virama, ssa) and an "é" written as "e" plus a combining accent are one
// letter each: two pictures, the accented one found under the table's composed "é".
TEST_F(WordMediaPanelTest, AConjunctAndADecomposedAccentAreSpelledAsOneLetterEach) {
  const std::string conjunct = "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7";
  LoadPackScene(PlainSpec({conjunct, "\xC3\xA9"}, 4));
  // The text holds five code points, so a split by code point would run for five seconds instead
  // of two and look up pieces that the table does not hold.
  Spell(conjunct + "e\xCC\x81");
  h.Advance(0.5);
  ASSERT_TRUE(pictureShown());
  EXPECT_EQ(ShownColour(), LetterColour(conjunct));
  h.Advance(1.0);
  ASSERT_TRUE(pictureShown());
  EXPECT_EQ(ShownColour(), LetterColour("\xC3\xA9"));
  h.Advance(0.7);  // two letters take two seconds
  EXPECT_FALSE(pictureShown());
  EXPECT_EQ(h.log.Count(LogLevel::Error), 0) << h.log.Dump();
}

TEST_F(WordMediaPanelTest, ACharacterMissingFromTheLetterTableShowsTheBlankAndLogsOneError) {
  LoadPackScene(PlainSpec({"a", "b"}, 4));
  Spell("aqb");
  // The missing q keeps its one-second slot, so it is on at 1.5 s and b still comes at 2.5 s.
  h.Advance(1.5);
  EXPECT_TRUE(blankShown());
  EXPECT_EQ(h.log.Count(LogLevel::Error, "'q'"), 1) << h.log.Dump();
  h.Advance(1.0);
  EXPECT_EQ(ShownColour(), LetterColour("b"));
}

TEST_F(WordMediaPanelTest, ModeSwitchesStopWhatRunsAndShowTheNewMedia) {
  testdata::PackSpec spec = PlainSpec({"a", "b"}, 4);
  spec.secondVideoEvery = 0;
  spec.videoSource = Fixture("clip_h264.mp4");
  LoadPackScene(spec);
  const WordPtr word = data().words[1];  // "baa"
  screens.lookup->ShowEntry(word);       // mode 0: the first video
  h.StepUntil([&] { return screens.stageVideo->isShown(); });
  EXPECT_TRUE(screens.stageVideo->isShown());

  // The same mode again changes nothing.
  h.log.Clear();
  media().SetMode(0);
  EXPECT_TRUE(screens.stageVideo->isShown());
  EXPECT_TRUE(h.log.entries().empty());

  // Spelling: the video stops, the letters come.
  screens.modeToggles[2]->SetIsOn(true);
  EXPECT_EQ(media().mode, 2);
  EXPECT_FALSE(screens.stageVideo->isShown());
  EXPECT_FALSE(screens.stageVideo->videoPlayer->isPlaying());
  h.Advance(0.5);
  EXPECT_EQ(ShownColour(), LetterColour("b"));
  media().SetMode(2);  // no restart: the second letter follows on time
  // This reaches 1.2 s of the spelling. Had the repeated mode restarted it at 0.5 s, only 0.7 s
  // would have passed and b would still be on show.
  h.Advance(0.7);
  EXPECT_EQ(ShownColour(), LetterColour("a"));

  // Picture: the word's own picture, the spelling stopped.
  media().SetMode(3);
  const auto wordPicture = MediaFiles::LoadSprite(PackPaths::Instance()->GetWordMediaPath(word->pictureFile));
  EXPECT_TRUE(pictureShown());
  EXPECT_EQ(ShownColour(), wordPicture->texture()->GetPixel(0, 0));
  // Runs past the moment at which the spelling of "baa" would have ended and hidden the picture.
  h.Advance(3.0);
  EXPECT_TRUE(pictureShown()) << "the stopped spelling never hides the picture";

  // Second video of a word without one: both warnings, and the word's picture in the video's place.
  h.log.Clear();
  media().SetMode(1);
  EXPECT_FALSE(pictureShown()) << "after a first spelling every change hides the picture";
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "no second video"), 1) << h.log.Dump();
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "no video file was given"), 1);
  EXPECT_EQ(screens.stageVideo->state(), VideoPanelState::Picture);
  ASSERT_TRUE(screens.stageVideo->isShown());
  EXPECT_EQ(screens.stageVideo->rawImage->texture->pixels(), wordPicture->texture()->pixels());

  h.log.Clear();
  media().SetMode(7);
  EXPECT_EQ(h.log.Count(LogLevel::Error, "unsupported mode"), 1);

  // Stop: the video stops.
  media().SetMode(0);
  h.StepUntil([&] { return screens.stageVideo->isShown(); });
  media().StopMedia();
  EXPECT_FALSE(screens.stageVideo->isShown());
  EXPECT_FALSE(screens.stageVideo->videoPlayer->isPlaying());
}

TEST_F(WordMediaPanelTest, BackOnTheLookupTabTheStageShowsTheCurrentWordAgainInItsMode) {
  testdata::PackSpec spec = PlainSpec({"a", "b"}, 4);
  spec.videoSource = Fixture("clip_h264.mp4");
  LoadPackScene(spec);
  const auto away = [&] {
    screens.tabs[PackScreens::kHomeTab]->SetIsOn(true);
    h.Step();
  };
  const auto back = [&] {
    screens.tabs[PackScreens::kLookupTab]->SetIsOn(true);
    h.Step();
  };
  // Before any word the lookup page comes back with an empty stage and no complaint.
  h.log.Clear();
  away();
  back();
  EXPECT_EQ(h.log.Count(LogLevel::Warning), 0) << h.log.Dump();
  EXPECT_FALSE(screens.stageVideo->isShown());
  EXPECT_FALSE(pictureShown());

  const WordPtr word = data().words[1];  // "baa"
  screens.lookup->ShowEntry(word);
  h.StepUntil([&] { return screens.stageVideo->isShown(); });
  away();
  EXPECT_FALSE(screens.stageVideo->videoPlayer->isPlaying());
  back();
  h.StepUntil([&] { return screens.stageVideo->isShown(); });
  EXPECT_TRUE(screens.stageVideo->isShown()) << "the first video plays again";
  EXPECT_EQ(screens.stageVideo->videoPlayer->url, *PackPaths::Instance()->GetWordMediaPath(word->videoFile));

  // The spelling mode starts the spelling again from the first letter.
  screens.modeToggles[2]->SetIsOn(true);
  // Leaves during the second letter. A spelling that merely carried on would stand near 1.7 s
  // after the later half second and still show a, so finding b there proves the restart.
  h.Advance(1.2);
  EXPECT_EQ(ShownColour(), LetterColour("a"));
  away();
  back();
  EXPECT_FALSE(screens.stageVideo->isShown());
  h.Advance(0.5);
  ASSERT_TRUE(pictureShown());
  EXPECT_EQ(ShownColour(), LetterColour("b"));
  EXPECT_EQ(h.log.Count(LogLevel::Error), 0) << h.log.Dump();
}

TEST_F(WordMediaPanelTest, WithoutAWordShowMediaOnlyWarns) {
  LoadPackScene(PlainSpec({"a", "b"}, 4));
  h.log.Clear();
  media().SetMode(3);
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "no word is shown"), 1);
  EXPECT_FALSE(pictureShown());
}

}  // namespace
}  // namespace wp::learning_test
