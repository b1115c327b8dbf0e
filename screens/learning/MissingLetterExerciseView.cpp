#include "screens/learning/MissingLetterExerciseView.h"

#include <array>
#include <string>
#include <vector>

#include "engine/io/Log.h"
#include "engine/ui/Builders.h"
#include "engine/ui/Layout.h"
#include "screens/kit/EscapeCloses.h"
#include "screens/learning/PackScreens.h"
#include "screens/learning/WordLookupScreen.h"
#include "screens/learning/WordMediaPanel.h"

namespace wp {

namespace {

using engine::GameObject;
using engine::Vector2;
namespace ui = engine::ui;
using kit::Keyed;

constexpr float kInset = 28.0f;
constexpr float kBarHeight = 48.0f;
constexpr float kStripHeight = 44.0f;

// Spans the parent's width between the insets, with a fixed height, its bottom edge `bottom` above
// the parent's.
void PinToBottom(GameObject* object, float bottom, float height) {
  engine::RectTransform* rect = ui::Rect(object);
  rect->anchorMin = {0, 1};
  rect->anchorMax = {1, 1};
  rect->pivot = {0.5f, 1};
  rect->anchoredPosition = {0, -bottom};
  rect->sizeDelta = {-2 * kInset, height};
}

// The preferred width inside a layout group; controls made by the builders carry their element.
void PreferWidth(GameObject* object, float width) { kit::LayoutOf(object)->preferredWidth = width; }

struct ModeChoice {
  const char* name;
  const char* key;
  float width;
};
constexpr std::array<ModeChoice, 4> kModes = {{{"First letter", PackText("exerciseFirstLetter"), 164},
                                               {"Any letter", PackText("exerciseAnyLetter"), 180},
                                               {"In order", PackText("exerciseInOrder"), 130},
                                               {"Reveal", PackText("exerciseReveal"), 118}}};

}  // namespace

MissingLetterExerciseView BuildMissingLetterExercise(GameObject* parent, WordLookupScreen* lookup) {
  MissingLetterExerciseView view;
  engine::Image* card = kit::MakeCard(parent, "Missing letter", {0, 0}, {0, 0});
  ui::Rect(card->gameObject())->Stretch();
  GameObject* c = card->gameObject();
  view.root = c;

  engine::TextLabel* title = Keyed(ui::MakeLabel(c, "Title", "", ui::theme().smallSize, engine::TextAnchor::MiddleLeft),
                                   PackText("exerciseTitle"));
  title->color = ui::theme().mutedText;
  ui::Rect(title->gameObject())->Place({0, 0}, {kInset, 18}, {360, 30});
  view.closeButton = kit::MakeButton(c, "Close", PackText("closeButton"), kit::ButtonStyle::Quiet);
  ui::Rect(view.closeButton->gameObject())->Place({1, 0}, {-kInset, 16}, {110, 36});

  // The word, large and centred in a white well.
  engine::Image* well = ui::MakePanel(c, "Word well", {0, 0}, {1, 1}, ui::theme().surface);
  well->cornerRadius = ui::theme().radius;
  well->outlineWidth = 1;
  well->outlineColor = ui::theme().border;
  ui::Rect(well->gameObject())->Stretch(kInset, 64, kInset, 64 + kBarHeight + kStripHeight + 16 + 4);
  engine::TextLabel* word =
      ui::MakeLabel(well->gameObject(), "Word", "", ui::theme().titleSize * 1.5f, engine::TextAnchor::MiddleCenter);
  word->color = ui::theme().text;
  word->fontStyle = engine::FontStyle::Bold;
  word->wrap = false;
  ui::Rect(word->gameObject())->Stretch(16, 8, 16, 8);

  // The feedback strip between the word and the controls; hidden at the start of every round.
  engine::Image* strip = ui::MakePanel(c, "Feedback", {0, 0}, {1, 1}, ui::theme().selection);
  strip->cornerRadius = kStripHeight / 2;
  PinToBottom(strip->gameObject(), 24 + kBarHeight + 16, kStripHeight);
  engine::TextLabel* feedback =
      ui::MakeLabel(strip->gameObject(), "Text", "", ui::theme().bodySize, engine::TextAnchor::MiddleCenter);
  feedback->color = ui::theme().primary;
  feedback->fontStyle = engine::FontStyle::Bold;
  ui::Rect(feedback->gameObject())->Stretch(16, 0, 16, 0);
  strip->gameObject()->SetActive(false);

  // Mode choices and the reveal control along the bottom.
  GameObject* bar = GameObject::Create("Exercise modes", c);
  PinToBottom(bar, 24, kBarHeight);
  auto* row = bar->AddComponent<engine::HorizontalLayoutGroup>();
  row->spacing = 10;
  row->childForceExpandWidth = false;
  row->childAlignment = engine::TextAnchor::MiddleLeft;

  auto* exercise = c->AddComponent<MissingLetterExercise>();
  exercise->lookupScreen = lookup;
  exercise->wordLabel = word;
  exercise->feedbackPanel = strip->gameObject();
  exercise->feedbackLabel = feedback;
  exercise->feedbackImage = strip;
  view.exercise = exercise;

  // One mode at a time, drawn as the segments of one control.
  std::vector<kit::SegmentSpec> specs;
  float modesWidth = 0;
  for (const ModeChoice& choice : kModes) {
    specs.push_back({std::string("Mode ") + choice.name, choice.key, choice.width});
    modesWidth += choice.width + (specs.size() > 1 ? 8.0f : 0.0f);
  }
  const kit::SegmentedControl modes = kit::MakeSegmentedControl(bar, "Mode choice", specs);
  PreferWidth(modes.row, modesWidth);
  for (int i = 0; i < static_cast<int>(kModes.size()); ++i) {
    engine::Toggle* toggle = modes.segments[static_cast<size_t>(i)];
    toggle->SetIsOnWithoutNotify(i == exercise->mode);
    toggle->onValueChanged.AddListener(exercise, [exercise, i](bool on) {
      if (on) exercise->SetMode(i);
    });
    view.modeToggles.push_back(toggle);
  }
  // The reveal control sits beside the close button, leaving the bottom row to the four modes.
  view.revealButton = kit::MakeButton(c, "Next letter", PackText("revealButton"), kit::ButtonStyle::Quiet);
  ui::Rect(view.revealButton->gameObject())->Place({1, 0}, {-kInset - 110 - 12, 16}, {180, 36});
  view.revealButton->onClick.AddListener(exercise, [exercise] { exercise->RevealNextLetter(); });
  // Once a round is over, the same place offers another word.
  view.nextWordButton = kit::MakeButton(c, "Another word", PackText("nextWordButton"));
  ui::Rect(view.nextWordButton->gameObject())->Place({1, 0}, {-kInset - 110 - 12, 16}, {180, 36});
  view.nextWordButton->onClick.AddListener(exercise, [exercise] { exercise->PractiseAnotherWord(); });
  exercise->revealControl = view.revealButton->gameObject();
  exercise->nextWordControl = view.nextWordButton->gameObject();
  view.closeButton->onClick.AddListener(exercise, [exercise] { SetMissingLetterExerciseShown(*exercise, false); });
  CloseOnEscape(c, view.closeButton);

  c->SetActive(false);
  return view;
}

void SetMissingLetterExerciseShown(MissingLetterExercise& exercise, bool shown) {
  WordLookupScreen* lookup = exercise.lookupScreen.Get();
  if (shown == exercise.gameObject()->activeSelf()) {
    if (lookup) lookup->SetBusy(shown);
    return;
  }
  if (lookup) lookup->SetBusy(shown);
  // What shows the word (its text, its picture, the lookup's hint) is hidden while a round runs
  // and comes back when the card closes; the stage is emptied and then shows the word again.
  for (const engine::Ref<GameObject>& object : exercise.hiddenWhileShown) {
    if (GameObject* o = object.Get()) o->SetActive(!shown);
  }
  // While the lookup is busy the stage plays the word's first video only (the thing and its
  // sound); afterwards it shows the chosen mode again.
  if (WordMediaPanel* media = lookup ? lookup->mediaPanel.Get() : nullptr) media->ShowMedia();
  exercise.gameObject()->SetActive(shown);
}

void OfferPractiseWithAWord(engine::Button& practise, MissingLetterExercise& exercise) {
  WordLookupScreen* lookup = exercise.lookupScreen.Get();
  // Greyed out rather than hidden, so that the controls beside it keep their places.
  practise.SetInteractable(lookup && lookup->CurrentEntry());
  engine::Button* button = &practise;
  if (lookup) lookup->entryShown.AddListener(button, [button] { button->SetInteractable(true); });
  MissingLetterExercise* target = &exercise;
  practise.onClick.AddListener(target, [target] {
    WordLookupScreen* screen = target->lookupScreen.Get();
    if (!screen || !screen->CurrentEntry()) {
      engine::Debug::LogWarning("Missing-letter exercise: no word is shown to practise");
      return;
    }
    SetMissingLetterExerciseShown(*target, true);
  });
}

}  // namespace wp
