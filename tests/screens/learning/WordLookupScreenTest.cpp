/*
 * Drives the word look-up screen with typed letters, submitted text, suggestions and the random
 * control, and checks the shown entry, the messages, the input field and the log. A typed letter
 * goes through the keyboard hub to the screen, which searches the data, draws one of the hits and
 * shows it. The draws come from one shared random generator, so tests that predict a word seed it
 * directly before the call, since a draw in between would shift the sequence. In packs made with
 * PlainSpec, word i begins with letter i modulo the number of letters, which is how the hit counts
 * are known. Messages and suggestions disappear by time, which the tests move on with Advance.
 */
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "content/input/KeyboardLetterInput.h"
#include "engine/core/EventSystem.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/text/CodePoints.h"
#include "engine/text/Letters.h"
#include "tests/screens/learning/LearningFixture.h"

namespace wp::learning_test {
namespace {

using engine::LogLevel;

class WordLookupScreenTest : public LearningTest {
 protected:
  WordLookupScreen& lookup() { return *screens.lookup; }
  std::string shownText() {
    return lookup().currentEntry ? lookup().currentEntry->text.value_or("") : std::string("<none>");
  }
  // Log lines besides the keyboard hub's own line for each letter it raises.
  int LinesBesidesTheHubs() {
    int n = 0;
    // The hub logs a letter even when the screen ignores it, so the bare number of entries could
    // not be expected to be zero.
    for (const auto& e : h.log.entries()) n += e.message.find("Letter typed") == std::string::npos ? 1 : 0;
    return n;
  }
  std::vector<std::string> suggestionLabels() {
    std::vector<std::string> out;
    for (const auto& button : lookup().suggestionButtons) {
      // The list can hold references whose button is gone; those are skipped.
      if (button) out.push_back(button->GetComponentInChildren<engine::TextLabel>(true)->text);
    }
    return out;
  }
};

TEST_F(WordLookupScreenTest, ALetterWhileBusyOrWithInputDisabledChangesNothingAndLogsNothing) {
  LoadPackScene(PlainSpec({"a", "b"}, 8));
  struct Case {
    const char* name;
    std::function<void(WordLookupScreen&)> arrange;
  };
  const std::vector<Case> cases = {
      {"busy", [](WordLookupScreen& s) { s.SetBusy(true); }},
      {"input disabled", [](WordLookupScreen& s) { s.SetInputEnabled(false); }},
      {"filter panel open", [](WordLookupScreen& s) { s.OpenFilterPanel(); }},
  };
  int shown = 0;
  lookup().entryShown.AddListener([&shown] { ++shown; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange(lookup());
    h.Step();
    // Cleared after the arrangement, so that lines written while arranging do not count against
    // the letter.
    h.log.Clear();
    h.Type("b");
    h.Step(2);
    EXPECT_EQ(lookup().currentEntry, nullptr);
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(lookup().messagePanel->activeSelf());
    EXPECT_EQ(LinesBesidesTheHubs(), 0) << h.log.Dump();
    // Back to normal: the letter works again.
    lookup().SetBusy(false);
    lookup().SetInputEnabled(true);
    // The same undo serves the three cases. It hides the panel directly instead of closing it,
    // which is why the input is enabled by hand as well.
    screens.filter->gameObject()->SetActive(false);
    // The pack has no word with z, so a working look-up answers with its message. The current
    // entry stays null and the counter stays 0, as the next case needs.
    h.Type("z");
    EXPECT_TRUE(lookup().messagePanel->activeSelf());
    // Hidden by hand, or the next case would find this message still showing.
    lookup().messagePanel->SetActive(false);
  }
}

TEST_F(WordLookupScreenTest, ALetterBeforeTheDataAreReadyChangesNothingAndLogsNothing) {
  Boot();
  // Boot provides the data manager, but no pack is installed, so it exists without being ready.
  h.LoadScene("Pack");
  h.Step();
  ASSERT_FALSE(data().IsReady());
  h.log.Clear();
  h.Type("b");
  h.Step();
  EXPECT_EQ(lookup().currentEntry, nullptr);
  EXPECT_FALSE(lookup().messagePanel->activeSelf());
  EXPECT_EQ(LinesBesidesTheHubs(), 0) << h.log.Dump();
}

TEST_F(WordLookupScreenTest, ATypedLetterShowsAWordOfThatLetterAndEmptiesTheInput) {
  LoadPackScene(PlainSpec({"a", "b", "c"}, 9));
  // The leftover text shows that displaying a word empties the field even when the word came from
  // the keyboard and not from the field.
  lookup().inputField->SetText("zzz");
  h.Type("c");
  ASSERT_NE(lookup().currentEntry, nullptr);
  EXPECT_EQ(shownText().front(), 'c');
  EXPECT_EQ(lookup().wordLabel->text, shownText());
  EXPECT_EQ(lookup().inputField->text(), "");
  EXPECT_EQ(h.log.Count(LogLevel::Info, "showing " + shownText()), 1);
}

TEST_F(WordLookupScreenTest, TheOnlyMatchingWordIsShownAgainWithoutAWarning) {
  // Letters a, b, c and four words: only "baa" begins with b.
  LoadPackScene(PlainSpec({"a", "b", "c"}, 4));
  int shown = 0;
  lookup().entryShown.AddListener([&shown] { ++shown; });
  h.Type("b");
  const WordPtr first = lookup().currentEntry;
  ASSERT_NE(first, nullptr);
  // With one hit a redraw could only give the same word, so the screen takes it at once and does
  // not warn. The event still fires for the repeated word, hence two.
  h.Type("b");
  EXPECT_EQ(lookup().currentEntry, first);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "Word lookup"), 0) << h.log.Dump();
}

// With two words for the letter, the current one is drawn again at most ten times; a seed whose
// first ten draws all hit it makes the eleventh draw count as it comes.
TEST_F(WordLookupScreenTest, TenComparedDrawsAvoidTheCurrentWordAndTheEleventhIsTaken) {
  LoadPackScene(PlainSpec({"a", "b"}, 4));
  // Words 0 and 2 of the four begin with a, and the upper case letter finds them too. The order of
  // this list decides which word a drawn index of 0 or 1 stands for.
  const WordList words = data().Search(std::string("A"));
  ASSERT_EQ(words.size(), 2u);
  lookup().ShowEntry(words[0]);

  // Seeds found by replaying the shared generator: how many of the first ten draws give the
  // current word (index 0) before another comes, and the draw the screen then takes.
  auto leadingZeros = [](std::uint32_t seed, int* taken) {
    engine::Random::InitState(seed);
    // The upper bound of Range is excluded, so each draw is 0 or 1, just as the screen draws from
    // two hits. Eleven are kept because that is the most the screen makes.
    int draws[11];
    for (int& d : draws) d = engine::Random::Range(0, 2);
    // The limit of 10 keeps the index inside the array. Draws 0, 0, 0, 1 give three zeros and take
    // the 1; ten zeros take draws[10], the eleventh, whatever it is.
    int zeros = 0;
    while (zeros < 10 && draws[zeros] == 0) ++zeros;
    *taken = draws[zeros];
    return zeros;
  };
  // Seed 0 means not found, which is why the searches begin at 1.
  struct Found {
    std::uint32_t seed = 0;
    int eleventh = -1;
  };
  Found allTen, three;
  // With even draws, ten zeros in a row come about once in 1024 seeds and exactly three about once
  // in 16, so the bound is only there to end a search that fails.
  for (std::uint32_t seed = 1; seed < 2000000 && (allTen.seed == 0 || three.seed == 0); ++seed) {
    int next = 0;
    const int zeros = leadingZeros(seed, &next);
    if (zeros == 10 && allTen.seed == 0) allTen = {seed, next};
    if (zeros == 3 && three.seed == 0) three = {seed, next};
  }
  ASSERT_NE(allTen.seed, 0u);
  ASSERT_NE(three.seed, 0u);

  h.log.Clear();
  engine::Random::InitState(three.seed);
  // The handler is called directly, right after seeding, so that no frame can run in between and
  // use up a draw.
  lookup().OnLetterTyped(U'A');
  EXPECT_EQ(lookup().currentEntry, words[1]) << "the fourth draw is the first that avoids the current word";
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "Word lookup"), 0);

  // Both values of the eleventh draw are tried: 0 keeps the current word and 1 changes it, and the
  // warning is due in either case.
  for (int eleventh : {0, 1}) {
    SCOPED_TRACE(eleventh);
    // Find a seed whose eleventh draw is this one.
    Found f;
    // The search starts at the first seed known to begin with ten zeros, since no smaller one can
    // qualify.
    for (std::uint32_t seed = allTen.seed; seed < 20000000 && f.seed == 0; ++seed) {
      int next = 0;
      if (leadingZeros(seed, &next) == 10 && next == eleventh) f = {seed, next};
    }
    ASSERT_NE(f.seed, 0u);
    // The previous round may have moved on to the other word. Index 0 has to be the current word
    // again, or the ten zeros would not count as repeats.
    lookup().ShowEntry(words[0]);
    h.log.Clear();
    engine::Random::InitState(f.seed);
    lookup().OnLetterTyped(U'A');
    EXPECT_EQ(h.log.Count(LogLevel::Warning, "ten draws"), 1) << h.log.Dump();
    EXPECT_EQ(lookup().currentEntry, words[static_cast<size_t>(eleventh)]);
  }
}

