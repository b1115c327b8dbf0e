#pragma once
// WordBrowserScreen: browsing the pack's words in two steps. A strip of choice tiles shows one
// picture tile per category (category mode, any mode but 0) or one text tile per base letter
// (letter mode, 0); choosing a tile lists that category's or letter's words as rows; choosing a
// row plays the word's first video in the screen's video panel. The screen only reads content.
//
// Building: the first enabling only clears firstEnable; Start builds the tiles at once when the
// data are ready, else at the first ready event (the handler removes itself). Every later
// enabling rebuilds them one frame later, when the data are ready. SetMode with a new mode
// rebuilds them at once. Rebuilding the tiles leaves the word rows and the video as they are.
//
// The word rows are a scrolling list (wordList): rows exist only for the words in view plus a small
// margin and are bound to other words as it scrolls, so a listing of any length costs what the
// view shows. The chosen word is the list's selection and survives scrolling.
//
// A new listing switches its first row on only when the previous listing had no chosen row, so a
// listing that follows one with a chosen row starts with none chosen. Main thread only.

#include <optional>
#include <vector>

#include "content/records/ContentRecords.h"
#include "content/text/PackTextKeys.h"
#include "engine/core/GameObject.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/VirtualList.h"
#include "screens/kit/VideoPanel.h"
#include "screens/learning/ChoiceTile.h"
#include "screens/learning/WordBrowserRow.h"

namespace wp {

class WordBrowserScreen : public engine::Behaviour {
 public:
  static constexpr int kLetterMode = 0;
  static constexpr int kCategoryMode = 1;

  engine::Ref<engine::ScrollRect> choiceScroll;
  engine::Ref<engine::GameObject> choiceContainer;
  engine::Ref<engine::ToggleGroup> choiceGroup;
  engine::Template<ChoiceTile> choiceTilePrefab;
  // The word list, its scroll view, the content that holds its rows and its toggle group.
  engine::Ref<engine::VirtualList> wordList;
  engine::Ref<engine::ScrollRect> wordScroll;
  engine::Ref<engine::GameObject> wordContainer;
  engine::Ref<engine::ToggleGroup> wordGroup;
  // Shown instead of an empty list when a chosen tile has no words (text-table key below).
  engine::Ref<engine::TextLabel> noWordsLabel;
  static constexpr const char* kNoWordsKey = PackText("noWordsListed");
  engine::Template<learning::WordListItem> wordRowPrefab;
  engine::Ref<VideoPanel> videoPanel;
  int mode = kLetterMode;
  // Categories or letters, in tile order; a tile's action refers to its position here.
  std::vector<std::shared_ptr<PictureEntry>> choices;
  bool firstEnable = true;

  void Start() override;
  void OnEnable() override;

  // Rebuilds the tiles; also the ready handler.
  void RefreshChoices();
  engine::Coroutine RefreshNextFrame();
  void SetMode(int newMode);
  // Stops the video and lists the words of a category (category mode) or a letter (letter mode).
  void ShowWordsOf(const std::shared_ptr<PictureEntry>& entry);
  // Replaces the listed words; an absent list only removes the old ones.
  void ShowWords(const std::optional<WordList>& words);
  // The words listed now, in row order.
  const WordList& shownWords() const { return shownWords_; }
  void OnWordChosen(WordPtr word);

 private:
  void OnTileChanged(int index, bool on);
  // Gives the list its row contract on first use.
  engine::VirtualList* WordRows();
  void OnRowPicked(std::size_t record);

  WordList shownWords_;
  bool rowsWired_ = false;
};

}  // namespace wp
