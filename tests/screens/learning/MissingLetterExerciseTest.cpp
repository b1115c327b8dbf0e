// The missing-letter exercise against a real generated pack: the data manager loads it as the pack
// manager does, the keyboard hub delivers typed letters, and a real lookup screen shows the words.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "content/data/DataManager.h"
#include "content/data/PackPaths.h"
#include "content/root/RootBuilder.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Builders.h"
#include "screens/learning/MissingLetterExercise.h"
#include "screens/learning/MissingLetterExerciseView.h"
#include "screens/learning/WordLookupScreen.h"
#include "tests/support/content/PackGenerator.h"
#include "tests/support/content/ScratchFolders.h"
#include "tests/support/engine/core/Harness.h"

namespace wp {
namespace {

using engine::LogLevel;

const std::vector<std::string> kWrong = {"Almost", "Try again", "Not that one"};
const std::vector<std::string> kRight = {"Well done", "Right", "Great"};
constexpr const char* kSolution = "The word is";
// The active blank as the label holds it (rich text), without its trailing space.
const std::string kActive = "<b><color=#3f72af>_</color></b>";

testdata::PackSpec ExerciseSpec() {
  testdata::PackSpec spec;
  // "o" is left out on purpose: its variant "ö" names a base letter the table lacks.
  spec.baseLetters = {"a", "c", "e", "l", "n", "s", "u", "z"};
  spec.variants = {{"á", "a"}, {"é", "e"}, {"ñ", "n"}, {"ö", "o"}};
  spec.words = 12;
  spec.texts = {{"wrongAnswer1", kWrong[0]}, {"wrongAnswer2", kWrong[1]}, {"wrongAnswer3", kWrong[2]},
                {"rightAnswer1", kRight[0]}, {"rightAnswer2", kRight[1]}, {"rightAnswer3", kRight[2]},
                {"solution", kSolution}};
  spec.pictures = testdata::FileMode::NamesOnly;
  return spec;
}

class MissingLetterExerciseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SceneManager::ClearRegistry();
    engine::SceneManager::Register("Boot", [] { BuildPersistentRoot(); });
    engine::SceneManager::Register("Exercise", [this] {
      engine::Canvas* canvas = engine::ui::MakeCanvas("Exercise canvas");
      engine::GameObject* screen = engine::GameObject::Create("Lookup screen", canvas->gameObject());
      lookup = screen->AddComponent<WordLookupScreen>();
      engine::GameObject* holder = engine::GameObject::Create("Exercise holder", canvas->gameObject());
      engine::ui::Rect(holder)->Place({0.5f, 0.5f}, {0, 0}, {760, 420});
      view = BuildMissingLetterExercise(holder, lookup);
    });
  }

  void Boot() { h.LoadScene("Boot"); }
  void InstallPack(const testdata::PackSpec& spec) {
    pack = testdata::GeneratePack(folders.dataPath(), spec);
    PackPaths::Instance()->activePackFolder = pack.folderName;
    DataManager::Instance()->InstallDatabase(pack.databasePath);
    ASSERT_TRUE(DataManager::Instance()->IsReady()) << h.log.Dump();
  }
  // Data ready, exercise scene built and its card shown (and started).
  void Open(const testdata::PackSpec& spec = ExerciseSpec()) {
    Boot();
    InstallPack(spec);
    h.LoadScene("Exercise");
    SetMissingLetterExerciseShown(*view.exercise, true);
    h.Step();
  }
  MissingLetterExercise& ex() { return *view.exercise; }

  // Shows a word on the lookup screen (which starts a round).
  void ShowWord(const std::string& text) {
    auto word = std::make_shared<WordEntry>();
    word->text = text;
    lookup->ShowEntry(word);
  }
  std::string Shown() const { return view.exercise->wordLabel->shownText(); }
  std::string Raw() const { return view.exercise->wordLabel->text; }
  std::string Feedback() const { return view.exercise->feedbackLabel->text; }
  bool FeedbackShown() const { return view.exercise->feedbackPanel->activeSelf(); }
  static bool In(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
  }