// The word a letter shows is the one the same draws give from the full sorted hit list of the
// letter, with the filters off and on, for plain and accented letters (a small pack with only a
// few words for the accented letters, so that redraws happen too).
TEST_F(WordLookupScreenTest, ALetterShowsTheWordTheSameDrawsPickFromTheSortedHitList) {
  testdata::PackSpec spec;
  spec.words = 160;
  LoadPackScene(spec);
  // These entries are set once and have no effect until the loop below switches the filters on.
  data().SetLetterFilter(std::string("é"), false);
  data().SetCategoryFilter(3, false);
  // What the shared generator's draws pick from the sorted list, by the lookup's drawing rule.
  auto expectedPick = [&](const WordList& sorted, const WordPtr& current) {
    const int count = static_cast<int>(sorted.size());
    int index = 0;
    // Drawing stops at the first word that differs from the current one, at a single hit after one
    // draw, and at the eleventh draw in any case. With the current word at index 1, draws of 1, 1,
    // 2 pick index 2. The rule has to use up draws exactly as the screen does, or the two
    // sequences part.
    for (int draw = 1; draw <= 11; ++draw) {
      index = engine::Random::Range(0, count);
      if (draw == 11 || count == 1 || sorted[static_cast<size_t>(index)] != current) break;
    }
    return sorted[static_cast<size_t>(index)];
  };
  for (const bool filtersOn : {false, true}) {
    data().SetLetterFilterOn(filtersOn);
    data().SetCategoryFilterOn(filtersOn);
    for (const char32_t letter : {U'a', U'á', U'E', U'é', U'ñ', U'u'}) {
      const WordList sorted = data().Search(engine::intl::FromCodePoint(letter));
      // A filter can leave a letter without hits, and then there is no index to draw.
      if (sorted.empty()) continue;
      for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(testing::Message() << "filters " << filtersOn << ", letter " << static_cast<int>(letter)
                                        << ", seed " << seed);
        engine::Random::InitState(seed);
        // The current word is read before the letter is handled, because the handling replaces it.
        // The words carry over from seed to seed, so later rounds start from a word that may be
        // drawn again.
        const WordPtr expected = expectedPick(sorted, lookup().currentEntry);
        // The prediction has used up draws, so the generator is put back to the same start for the
        // screen.
        engine::Random::InitState(seed);
        lookup().OnLetterTyped(letter);
        EXPECT_EQ(lookup().currentEntry, expected);
      }
    }
  }
}

