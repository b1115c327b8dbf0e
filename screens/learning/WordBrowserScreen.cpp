#include "screens/learning/WordBrowserScreen.h"

#include <string>
#include <string_view>

#include "content/data/DataManager.h"
#include "content/data/PackPaths.h"
#include "content/media/MediaFiles.h"
#include "engine/io/Log.h"

namespace wp {

namespace {
constexpr std::string_view kNoDataManagerError = "Word browser: there is no data manager";
constexpr std::string_view kPictureWarningPrefix = "Word browser: no picture for the category at ";
constexpr std::string_view kNoVideoWarning = "Word browser: the chosen word has no video";

bool IsNullOrEmpty(const OptText& text) { return !text || text->empty(); }
}  // namespace

void WordBrowserScreen::Start() {
  DataManager* data = DataManager::Instance();
  if (!data) {
    engine::Debug::LogError(kNoDataManagerError);
    return;
  }
  if (data->IsReady()) {
    RefreshChoices();
  } else {
    data->AddReadyListener(this, &WordBrowserScreen::RefreshChoices);
  }
}

void WordBrowserScreen::OnEnable() {
  if (firstEnable) {
    firstEnable = false;
    return;
  }
  DataManager* data = DataManager::Instance();
  if (data && data->IsReady()) StartCoroutine(RefreshNextFrame());
}

engine::Coroutine WordBrowserScreen::RefreshNextFrame() {
  co_await engine::NextFrame{};
  RefreshChoices();
}

void WordBrowserScreen::RefreshChoices() {
  DataManager* data = DataManager::Instance();
  if (data) data->RemoveReadyListener(this, &WordBrowserScreen::RefreshChoices);
  choices.clear();
  engine::GameObject* container = choiceContainer.Get();
  if (container) {
    for (engine::GameObject* child : container->children()) engine::Destroy(child);
  }
  if (data) {
    if (mode != kLetterMode) {
      if (const CategoryList* categories = data->GetCategories()) {
        for (const CategoryPtr& category : *categories) {
          if (category) choices.push_back(category);
        }
      }
    } else {
      for (const auto& [name, letter] : data->GetAllLetters()) {
        if (letter && IsNullOrEmpty(letter->baseLetter)) choices.push_back(letter);
      }
    }
  }
  PackPaths* paths = PackPaths::Instance();
  for (size_t i = 0; i < choices.size(); ++i) {
    const std::shared_ptr<PictureEntry>& entry = choices[i];
    ChoiceTile* tile = engine::Instantiate(choiceTilePrefab, container);
    if (!tile) continue;
    tile->SetGroup(choiceGroup.Get(), false);
    if (mode != kLetterMode) {
      std::optional<std::string> path;
      if (paths) {
        path = entry->isCustom != 0 ? paths->GetUserCategoryPicturePath(entry->pictureFile)
                                    : paths->GetCategoryPicturePath(entry->pictureFile);
      }
      std::shared_ptr<engine::Sprite> sprite = MediaFiles::LoadSprite(path);
      if (!sprite) engine::Debug::LogWarning(std::string(kPictureWarningPrefix) + path.value_or(""));
      tile->ShowPicture(sprite, entry->name.value_or(""));
    } else {
      tile->ShowText(entry->name.value_or(""));
    }
    const int index = static_cast<int>(i);
    engine::Ref<WordBrowserScreen> self(this);
    tile->SetAction([self, index](bool on) {
      if (WordBrowserScreen* screen = self.Get()) screen->OnTileChanged(index, on);
    });
  }
  if (engine::ScrollRect* scroll = choiceScroll.Get()) {
    if (engine::Scrollbar* bar = scroll->horizontalScrollbar.Get()) bar->SetValue(0);
    scroll->SetHorizontalNormalizedPosition(0);
  }
}

void WordBrowserScreen::SetMode(int newMode) {
  if (newMode == mode) return;
  mode = newMode;
  RefreshChoices();
}

void WordBrowserScreen::OnTileChanged(int index, bool on) {
  if (!on) return;
  if (index < 0 || index >= static_cast<int>(choices.size())) return;
  ShowWordsOf(choices[static_cast<size_t>(index)]);
}

void WordBrowserScreen::ShowWordsOf(const std::shared_ptr<PictureEntry>& entry) {
  if (VideoPanel* panel = videoPanel.Get()) panel->Stop();
  DataManager* data = DataManager::Instance();
  std::optional<WordList> words;
  if (data && entry) {
    if (mode != kLetterMode) {
      words = data->GetWordsOfCategory(std::static_pointer_cast<Category>(entry));
    } else {
      words = data->SearchWords(entry->name);
    }
  }
  ShowWords(words);
}

engine::VirtualList* WordBrowserScreen::WordRows() {
  engine::VirtualList* list = wordList.Get();
  if (!list || rowsWired_) return list;
  rowsWired_ = true;
  engine::Ref<WordBrowserScreen> self(this);
  list->makeRow = [self](engine::GameObject* parent) -> engine::GameObject* {
    WordBrowserScreen* screen = self.Get();
    learning::WordListItem* row = screen ? engine::Instantiate(screen->wordRowPrefab, parent) : nullptr;
    if (!row) return nullptr;
    row->Setup(nullptr, nullptr);  // the list puts its toggle in the list's group
    return row->gameObject();
  };
  list->bindRow = [self](engine::GameObject* row, std::size_t record) {
    WordBrowserScreen* screen = self.Get();
    auto* item = row->GetComponent<learning::WordListItem>();
    if (screen && item && record < screen->shownWords_.size()) item->Show(screen->shownWords_[record]);
  };
  list->onSelected.AddListener(this, &WordBrowserScreen::OnRowPicked);
  return list;
}

void WordBrowserScreen::OnRowPicked(std::size_t record) {
  if (record < shownWords_.size()) OnWordChosen(shownWords_[record]);
}

void WordBrowserScreen::ShowWords(const std::optional<WordList>& words) {
  engine::VirtualList* list = WordRows();
  const bool hadChosen = list && list->selected().has_value();
  shownWords_ = words ? *words : WordList{};
  if (engine::TextLabel* label = noWordsLabel.Get()) {
    const bool none = words && words->empty();
    if (none) {
      DataManager* data = DataManager::Instance();
      label->text = data ? data->GetText(kNoWordsKey) : std::string(kNoWordsKey);
    }
    label->gameObject()->SetActive(none);
  }
  if (engine::ScrollRect* scroll = wordScroll.Get()) {
    if (engine::Scrollbar* bar = scroll->verticalScrollbar.Get()) bar->SetValue(1);
    scroll->SetVerticalNormalizedPosition(1);
  }
  if (!list) return;
  list->SetSelected(std::nullopt);
  list->SetCount(shownWords_.size());
  if (!hadChosen && !shownWords_.empty()) {
    list->SetSelected(0);
    OnWordChosen(shownWords_.front());
  }
}

void WordBrowserScreen::OnWordChosen(WordPtr word) {
  VideoPanel* panel = videoPanel.Get();
  if (panel) panel->Stop();
  PackPaths* paths = PackPaths::Instance();
  // The word's picture shows where its video cannot play (none, missing, damaged).
  if (panel && paths && word) {
    const auto picture = MediaFiles::LoadSprite(word->isCustom != 0 ? paths->GetUserWordMediaPath(word->pictureFile)
                                                                    : paths->GetWordMediaPath(word->pictureFile));
    panel->fallbackPicture = picture ? picture->texture() : nullptr;
  }
  if (!word || IsNullOrEmpty(word->videoFile)) {
    engine::Debug::LogWarning(kNoVideoWarning);
    if (panel && word) panel->ShowPicture();
    return;
  }
  if (!paths) return;
  const std::optional<std::string> path =
      word->isCustom != 0 ? paths->GetUserWordMediaPath(word->videoFile) : paths->GetWordMediaPath(word->videoFile);
  if (panel) panel->PlayFile(path);
}

}  // namespace wp