  testdata::ScratchFolders folders;
  engine::testkit::Harness h;
  testdata::GeneratedPack pack;
  WordLookupScreen* lookup = nullptr;
  MissingLetterExerciseView view;
};

TEST_F(MissingLetterExerciseTest, FirstLetterIsFilledByEitherCase) {
  Open();
  for (const char* key : {"C", "c"}) {
    SCOPED_TRACE(key);
    ShowWord("Casa");  // a new round each time
    EXPECT_EQ(ex().word, "casa");
    EXPECT_EQ(Raw(), kActive + " a s a");
    EXPECT_EQ(Shown(), "_ a s a");
    EXPECT_FALSE(FeedbackShown());
    h.log.Clear();

    h.Type(key);
    EXPECT_EQ(Shown(), "c a s a");
    EXPECT_TRUE(ex().IsComplete());
    EXPECT_TRUE(FeedbackShown());
    EXPECT_TRUE(In(kRight, Feedback())) << Feedback();
    EXPECT_EQ(h.log.Count(LogLevel::Info, "right letter"), 1);
    // The lookup screen is busy while the card is up: the typed letter kept the word.
    EXPECT_EQ(lookup->CurrentEntry()->text, "Casa");
  }
}

TEST_F(MissingLetterExerciseTest, ThreeWrongLettersShowTheSolutionAndEndTheRound) {
  Open();
  ShowWord("casa");
  h.log.Clear();
  h.Type("x");
  EXPECT_TRUE(In(kWrong, Feedback())) << Feedback();
  EXPECT_EQ(Shown(), "_ a s a");
  h.Type("e");
  EXPECT_TRUE(In(kWrong, Feedback())) << Feedback();
  h.Type("s");  // a letter of the word, but not the hidden one
  EXPECT_EQ(Feedback(), kSolution);
  EXPECT_TRUE(FeedbackShown());
  EXPECT_EQ(Shown(), "c a s a");
  for (int tries = 1; tries <= 3; ++tries) {
    EXPECT_EQ(h.log.Count(LogLevel::Info, "try " + std::to_string(tries) + " of 3"), 1) << h.log.Dump();
  }

  h.Type("c");  // ignored: the round is over
  EXPECT_EQ(Feedback(), kSolution);
  EXPECT_EQ(ex().wrongTries, 3);
  EXPECT_EQ(h.log.Count(LogLevel::Info, "right letter"), 0);
}

TEST_F(MissingLetterExerciseTest, RandomLetterHidesOneDrawnIndexAndSetModeDrawsAgain) {
  Open();
  ShowWord("cascanueces");
  std::set<int> drawn;
  for (int round = 0; round < 12; ++round) {
    ex().SetMode(1);  // the same mode again: a new round
    const int hidden = ex().hiddenIndex;
    ASSERT_GE(hidden, 0);
    ASSERT_LT(hidden, 11);
    drawn.insert(hidden);
    std::vector<std::string> expected = {"c", "a", "s", "c", "a", "n", "u", "e", "c", "e", "s"};
    expected[static_cast<size_t>(hidden)] = "_";
    EXPECT_EQ(ex().shownLetters, expected);
  }
  EXPECT_GT(drawn.size(), 3u);

  const char32_t missing = U"cascanueces"[static_cast<size_t>(ex().hiddenIndex)];
  ex().OnLetterTyped(missing);
  EXPECT_TRUE(ex().IsComplete());
  EXPECT_EQ(Shown(), "c a s c a n u e c e s");
}

TEST_F(MissingLetterExerciseTest, InOrderModeCountsWrongTriesPerLetter) {
  Open();
  view.modeToggles[2]->SetIsOn(true);
  ASSERT_EQ(ex().mode, 2);
  ShowWord("sal");
  EXPECT_EQ(Raw(), kActive + " _ _");
  h.Type("x");
  h.Type("y");
  h.Type("s");
  EXPECT_TRUE(In(kRight, Feedback()));
  EXPECT_EQ(ex().nextIndex, 1);
  EXPECT_EQ(ex().wrongTries, 0);
  EXPECT_EQ(Raw(), "s " + kActive + " _");
  h.Type("x");
  h.Type("y");
  EXPECT_TRUE(In(kWrong, Feedback()));
  EXPECT_EQ(Shown(), "s _ _");
  h.Type("a");
  h.Type("l");
  EXPECT_TRUE(ex().IsComplete());
  EXPECT_EQ(Shown(), "s a l");
  EXPECT_NE(Feedback(), kSolution);
}

