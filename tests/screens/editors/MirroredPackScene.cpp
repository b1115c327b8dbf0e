// A pack in a right-to-left language (Hebrew, Arabic) lays the pack scene out from the right: the
// tab bar starts at the right and the sound switch sits at the left end, and every tab still
// passes the layout checks (no overlap, no control off the window, no small text, no empty band)
// at the smallest window and the usual one. A picture of each is written under the build folder.

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/render/Run.h"
#include "engine/text/Culture.h"
#include "engine/text/Letters.h"
#include "engine/ui/Canvas.h"
#include "screens/kit/Kit.h"
#include "tests/screens/editors/EditorsFixture.h"
#include "tests/support/engine/ui/LayoutAudit.h"

namespace wp::editors_test {
namespace {

struct RightToLeftPack {
  const char* name;
  const char* culture;  // null: the invariant culture
  std::vector<std::string> words;
  const char* packLanguage = nullptr;  // the pack's own language, as the pack manager passes it on
};

void PrintTo(const RightToLeftPack& pack, std::ostream* out) { *out << pack.name; }

const std::vector<RightToLeftPack>& Packs() {
  static const std::vector<RightToLeftPack> packs = {
      {"hebrew", "he-IL", {"ספר", "בית", "שמש", "ירח", "עט"}},
      {"arabic", "ar", {"كتاب", "قلم", "بيت", "شمس", "قمر"}},
      // A Hebrew pack opened under a left-to-right culture: the pack's language decides.
      {"hebrew_pack_language", nullptr, {"ספר", "בית", "שמש", "ירח", "עט"}, "he"},
  };
  return packs;
}

class MirroredPackScene : public EditorsTest, public ::testing::WithParamInterface<RightToLeftPack> {
 protected:
  void SetUp() override {
    EditorsTest::SetUp();
    std::filesystem::create_directories(WP_SCREENSHOT_DIR);
    if (GetParam().culture != nullptr) engine::Culture::SetCurrent(GetParam().culture);
    testdata::PackSpec spec = DefaultSpec();
    spec.wordTexts = GetParam().words;
    spec.words = static_cast<int>(spec.wordTexts.size());
    spec.baseLetters.clear();
    spec.variants.clear();
    std::set<std::string> seen;
    for (const std::string& word : spec.wordTexts) {
      for (const std::string& letter : engine::intl::Letters(word)) {
        if (seen.insert(letter).second) spec.baseLetters.push_back(letter);
      }
    }
    spec.pictureSize = 48;
    spec.rootPictures = {"home.png", "home2.png", "list.png"};
    if (GetParam().packLanguage == nullptr) {
      LoadEditors(spec, "Pack");
      return;
    }
    h.LoadScene("Boot");
    pack = testdata::GeneratePack(folders.dataPath(), spec);
    PackPaths::Instance()->activePackFolder = pack.folderName;
    DataManager::Instance()->packLanguage = GetParam().packLanguage;
    DataManager::Instance()->InstallDatabase(pack.databasePath);
    ASSERT_TRUE(DataManager::Instance()->IsReady()) << h.log.Dump();
    h.LoadScene("Pack");
    h.Step();
  }
  void TearDown() override {
    engine::Screen::SetSize(1280, 800);
    engine::Culture::SetCurrent(engine::Culture::Invariant());
    EditorsTest::TearDown();
  }
  void ShowPackTab(int tab) {
    packScreens.tabs[static_cast<std::size_t>(tab)]->SetIsOn(true);
    h.Step(2);
  }
};

TEST_P(MirroredPackScene, EveryTabIsLaidOutFromTheRightWithoutLayoutFaults) {
  ASSERT_TRUE(packScreens.canvas->mirrored);
  std::vector<std::string> faults;
  for (const auto& [width, height] : {std::pair{800, 600}, std::pair{1280, 800}}) {
    engine::Screen::SetSize(width, height);
    for (int tab = 0; tab < static_cast<int>(packScreens.tabs.size()); ++tab) {
      ShowPackTab(tab);
      const std::string tag = std::string(GetParam().name) + "_tab" + std::to_string(tab) + "_" +
                              std::to_string(width) + "x" + std::to_string(height);
      SCOPED_TRACE(tag);
      ASSERT_TRUE(
          engine::Offscreen::RenderScreenshot(width, height, std::string(WP_SCREENSHOT_DIR) + "/" + tag + ".png"))
          << h.log.Dump();
      // The tabs run from the right edge leftwards; the switch pinned to the bar's end is at the left.
      float previousLeft = static_cast<float>(width);
      for (const engine::Toggle* t : packScreens.tabs) {
        if (!t->gameObject()->activeInHierarchy()) continue;
        const engine::ScreenRect r = t->GetComponent<engine::RectTransform>()->worldRect();
        EXPECT_LE(r.xMax(), previousLeft + 0.5f) << t->gameObject()->name();
        previousLeft = r.x;
      }
      const engine::ScreenRect first = packScreens.tabs.front()->GetComponent<engine::RectTransform>()->worldRect();
      EXPECT_GT(first.x, static_cast<float>(width) / 2) << "the first tab stands in the right half";
      const engine::ScreenRect sound = packScreens.soundToggle->GetComponent<engine::RectTransform>()->worldRect();
      EXPECT_LT(sound.xMax(), previousLeft) << "the sound switch stands left of the last tab";
      for (const std::string& fault : engine::FindLayoutFaults()) faults.push_back(tag + ": " + fault);
      for (const std::string& band : engine::FindEmptyBands(kit::kMargin)) faults.push_back(tag + ": " + band);
      for (const std::string& small : engine::FindSmallText(12)) faults.push_back(tag + ": " + small);
    }
  }
  std::string all;
  for (const std::string& f : faults) all += f + "\n";
  EXPECT_TRUE(faults.empty()) << all;
}

INSTANTIATE_TEST_SUITE_P(Packs, MirroredPackScene, ::testing::ValuesIn(Packs()),
                         [](const ::testing::TestParamInfo<RightToLeftPack>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace wp::editors_test
