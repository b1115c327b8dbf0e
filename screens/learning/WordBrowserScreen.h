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
// A new listing switches its first row on only when no row of the word group is on; rows of the
// previous listing still count until the end of the frame, so a listing that follows one with a
// chosen row starts with none chosen. Main thread only.

#include <optional>
#include <vector>

#include "content/records/ContentRecords.h"
#include "content/text/PackTextKeys.h"
#include "engine/core/GameObject.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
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
  // Replaces the word rows; an absent list only removes the old ones.
  void ShowWords(const std::optional<WordList>& words);
  void OnWordChosen(WordPtr word);

 private:
  void OnTileChanged(int index, bool on);
};

}  // namespace wp
