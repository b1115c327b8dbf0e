/*
 * Tests one row of the pack list, which compares an offered pack with the installed ones and shows
 * its state, revision, details and a button to install, update or open it. The state rule and the
 * text shortening are tested as plain functions, the rest on a row built from the template. For
 * those a test makes the row, creates pack folders where they matter, calls Setup with the offered
 * pack, the installed list and the callbacks, and steps the harness where the row needs frames to
 * settle. The selected language is shared state, so the fixture reloads it around each test.
 */
#include "screens/start/PackListRow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/localization/LocalizationSettings.h"
#include "screens/start/PackListRowText.h"
#include "screens/start/StartScreenBuilder.h"
#include "tests/engine/localization/ScopedSystemLanguage.h"
#include "tests/screens/start/StartSceneFixture.h"
#include "tests/support/content/ScratchFolders.h"
#include "tests/support/engine/core/Harness.h"

using namespace engine;
using namespace wp;

namespace {

// A missing version and an empty one are different inputs: std::nullopt matches only another
// missing version, while "" counts as another revision.
PackInfo Pack(std::optional<std::string> id, std::optional<std::string> version, std::string name = "Animals") {
  PackInfo p;
  p.name = std::move(name);
  p.idText = std::move(id);
  p.versionText = std::move(version);
  return p;
}

// Equal version texts, or two missing ones, mean Installed. Otherwise the versions are compared as
// numbers, and only a lower offer gives InstalledNewer: against an installed "2", "1.9" is lower
// but "10" is not. Everything else is OtherRevision, including "2.0", which equals 2 as a number
// but is written differently, and "beta", which is no number. The name plays no part, and a pack
// without an identifier is never matched.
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
  // The body runs after the members are built, so the settings are reloaded with the scoped system
  // language already in place. The destructor's body likewise runs before that scope ends.
  PackListRowTest() { LocalizationSettings::ReloadForTests(); }
  ~PackListRowTest() override { LocalizationSettings::ReloadForTests(); }
  PackListRow* MakeRow() {
    PackListRow* row = Instantiate(PackListRowTemplate(), GameObject::Create("List"));
    // Gives the new row a frame before the test calls Setup on it.
    h.Step();
    return row;
  }
  // The folder an installed pack has in the persistent data folder.
  void MakePackFolder(const PackInfo& pack) {
    // The pack must have a usable folder name, since value() throws on an empty optional.
    std::filesystem::create_directories(std::filesystem::path(folders.dataPath()) / PackFolderName(pack).value());
  }
  static std::string LabelOf(const Button* button) {
    // Passing true also finds the label of a button that is switched off.
    return button->gameObject()->GetComponentInChildren<TextLabel>(true)->text;
  }
  // Members are destroyed in reverse order, so the harness goes first, while the scratch folders
  // and the system language are still in place.
  engine::testing::ScopedSystemLanguage systemLanguage;
  testdata::ScratchFolders folders;
  testkit::Harness h;
};

