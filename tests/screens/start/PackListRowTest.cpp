#include "screens/start/PackListRow.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "content/testing/ScratchFolders.h"
#include "engine/core/testing/Harness.h"
#include "engine/localization/LocalizationSettings.h"
#include "screens/start/StartScreenBuilder.h"

using namespace engine;
using namespace wp;

namespace {

PackInfo Pack(std::optional<std::string> id, std::optional<std::string> version, std::string name = "Animals") {
  PackInfo p;
  p.name = std::move(name);
  p.idText = std::move(id);
  p.versionText = std::move(version);
  return p;
}

TEST(PackListRowStateTest, TheStateFollowsTheIdentifierAndTheRevisionText) {
  PackList installed;
  installed.packs = {Pack("animals", "2"), Pack("boats", std::nullopt), Pack("Cars", "1")};
  struct Case {
    PackInfo remote;
    PackListRow::State state;
  };
  using S = PackListRow::State;
  for (const Case& c :
       {Case{Pack("animals", "2"), S::Installed}, Case{Pack("animals", "3"), S::OtherRevision},
        Case{Pack("animals", "2.0"), S::OtherRevision}, Case{Pack("animals", std::nullopt), S::OtherRevision},
        Case{Pack("boats", std::nullopt), S::Installed}, Case{Pack("boats", ""), S::OtherRevision},
        Case{Pack("cars", "1"), S::NotInstalled},  // identifiers compare ordinally
        Case{Pack(std::nullopt, "1"), S::NotInstalled}, Case{Pack("animals", "2", "Renamed"), S::Installed},
        Case{Pack("animals", "1"), S::InstalledNewer}, Case{Pack("animals", "1.9"), S::InstalledNewer},
        Case{Pack("animals", "10"), S::OtherRevision},  // numbers, not texts
        Case{Pack("animals", "2.1"), S::OtherRevision}, Case{Pack("animals", "beta"), S::OtherRevision},
        Case{Pack("boats", "1"), S::OtherRevision}}) {
    SCOPED_TRACE(c.remote.idText.value_or("(null)") + " " + c.remote.versionText.value_or("(null)"));
    EXPECT_EQ(PackListRow::StateOf(c.remote, installed), c.state);
  }
  EXPECT_EQ(PackListRow::StateOf(Pack("animals", "2"), PackList{}), S::NotInstalled);
}

class PackListRowTest : public ::testing::Test {
 protected:
  PackListRowTest() { LocalizationSettings::ReloadForTests(); }
  ~PackListRowTest() override { LocalizationSettings::ReloadForTests(); }
  PackListRow* MakeRow() {
    PackListRow* row = Instantiate(PackListRowTemplate(), GameObject::Create("List"));
    h.Step();
    return row;
  }
  testdata::ScratchFolders folders;
  testkit::Harness h;
};

TEST_F(PackListRowTest, SetupShowsTheStateAndWiresTheButtonOnlyWhenThePackCanBeInstalled) {
  PackList installed;
  installed.packs = {Pack("animals", "2")};
  struct Case {
    const char* what;
    PackInfo remote;
    bool interactable;
    const char* stateText;
    bool coloured;
    const char* revision;  // shown
    const char* button;    // the install button's label
  };
  for (const Case& c :
       {Case{"same revision", Pack("animals", "2"), false, "Installed", false, "2", "Install"},
        Case{"older offered", Pack("animals", "1"), false, "Installed", false, "2", "Install"},
        Case{"other revision", Pack("animals", "3"), true, "Update available", true, "3", "Update"},
        Case{"not installed", Pack("boats", "1", "Boats"), true, "Not installed", true, "1", "Install"}}) {
    SCOPED_TRACE(c.what);
    PackListRow* row = MakeRow();
    const Color templateColour = row->stateGraphic->color;
    const Color neutralColour = row->neutralGraphic->color;
    int installs = 0;
    std::optional<PackInfo> asked;
    row->Setup(c.remote, installed, [&](const PackInfo& p) {
      ++installs;
      asked = p;
    });
    h.Step(2);
    EXPECT_EQ(row->nameLabel->text, *c.remote.name);
    EXPECT_EQ(row->revisionLabel->text, c.revision);
    EXPECT_EQ(row->installButton->gameObject()->GetComponentInChildren<TextLabel>(true)->text, c.button);
    EXPECT_EQ(row->installButton->interactable(), c.interactable);
    EXPECT_EQ(row->stateLabel->GetComponent<TextLabel>()->text, c.stateText);
    if (c.coloured) {
      const bool update = c.remote.idText == std::optional<std::string>("animals");
      // A status, not a second button: a light tint behind text of the state's colour.
      const Color colour = update ? row->updateColor : row->installColor;
      EXPECT_EQ(row->neutralGraphic->color, colour);
      EXPECT_EQ(row->stateGraphic->color, PackListRow::Tint(colour));
      EXPECT_NE(row->stateGraphic->color, row->installButton->GetComponent<Image>()->color);
    } else {
      EXPECT_EQ(row->stateGraphic->color, templateColour);
      EXPECT_EQ(row->neutralGraphic->color, neutralColour);
    }

    // The click reaches the callback with the row's pack exactly when the button is wired.
    row->installButton->onClick.Invoke();
    EXPECT_EQ(installs, c.interactable ? 1 : 0);
    if (asked) {
      EXPECT_EQ(asked->idText, c.remote.idText);
    }
  }
}

TEST_F(PackListRowTest, AClickWithoutACallbackDoesNothing) {
  PackListRow* row = MakeRow();
  row->Setup(Pack("boats", "1"), PackList{}, nullptr);
  row->OnInstallClicked();
  row->installButton->Press();
  EXPECT_EQ(h.log.Count(LogLevel::Error), 0) << h.log.Dump();
}

}  // namespace
