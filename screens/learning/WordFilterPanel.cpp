/*
 * Fills the filter pop-up with toggles and passes each change on to the data manager, which holds
 * the filters. Start and OnEnable both lead to Refresh, which can run again at no cost: it
 * rebuilds the category toggles only when their signature differs and builds the letter toggles
 * only into an empty container. The two enable switches set the flags that SetAllCategories,
 * SetAllLetters and Close go by. Close either refuses with a timed message or hides the message
 * and raises closed.
 */
#include "screens/learning/WordFilterPanel.h"

#include <algorithm>
#include <string_view>

#include "content/data/DataManager.h"
#include "engine/io/Log.h"
#include "engine/text/Casing.h"
#include "engine/text/CodePoints.h"

namespace wp {

namespace {
constexpr std::string_view kNoDataManagerError = "Word filter panel: there is no data manager";
constexpr std::string_view kSignatureSeparator = "|";

void SetLabel(engine::Toggle* toggle, const std::string& text) {
  if (auto* label = toggle->gameObject()->GetComponentInChildren<engine::TextLabel>(true)) label->text = text;
}

// Null references count as off, and an empty list gives false, so Close refuses an enabled filter
// that has no toggles at all.
bool AnyOn(const std::vector<engine::Ref<engine::Toggle>>& toggles) {
  return std::any_of(toggles.begin(), toggles.end(),
                     [](const engine::Ref<engine::Toggle>& t) { return t && t->isOn(); });
}

void SetInteractable(const engine::Ref<engine::Selectable>& control, bool on) {
  if (engine::Selectable* s = control.Get()) s->SetInteractable(on);
}
}  // namespace

void WordFilterPanel::Start() {
  DataManager* data = DataManager::Instance();
  if (!data) {
    engine::Debug::LogError(kNoDataManagerError);
    return;
  }
  if (data->IsReady()) {
    Refresh();
  } else {
    data->AddReadyListener(this, &WordFilterPanel::Refresh);
  }
}

void WordFilterPanel::OnEnable() {
  DataManager* data = DataManager::Instance();
  if (data && data->IsReady()) Refresh();
}

void WordFilterPanel::Refresh() {
  DataManager* data = DataManager::Instance();
  if (!data) return;
  // The ready event is needed once; later refreshes come from OnEnable.
  data->RemoveReadyListener(this, &WordFilterPanel::Refresh);
  const CategoryList* categories = data->GetCategories();
  const CategoryList none;
  const CategoryList& list = categories ? *categories : none;
  std::string signature = BuildCategorySignature(list);
  // The signature starts as "", the same as for no categories, so an empty pack builds nothing.
  // When the last category goes, "" differs from the stored text and the old toggles are removed.
  if (signature != categorySignature) {
    categorySignature = std::move(signature);
    BuildCategoryToggles(list);
  }
  if (engine::GameObject* letters = letterContainer.Get(); letters && letters->childCount() == 0) {
    BuildLetterToggles();
  }
  // Looked up again at each refresh until a text that is not empty has been found, then kept.
  if (!noCategoryMessage || noCategoryMessage->empty()) noCategoryMessage = data->GetText(kNoCategoryKey);
  if (!noLetterMessage || noLetterMessage->empty()) noLetterMessage = data->GetText(kNoLetterKey);
}

// Sorting by id makes the result independent of list order: 7 "Farm" and 2 "Sea" give
// "2:Sea|7:Farm" either way round. Null categories are left out, as they are when the toggles are
// built.
std::string WordFilterPanel::BuildCategorySignature(const CategoryList& categories) {
  CategoryList sorted;
  for (const CategoryPtr& c : categories) {
    if (c) sorted.push_back(c);
  }
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const CategoryPtr& a, const CategoryPtr& b) { return a->id < b->id; });
  std::string out;
  for (size_t i = 0; i < sorted.size(); ++i) {
    if (i > 0) out += kSignatureSeparator;
    out += std::to_string(sorted[i]->id) + ":" + sorted[i]->name.value_or("");
  }
  return out;
}

void WordFilterPanel::BuildCategoryToggles(const CategoryList& categories) {
  engine::GameObject* container = categoryContainer.Get();
  if (!container) return;
  for (engine::GameObject* child : container->children()) engine::Destroy(child);
  categoryToggles.clear();
  DataManager* data = DataManager::Instance();
  for (const CategoryPtr& category : categories) {
    if (!category) continue;
    engine::Toggle* toggle = engine::Instantiate(categoryTogglePrefab, container);
    if (!toggle) continue;
    SetLabel(toggle, category->name.value_or(""));
    // The state is set before the listener is added, so showing the stored filter does not write
    // it back.
    toggle->SetIsOn(data ? data->IsCategoryEnabled(category->id) : true);
    // The listener keeps only the id and looks up the data manager when it runs, so it holds no
    // category record.
    const int id = category->id;
    toggle->onValueChanged.AddListener(this, [id](bool on) {
      if (DataManager* dm = DataManager::Instance()) dm->SetCategoryFilter(id, on);
    });
    toggle->SetInteractable(categoryFilterEnabled);
    categoryToggles.emplace_back(toggle);
  }
}

