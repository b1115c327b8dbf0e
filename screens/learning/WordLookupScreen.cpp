/*
 * Turns typed letters, submitted text, clicked suggestions and random draws into one current word.
 * Each of these paths finds a record and hands it to ShowEntry, which sets currentEntry before the
 * picture and the linked items are worked out from it. A search or draw that finds nothing goes
 * through StartMessage, which keeps a single message timer running. Whether letters are accepted
 * depends on inputEnabled, which SyncInputEnabled derives again from the lookup panel after the
 * screen or the filter panel has been away.
 */
#include "screens/learning/WordLookupScreen.h"

#include <algorithm>
#include <string_view>

#include "content/data/DataManager.h"
#include "content/data/PackPaths.h"
#include "content/input/KeyboardLetterInput.h"
#include "content/media/MediaFiles.h"
#include "engine/core/EventSystem.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/io/Log.h"
#include "engine/text/Casing.h"
#include "engine/text/CodePoints.h"
#include "screens/learning/MediaItemPager.h"
#include "screens/learning/WordFilterPanel.h"
#include "screens/learning/WordMediaPanel.h"

namespace wp {

namespace {
constexpr std::string_view kNoResultWarning = "Word lookup: no word found for ";
constexpr std::string_view kShowingWord = "Word lookup: showing ";
constexpr std::string_view kEmptyTextWarning = "Word lookup: the typed text is empty";
constexpr std::string_view kRedrawLimitWarning =
    "Word lookup: ten draws all gave the word already shown; taking the next draw as it comes";
constexpr std::string_view kNoRandomWordWarning = "Word lookup: there is no word to draw";
constexpr std::string_view kMissingPictureWarning = "Word lookup: no picture could be loaded from ";
constexpr std::string_view kNoLinkedItems = "Word lookup: no linked media items for ";
constexpr std::string_view kNoLinkedItemsWarning = "Word lookup: the current word has no linked media items";
constexpr int kComparedDraws = 10;

std::string LinkedItemsLine(const std::string& word, size_t count) {
  return "Word lookup: " + word + " has " + std::to_string(count) + " linked media item(s)";
}
}  // namespace

// Handlers are added once here and not in OnEnable, so switching the screen off and on does not
// register them twice.
void WordLookupScreen::Start() {
  if (engine::TextInputField* field = inputField.Get()) {
    field->onSubmit.AddListener(this, &WordLookupScreen::OnInputSubmitted);
    field->onValueChanged.AddListener(this, &WordLookupScreen::OnSearchTextChanged);
    field->onDeselect.AddListener(this, &WordLookupScreen::OnInputDeselected);
  }
  HideSuggestionPanel();
  if (WordFilterPanel* panel = filterPanel.Get())
    panel->AddClosedListener(this, &WordLookupScreen::OnFilterPanelClosed);
  if (KeyboardLetterInput* keyboard = KeyboardLetterInput::Instance()) {
    keyboard->AddLetterTextListener(this, &WordLookupScreen::OnLetterTextTyped);
    letterListenerAdded_ = true;
  }
}

void WordLookupScreen::OnEnable() {
  SyncInputEnabled();
  ShowFilterState();
}

void WordLookupScreen::OnDisable() {
  // The message is hidden before the coroutines stop, because the stopped routine can no longer do
  // it and the message would still be there at the next opening.
  HideMessage();
  StopAllCoroutines();
  inputEnabled = false;
}

void WordLookupScreen::OnDestroy() {
  // The keyboard hub outlives the scene: take the handler off it.
  if (letterListenerAdded_) {
    if (KeyboardLetterInput* keyboard = KeyboardLetterInput::Instance()) {
      keyboard->RemoveLetterTextListener(this, &WordLookupScreen::OnLetterTextTyped);
    }
  }
}

// The letter is noted only after it has been handled; noted before, the check in OnLetterTextTyped
// would take this very call for the hub's copy and show nothing. If "b" is taken in frame 100, a
// "b" from the hub in frame 100 is skipped, while one in frame 101 is a new letter.
void WordLookupScreen::TakeLetter(char32_t letter) {
  OnLetterTyped(letter);
  takenLetter_ = engine::intl::FromCodePoint(letter);
  takenFrame_ = engine::Time::frameCount();
}

void WordLookupScreen::OnLetterTyped(char32_t letter) { OnLetterTextTyped(engine::intl::FromCodePoint(letter)); }

void WordLookupScreen::OnLetterTextTyped(std::string text) {
  if (takenFrame_ == engine::Time::frameCount() && takenLetter_ == text) {
    // Clearing the mark lets one copy be skipped at most: a second equal letter in the same frame
    // is handled as typed.
    takenFrame_ = -1;  // the hub's copy of a letter taken already
    return;
  }
  DataManager* data = DataManager::Instance();
  if (isBusy || !inputEnabled || !data || !data->IsReady()) return;
  // The hits are counted and only the drawn ones picked out in search order: a letter may have a
  // great many words, and ordering them all costs more than the rest of the frame.
  WordSearchIndex::Hits results = data->SearchHits(text);
  if (results.empty()) {
    engine::Debug::LogWarning(std::string(kNoResultWarning) + text);
    StartMessage(LetterMissingMessageRoutine(text));
    return;
  }
  const int count = static_cast<int>(results.size());
  int index = 0;
  // Draws again while the word already shown comes up, so that typing a letter twice tends to give
  // another word. Draws 1 to 10 are compared and draw 11 is taken unseen, which bounds the loop.
  // With two hits, ten repeats in a row have a chance of 1 in 1024.
  for (int draw = 1;; ++draw) {
    index = engine::Random::Range(0, count);
    if (draw > kComparedDraws) {
      engine::Debug::LogWarning(kRedrawLimitWarning);
      break;
    }
    // A single hit is accepted at once, since drawing again could give nothing else. The
    // comparison is between record pointers, not texts, so two records with the same spelling
    // count as different words.
    if (count == 1 || results.At(static_cast<size_t>(index)) != currentEntry) break;
  }
  const WordPtr chosen = results.At(static_cast<size_t>(index));
  ShowEntry(chosen);
  engine::Debug::Log(std::string(kShowingWord) + chosen->text.value_or(""));
}

void WordLookupScreen::OnInputSubmitted(const std::string&) { SubmitTypedWord(); }

// Spaces around the text are trimmed first, so a field holding only spaces counts as empty and
// gives a log line but no message on screen.
void WordLookupScreen::SubmitTypedWord() {
  engine::TextInputField* field = inputField.Get();
  const std::string text = field ? engine::intl::Trim(field->text()) : std::string();
  if (text.empty()) {
    engine::Debug::LogWarning(kEmptyTextWarning);
    return;
  }
  DataManager* data = DataManager::Instance();
  const WordList results = data ? data->Search(text) : WordList{};
  if (results.empty()) {
    // Said as for a letter, naming what was typed; the field keeps the text and the focus, so
    // that the person can correct it.
    engine::Debug::LogWarning(std::string(kNoResultWarning) + text);
    StartMessage(LetterMissingMessageRoutine(text));
    return;
  }
  const WordPtr first = results.front();
  ShowEntry(first);
  engine::Debug::Log(std::string(kShowingWord) + first->text.value_or(""));
}

void WordLookupScreen::OnSearchTextChanged(const std::string& text) {
  const std::string trimmed = engine::intl::Trim(text);
  // The old buttons go before anything else is decided, so the early returns below leave no
  // suggestions of an earlier text behind.
  ClearSuggestions();
  DataManager* data = DataManager::Instance();
  if (trimmed.empty() || !data) {
    HideSuggestionPanel();
    return;
  }
  // Only the suggestions shown are asked for: the data pick them without ordering every hit.
  auto results = std::make_shared<const WordList>(data->Search(trimmed, static_cast<std::size_t>(kMaxSuggestions)));
  if (results->empty()) {
    HideSuggestionPanel();
    return;
  }
  // Bounds the loop by the list as well as by the maximum: three hits give three buttons.
  const size_t shown = std::min(results->size(), static_cast<size_t>(kMaxSuggestions));
  for (size_t i = 0; i < shown; ++i) {
    engine::GameObject* button = engine::Instantiate(suggestionButtonPrefab, suggestionParent.Get());
    if (!button) continue;
    if (auto* label = button->GetComponentInChildren<engine::TextLabel>(true)) {
      label->text = (*results)[i]->text.value_or("");
    }
    if (auto* clickable = button->GetComponentInChildren<engine::Button>(true)) {
      // Each button's handler shares ownership of the result list, so the list outlives this call
      // and index i keeps meaning the word on that button.
      clickable->onClick.AddListener(this, [this, results, i] { OnSuggestionClicked(results, i); });
      // Down from the field goes to the first suggestion, Up from there back to the field.
      if (i == 0) {
        if (engine::TextInputField* field = inputField.Get()) {
          field->selectOnDown = clickable;
          clickable->selectOnUp = field;
        }
      }
    }
    suggestionButtons.emplace_back(button);
  }
  // When no button could be made the panel stays hidden, although there were results.
  if (engine::GameObject* panel = suggestionPanel.Get()) panel->SetActive(!suggestionButtons.empty());
}

void WordLookupScreen::OnInputDeselected(const std::string&) {
  // Each loss of focus starts its own delayed hide, and only while the object is active in the
  // scene.
  if (gameObject()->activeInHierarchy()) StartCoroutine(HideSuggestionsRoutine());
}

void WordLookupScreen::OnSuggestionClicked(const std::shared_ptr<const WordList>& results, size_t index) {
  if (!results || index >= results->size()) return;
  // The record is held by a pointer of its own, so it stays valid here even if showing it leads to
  // the buttons and their shared list being cleared.
  const WordPtr entry = (*results)[index];
  ShowEntry(entry);
  // Must follow ShowEntry, which empties the field; the other way round the chosen word would not
  // stay in it. The panel is hidden last, so that suggestions brought up by the text change do not
  // stay open.
  if (engine::TextInputField* field = inputField.Get()) field->SetText(entry->text.value_or(""));
  HideSuggestionPanel();
}

void WordLookupScreen::ClearSuggestions() {
  for (const auto& button : suggestionButtons) {
    if (engine::GameObject* b = button.Get()) engine::Destroy(b);
  }
  suggestionButtons.clear();
}

// Lets other code show a given word with the same result as a clicked suggestion: the word stays
// in the field and the suggestions are hidden. A null entry changes nothing.
void WordLookupScreen::SelectEntry(const WordPtr& entry) {
  if (!entry) return;
  ShowEntry(entry);
  if (engine::TextInputField* field = inputField.Get()) field->SetText(entry->text.value_or(""));
  HideSuggestionPanel();
}

void WordLookupScreen::ShowRandomEntry() {
  DataManager* data = DataManager::Instance();
  WordPtr word = data ? data->GetRandomWord() : nullptr;
  if (word) {
    ShowEntry(word);
    return;
  }
  engine::Debug::LogWarning(kNoRandomWordWarning);
  StartMessage(NoWordMessageRoutine());
}

// The steps build on each other: currentEntry is read by the picture and linked-item steps, and
// entryShown is raised once the word is fully in place, so its listeners can read currentEntry and
// linkedMediaItems. Callers that want the word in the input field must set it afterwards, because
// the field is emptied at the end.
void WordLookupScreen::ShowEntry(const WordPtr& entry) {
  if (!entry) return;
  currentEntry = entry;
  ShowEntryPicture();
  LoadRelatedMediaItems();
  if (WordMediaPanel* panel = mediaPanel.Get()) panel->ShowMedia();
  entryShown.Invoke();
  if (engine::TextInputField* field = inputField.Get()) field->SetText("");
}

void WordLookupScreen::ShowEntryPicture() {
  const WordPtr entry = currentEntry;
  if (!entry) return;
  std::optional<std::string> path;
  if (PackPaths* paths = PackPaths::Instance()) {
    // Words marked as custom have their pictures looked up under the user's path, the others under
    // the pack's.
    path = entry->isCustom != 0 ? paths->GetUserWordMediaPath(entry->pictureFile)
                                : paths->GetWordMediaPath(entry->pictureFile);
  }
  if (auto sprite = MediaFiles::LoadSprite(path)) {
    if (engine::Image* image = pictureImage.Get()) image->sprite = std::move(sprite);
  } else {
    engine::Debug::LogWarning(std::string(kMissingPictureWarning) + path.value_or(""));
  }
  if (engine::TextLabel* label = wordLabel.Get()) label->text = entry->text.value_or("");
}

void WordLookupScreen::LoadRelatedMediaItems() {
  // The list is emptied and refilled in place, not replaced, because the pager holds the same
  // object after OpenMediaItemPager. A new list here would leave the pager on the items of the
  // previous word.
  linkedMediaItems->clear();
  DataManager* data = DataManager::Instance();
  const MediaItemList items = data ? data->GetMediaItemsOfWord(currentEntry) : MediaItemList{};
  const std::string word = currentEntry ? currentEntry->text.value_or("") : std::string();
  const bool any = !items.empty();
  if (any) {
    engine::Debug::Log(LinkedItemsLine(word, items.size()));
    linkedMediaItems->insert(linkedMediaItems->end(), items.begin(), items.end());
  } else {
    engine::Debug::Log(std::string(kNoLinkedItems) + word);
  }
  // The button is visible only while there is something to open, so a word without linked items
  // hides it.
  if (engine::Button* button = relatedItemsButton.Get()) button->gameObject()->SetActive(any);
}

void WordLookupScreen::OpenMediaItemPager() {
  if (linkedMediaItems->empty()) {
    engine::Debug::LogWarning(kNoLinkedItemsWarning);
    return;
  }
  MediaItemPager* pager = mediaItemPager.Get();
  if (!pager) return;
  pager->items = linkedMediaItems;
  // Paging starts at the first item, so there is no previous one, and next appears only from two
  // items on: one item hides both buttons, three items show next alone. The position must be set
  // before ShowCurrent.
  pager->index = 0;
  if (engine::GameObject* root = pager->pagerRoot.Get()) root->SetActive(true);
  if (engine::Button* previous = pager->previousButton.Get()) previous->gameObject()->SetActive(false);
  if (engine::Button* next = pager->nextButton.Get()) next->gameObject()->SetActive(linkedMediaItems->size() > 1);
  pager->ShowCurrent();
}

// The lookup panel's active state doubles as the stored setting: SyncInputEnabled reads it back
// later, so flag and panel are changed together here.
void WordLookupScreen::SetInputEnabled(bool enabled) {
  inputEnabled = enabled;
  if (engine::GameObject* panel = lookupPanel.Get()) panel->SetActive(enabled);
  if (engine::GameObject* disabled = inputDisabledObject.Get()) disabled->SetActive(!enabled);
  inputEnabledChanged.Invoke(enabled);
}

void WordLookupScreen::OpenFilterPanel() {
  if (WordFilterPanel* panel = filterPanel.Get()) panel->gameObject()->SetActive(true);
  // Only the flag is cleared and the lookup panel is left as it is, so letters are ignored while
  // the filter is open and closing it can restore the earlier state from that panel.
  inputEnabled = false;
}

void WordLookupScreen::OnFilterPanelClosed() {
  if (WordFilterPanel* panel = filterPanel.Get()) panel->gameObject()->SetActive(false);
  SyncInputEnabled();
  ShowFilterState();
}

bool WordLookupScreen::FilterExcludesWords() {
  DataManager* data = DataManager::Instance();
  if (!data) return false;
  // The filters map a letter or a category to whether it is let through. With "a" on and "b" off
  // the result is true while the letter filter is switched on and false once it is switched off,
  // whatever the entries say. An empty map excludes nothing.
  const auto off = [](const auto& entry) { return !entry.second; };
  return (data->letterFilterOn && std::any_of(data->letterFilter.begin(), data->letterFilter.end(), off)) ||
         (data->categoryFilterOn && std::any_of(data->categoryFilter.begin(), data->categoryFilter.end(), off));
}

void WordLookupScreen::ShowFilterState() {
  engine::TextLabel* label = filterIndicator.Get();
  if (!label) return;
  const bool on = FilterExcludesWords();
  if (on) {
    DataManager* data = DataManager::Instance();
    // The text is fetched each time the indicator is shown; without a data manager the key itself
    // would stand in.
    label->text = data ? data->GetText(kFilterOnKey) : std::string(kFilterOnKey);
  }
  label->gameObject()->SetActive(on);
}

void WordLookupScreen::SyncInputEnabled() {
  engine::GameObject* panel = lookupPanel.Get();
  // Uses the panel's own switch, not its visibility in the scene, so an inactive parent does not
  // count as disabled input. Without a lookup panel input stays disabled.
  inputEnabled = panel != nullptr && panel->activeSelf();
}

void WordLookupScreen::HideSuggestionPanel() {
  if (engine::GameObject* panel = suggestionPanel.Get()) panel->SetActive(false);
}

void WordLookupScreen::StartMessage(engine::Coroutine routine) {
  // The earlier timer has to stop first: with messages at 0 s and 2 s it would hide the second at
  // 3 s, where it should stay until 5 s.
  if (messageRoutine) StopCoroutine(messageRoutine);
  messageRoutine = StartCoroutine(std::move(routine));
}

void WordLookupScreen::ShowMessageText(const std::string& text) {
  if (engine::TextLabel* label = messageLabel.Get()) label->text = text;
  if (engine::GameObject* panel = messagePanel.Get()) panel->SetActive(true);
}

void WordLookupScreen::HideMessage() {
  if (engine::GameObject* panel = messagePanel.Get()) panel->SetActive(false);
}

// If the table text is "No word" and the letter is "b", the result is "No word (b)"; while a
// filter excludes words, ". " and the hint follow. An empty letter leaves out the brackets, which
// the random draw relies on.
std::string WordLookupScreen::NoWordText(const std::string& letter) const {
  DataManager* data = DataManager::Instance();
  std::string text = data ? data->GetText(kNoWordKey) : std::string(kNoWordKey);
  if (!letter.empty()) text += kLetterOpening + letter + kLetterClosing;
  // The words may be there, left out by a filter: say so.
  if (FilterExcludesWords()) text += ". " + (data ? data->GetText(kFilterMayHideKey) : std::string(kFilterMayHideKey));
  return text;
}

engine::Coroutine WordLookupScreen::NoWordMessageRoutine() {
  ShowMessageText(NoWordText(""));
  co_await engine::WaitForSeconds(kMessageSeconds);
  HideMessage();
}

// Takes the text by value, so the coroutine owns it and does not depend on the caller's string
// after it suspends. Submitted text comes through here as well as single letters.
engine::Coroutine WordLookupScreen::LetterMissingMessageRoutine(std::string letter) {
  ShowMessageText(NoWordText(letter));
  co_await engine::WaitForSeconds(kMessageSeconds);
  HideMessage();
}

engine::Coroutine WordLookupScreen::HideSuggestionsRoutine() {
  // Clicking a suggestion takes the focus off the field, so clearing at once could destroy the
  // button before its click arrives. Real time keeps the delay running when scaled time stands
  // still.
  co_await engine::WaitForSecondsRealtime(kHideSuggestionsSeconds);
  // The keyboard may have taken the focus into the suggestions (the arrow keys) or back to the
  // field: they stay while it is on either.
  co_await engine::WaitWhile([this] {
    const engine::GameObject* focused = engine::EventSystem::current().currentSelectedGameObject();
    const engine::GameObject* panel = suggestionPanel.Get();
    const engine::TextInputField* field = inputField.Get();
    // Walks from the focused object up through its parents, so a button nested anywhere in the
    // suggestion panel counts as inside it. With nothing focused the loop does not run and the
    // wait ends. A missing panel matches nothing, as go is not null inside the loop.
    for (const engine::GameObject* go = focused; go; go = go->parent()) {
      if (go == panel || (field && go == field->gameObject())) return true;
    }
    return false;
  });
  ClearSuggestions();
  HideSuggestionPanel();
}

}  // namespace wp
