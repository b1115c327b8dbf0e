#pragma once
// The world: the object tree of the running scene, the frame loop and its scheduling.
//
// One frame (Step):
//   1. time advances; input fed since the last frame becomes current
//   2. early hooks (web requests, interface events)
//   3. Start of behaviours that have not started
//   4. Update, then coroutines due this frame, then LateUpdate
//   5. late hooks (layout)
//   6. destruction of everything destroyed during the frame
//   7. a pending scene load
//   8. end-of-frame hooks (drawing)

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

enum class FramePhase { Early, Late, EndOfFrame };

class World {
 public:
  static World& Get();

  // Runs one frame; realDeltaSeconds is the real time since the previous frame.
  void Step(double realDeltaSeconds);

  // Destroys every object (with their OnDisable and OnDestroy), clears scenes, time, input,
  // selection and hooks. For tests and shut-down.
  void Reset();
  // OnApplicationQuit on every behaviour, then Reset.
  void Quit();

  std::vector<GameObject*> roots() const;
  // The first object with that name, depth first, active or not.
  GameObject* Find(std::string_view name) const;

  // Hooks run every frame at the phase, guarded; they survive scene loads but not Reset.
  int AddHook(FramePhase phase, std::function<void()> hook);
  void RemoveHook(int id);

  // Builds a requested scene now instead of at the end of the next frame, then the scene its
  // builder requests, and so on, at most maxLoads scenes, and runs the Start of every behaviour
  // that is due one. The run loop calls it before its first frame, so that the first frame drawn
  // is already the scene a boot scene leads to, complete.
  void PerformPendingSceneLoads(int maxLoads = 4);

  bool quitRequested() const { return quitRequested_; }
  void RequestQuit() { quitRequested_ = true; }

 private:
  friend class GameObject;
  friend class Behaviour;
  friend class BuildScope;
  friend class SceneManager;
  friend void Destroy(GameObject*);
  friend void Destroy(Component*);
  friend void core_detail::RegisterComponent(Component*);

  World() = default;
  void AddRoot(std::unique_ptr<GameObject> root);
  void QueueWake(GameObject* object);
  void FlushWakes();
  void ProcessDestroyQueue();
  void FreeObject(std::unique_ptr<GameObject> object);
  void FreeComponent(GameObject* owner, Component* component);
  void RunStarts();
  void RunUpdates(bool late);
  void RunHooks(FramePhase phase);
  void PerformSceneLoad();

  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Ref<Behaviour>> behaviours_;
  std::vector<Ref<GameObject>> wakeQueue_;
  std::vector<Ref<GameObject>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
  int buildDepth_ = 0;
  struct Hook {
    int id;
    FramePhase phase;
    std::function<void()> fn;
  };
  std::vector<Hook> hooks_;
  int nextHookId_ = 0;
  bool quitRequested_ = false;
};

}  // namespace engine