void WordFilterPanel::BuildLetterToggles() {
  engine::GameObject* container = letterContainer.Get();
  DataManager* data = DataManager::Instance();
  if (!container || !data) return;
  const LetterMap letters = data->GetAllLetters();
  letterToggles.clear();
  for (const auto& [name, letter] : letters) {
    // Only base letters get a toggle: an entry with a baseLetter is passed over, and so is a name
    // longer than one, such as "ch".
    if (!letter || letter->baseLetter.has_value()) continue;
    if (engine::intl::Length(name) > 1) continue;
    engine::Toggle* toggle = engine::Instantiate(letterTogglePrefab, container);
    if (!toggle) continue;
    SetLabel(toggle, engine::intl::ToUpper(name));
    // The filter is written under the name as loaded, not under the label: a toggle showing "B"
    // for "b" sets the filter of "b".
    const std::string stored = name;
    toggle->onValueChanged.AddListener(this, [stored](bool on) {
      if (DataManager* dm = DataManager::Instance()) dm->SetLetterFilter(stored, on);
    });
    toggle->SetInteractable(false);
    letterToggles.emplace_back(toggle);
  }
}

void WordFilterPanel::SetCategoryFilterEnabled(bool on) {
  if (DataManager* data = DataManager::Instance()) data->SetCategoryFilterOn(on);
  for (const auto& toggle : categoryToggles) {
    if (toggle) toggle->SetInteractable(on);
  }
  SetInteractable(categoryControlA, on);
  SetInteractable(categoryControlB, on);
  // Toggles built by a later refresh take their interactable state from this flag.
  categoryFilterEnabled = on;
}

void WordFilterPanel::SetLetterFilterEnabled(bool on) {
  if (DataManager* data = DataManager::Instance()) data->SetLetterFilterOn(on);
  for (const auto& toggle : letterToggles) {
    if (toggle) toggle->SetInteractable(on);
  }
  SetInteractable(letterControlA, on);
  SetInteractable(letterControlB, on);
  letterFilterEnabled = on;
}

// Does nothing while the filter is off. The data manager is not written here; that is left to each
// toggle's own listener.
void WordFilterPanel::SetAllCategories(bool on) {
  if (!categoryFilterEnabled) return;
  for (const auto& toggle : categoryToggles) {
    if (toggle) toggle->SetIsOn(on);
  }
}

void WordFilterPanel::SetAllLetters(bool on) {
  if (!letterFilterEnabled) return;
  for (const auto& toggle : letterToggles) {
    if (toggle) toggle->SetIsOn(on);
  }
}

// Checks only the filters that are switched on, categories first: if both lack a chosen toggle,
// the category message is the one shown.
void WordFilterPanel::Close() {
  if (categoryFilterEnabled && !AnyOn(categoryToggles)) {
    ShowMessage(noCategoryMessage);
    return;
  }
  if (letterFilterEnabled && !AnyOn(letterToggles)) {
    ShowMessage(noLetterMessage);
    return;
  }
  // This also ends a running message timer, which would have hidden the message, so the message
  // panel is hidden by hand. Listeners may deactivate this panel, so closed comes last.
  StopAllCoroutines();
  if (engine::GameObject* panel = messagePanel.Get()) panel->SetActive(false);
  closed.Invoke();
}

void WordFilterPanel::ShowMessage(const OptText& text) {
  // Without this the timer of an earlier message would hide the new one too soon: refusals at 0 s
  // and 1.5 s would both vanish at 2 s instead of the second at 3.5 s.
  if (messageRoutine) StopCoroutine(messageRoutine);
  // Without a data manager no refresh ever looked the messages up: they show as empty texts.
  messageRoutine = StartCoroutine(ShowMessageFor(text.value_or("")));
}

engine::Coroutine WordFilterPanel::ShowMessageFor(std::string text) {
  if (engine::TextLabel* label = messageLabel.Get()) label->text = text;
  if (engine::GameObject* panel = messagePanel.Get()) panel->SetActive(true);
  co_await engine::WaitForSeconds(kMessageSeconds);
  if (engine::GameObject* panel = messagePanel.Get()) panel->SetActive(false);
}

}  // namespace wp
