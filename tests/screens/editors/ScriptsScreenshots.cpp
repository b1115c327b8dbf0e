// A pack in each of six writing systems, generated and loaded as the pack manager loads it, shown
// on every tab of the pack scene and in the exercise: no run drawn on any of them falls back to a
// font's missing-glyph box, and a picture of each is written under the build folder for a person
// to look at.

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/render/Fonts.h"
#include "engine/render/Run.h"
#include "engine/render/Surface.h"
#include "engine/text/CodePoints.h"
#include "engine/text/Letters.h"
#include "tests/screens/editors/EditorsFixture.h"

namespace wp::editors_test {
namespace {

struct Script {
  const char* name;
  std::vector<std::string> words;
};

// Test names and failure messages name the script.
void PrintTo(const Script& script, std::ostream* out) { *out << script.name; }

const std::vector<Script>& Scripts() {
  // The first word's first letter starts no other word: typing it shows that word.
  static const std::vector<Script> scripts = {
      {"arabic", {"كتاب", "قلم", "بيت", "شمس", "قمر"}},     {"hebrew", {"ספר", "בית", "שמש", "ירח", "עט"}},
      {"hindi", {"घर", "किताब", "क्षमा", "सूरज", "चाँद"}},     {"thai", {"หนังสือ", "บ้าน", "ปากกา", "ดวงอาทิตย์", "ดวงจันทร์"}},
      {"japanese", {"ねこ", "いぬ", "本", "さくら", "山"}}, {"korean", {"고양이", "강아지", "나무", "바다", "하늘"}},
  };
  return scripts;
}

class ScriptsScreenshots : public EditorsTest, public ::testing::WithParamInterface<Script> {
 protected:
  void SetUp() override {
    EditorsTest::SetUp();
    ASSERT_TRUE(engine::render::EnsureContext());
    std::filesystem::create_directories(WP_SCREENSHOT_DIR);
    testdata::PackSpec spec = DefaultSpec();
    spec.wordTexts = GetParam().words;
    spec.words = static_cast<int>(spec.wordTexts.size());
    // The pack's letters are the letters of its words, as readers see them.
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
    LoadEditors(spec, "Pack");
  }

  // Pictures the scene and checks that it drew text, none of it as missing-glyph boxes.
  void Check(const std::string& state) {
    h.Step(2);
    const std::uint64_t drawn = engine::render::Fonts::glyphsDrawn();
    const std::uint64_t missing = engine::render::Fonts::missingGlyphsDrawn();
    const std::string path = std::string(WP_SCREENSHOT_DIR) + "/" + GetParam().name + "_" + state + ".png";
    ASSERT_TRUE(engine::Offscreen::RenderScreenshot(1280, 800, path)) << h.log.Dump();
    EXPECT_GT(engine::render::Fonts::glyphsDrawn(), drawn) << state;
    EXPECT_EQ(engine::render::Fonts::missingGlyphsDrawn(), missing) << state << ": drawn as missing-glyph boxes";
  }
  void ShowPackTab(int tab) {
    packScreens.tabs[static_cast<std::size_t>(tab)]->SetIsOn(true);
    h.Step(2);
  }
};

TEST_P(ScriptsScreenshots, EveryScreenDrawsThePackWithoutMissingGlyphs) {
  // Every word of the pack, shaped for drawing, finds its glyphs.
  for (const std::string& word : GetParam().words) {
    EXPECT_EQ(engine::render::Fonts::Shape(word, false, false).missing, 0) << word;
    EXPECT_EQ(engine::render::Fonts::Shape(word, true, false).missing, 0) << word << " in bold";
  }
  ShowPackTab(PackScreens::kHomeTab);
  Check("home");
  ShowPackTab(PackScreens::kLookupTab);
  h.Type(engine::intl::Substring(GetParam().words.front(), 0, 1));
  h.Step(3);
  const WordPtr shown = packScreens.lookup->CurrentEntry();
  ASSERT_NE(shown, nullptr) << h.log.Dump();
  EXPECT_EQ(shown->text.value_or(""), GetParam().words.front());
  Check("lookup");
  ShowPackTab(PackScreens::kBrowseTab);
  Check("browse");
  ShowPackTab(PackScreens::kGroupsTab);
  Check("groups");
  ShowPackTab(PackScreens::kLookupTab);
  packScreens.practiseButton->Press();
  h.Step(2);
  Check("practise");
  ShowPackTab(PackScreens::kEditTab);
  for (int i = 0; i < 3; ++i) {
    ShowTab(i);
    Check("edit" + std::to_string(i));
  }
}

INSTANTIATE_TEST_SUITE_P(Packs, ScriptsScreenshots, ::testing::ValuesIn(Scripts()),
                         [](const ::testing::TestParamInfo<Script>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wp::editors_test