TEST_F(WordLookupScreenTest, ALetterWithoutWordsShowsTheNoWordTextWithTheLetterForThreeSeconds) {
  LoadPackScene(PlainSpec({"a", "b"}, 8));
  h.Type("z");
  EXPECT_EQ(lookup().currentEntry, nullptr);
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "no word found for Z"), 1) << h.log.Dump();
  ASSERT_TRUE(lookup().messagePanel->activeSelf());
  // The letter was typed in lower case and is reported in upper case, here and in the log.
  EXPECT_EQ(lookup().messageLabel->text, Shows("noWord") + " (Z)");
  h.Advance(2.9);
  EXPECT_TRUE(lookup().messagePanel->activeSelf());
  // A second message replaces the first and counts its three seconds again.
  h.Type("x");
  EXPECT_EQ(lookup().messageLabel->text, Shows("noWord") + " (X)");
  // 5.8 seconds after the first message but 2.9 after the second, so a timer left from the first
  // would have hidden the panel. The last 0.2 makes 3.1.
  h.Advance(2.9);
  EXPECT_TRUE(lookup().messagePanel->activeSelf());
  h.Advance(0.2);
  EXPECT_FALSE(lookup().messagePanel->activeSelf());
}

// A letter of several code points, typed in one composition or key by key, is looked up whole: a
// Devanagari conjunct finds the word that starts with it, and "e" with a combining accent finds
// the words that start with "é" (stored either way) as the precomposed letter does.
struct PiecesPack {
  const char* name;
  std::vector<std::string> words;
  struct Typing {
    const char* name;
    std::vector<std::string> pieces;  // one frame each
    std::string letter;               // the first letter, composed, of the words it must find
  };
  std::vector<Typing> typings;
};

