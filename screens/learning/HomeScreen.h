#pragma once
// HomeScreen: the home screen of a loaded pack. At start it shows the two pictures kept at the
// root of the pack's folder (a missing first picture hides its frame; a missing or unreadable
// second one hides its root), hides the typed-key hint at the first letter typed afterwards, and
// switches between its two panels. CloseAndLeave closes the pack's database and goes back to the
// start scene.
//
// A letter typed while the home screen is shown does what its hint promises: it switches to the
// lookup tab and has the lookup screen show a word of that letter. The letter handler is
// registered at start and removed when the screen is destroyed. Main thread only.

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace wp {

class WordLookupScreen;

class HomeScreen : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> firstPanel;
  engine::Ref<engine::GameObject> secondPanel;
  engine::Ref<engine::Toggle> panelSwitch;
  engine::Ref<engine::Component> firstPictureFrame;
  engine::Ref<engine::GameObject> typedKeyHint;
  engine::Ref<engine::Image> firstPicture;
  engine::Ref<engine::GameObject> secondPictureRoot;
  engine::Ref<engine::Image> secondPicture;
  // Where a letter leads; either may be left empty (the letter then only hides the hint).
  engine::Ref<engine::Toggle> lookupTab;
  engine::Ref<WordLookupScreen> lookupScreen;

  void Start() override;
  void OnDestroy() override;

  void OnLetterTyped(char32_t letter);
  // firstPanel shown exactly when on is false, secondPanel exactly when it is true.
  void SetSecondPanel(bool on);
  void ResetPanelSwitch();
  void CloseAndLeave();
};

}  // namespace wp
