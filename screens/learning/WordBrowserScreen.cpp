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

void WordBrowserScreen::ShowWords(const std::optional<WordList>& words) {
  engine::GameObject* container = wordContainer.Get();
  if (container) {
    for (engine::GameObject* child : container->children()) {
      if (auto* row = child->GetComponent<learning::WordListItem>()) {
        row->Selected.RemoveListener(this, &WordBrowserScreen::OnWordChosen);
      }
      engine::Destroy(child);
    }
  }
  if (engine::TextLabel* label = noWordsLabel.Get()) {
    const bool none = words && words->empty();
    if (none) {
      DataManager* data = DataManager::Instance();
      label->text = data ? data->GetText(kNoWordsKey) : std::string(kNoWordsKey);
    }
    label->gameObject()->SetActive(none);
  }
  if (!words) return;
  for (const WordPtr& word : *words) {
    learning::WordListItem* row = engine::Instantiate(wordRowPrefab, container);
    if (!row) continue;
    row->Setup(word, wordGroup.Get());
    row->Selected.AddListener(this, &WordBrowserScreen::OnWordChosen);
    engine::ToggleGroup* group = wordGroup.Get();
    if (!(group && group->AnyTogglesOn())) {
      if (engine::Toggle* toggle = row->toggle.Get()) toggle->SetIsOn(true);
    }
  }
  if (engine::ScrollRect* scroll = wordScroll.Get()) {
    if (engine::Scrollbar* bar = scroll->verticalScrollbar.Get()) bar->SetValue(1);
    scroll->SetVerticalNormalizedPosition(1);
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