// googletest finds this by name and prints the pack's name for a failing parameter instead of the
// bytes of the struct.
void PrintTo(const PiecesPack& pack, std::ostream* out) { *out << pack.name; }

class LetterInPiecesTest : public WordLookupScreenTest, public ::testing::WithParamInterface<PiecesPack> {};

TEST_P(LetterInPiecesTest, TheWholeLetterFindsTheWordsThatStartWithIt) {
  testdata::PackSpec spec;
  spec.wordTexts = GetParam().words;
  spec.words = static_cast<int>(spec.wordTexts.size());
  // The default letters are dropped so that the pack has just the letters its own words contain,
  // collected below.
  spec.baseLetters.clear();
  spec.variants.clear();
  for (const std::string& word : spec.wordTexts) {
    for (const std::string& piece : engine::intl::Letters(word)) {
      // Composing before the comparison makes "e" with a combining accent and the precomposed "é"
      // one base letter, so a pack that stores both forms still lists it once.
      const std::string letter = engine::intl::Composed(piece);
      if (std::find(spec.baseLetters.begin(), spec.baseLetters.end(), letter) == spec.baseLetters.end())
        spec.baseLetters.push_back(letter);
    }
  }
  LoadPackScene(spec);
  WordPtr lastShown;
  int shown = 0;
  lookup().entryShown.AddListener([&] {
    // The word is kept together with a count, so the loop can tell a word shown for the last piece
    // from one shown for an earlier piece.
    lastShown = lookup().currentEntry;
    ++shown;
  });
  for (const PiecesPack::Typing& typing : GetParam().typings) {
    SCOPED_TRACE(typing.name);
    // The words of the generated pack whose first letter, composed, is the letter.
    std::vector<std::string> expected;
    for (const std::string& word : pack.wordTexts) {
      // The whole first letter is compared: क्षमा begins with the conjunct क्ष and is not expected
      // for क, although its text starts with that consonant.
      if (engine::intl::Composed(engine::intl::FirstLetter(word)) == typing.letter) expected.push_back(word);
    }
    ASSERT_FALSE(expected.empty());
    auto isExpected = [&](const WordPtr& word) {
      return word && std::find(expected.begin(), expected.end(), word->text.value_or("")) != expected.end();
    };
    std::string joined;
    for (const std::string& piece : typing.pieces) joined += piece;
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
      engine::Random::InitState(seed);
      // Types the pieces before the last one; with a single piece the loop does not run. These
      // pieces may show words of their own, such as one for "e" before the accent arrives, so the
      // count is read only after them.
      for (std::size_t i = 0; i + 1 < typing.pieces.size(); ++i) h.Type(typing.pieces[i]);
      const int before = shown;
      h.Type(typing.pieces.back());
      ASSERT_GT(shown, before) << "the last piece shows a word";
      EXPECT_TRUE(isExpected(lastShown)) << (lastShown ? lastShown->text.value_or("") : "<none>");
      // The data manager's own letter index draws from the same words.
      EXPECT_TRUE(isExpected(data().GetRandomWordForLetter(joined))) << joined;
      h.Type(" ");  // the next typing starts a letter of its own
    }
  }
}