TEST_F(MissingLetterExerciseTest, InOrderModeCannotTypeASpaceSoTheSolutionComes) {
  Open();
  ex().SetMode(2);
  ShowWord("la sal");
  h.Type("la");
  EXPECT_EQ(ex().nextIndex, 2);
  h.Type(" ");  // not a letter: the hub raises nothing
  EXPECT_EQ(ex().wrongTries, 0);
  h.Type("s");
  h.Type("a");
  EXPECT_TRUE(In(kWrong, Feedback()));
  h.Type("l");
  EXPECT_EQ(Feedback(), kSolution);
  EXPECT_EQ(ex().shownLetters, (std::vector<std::string>{"l", "a", " ", "s", "a", "l"}));
}

TEST_F(MissingLetterExerciseTest, RevealModeShowsOneCharacterPerSpacePress) {
  Open();
  ex().SetMode(3);
  ShowWord("luz");
  EXPECT_EQ(Shown(), "_ _ _");
  h.Type("l");  // typed letters change nothing in this mode
  EXPECT_EQ(Shown(), "_ _ _");
  EXPECT_FALSE(FeedbackShown());
  h.log.Clear();
  h.Press(engine::KeyCode::Space);
  EXPECT_EQ(Raw(), "l " + kActive + " _");
  h.Press(engine::KeyCode::Space);
  h.Press(engine::KeyCode::Space);
  EXPECT_EQ(Shown(), "l u z");
  EXPECT_EQ(h.log.Count(LogLevel::Info, "word complete"), 1);
  h.Press(engine::KeyCode::Space);
  EXPECT_EQ(ex().nextIndex, 3);
  EXPECT_EQ(h.log.Count(LogLevel::Info, "word complete"), 1);
}

TEST_F(MissingLetterExerciseTest, RevealControlWorksInEveryMode) {
  Open();
  ShowWord("sal");  // mode 0
  view.revealButton->onClick.Invoke();
  EXPECT_TRUE(ex().IsComplete());
  EXPECT_EQ(Shown(), "s a l");
  h.Press(engine::KeyCode::Space);  // the key reveals in mode 3 only
  EXPECT_EQ(ex().nextIndex, 1);

  // A hidden letter past the first: one press shows it, as the shown letters are passed over.
  ex().SetMode(1);
  for (int round = 0; round < 100 && ex().hiddenIndex < 1; ++round) ex().NewRound();
  ASSERT_GE(ex().hiddenIndex, 1);
  view.revealButton->onClick.Invoke();
  EXPECT_TRUE(ex().IsComplete());
  EXPECT_EQ(Shown(), "s a l");

  // In order: the control and typed letters take turns on the same blanks.
  ex().SetMode(2);
  h.Type("s");
  view.revealButton->onClick.Invoke();
  EXPECT_EQ(Raw(), "s a " + kActive);
}

struct AccentCase {
  const char* word;
  const char* typed;
  bool right;
};

TEST_F(MissingLetterExerciseTest, BaseLettersCountForTheirVariants) {
  const AccentCase cases[] = {
      {"ñu", "n", true},   {"ñu", "N", true},  {"ñu", "ñ", true},  {"Ñu", "Ñ", true},
      {"élan", "e", true}, {"ñu", "u", false}, {"nu", "ñ", false},  // a variant does not stand for its base
      {"öl", "o", false},                                           // the base letter "o" is not in the table
      {"öl", "ö", true},
  };
  Open();
  for (const AccentCase& c : cases) {
    SCOPED_TRACE(std::string(c.word) + " / " + c.typed);
    ShowWord(c.word);
    h.Type(c.typed);
    EXPECT_EQ(ex().IsComplete(), c.right);
    EXPECT_EQ(ex().wrongTries, c.right ? 0 : 1);
  }
}