TEST_F(PackListRowTest, SetupShowsTheStateAndWiresTheButtonOnlyWhenThePackCanBeInstalled) {
  PackList installed;
  installed.packs = {Pack("animals", "2")};
  MakePackFolder(installed.packs[0]);
  struct Case {
    const char* what;
    PackInfo remote;
    bool interactable;
    const char* stateText;
    bool coloured;
    const char* revision;  // shown
    const char* button;    // the install button's label
  };
  // Where the installed pack is the same or newer, the row shows the installed revision: with 1
  // offered and 2 installed it reads "2". For an update it names both, the offered one first. No
  // open callback is passed here, so the install button stays in view, greyed when there is
  // nothing to install.
  for (const Case& c :
       {Case{"same revision", Pack("animals", "2"), false, "Installed", false, "2", "Install"},
        Case{"older offered", Pack("animals", "1"), false, "Installed", false, "2", "Install"},
        Case{"other revision", Pack("animals", "3"), true, "Update available", true, "3 (installed: 2)", "Update"},
        Case{"not installed", Pack("boats", "1", "Boats"), true, "Not installed", true, "1", "Install"}}) {
    SCOPED_TRACE(c.what);
    PackListRow* row = MakeRow();
    // The template's colours are taken before Setup, because an installed pack has to leave them
    // untouched.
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
      // Among the coloured cases only "animals" is already installed, so the identifier is enough
      // to tell an update from a first installation.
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

// An installed pack's row offers to open it, in the place of an install button that is out of sight;
// an installed pack whose folder has gone cannot be opened and is offered for installation again.
TEST_F(PackListRowTest, AnInstalledPackIsOfferedToOpenAndOneWithoutItsFolderToInstallAgain) {
  PackList installed;
  installed.packs = {Pack("animals", "2"), Pack("boats", "1", "Boats")};
  MakePackFolder(installed.packs[0]);  // the boats' folder is missing
  struct Case {
    const char* what;
    PackInfo remote;
    bool open;
    const char* stateKey;
    const char* buttonKey;  // of the button shown
  };
  // The folder decides between open and install, whatever the list says. Boats 1 is listed as
  // installed but has no folder, so it reads as not installed, while an offered boats 2 keeps its
  // update wording. An older offer, animals 1 against an installed 2, still opens.
  const Case cases[] = {
      {"same revision", Pack("animals", "2"), true, "state-installed", "button-load"},
      {"newer installed", Pack("animals", "1"), true, "state-installed", "button-load"},
      {"folder gone", Pack("boats", "1", "Boats"), false, "state-not-installed", "button-install"},
      {"folder gone, other revision", Pack("boats", "2", "Boats"), false, "state-update-available", "button-update"},
      {"not installed", Pack("cars", "1", "Cars"), false, "state-not-installed", "button-install"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PackListRow* row = MakeRow();
    std::vector<std::string> installs, opens;
    row->Setup(
        c.remote, installed, [&](const PackInfo& p) { installs.push_back(*p.idText); },
        [&](const PackInfo& p) { opens.push_back(*p.idText); });
    h.Step(2);
    EXPECT_EQ(row->stateLabel->GetComponent<TextLabel>()->text, start_testing::TableText("en", c.stateKey));
    EXPECT_EQ(row->openButton->gameObject()->activeSelf(), c.open);
    EXPECT_EQ(row->installButton->gameObject()->activeSelf(), !c.open);
    Button* shown = c.open ? row->openButton.Get() : row->installButton.Get();
    EXPECT_EQ(LabelOf(shown), start_testing::TableText("en", c.buttonKey));
    EXPECT_TRUE(shown->interactable());
    shown->Press();
    // Comparing both whole lists shows that the press reached its own callback exactly once and
    // the other one not at all.
    EXPECT_EQ(opens, c.open ? std::vector<std::string>{*c.remote.idText} : std::vector<std::string>{});
    EXPECT_EQ(installs, c.open ? std::vector<std::string>{} : std::vector<std::string>{*c.remote.idText});
  }
}

// Open is greyed while the screen says no pack can be opened (a load or an installation runs), and
// follows when that changes; a row given no open callback shows no open button.
TEST_F(PackListRowTest, OpenFollowsWhetherAPackCanBeOpenedNow) {
  PackList installed;
  installed.packs = {Pack("animals", "2")};
  MakePackFolder(installed.packs[0]);
  bool allowed = false;
  int opens = 0;
  PackListRow* row = MakeRow();
  row->canOpen = [&] { return allowed; };
  row->Setup(Pack("animals", "2"), installed, nullptr, [&](const PackInfo&) { ++opens; });
  h.Step();
  ASSERT_TRUE(row->openButton->gameObject()->activeSelf());
  EXPECT_FALSE(row->openButton->interactable());
  // Calls the handler directly, past the greyed button, to show that the handler itself also asks
  // canOpen.
  row->OnOpenClicked();
  EXPECT_EQ(opens, 0);
  allowed = true;
  // The row asks canOpen again as frames pass, so one step is enough and no second Setup is
  // needed.
  h.Step();
  EXPECT_TRUE(row->openButton->interactable());
  row->openButton->Press();
  EXPECT_EQ(opens, 1);

  PackListRow* silent = MakeRow();
  silent->Setup(Pack("animals", "2"), installed, nullptr);
  h.Step();
  EXPECT_FALSE(silent->openButton->gameObject()->activeSelf());
  silent->OnOpenClicked();
  EXPECT_EQ(h.log.Count(LogLevel::Error), 0) << h.log.Dump();
}

TEST_F(PackListRowTest, DetailsNameTheLanguagesAndTheSizeInTheChosenLanguageAndFollowAChange) {
  struct Case {
    const char* shownIn;
    std::vector<std::string> languages;
    std::int64_t size;
    const char* details;
  };
  // Sizes use decimal units: 3,400,000 bytes are 3.4 MB, with a comma in German, and 999 stays in
  // bytes. The fraction is gone in 12 GB, where the number has two digits before the point. A size
  // of 0 or an empty language list drops its part together with the separator, and without both
  // the text is empty.
  const Case cases[] = {
      {"en", {"es"}, 3'400'000, "Spanish \u00b7 3.4 MB"},
      {"de", {"es", "en"}, 3'400'000, "Spanisch, Englisch \u00b7 3,4 MB"},
      {"es", {"es"}, 850'000, "Espa\u00f1ol \u00b7 850 kB"},
      {"en", {"pt-BR"}, 999, "Portuguese (Brazil) \u00b7 999 B"},
      {"en", {}, 12'345'678'901, "12 GB"},
      {"en", {"de"}, 0, "German"},
      {"en", {}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.details);
    LocalizationSettings::SetSelectedLocale(*LocalizationSettings::GetLocale(c.shownIn));
    PackListRow* row = MakeRow();
    PackInfo pack = Pack("boats", "1", "Boats");
    pack.languages = c.languages;
    pack.sizeBytes = c.size;
    row->Setup(pack, PackList{}, nullptr);
    EXPECT_EQ(row->detailsLabel->text, c.details);
  }

  // A row on screen follows the language the user picks, the installed revision's wording too.
  PackList installed;
  installed.packs = {Pack("boats", "1")};
  PackInfo pack = Pack("boats", "2", "Boats");
  pack.languages = {"es"};
  pack.sizeBytes = 3'400'000;
  PackListRow* row = MakeRow();
  row->Setup(pack, installed, nullptr);
  // The labels are read without a step in between, so the row has to update during the language
  // change itself.
  LocalizationSettings::SetSelectedLocale(*LocalizationSettings::GetLocale("de"));
  EXPECT_EQ(row->detailsLabel->text, "Spanisch \u00b7 3,4 MB");
  // The expected text is built from the German table entry, with {0} as the offered revision and
  // {1} as the installed one. Both placeholders must be present, since replace throws when find
  // returns npos.
  std::string revision = start_testing::TableText("de", "revision-installed");
  revision.replace(revision.find("{0}"), 3, "2");
  revision.replace(revision.find("{1}"), 3, "1");
  EXPECT_EQ(row->revisionLabel->text, revision);
}

TEST_F(PackListRowTest, TheInstallingStateSpeaksEveryLanguage) {
  PackListRow* row = MakeRow();
  int installs = 0;
  row->Setup(Pack("boats", "1", "Boats"), PackList{}, [&](const PackInfo&) { ++installs; });
  row->installButton->Press();
  EXPECT_EQ(installs, 1);
  // The button is locked as soon as the installation has been asked for, so a second press cannot
  // start another.
  EXPECT_FALSE(row->installButton->interactable());
  for (const char* language : start_testing::kLanguages) {
    SCOPED_TRACE(language);
    LocalizationSettings::SetSelectedLocale(*LocalizationSettings::GetLocale(language));
    h.Step(2);
    EXPECT_EQ(row->stateLabel->GetComponent<TextLabel>()->text, start_testing::TableText(language, "state-installing"));
  }
}

// The full text is 55 bytes and the ellipsis takes 3. "Primeras palabras" plus the ellipsis is
// exactly 20 and fits a room of 20, but at 17 only "Primeras" is left, 11 bytes in all. A comma
// before the cut is dropped. With a room of 8 no word fits, so the ellipsis stands alone.
TEST(PackListRowTextTest, ALongTextIsCutAfterAWholeWordWithAnEllipsis) {
  const std::string text = "Primeras palabras en espa\u00f1ol: letras, animales, comida";
  const std::string ellipsis = "\u2026";
  struct Case {
    std::size_t room;  // bytes that fit
    std::string shown;
  };
  for (const Case& c : {Case{1000, text}, Case{text.size(), text},
                        Case{text.size() - 1, "Primeras palabras en espa\u00f1ol: letras, animales" + ellipsis},
                        Case{20, "Primeras palabras" + ellipsis}, Case{17, "Primeras" + ellipsis}, Case{8, ellipsis}}) {
    SCOPED_TRACE(c.room);
    int calls = 0;
    EXPECT_EQ(ShortenToFit(text,
                           [&](const std::string& candidate) {
                             ++calls;
                             return candidate.size() <= c.room;
                           }),
              c.shown);
    // Measuring a candidate may be costly in real use, so the number of calls is bounded. Trying
    // the seven words one by one could exceed five.
    EXPECT_LE(calls, 5) << "a search, not a walk over every word";
  }
  EXPECT_EQ(ShortenToFit("", [](const std::string&) { return true; }), "");
}

TEST_F(PackListRowTest, AClickWithoutACallbackDoesNothing) {
  PackListRow* row = MakeRow();
  row->Setup(Pack("boats", "1"), PackList{}, nullptr);
  // Covers the handler and the button separately, since either could reach the null callback.
  row->OnInstallClicked();
  row->installButton->Press();
  EXPECT_EQ(h.log.Count(LogLevel::Error), 0) << h.log.Dump();
}

}  // namespace