// The pack's name becomes part of the test name, so it has to be unique and made of letters,
// digits or underscores. The combining accent is written as an escape, which keeps those words and
// pieces decomposed even if a tool normalises the text of the source.
INSTANTIATE_TEST_SUITE_P(Scripts, LetterInPiecesTest,
                         ::testing::Values(PiecesPack{"devanagari",
                                                      {"कमल", "क्षमा", "सूरज"},
                                                      {{"conjunct in one composition", {"क्ष"}, "क्ष"},
                                                       {"conjunct key by key", {"क", "्", "ष"}, "क्ष"},
                                                       {"a consonant and its vowel sign key by key", {"स", "ू"}, "सू"}}},
                                           PiecesPack{
                                               "latin",
                                               {"elefante", "école", "e\u0301te\u0301", "zorro"},
                                               {{"precomposed é", {"é"}, "é"},
                                                {"e and a combining accent key by key", {"e", "\u0301"}, "é"},
                                                {"e and a combining accent in one composition", {"e\u0301"}, "é"}}}),
                         [](const ::testing::TestParamInfo<PiecesPack>& info) { return std::string(info.param.name); });

// The per-letter index keys on the whole first letter, composed: a conjunct's words are not its
// first consonant's, and an "é" stored or asked for either way is one letter.
TEST_F(WordLookupScreenTest, TheLetterIndexKeysOnTheWholeComposedFirstLetter) {
  testdata::PackSpec spec;
  spec.wordTexts = {"कमल", "क्षमा", "e\u0301te\u0301", "école", "elefante"};
  spec.words = static_cast<int>(spec.wordTexts.size());
  spec.baseLetters = {"क", "क्ष", "é", "e"};
  spec.variants.clear();
  LoadPackScene(spec);
  struct Case {
    std::string letter;
    std::vector<std::string> words;
  };
  // The upper case "E" with a combining accent has to be both composed and matched without regard
  // to case before it reaches the words of "é".
  const std::vector<Case> cases = {
      {"क", {"कमल"}},
      {"क्ष", {"क्षमा"}},
      {"é", {"e\u0301te\u0301", "école"}},
      {"E\u0301", {"e\u0301te\u0301", "école"}},
      {"e", {"elefante"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    std::vector<std::string> found;
    // One call gives one word, so the words of a letter are gathered over 24 seeds. With two words
    // and even draws, missing one of them has a chance of about one in eight million, and fixed
    // seeds make the outcome the same on each run.
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
      engine::Random::InitState(seed);
      const WordPtr word = data().GetRandomWordForLetter(c.letter);
      ASSERT_NE(word, nullptr);
      if (std::find(found.begin(), found.end(), *word->text) == found.end()) found.push_back(*word->text);
    }
    // The words come in the order they were drawn, so both sides are sorted before they are
    // compared.
    std::sort(found.begin(), found.end());
    std::vector<std::string> wanted = c.words;
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(found, wanted);
  }
}

TEST_F(WordLookupScreenTest, SubmittedTextIsTrimmedAndSpacesOnlyChangeNothing) {
  LoadPackScene(PlainSpec({"a", "b"}, 8));
  const std::string target = pack.wordTexts[3];
  lookup().inputField->SetText("   " + target + "  ");
  // Setting the text does not submit it, so the submit event is raised by hand with the field's
  // text.
  lookup().inputField->onSubmit.Invoke(lookup().inputField->text());
  EXPECT_EQ(shownText(), target);

  h.log.Clear();
  const WordPtr before = lookup().currentEntry;
  lookup().inputField->SetText("    ");
  lookup().inputField->onSubmit.Invoke(lookup().inputField->text());
  EXPECT_EQ(lookup().currentEntry, before);
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "typed text is empty"), 1);

  lookup().inputField->SetText("qqq");
  // This entry point takes no argument and reads the field itself, unlike the event above, which
  // passes the text along.
  lookup().SubmitTypedWord();
  EXPECT_EQ(lookup().currentEntry, before);
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "no word found for qqq"), 1);
  ASSERT_TRUE(lookup().messagePanel->activeSelf()) << "a failed submission says so";
  // The submitted text is quoted as it was typed, where a typed letter is quoted in upper case.
  EXPECT_EQ(lookup().messageLabel->text, Shows("noWord") + " (qqq)");
  EXPECT_EQ(lookup().inputField->text(), "qqq") << "kept, to be corrected";
}

