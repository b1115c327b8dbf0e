// The start scene at the window sizes people use, in each of its three languages, with installed
// packs and the list of the pack web service (real, on 127.0.0.1): no control may leave the window
// or overlap a sibling control, every label's text must fit and be drawn at 12 px or more, the
// screen must reach the window's margins (no empty band at the sides or the foot), and a picture of
// each is written under the build folder for a person to look at. The keyboard's focus order is checked here too.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/packs/ContentApiClient.h"
#include "engine/io/JsonUtility.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/Settings.h"
#include "engine/render/Run.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/KeyboardNavigation.h"
#include "tests/screens/start/StartSceneFixture.h"
#include "tests/support/engine/ui/LayoutAudit.h"
#include "tests/tools/TestServers.h"

using namespace engine;
using namespace wp;
namespace fs = std::filesystem;

namespace {

struct WindowSize {
  int width, height;
};
constexpr WindowSize kSizes[] = {{800, 600}, {1024, 768}, {1280, 500}, {1280, 800}, {2560, 1440}};

class StartWindowSizes : public start_testing::StartSceneTest {
 protected:
  void SetUp() override {
    fs::create_directories(WP_SCREENSHOT_DIR);
    StoreInstalled({MakePack("Animals", "animals"), MakePack("Numbers and shapes", "numbers")});
    // The service lists three packs: one installed, one with an update, one new; the new one with
    // the demo pack's long description, which the row must shorten to fit.
    std::ifstream manifest(std::string(WP_SOURCE_DIR) + "/assets/demo/manifest-r1.json");
    const nlohmann::json demo = nlohmann::json::parse(manifest, nullptr, false);
    ASSERT_TRUE(demo.is_object());
    PackList list;
    for (const auto& [name, id, version] : {std::tuple{"Animals", "animals", "1"},
                                            {"Numbers and shapes", "numbers", "2"},
                                            {"Colours of the world", "colours", "1"}}) {
      PackInfo pack;
      pack.name = name;
      pack.idText = id;
      pack.versionText = version;
      pack.sizeBytes = 1000;
      pack.languages = {"es"};
      pack.description = "Shapes and numbers.";
      list.packs.push_back(pack);
    }
    {
      PackInfo& colours = list.packs.back();
      colours.description = demo["pack"]["description"].get<std::string>();
      colours.languages = demo["pack"]["languages"].get<std::vector<std::string>>();
      colours.sizeBytes = 12'345'678;
    }
    testing_servers::WriteFile(serverFolder.path() / "root" / "packs.json", JsonUtility::ToJson(list));
    server = std::make_unique<testing_servers::RunningPackServer>(serverFolder.path() / "root",
                                                                  testing_servers::kTestCredential);
    ASSERT_EQ(server->bindError(), "");
    Settings::SetForTests(kBaseAddressSetting, server->baseAddress());
    Settings::SetForTests(kListPathSetting, "/packs");
    Settings::SetForTests(kItemPathSetting, "/packs/");
    Settings::SetForTests(kCredentialSetting, testing_servers::kTestCredential);
  }

  void OpenWithList(const std::string& language) {
    PlayerPrefs::SetString(LocalizationSettings::kSelectedLocaleKey, language);
    ASSERT_TRUE(PlayerPrefs::Save());
    OpenStartScene();
    screen().RefreshRemotePacks();
    ASSERT_TRUE(h.StepUntil([&] {
      int rows = 0;
      for (GameObject* child : screen().listContent->children()) rows += child->GetComponent<PackListRow>() ? 1 : 0;
      return rows == 3;
    })) << h.log.Dump();
    h.Step(3);
  }

  void CheckAtEverySize(const std::string& state) {
    for (const WindowSize& size : kSizes) {
      Screen::SetSize(size.width, size.height);
      h.Step(2);
      const std::string tag = state + "_" + std::to_string(size.width) + "x" + std::to_string(size.height);
      ASSERT_TRUE(
          Offscreen::RenderScreenshot(size.width, size.height, std::string(WP_SCREENSHOT_DIR) + "/" + tag + ".png"))
          << h.log.Dump();
      for (const std::string& fault : FindLayoutFaults()) faults.push_back(tag + ": " + fault);
      for (const std::string& band : FindEmptyBands(56)) faults.push_back(tag + ": " + band);
      for (const std::string& small : FindSmallText(12)) faults.push_back(tag + ": " + small);
    }
    Screen::SetSize(1280, 800);
    h.Step();
  }
  std::string Faults() const {
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    return all;
  }

  testing_servers::ScratchFolder serverFolder;
  std::unique_ptr<testing_servers::RunningPackServer> server;
  std::vector<std::string> faults;
};

TEST_F(StartWindowSizes, EachLanguageAtEverySize) {
  OpenWithList("en");
  const std::vector<Locale>& locales = LocalizationSettings::availableLocales();
  for (const char* language : {"en", "de", "es"}) {
    // Chosen in the language list, as a person would.
    for (std::size_t i = 0; i < locales.size(); ++i) {
      if (locales[i].code == language) screens.languageSelector->dropdown->SetValue(static_cast<int>(i));
    }
    h.Step(3);
    ASSERT_EQ(LocalizationSettings::selectedLocale()->code, language);
    CheckAtEverySize(std::string("start_") + language);
  }
  EXPECT_TRUE(faults.empty()) << Faults();
}

TEST_F(StartWindowSizes, TheLanguageListAndTheInstalledPackListOpenInsideTheWindow) {
  OpenWithList("en");
  screens.languageSelector->dropdown->Show();
  h.Step();
  CheckAtEverySize("start_language_list");
  screens.languageSelector->dropdown->Hide();
  screen().packDropdown->Show();
  h.Step();
  CheckAtEverySize("start_pack_list");
  EXPECT_TRUE(faults.empty()) << Faults();
}

TEST_F(StartWindowSizes, TabWalksTheStartSceneFromTheLanguageToTheLastInstallButton) {
  OpenWithList("en");
  std::vector<std::string> order;
  for (Selectable* s : KeyboardNavigation::FocusOrder()) order.push_back(s->gameObject()->name());
  // The new pack's and the update's install buttons are reachable; the installed pack's is not:
  // its row offers Open in its place.
  const std::vector<std::string> expected = {"Language dropdown", "Pack dropdown",  "Load button",   "Refresh button",
                                             "Open button",       "Install button", "Install button"};
  EXPECT_EQ(order, expected);
  std::vector<std::string> walked;
  for (std::size_t i = 0; i < expected.size() + 1; ++i) {
    h.Press(KeyCode::Tab);
    GameObject* focused = EventSystem::current().currentSelectedGameObject();
    walked.push_back(focused ? focused->name() : "(none)");
  }
  EXPECT_EQ(walked.back(), "Language dropdown") << "Tab wraps round";
  // Enter on the refresh button asks for the list again.
  KeyboardNavigation::Focus(screens.refreshButton);
  h.log.Clear();
  h.Press(KeyCode::Return);
  ASSERT_TRUE(h.StepUntil([&] { return h.log.Count(LogLevel::Info, "the pack list arrived") == 1; })) << h.log.Dump();
}

}  // namespace
