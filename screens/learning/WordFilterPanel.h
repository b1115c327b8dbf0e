#pragma once
// WordFilterPanel: the pop-up in which the user restricts the words that search and the random
// draw consider, by category and by base letter.
//
// The filters themselves live in the data manager; the panel only writes them. It builds one
// toggle per category (in the data manager's order by name) and one per base letter (in load
// order) at its first refresh. Each later opening refreshes again, and the category toggles are
// rebuilt when the categories changed since (one added, renamed or deleted in the editors). A
// toggle is interactable only while its section's filter is switched on. The panel's own filter
// flags start clear and change only through SetCategoryFilterEnabled / SetLetterFilterEnabled.
//
// closed is raised by Close only when the choice is usable: every enabled filter has a toggle on.
// A refusal shows that filter's message for 2 seconds of scaled time. Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "content/records/ContentRecords.h"
#include "content/text/PackTextKeys.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace wp {

class WordFilterPanel : public engine::Behaviour {
 public:
  // Text-table keys of the two refusal messages.
  static constexpr const char* kNoCategoryKey = PackText("noCategory");
  static constexpr const char* kNoLetterKey = PackText("noLetter");
  static constexpr double kMessageSeconds = 2.0;

  engine::Template<engine::Toggle> categoryTogglePrefab;
  engine::Template<engine::Toggle> letterTogglePrefab;
  engine::Ref<engine::GameObject> categoryContainer;
  engine::Ref<engine::GameObject> letterContainer;
  engine::Ref<engine::Selectable> categoryControlA;
  engine::Ref<engine::Selectable> categoryControlB;
  engine::Ref<engine::Selectable> letterControlA;
  engine::Ref<engine::Selectable> letterControlB;
  engine::Ref<engine::GameObject> messagePanel;
  engine::Ref<engine::TextLabel> messageLabel;

  std::vector<engine::Ref<engine::Toggle>> categoryToggles;
  std::vector<engine::Ref<engine::Toggle>> letterToggles;
  bool categoryFilterEnabled = false;
  bool letterFilterEnabled = false;
  std::string categorySignature;
  OptText noCategoryMessage;
  OptText noLetterMessage;
  engine::CoroutineHandle messageRoutine;
  engine::Event<> closed;

  void Start() override;
  // Refreshes when the data are ready (the panel opens).
  void OnEnable() override;
  // At start when the data are ready, else at the first ready event; then at every opening.
  void Refresh();

  // Categories ordered by identifier, "<id>:<name>" joined by "|"; "" for none.
  static std::string BuildCategorySignature(const CategoryList& categories);
  void BuildCategoryToggles(const CategoryList& categories);
  void BuildLetterToggles();

  void SetCategoryFilterEnabled(bool on);
  void SetLetterFilterEnabled(bool on);
  void SetAllCategories(bool on);
  void SetAllLetters(bool on);
  void Close();

  template <class O>
  void AddClosedListener(O* owner, void (O::*method)()) {
    closed.AddListener(owner, method);
  }
  template <class O>
  void RemoveClosedListener(O* owner, void (O::*method)()) {
    closed.RemoveListener(owner, method);
  }

 private:
  void ShowMessage(const OptText& text);
  engine::Coroutine ShowMessageFor(std::string text);
};

}  // namespace wp
