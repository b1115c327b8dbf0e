// The editors' word lists over a letter of 10,000 words (a real generated pack whose one category
// holds every word): each list
// makes only the rows its view and margin need, scrolling down the whole list shows every word
// once, and the word chosen before scrolling stays chosen and its row on whenever it is in view.

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/screens/editors/EditorsFixture.h"

namespace wp::editors_test {
namespace {

constexpr int kWords = 10000;

struct ListCase {
  const char* title;
  int tab;
  std::function<engine::VirtualList*(EditorScreens&)> list;
  // What the editor holds as chosen from that list.
  std::function<WordPtr(EditorScreens&)> chosen;
  // What a person does first to have the list filled (none: it is filled on showing the tab).
  std::function<void(EditorScreens&)> prepare = nullptr;
};

std::vector<ListCase> Cases() {
  return {
      {"word editor", 0, [](EditorScreens& s) { return s.wordEditor->wordList.Get(); },
       [](EditorScreens& s) { return s.wordEditor->currentWord; }},
      {"category editor", 1, [](EditorScreens& s) { return s.categoryEditor->letterWordList.Get(); },
       [](EditorScreens& s) { return s.categoryEditor->selectedLetterWord; }},
      {"media-item editor", 2, [](EditorScreens& s) { return s.mediaItemEditor->letterWordList.Get(); },
       [](EditorScreens& s) { return s.mediaItemEditor->selectedLetterWord; }},
      {"words of the category", 1, [](EditorScreens& s) { return s.categoryEditor->categoryWordList.Get(); },
       [](EditorScreens& s) { return s.categoryEditor->selectedCategoryWord; },
       [](EditorScreens& s) {
         RowAt<CategoryListItem>(s.categoryEditor->categoryListContent.Get(), 0)->toggle->SetIsOn(true);
       }},
  };
}

class LongListsTest : public EditorsTest {
 protected:
  static testdata::PackSpec OneLetterSpec() {
    testdata::PackSpec spec = DefaultSpec();
    spec.baseLetters = {"a"};
    spec.variants.clear();
    spec.words = kWords;
    spec.categories = 1;
    return spec;
  }
  // The rows of the list that show a word, by the word's position.
  static std::map<std::size_t, WordListItem*> BoundRows(engine::VirtualList& list) {
    std::map<std::size_t, WordListItem*> rows;
    for (engine::GameObject* child : list.scrollRect->content->gameObject()->children()) {
      const auto record = list.RecordOf(child);
      if (record && child->activeSelf()) rows[*record] = child->GetComponent<WordListItem>();
    }
    return rows;
  }
};

TEST_F(LongListsTest, TenThousandWordsMakeOnlyTheRowsInViewAndScrollEachWordOnceKeepingTheChoice) {
  LoadEditors(OneLetterSpec());
  const std::multiset<std::string> expected(pack.wordTexts.begin(), pack.wordTexts.end());
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(kWords));
  for (const ListCase& c : Cases()) {
    SCOPED_TRACE(c.title);
    ShowTab(c.tab);
    if (c.prepare) {
      c.prepare(screens);
      h.Step();
    }
    engine::VirtualList& list = *c.list(screens);
    ASSERT_EQ(list.count(), expected.size());
    const engine::ScreenRect view = list.scrollRect->viewport->worldRect();
    const float scale = list.scrollRect->viewport->scaleFactor();
    const float pitch = (list.rowHeight + list.spacing) * scale;
    ASSERT_GT(view.height, pitch);
    const auto allowed = static_cast<std::size_t>(std::ceil(view.height / pitch)) + 1 + 2 * list.margin;
    EXPECT_LE(list.rowCount(), allowed);

    // The second word is chosen as a click would; then down the whole list, most of a view a step.
    BoundRows(list).at(1)->toggle->SetIsOn(true);
    const WordPtr chosen = c.chosen(screens);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen, BoundRows(list).at(1)->Item());
    std::map<std::size_t, std::string> seen;
    const float step = 0.9f * view.height / scale / list.scrollRect->scrollableSize().y;
    for (float v = 1.0f;; v -= step) {
      list.scrollRect->SetVerticalNormalizedPosition(std::max(v, 0.0f));
      h.Step();
      std::map<float, std::pair<std::size_t, WordListItem*>> inView;  // top to bottom
      for (const auto& [record, row] : BoundRows(list)) {
        const engine::ScreenRect r = row->GetComponent<engine::RectTransform>()->worldRect();
        if (r.Intersect(view).height > 0) inView[r.y] = {record, row};
      }
      ASSERT_FALSE(inView.empty());
      std::size_t next = inView.begin()->second.first;
      for (const auto& [y, bound] : inView) {
        ASSERT_EQ(bound.first, next++) << "consecutive words, each once";
        seen[bound.first] = bound.second->label->text;
        EXPECT_EQ(bound.second->toggle->isOn(), bound.second->Item() == chosen);
      }
      EXPECT_LE(list.rowCount(), allowed);
      if (v <= 0.0f) break;
    }
    std::multiset<std::string> shown;
    for (const auto& [record, text] : seen) shown.insert(text);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(c.chosen(screens), chosen) << "scrolling chooses nothing";
    EXPECT_EQ(list.selected(), 1u);
  }
}

}  // namespace
}  // namespace wp::editors_test