TEST_F(WordLookupScreenTest, TwelveMatchesGiveFiveSuggestionsInSearchOrderAndClearingRemovesThem) {
  LoadPackScene(PlainSpec({"a", "b"}, 24));
  std::vector<std::string> expected;
  for (const std::string& text : pack.wordTexts) {
    if (text.front() == 'a') expected.push_back(text);
  }
  ASSERT_EQ(expected.size(), 12u);
  // The search returns its hits sorted by text, so the first five of the twelve sorted words are
  // the ones to be offered.
  std::sort(expected.begin(), expected.end());
  expected.resize(5);

  // The spaces around the letter are ignored here too, and the change of text alone brings the
  // suggestions up, without a submission.
  lookup().inputField->SetText(" a ");
  EXPECT_EQ(suggestionLabels(), expected);
  EXPECT_TRUE(lookup().suggestionPanel->activeSelf());
  // The button list and the panel are right immediately after a change, while the children are
  // counted a frame later, when removed buttons have left the parent.
  h.Step();
  EXPECT_EQ(lookup().suggestionParent->childCount(), 5);

  lookup().inputField->SetText("aq");
  EXPECT_TRUE(lookup().suggestionButtons.empty());
  EXPECT_FALSE(lookup().suggestionPanel->activeSelf());
  // Brings suggestions back, so that the emptied text below has something to clear.
  lookup().inputField->SetText("a");
  lookup().inputField->SetText("");
  EXPECT_TRUE(lookup().suggestionButtons.empty());
  EXPECT_FALSE(lookup().suggestionPanel->activeSelf());
  h.Step();
  EXPECT_EQ(lookup().suggestionParent->childCount(), 0);
}