TEST_F(MissingLetterExerciseTest, FeedbackNeverRepeatsWhileTheTextsDiffer) {
  Open();
  ex().SetMode(2);
  ShowWord("cascanueces");
  std::string previous = Feedback();
  for (const char* letter : {"c", "a", "s", "c", "a", "n", "u", "e", "c", "e", "s"}) {
    h.Type(letter);
    EXPECT_TRUE(In(kRight, Feedback()));
    EXPECT_NE(Feedback(), previous);
    previous = Feedback();
  }
  EXPECT_TRUE(ex().IsComplete());

  // A new round hides the strip but keeps its text, so the next feedback avoids it as well.
  ShowWord("sal");
  EXPECT_FALSE(FeedbackShown());
  EXPECT_EQ(Feedback(), previous);
  h.Type("s");
  EXPECT_NE(Feedback(), previous);

  // Every text equal to the shown one: the redraw still ends.
  ex().rightTexts = {"Same", "Same", "Same"};
  ex().feedbackLabel->text = "Same";
  ex().ShowFeedback(true);
  EXPECT_EQ(Feedback(), "Same");
}

TEST_F(MissingLetterExerciseTest, EmptyAndOneLetterWords) {
  Open();
  ShowWord("");
  EXPECT_EQ(Raw(), "");
  EXPECT_EQ(ex().hiddenIndex, -1);
  EXPECT_TRUE(ex().IsComplete());
  h.Type("a");
  EXPECT_EQ(ex().wrongTries, 0);
  EXPECT_FALSE(FeedbackShown());
  for (int mode : {1, 2, 3}) {
    ex().SetMode(mode);
    ex().RevealNextLetter();
    EXPECT_EQ(Raw(), "");
  }

  ex().SetMode(0);
  ShowWord("a");
  EXPECT_EQ(Raw(), kActive);
  h.Type("a");
  EXPECT_EQ(Raw(), "a");
  ex().SetMode(1);
  EXPECT_EQ(ex().hiddenIndex, 0);
  ex().SetMode(3);
  h.Press(engine::KeyCode::Space);
  EXPECT_EQ(Raw(), "a");
  EXPECT_EQ(h.log.Count(LogLevel::Error), 0) << h.log.Dump();
}

TEST_F(MissingLetterExerciseTest, UnsupportedModeIsReportedAndHidesNothing) {
  Open();
  ShowWord("sal");
  h.log.Clear();
  ex().SetMode(7);
  EXPECT_EQ(h.log.Count(LogLevel::Error, "7"), 1);
  EXPECT_EQ(Shown(), "s a l");
  h.Type("x");
  EXPECT_EQ(ex().wrongTries, 0);
}

TEST_F(MissingLetterExerciseTest, NoCurrentWordKeepsThePreviousRound) {
  Open();  // enabling started a round without a word
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "no word to practise"), 1);
  ex().NewRound();
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "no word to practise"), 2);
  EXPECT_TRUE(ex().shownLetters.empty());
  h.Type("a");
  EXPECT_EQ(ex().wrongTries, 0);
}

TEST_F(MissingLetterExerciseTest, HiddenCardStillFollowsTheLookupScreenButIgnoresLetters) {
  Open();
  ShowWord("sal");
  view.closeButton->onClick.Invoke();
  EXPECT_FALSE(view.root->activeSelf());
  EXPECT_FALSE(lookup->isBusy);

  ShowWord("luz");  // a new round while hidden
  EXPECT_EQ(ex().word, "luz");
  lookup->SetBusy(true);  // keep the lookup screen from fetching words for the letters below
  h.Type("l");
  EXPECT_EQ(Shown(), "_ u z");

  SetMissingLetterExerciseShown(ex(), true);
  EXPECT_TRUE(lookup->isBusy);
  h.Type("l");
  EXPECT_EQ(Shown(), "l u z");
}

