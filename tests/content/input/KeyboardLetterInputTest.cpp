/*
 * Types text through the test harness and checks which letters the hub hands to a registered
 * listener, in what order and in which case. The fixture builds one hub and one listening screen
 * for each test, and the tests read back the letters that screen collected. The culture, the
 * selected object and the hub instance are reached through static calls, so a test that changes
 * them affects more than its own locals.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/input/KeyboardLetterInput.h"
#include "engine/core/EventSystem.h"
#include "engine/text/CodePoints.h"
#include "engine/text/Culture.h"
#include "tests/support/engine/core/Harness.h"

using namespace engine;
using wp::KeyboardLetterInput;

namespace {

// A stand-in for a text input widget: what makes a field "focused" is carrying the engine's
// text-input interface on the selected object.
class FocusableField : public Component, public ITextInputTarget {};

// Records the letters it receives, as a screen would.
class LetterProbe : public Behaviour {
 public:
  std::u32string letters;
  void OnLetter(char32_t c) { letters.push_back(c); }
};

class KeyboardLetterInputTest : public ::testing::Test {
 protected:
  // This hub exists before a test body runs, so it is the one Instance() reports, and a hub added
  // by a test is the second.
  void SetUp() override {
    hub = GameObject::Create("root")->AddComponent<KeyboardLetterInput>();
    probe = GameObject::Create("screen")->AddComponent<LetterProbe>();
    hub->AddLetterListener(probe, &LetterProbe::OnLetter);
  }
  // Left at tr-TR, the culture would turn a typed i into İ in whatever test runs next.
  void TearDown() override { Culture::SetCurrent(Culture::Invariant()); }

  testkit::Harness h;
  KeyboardLetterInput* hub = nullptr;
  LetterProbe* probe = nullptr;
};

TEST_F(KeyboardLetterInputTest, RaisesOneUpperCaseLetterPerTypedLetterInOrderAndDropsTheRest) {
  // Of these ten characters four are letters: a, b, c and Z, which is upper case already. The
  // others give neither a call nor a log line.
  h.Type("ab1 ,c\b\n-Z");
  EXPECT_EQ(probe->letters, U"ABCZ");
  EXPECT_EQ(h.log.Count(LogLevel::Info, "Letter typed"), 4);
  EXPECT_EQ(KeyboardLetterInput::Instance(), hub);
}

TEST_F(KeyboardLetterInputTest, UpperCasesWithTheCurrentCulture) {
  struct Case {
    const char* culture;
    const char* typed;
    std::u32string expected;
  };
  const std::vector<Case> cases = {
      {"en-US", "éiıçß", U"ÉIIÇß"},  // ß has no one-letter upper-case form and stays
      {"tr-TR", "iıöş", U"İIÖŞ"},
      {"el-GR", "λω", U"ΛΩ"},
      {"ja-JP", "あ", U"あ"},  // a letter without case arrives unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.culture);
    Culture::SetCurrent(c.culture);
    // The probe is shared by the cases, so letters of the previous culture must go first.
    probe->letters.clear();
    h.Type(c.typed);
    EXPECT_EQ(probe->letters, c.expected);
  }
}

TEST_F(KeyboardLetterInputTest, SilentWhileATextInputFieldHasTheFocusAndDoesNotReplayLater) {
  GameObject* field = GameObject::Create("field");
  field->AddComponent<FocusableField>();
  EventSystem::current().SetSelectedGameObject(field);
  EXPECT_TRUE(KeyboardLetterInput::IsTypingInInputField());
  h.Type("abc");
  EXPECT_TRUE(probe->letters.empty());

  // A selected object without an input field does not silence the hub.
  EventSystem::current().SetSelectedGameObject(GameObject::Create("button"));
  EXPECT_FALSE(KeyboardLetterInput::IsTypingInInputField());
  // A frame without typing: had "abc" been queued while the field had the focus, it would come out
  // here.
  h.Step();
  EXPECT_TRUE(probe->letters.empty());
  h.Type("d");
  EXPECT_EQ(probe->letters, U"D");
}

TEST_F(KeyboardLetterInputTest, ASecondHubDestroysItsObjectAndTheFirstKeepsRaising) {
  GameObject* later = GameObject::Create("later root");
  later->AddComponent<LetterProbe>();
  auto* second = later->AddComponent<KeyboardLetterInput>();
  // The raw pointer cannot be asked whether its object still exists once the hub has destroyed it;
  // the reference can.
  Ref<GameObject> laterRef(later);
  int secondCalls = 0;
  // The owner is the living probe, so a count of zero means that the second hub raised nothing,
  // not that its listener had died.
  second->AddLetterListener(probe, [&](char32_t) { ++secondCalls; });

  h.Type("q");
  EXPECT_FALSE(laterRef.IsAlive());
  EXPECT_EQ(KeyboardLetterInput::Instance(), hub);
  EXPECT_EQ(probe->letters, U"Q");
  EXPECT_EQ(secondCalls, 0);
}

TEST_F(KeyboardLetterInputTest, HandlersOfDestroyedScreensAreNeverCalledAndRemovalTakesTheLatest) {
  auto* gone = GameObject::Create("gone screen")->AddComponent<LetterProbe>();
  int goneCalls = 0;
  hub->AddLetterListener(gone, [&](char32_t) { ++goneCalls; });
  Destroy(gone->gameObject());
  h.Step();

  hub->AddLetterListener(probe, &LetterProbe::OnLetter);  // registered twice now
  EXPECT_TRUE(hub->RemoveLetterListener(probe, &LetterProbe::OnLetter));
  // Two registrations less one leave one, so the letter arrives as X and not as XX.
  h.Type("x");
  EXPECT_EQ(goneCalls, 0);
  EXPECT_EQ(probe->letters, U"X");

  EXPECT_TRUE(hub->RemoveLetterListener(probe, &LetterProbe::OnLetter));
  EXPECT_FALSE(hub->RemoveLetterListener(probe, &LetterProbe::OnLetter));
  h.Type("y");
  EXPECT_EQ(probe->letters, U"X");
}

}  // namespace