TEST_F(WordLookupScreenTest, SuggestionsAreHiddenHalfASecondOfRealTimeAfterLeavingTheFieldAtTimeScaleZero) {
  LoadPackScene(PlainSpec({"a", "b"}, 24));
  // The field has to be the selected object first, or deselecting it would not count as leaving
  // it.
  engine::EventSystem::current().SetSelectedGameObject(lookup().inputField->gameObject());
  lookup().inputField->SetText("a");
  ASSERT_TRUE(lookup().suggestionPanel->activeSelf());
  // At time scale 0 scaled time stands still, so a delay measured in it would never end and the
  // suggestions would stay.
  engine::Time::SetTimeScale(0.0);
  engine::EventSystem::current().SetSelectedGameObject(nullptr);
  h.Advance(0.4);
  EXPECT_TRUE(lookup().suggestionPanel->activeSelf());
  EXPECT_EQ(lookup().suggestionButtons.size(), 5u);
  // Still clickable meanwhile.
  const std::string second = suggestionLabels()[1];
  lookup().suggestionButtons[1]->GetComponent<engine::Button>()->Press();
  EXPECT_EQ(shownText(), second);
  h.Advance(0.2);  // the first hider has run by now
  engine::EventSystem::current().SetSelectedGameObject(lookup().inputField->gameObject());
  lookup().inputField->SetText("a");
  engine::EventSystem::current().SetSelectedGameObject(nullptr);
  // The half second counts from the second time the field is left: 0.45 seconds is still short of
  // it, and the 0.1 below makes 0.55.
  h.Advance(0.45);
  EXPECT_TRUE(lookup().suggestionPanel->activeSelf());
  h.Advance(0.1);
  EXPECT_FALSE(lookup().suggestionPanel->activeSelf());
  EXPECT_TRUE(lookup().suggestionButtons.empty());
}

TEST_F(WordLookupScreenTest, ShowingAWordEmptiesTheInputAndASuggestionPutsItsTextBack) {
  LoadPackScene(PlainSpec({"a", "b"}, 24));
  lookup().inputField->SetText("a");
  const std::vector<std::string> labels = suggestionLabels();
  ASSERT_EQ(labels.size(), 5u);
  lookup().suggestionButtons[2]->GetComponent<engine::Button>()->Press();
  EXPECT_EQ(shownText(), labels[2]);
  // Showing a word empties the field, so the suggestion's text has to be written after that.
  // Writing it must not count as typing either, or the suggestions would open again.
  EXPECT_EQ(lookup().inputField->text(), labels[2]);
  EXPECT_FALSE(lookup().suggestionPanel->activeSelf());

  h.Type("b");
  EXPECT_EQ(shownText().front(), 'b');
  EXPECT_EQ(lookup().inputField->text(), "");
}

TEST_F(WordLookupScreenTest, TheRelatedItemsButtonFollowsTheLinkedItems) {
  testdata::PackSpec spec = PlainSpec({"a", "b"}, 8);
  spec.mediaItemsPerWord = 2;
  LoadPackScene(spec);
  h.Type("a");
  EXPECT_EQ(lookup().linkedMediaItems->size(), 2u);
  EXPECT_TRUE(lookup().relatedItemsButton->gameObject()->activeSelf());
  lookup().OpenMediaItemPager();
  EXPECT_TRUE(screens.pager->pagerRoot->activeSelf());
  EXPECT_EQ(screens.pager->items, lookup().linkedMediaItems) << "the pager pages the screen's own list";
  // The pager starts on the first of two items, so there is a next one but no previous one.
  EXPECT_TRUE(screens.pager->nextButton->gameObject()->activeSelf());
  EXPECT_FALSE(screens.pager->previousButton->gameObject()->activeSelf());
  EXPECT_EQ(screens.pager->nameLabel->text, *lookup().linkedMediaItems->front()->name);
}

TEST_F(WordLookupScreenTest, AWordWithoutLinkedItemsHidesTheRelatedItemsButton) {
  testdata::PackSpec spec = PlainSpec({"a", "b"}, 8);
  spec.mediaItemsPerWord = 0;
  LoadPackScene(spec);
  h.Type("a");
  ASSERT_NE(lookup().currentEntry, nullptr);
  EXPECT_TRUE(lookup().linkedMediaItems->empty());
  EXPECT_FALSE(lookup().relatedItemsButton->gameObject()->activeSelf());
  h.log.Clear();
  // The button is hidden, so the method is called directly: it has to refuse an empty list by
  // itself and not rely on the button.
  lookup().OpenMediaItemPager();
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "no linked media items"), 1);
  EXPECT_FALSE(screens.pager->pagerRoot->activeSelf());
}