TEST_F(MissingLetterExerciseTest, TextsAndLettersAreTakenOnceAtTheFirstReadyEvent) {
  Boot();
  h.LoadScene("Exercise");
  SetMissingLetterExerciseShown(*view.exercise, true);
  h.Step();  // started before any pack is loaded
  EXPECT_TRUE(ex().rightTexts.empty());
  EXPECT_TRUE(ex().letters.empty());
  // No database is open yet: make the word current without the lookup screen's queries.
  lookup->currentEntry = std::make_shared<WordEntry>();
  lookup->currentEntry->text = "ñu";
  ex().NewRound();
  h.Type("n");
  EXPECT_EQ(ex().wrongTries, 1);  // no letter table yet
  EXPECT_FALSE(FeedbackShown());  // and no texts to show

  testdata::PackSpec spec = ExerciseSpec();
  spec.texts = {{"rightAnswer1", "Yes"}};  // the other keys are missing: they show themselves
  InstallPack(spec);
  EXPECT_EQ(ex().rightTexts, (std::vector<std::string>{"Yes", "rightAnswer2", "rightAnswer3"}));
  EXPECT_EQ(ex().wrongTexts, (std::vector<std::string>{"wrongAnswer1", "wrongAnswer2", "wrongAnswer3"}));
  EXPECT_EQ(ex().solutionText, "solution");
  EXPECT_TRUE(ex().letters.Contains("ñ"));

  DataManager::Instance()->LoadAll();  // a reload renews nothing
  EXPECT_EQ(ex().rightTexts.size(), 3u);
  ShowWord("ñu");
  h.Type("N");
  EXPECT_TRUE(ex().IsComplete());
}

}  // namespace
}  // namespace wp

namespace wp {
namespace {

// A Devanagari conjunct (क्ष: ka, virama, ssa) and an "é" written as "e" plus a combining accent
// are one letter each: one blank, filled once the whole letter is typed, in either form.
TEST_F(MissingLetterExerciseTest, AConjunctAndADecomposedAccentAreOneLetterEach) {
  const std::string conjunct = "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7";  // क्ष
  const std::string ma = "\xE0\xA4\xAE\xE0\xA4\xBE";                    // मा
  const std::string decomposed = "e\xCC\x81";                           // e + U+0301
  testdata::PackSpec spec = ExerciseSpec();
  spec.variants.clear();  // no base-letter stand-ins: "e" alone is not "é" here
  spec.wordTexts = {conjunct + ma, "caf" + decomposed};
  spec.words = 2;
  Open(spec);

  struct Case {
    const char* name;
    std::string word;
    int mode;
    std::vector<std::string> letters;  // as the exercise holds them
    std::vector<std::string> typed;    // pieces typed one frame each
    int feedbacksBeforeLast;           // feedback shown before the last piece
  };
  const std::vector<Case> cases = {
      {"conjunct first", conjunct + ma, 0, {conjunct, ma}, {"\xE0\xA4\x95", "\xE0\xA5\x8D", "\xE0\xA4\xB7"}, 0},
      {"decomposed accent typed whole",
       "caf" + decomposed,
       2,
       {"c", "a", "f", decomposed},
       {"c", "a", "f", "\xC3\xA9"},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ex().SetMode(c.mode);
    ShowWord(c.word);
    EXPECT_EQ(ex().shownLetters.size(), c.letters.size());
    const int rights = h.log.Count(LogLevel::Info, "right letter");
    for (std::size_t i = 0; i < c.typed.size(); ++i) {
      EXPECT_FALSE(ex().IsComplete()) << "before piece " << i;
      h.Type(c.typed[i]);
    }
    EXPECT_TRUE(ex().IsComplete()) << Shown();
    EXPECT_EQ(ex().wrongTries, 0);
    EXPECT_EQ(h.log.Count(LogLevel::Info, "right letter") - rights, c.feedbacksBeforeLast + 1);
    EXPECT_EQ(ex().shownLetters, c.letters);
  }
  // A wrong letter after the start of the conjunct is one wrong try, and the blank stays.
  ex().SetMode(0);
  ShowWord(conjunct + ma);
  h.Type("\xE0\xA4\x95");  // ka: the start of the conjunct
  h.Type("\xE0\xA4\x98");  // gha
  EXPECT_EQ(ex().wrongTries, 1);
  EXPECT_FALSE(ex().IsComplete());
}

}  // namespace
}  // namespace wp
