#include "engine/localization/TextKeyLabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "tests/engine/localization/LocalizationFixture.h"

namespace engine::testing {
namespace {

class LocalizedTextKeyLabelTest : public LocalizationTest {
 protected:
  // A label object as a screen template makes it: the text label, then the localised string.
  TextKeyLabel* MakeLabel(LocalizedString reference, GameObject* parent = nullptr) {
    BuildScope scope;
    GameObject* go = GameObject::Create("label", parent);
    text = go->AddComponent<TextLabel>();
    text->text = "placeholder";
    auto* label = go->AddComponent<TextKeyLabel>();
    label->SetStringReference(std::move(reference));
    label->onUpdateString.AddListener([this](const std::string& t) { updates.push_back(t); });
    return label;
  }

  TextLabel* text = nullptr;
  std::vector<std::string> updates;
};

TEST_F(LocalizedTextKeyLabelTest, FollowsTheSelectedLocale) {
  MakeLabel({"PackManager", "greeting"});
  EXPECT_EQ(text->text, "placeholder") << "the answer arrives on a later frame";
  h.Step();
  EXPECT_EQ(text->text, "Hello");

  int changes = 0;
  LocalizationSettings::selectedLocaleChanged().AddListener([&](const Locale&) { ++changes; });
  Select("es");
  h.Step();
  EXPECT_EQ(text->text, "Hola");
  Select("es");
  h.Step(2);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(updates.back(), "Hola");
  EXPECT_EQ(updates.size(), 2u) << "no lookup for a selection that did not change";
}

TEST_F(LocalizedTextKeyLabelTest, AFailedLookupKeepsTheTextAndANewReferenceReplacesIt) {
  auto* label = MakeLabel({"PackManager", "farewell"});
  h.Step();
  EXPECT_EQ(text->text, "Goodbye");

  Select("es");  // es has no farewell
  h.Step();
  EXPECT_EQ(text->text, "Goodbye");
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "no entry 'farewell'"), 1);

  label->SetStringReference({"PackManager", "greeting"});
  h.Step();
  EXPECT_EQ(text->text, "Hola");
  EXPECT_EQ(updates, (std::vector<std::string>{"Goodbye", "Hola"}));
}

TEST_F(LocalizedTextKeyLabelTest, OnlyTheLatestLookupIsShown) {
  auto* label = MakeLabel({"PackManager", "greeting"});
  label->SetStringReference({"PackManager", "farewell"});  // before the first answer arrived
  h.Step(2);
  EXPECT_EQ(text->text, "Goodbye");
  EXPECT_EQ(updates, (std::vector<std::string>{"Goodbye"}));

  label->SetStringReference({"PackManager", "greeting"});
  label->SetStringReference({});  // cleared: the pending answer is dropped, nothing is looked up
  h.Step(2);
  EXPECT_EQ(text->text, "Goodbye");
  EXPECT_EQ(h.log.Count(LogLevel::Warning), 0) << h.log.Dump();
}

TEST_F(LocalizedTextKeyLabelTest, AHiddenLabelCatchesUpWhenShown) {
  GameObject* panel = GameObject::Create("panel");
  panel->SetActive(false);
  MakeLabel({"PackManager", "greeting"}, panel);
  h.Step();
  Select("es");
  panel->SetActive(true);
  h.Step();
  EXPECT_EQ(text->text, "Hola");
}

TEST_F(LocalizedTextKeyLabelTest, ADestroyedLabelStopsListening) {
  auto& changed = LocalizationSettings::selectedLocaleChanged();
  const int before = changed.listenerCount();
  auto* label = MakeLabel({"PackManager", "greeting"});
  EXPECT_EQ(changed.listenerCount(), before + 1);

  Select("es");  // an answer is on its way when the label goes
  Destroy(label->gameObject());
  h.Step();
  EXPECT_EQ(changed.listenerCount(), before);
  Select("en");
  h.Step(2);
  EXPECT_TRUE(updates.empty()) << "the answers for a destroyed label are dropped";
}

TEST_F(LocalizedTextKeyLabelTest, ALabelAddedOutsideABuildFollowsTheLocaleWithoutAskingOtherSources) {
  GameObject* go = GameObject::Create("late label");
  auto* shown = go->AddComponent<TextLabel>();
  AddLocalizedLabel(go);  // no reference yet, as a message label waits for its message
  EXPECT_EQ(h.log.Count(LogLevel::Error) + h.log.Count(LogLevel::Warning), 0) << h.log.Dump();
  go->GetComponent<TextKeyLabel>()->SetStringReference({"PackManager", "greeting"});
  h.Step();
  EXPECT_EQ(shown->text, "Hello");
  Select("es");
  h.Step();
  EXPECT_EQ(shown->text, "Hola");
}

}  // namespace
}  // namespace engine::testing
