#pragma once
// The persistent root: the object that outlives every scene load and carries the state that
// screens of later scenes rely on (the data manager with its caches, the pack paths with the
// active pack folder, the keyboard letter hub).
//
// The first root woken becomes the instance and its object is marked to survive scene loads; a
// root woken while it lives (a scene that holds one is loaded again) destroys its whole object,
// children and sibling components included, so their own set-up never takes over.

#include "engine/core/GameObject.h"

namespace wp {

class PersistentRoot : public engine::Behaviour {
 public:
  // Null before the first root woke.
  static PersistentRoot* Instance();

  void Awake() override { InitSingleton(); }

  void InitSingleton();

  // Writes the persistent data folder to the log, then loads the start scene by name in place of
  // every loaded scene (deferred to the end of the frame, like every scene load). A scene control:
  // the first scene's builder calls it, or a control is wired to it.
  void GoToStartScene();
};

// Loads scenes by build index; a scene control for buttons and other widgets.
class SceneLoader : public engine::Behaviour {
 public:
  // Deferred to the end of the frame; an index without a scene is logged by the engine.
  void LoadScene(int buildIndex);
};

}  // namespace wp
