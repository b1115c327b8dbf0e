/*
 * Follows a label's text from the pack's Texts table through DataManager::GetText to the TextLabel
 * beside the TextKeyLabel. A label takes its text when it is enabled with a pack loaded, and again
 * at each ready event while it stays active. Tests therefore vary the order of MakeLabel and Load,
 * and write marker texts into the label to see whether a refresh overwrote them.
 */
#include <string>

#include "engine/core/World.h"
#include "engine/localization/TextKeyLabel.h"
#include "engine/ui/Text.h"
#include "tests/content/data/DataTestSupport.h"

using namespace engine;
using namespace wp;
using data_test::DataFixture;
using data_test::SmallSpec;

namespace {

// The cases below fill this by position, so the order of the fields matters: {"title", false,
// true} means no suffix but a capital.
struct LabelOptions {
  std::string key;
  bool addSuffix = false;
  bool capitalizeFirst = false;
  std::string sceneText = "scene text";
};

// A label object as a scene holds it: the rich-text label and the text-key behaviour beside it.
TextKeyLabel* MakeLabel(const LabelOptions& options) {
  // The scope holds back the behaviour's start until the function returns. Without it the label
  // would be enabled with an empty key, before the fields below are set.
  BuildScope scope;
  GameObject* object = GameObject::Create("label " + options.key);
  object->AddComponent<TextLabel>()->text = options.sceneText;
  auto* keyLabel = object->AddComponent<TextKeyLabel>();
  keyLabel->key = options.key;
  keyLabel->addSuffix = options.addSuffix;
  keyLabel->capitalizeFirst = options.capitalizeFirst;
  return keyLabel;
}

std::string Shown(const TextKeyLabel* label) { return label->gameObject()->GetComponent<TextLabel>()->text; }

class TextKeyLabelTest : public DataFixture {
 protected:
  void SetUp() override {
    // The base fixture comes first, as the pack is made with what it sets up.
    DataFixture::SetUp();
    auto spec = SmallSpec();
    // The texts begin with a plain letter, a digit, a space and a letter that takes two bytes in
    // UTF-8, so capitalising by single bytes would fail on "ñandú".
    spec.texts = {{"title", "words"}, {"digits", "42 words"}, {"space", " words"}, {"accent", "ñandú"}};
    pack = Make(spec);
  }
  testdata::GeneratedPack pack;
};

TEST_F(TextKeyLabelTest, GetTextGivesTheStoredTextOrTheKeyItself) {
  EXPECT_EQ(data().GetText("title"), "title");  // before any load
  Load(pack);
  EXPECT_EQ(data().GetText("title"), "words");
  EXPECT_EQ(data().GetText("no such key"), "no such key");
  EXPECT_EQ(data().GetText(""), "");
}

TEST_F(TextKeyLabelTest, CapitalisationTouchesOnlyTheFirstCharacterAndTheSuffixComesOnce) {
  Load(pack);
  struct Case {
    LabelOptions options;
    const char* shown;
  };
  // A key without a text is shown as itself and still formatted: "missing key" gets its capital
  // and suffix and becomes "Missing key:".
  const Case cases[] = {
      {{"title"}, "words"},
      {{"title", false, true}, "Words"},
      {{"title", true, true}, "Words:"},
      {{"digits", false, true}, "42 words"},
      {{"space", false, true}, " words"},
      {{"accent", false, true}, "Ñandú"},
      {{"missing key", true, true}, "Missing key:"},
  };
  std::vector<TextKeyLabel*> labels;
  for (const Case& c : cases) labels.push_back(MakeLabel(c.options));
  // The first pass checks the text set on enabling, the next two the text after a reload. A
  // refresh that built on the shown text instead of the stored one would give "Words::" on the
  // second pass.
  for (int load = 0; load < 3; ++load) {
    for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(Shown(labels[i]), cases[i].shown) << load;
    Load(pack);
  }
}

TEST_F(TextKeyLabelTest, ALabelEnabledBeforeAnyLoadKeepsItsSceneTextUntilTheFirstReadyEvent) {
  auto* label = MakeLabel({"title", true});
  EXPECT_EQ(Shown(label), "scene text");
  Load(pack);
  EXPECT_EQ(Shown(label), "words:");
  // Every later load of any pack shows the text again.
  Exec(Working(), {"UPDATE Texts SET text = 'other words' WHERE key = 'title'"});
  Load(pack);
  EXPECT_EQ(Shown(label), "other words:");
}

TEST_F(TextKeyLabelTest, RegistrationPairsWithActivation) {
  Load(pack);
  auto* label = MakeLabel({"title"});
  label->gameObject()->SetActive(false);
  // A marker no pack contains: if it is still there after the load, the inactive label was not
  // refreshed.
  label->gameObject()->GetComponent<TextLabel>()->text = "hidden";
  Load(pack);
  EXPECT_EQ(Shown(label), "hidden");  // removed while inactive
  // Activation alone brings the text back, without another load.
  label->gameObject()->SetActive(true);
  EXPECT_EQ(Shown(label), "words");
  // One registration per activation: a refresh after the next load runs once, shown by the suffix.
  label->addSuffix = true;
  Load(pack);
  EXPECT_EQ(Shown(label), "words:");
}

TEST_F(TextKeyLabelTest, AnEmptyKeyWarnsWithTheObjectsNameAndIsNeverRefreshed) {
  auto* label = MakeLabel({""});
  EXPECT_EQ(h.log.Count(LogLevel::Warning, label->gameObject()->name()), 1) << h.log.Dump();
  Load(pack);
  EXPECT_EQ(Shown(label), "scene text");
}

TEST_F(TextKeyLabelTest, ALabelMovedToTheLocalisationTablesNoLongerFollowsPackLoads) {
  Load(pack);
  auto* label = MakeLabel({"title"});
  EXPECT_EQ(Shown(label), "words");
  label->SetStringReference({});  // the localisation tables, no string yet
  label->gameObject()->GetComponent<TextLabel>()->text = "kept";
  Load(pack);
  EXPECT_EQ(Shown(label), "kept");
  EXPECT_EQ(h.log.Count(LogLevel::Warning) + h.log.Count(LogLevel::Error), 0) << h.log.Dump();
}

TEST(TextKeyLabelAloneTest, WithoutADataManagerTheLabelLogsAndKeepsItsSceneText) {
  // The plain harness is used instead of DataFixture, so no DataManager exists when the label is
  // enabled.
  testkit::Harness h;
  auto* label = MakeLabel({"title"});
  EXPECT_EQ(h.log.Count(LogLevel::Error), 1) << h.log.Dump();
  EXPECT_EQ(Shown(label), "scene text");
  // Destroying the label also disables it; the unchanged count shows that this logs no second
  // error when there is no manager.
  Destroy(label->gameObject());
  h.Step();
  EXPECT_EQ(h.log.Count(LogLevel::Error), 1);
}

}  // namespace