TEST_F(WordLookupScreenTest, TheRandomControlDrawsAWordOrShowsTheNoWordMessage) {
  LoadPackScene(PlainSpec({"a", "b"}, 8));
  screens.randomButton->Press();
  EXPECT_NE(lookup().currentEntry, nullptr);

  data().SetLetterFilterOn(true);
  // With the letter filter on and each entry off, no word qualifies, although the pack still holds
  // eight.
  for (auto& entry : data().letterFilter) entry.second = false;
  h.log.Clear();
  screens.randomButton->Press();
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "no word to draw"), 1);
  EXPECT_TRUE(lookup().messagePanel->activeSelf());
  // The filter that left every word out is named as a possible cause.
  EXPECT_EQ(lookup().messageLabel->text, Shows("noWord") + ". " + Shows("filterMayHide"));
}

TEST_F(WordLookupScreenTest, LettersWorkAgainAfterTheScreenWasDisabledAndEnabled) {
  LoadPackScene(PlainSpec({"a", "b"}, 8));
  engine::GameObject* object = lookup().gameObject();
  object->SetActive(false);
  EXPECT_FALSE(lookup().inputEnabled);
  // No other call comes between this and the letter, so enabling has to restore both the input
  // state and the listening for letters.
  object->SetActive(true);
  h.Type("a");
  EXPECT_NE(lookup().currentEntry, nullptr);
}

TEST_F(WordLookupScreenTest, InputStateFollowsSetInputEnabledAndTheMediaPanelHearsIt) {
  LoadPackScene(PlainSpec({"a", "b"}, 8));
  auto* toggle = engine::GameObject::Create("probe")->AddComponent<engine::Toggle>();
  // The probe takes the place of the media panel's own toggle, so what the panel does to it can be
  // read directly.
  screens.media->inputStateToggle = toggle;
  lookup().SetInputEnabled(false);
  EXPECT_FALSE(lookup().lookupPanel->activeSelf());
  EXPECT_TRUE(lookup().inputDisabledObject->activeSelf());
  EXPECT_TRUE(screens.media->inputDisabledObject->activeSelf());
  EXPECT_TRUE(toggle->isOn());
  // Turned off by hand because the panel switches it on for either change of state. It signals
  // that something changed, not whether input is enabled, and a toggle left on could not show the
  // second signal.
  toggle->SetIsOn(false);
  lookup().SetInputEnabled(true);
  EXPECT_TRUE(lookup().lookupPanel->activeSelf());
  EXPECT_FALSE(lookup().inputDisabledObject->activeSelf());
  EXPECT_FALSE(screens.media->inputDisabledObject->activeSelf());
  EXPECT_TRUE(toggle->isOn());
}

TEST_F(WordLookupScreenTest, TheLetterHandlerLeavesTheKeyboardHubWithTheScene) {
  LoadPackScene(PlainSpec({"a", "b"}, 8));
  // The hub outlives the scene: the same instance is there after Boot is loaded. Listeners
  // therefore do not vanish with it, and each screen has to remove its own, or a later letter
  // would reach a screen that is gone.
  KeyboardLetterInput* hub = KeyboardLetterInput::Instance();
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(hub->letterTextTyped.listenerCount(), 1) << "the look-up's";
  EXPECT_EQ(hub->letterTyped.listenerCount(), 1) << "the home screen's";
  h.LoadScene("Boot");
  h.Step();
  EXPECT_EQ(KeyboardLetterInput::Instance(), hub);
  EXPECT_EQ(hub->letterTextTyped.listenerCount(), 0);
  EXPECT_EQ(hub->letterTyped.listenerCount(), 0);
  // A letter with nobody listening must pass without an error.
  h.Type("a");
  EXPECT_EQ(h.log.Count(LogLevel::Error), 0) << h.log.Dump();
}

}  // namespace
}  // namespace wp::learning_test
