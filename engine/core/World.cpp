#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/EventSystem.h"
#include "engine/core/Guard.h"
#include "engine/core/Input.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/io/Log.h"

namespace engine {

namespace core_detail {

struct Clock {
  double time = 0, delta = 0, unscaledTime = 0, unscaledDelta = 0, realtime = 0, scale = 1;
  std::int64_t frame = 0;
};
Clock& GetClock() {
  static Clock clock;
  return clock;
}

struct SceneRegistry {
  struct Entry {
    std::string name;
    SceneBuilder builder;
  };
  std::vector<Entry> scenes;
  int pending = -1;
  int active = -1;
  std::string activeName;
};
SceneRegistry& Scenes() {
  static SceneRegistry registry;
  return registry;
}

void RegisterComponent(Component* component) {
  if (auto* b = dynamic_cast<Behaviour*>(component)) World::Get().behaviours_.emplace_back(b);
}

// Coroutine scheduler (Coroutine.cpp).
void ResumeCoroutines();
void ClearCoroutines();

}  // namespace core_detail

namespace coroutine_detail {
std::int64_t FrameCount() { return core_detail::GetClock().frame; }
double ScaledTime() { return core_detail::GetClock().time; }
double UnscaledTime() { return core_detail::GetClock().unscaledTime; }
}  // namespace coroutine_detail

// ---- Time ----

double Time::time() { return core_detail::GetClock().time; }
double Time::deltaTime() { return core_detail::GetClock().delta; }
double Time::unscaledTime() { return core_detail::GetClock().unscaledTime; }
double Time::unscaledDeltaTime() { return core_detail::GetClock().unscaledDelta; }
double Time::realtimeSinceStartup() { return core_detail::GetClock().realtime; }
double Time::timeScale() { return core_detail::GetClock().scale; }
void Time::SetTimeScale(double scale) { core_detail::GetClock().scale = std::max(0.0, scale); }
std::int64_t Time::frameCount() { return core_detail::GetClock().frame; }

// ---- World ----

World& World::Get() {
  static World world;
  return world;
}

void World::AddRoot(std::unique_ptr<GameObject> root) { roots_.push_back(std::move(root)); }

std::vector<GameObject*> World::roots() const {
  std::vector<GameObject*> out;
  for (const auto& r : roots_) out.push_back(r.get());
  return out;
}

GameObject* World::Find(std::string_view name) const {
  for (const auto& r : roots_) {
    for (GameObject* go : r->DescendantsAndSelf(true)) {
      if (go->name() == name) return go;
    }
  }
  return nullptr;
}

int World::AddHook(FramePhase phase, std::function<void()> hook) {
  hooks_.push_back({++nextHookId_, phase, std::move(hook)});
  return nextHookId_;
}

void World::RemoveHook(int id) {
  std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
}

void World::RunHooks(FramePhase phase) {
  const auto snapshot = hooks_;
  for (const auto& h : snapshot) {
    if (h.phase == phase) Guarded("frame hook", h.fn);
  }
}

void World::QueueWake(GameObject* object) { wakeQueue_.emplace_back(object); }

void World::FlushWakes() {
  // Wakes can create objects, which queue more wakes; run until nothing is left.
  while (!wakeQueue_.empty()) {
    auto queue = std::move(wakeQueue_);
    wakeQueue_.clear();
    for (auto& ref : queue) {
      if (GameObject* go = ref.Get()) go->WakeSubtree();
    }
  }
}

void World::Step(double realDeltaSeconds) {
  auto& clock = core_detail::GetClock();
  realDeltaSeconds = std::max(0.0, realDeltaSeconds);
  ++clock.frame;
  clock.unscaledDelta = realDeltaSeconds;
  clock.unscaledTime += realDeltaSeconds;
  clock.realtime += realDeltaSeconds;
  clock.delta = realDeltaSeconds * clock.scale;
  clock.time += clock.delta;
  Input::BeginFrame();

  RunHooks(FramePhase::Early);
  RunStarts();
  RunUpdates(false);
  core_detail::ResumeCoroutines();
  RunUpdates(true);
  RunHooks(FramePhase::Late);
  ProcessDestroyQueue();
  PerformSceneLoad();
  RunHooks(FramePhase::EndOfFrame);
}

void World::RunStarts() {
  const auto snapshot = behaviours_;
  for (const auto& ref : snapshot) {
    Behaviour* b = ref.Get();
    if (!b || b->started_ || !b->awoken_ || b->destroyPending() || !b->isActiveAndEnabled()) continue;
    if (b->gameObject()->destroyPending()) continue;
    b->started_ = true;
    Guarded("Start", [&] { b->Start(); });
  }
}

void World::RunUpdates(bool late) {
  const auto snapshot = behaviours_;
  for (const auto& ref : snapshot) {
    Behaviour* b = ref.Get();
    if (!b || !b->started_ || b->destroyPending() || !b->isActiveAndEnabled()) continue;
    if (b->gameObject()->destroyPending()) continue;
    if (late) {
      Guarded("LateUpdate", [&] { b->LateUpdate(); });
    } else {
      Guarded("Update", [&] { b->Update(); });
    }
  }
  if (late) std::erase_if(behaviours_, [](const Ref<Behaviour>& r) { return !r; });
}

void Destroy(GameObject* object) {
  if (!object || object->destroyPending()) return;
  for (GameObject* go : object->DescendantsAndSelf(true)) {
    go->MarkDestroyPending();
    for (const auto& c : go->components()) c->MarkDestroyPending();
  }
  World::Get().destroyObjects_.emplace_back(object);
}

void Destroy(Component* component) {
  if (!component || component->destroyPending()) return;
  component->MarkDestroyPending();
  World::Get().destroyComponents_.emplace_back(component);
}

void World::ProcessDestroyQueue() {
  // OnDestroy may destroy further objects; run until the queues are empty.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    auto components = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& ref : components) {
      Component* c = ref.Get();
      if (c && c->gameObject()) FreeComponent(c->gameObject(), c);
    }
    auto objects = std::move(destroyObjects_);
    destroyObjects_.clear();
    for (auto& ref : objects) {
      GameObject* go = ref.Get();
      if (!go) continue;
      std::unique_ptr<GameObject> owned = go->Detach();
      if (owned) FreeObject(std::move(owned));
    }
  }
}

void World::FreeObject(std::unique_ptr<GameObject> object) {
  std::vector<GameObject*> subtree = object->DescendantsAndSelf(true);
  for (GameObject* go : subtree) go->activeInHierarchy_ = false;
  for (GameObject* go : subtree) go->DisableComponents();
  for (GameObject* go : subtree) {
    for (std::size_t i = 0; i < go->components_.size(); ++i) {
      auto* b = dynamic_cast<Behaviour*>(go->components_[i].get());
      if (!b) continue;
      b->StopAllCoroutines();
      if (b->awoken_) Guarded("OnDestroy", [&] { b->OnDestroy(); });
    }
  }
  // Handles die before memory is released, so destructors never see live references to their peers.
  for (GameObject* go : subtree) {
    for (auto& c : go->components_) c->Kill();
    go->Kill();
  }
  object.reset();
}

void World::FreeComponent(GameObject* owner, Component* component) {
  if (auto* b = dynamic_cast<Behaviour*>(component)) {
    if (b->enableCalled_) {
      b->enableCalled_ = false;
      Guarded("OnDisable", [&] { b->OnDisable(); });
    }
    b->StopAllCoroutines();
    if (b->awoken_) Guarded("OnDestroy", [&] { b->OnDestroy(); });
  }
  component->Kill();
  auto& list = owner->components_;
  std::erase_if(list, [component](const std::unique_ptr<Component>& p) { return p.get() == component; });
}

void World::PerformPendingSceneLoads(int maxLoads) {
  for (int i = 0; i < maxLoads && core_detail::Scenes().pending >= 0; ++i) PerformSceneLoad();
  // Start is due before the first Update; running it now lets what it asks for (a localised text,
  // which arrives at the start of the next frame) be there for the first frame.
  RunStarts();
}

void World::PerformSceneLoad() {
  auto& scenes = core_detail::Scenes();
  if (scenes.pending < 0) return;
  const int index = scenes.pending;
  scenes.pending = -1;
  for (const auto& root : roots_) {
    if (!root->dontDestroyOnLoad()) Destroy(root.get());
  }
  ProcessDestroyQueue();
  scenes.active = index;
  scenes.activeName = scenes.scenes[static_cast<std::size_t>(index)].name;
  Debug::Log("Loading scene " + scenes.activeName);
  BuildScope scope;
  Guarded("scene builder", scenes.scenes[static_cast<std::size_t>(index)].builder);
}

void World::Reset() {
  for (const auto& root : roots_) Destroy(root.get());
  ProcessDestroyQueue();
  roots_.clear();
  behaviours_.clear();
  wakeQueue_.clear();
  hooks_.clear();
  buildDepth_ = 0;
  quitRequested_ = false;
  core_detail::ClearCoroutines();
  core_detail::GetClock() = {};
  auto& scenes = core_detail::Scenes();
  scenes = {};
  Input::Reset();
  EventSystem::current().SetSelectedGameObject(nullptr);
}

void World::Quit() {
  const auto snapshot = behaviours_;
  for (const auto& ref : snapshot) {
    if (Behaviour* b = ref.Get()) Guarded("OnApplicationQuit", [&] { b->OnApplicationQuit(); });
  }
  Reset();
}

// ---- SceneManager ----

int SceneManager::Register(std::string name, SceneBuilder builder) {
  auto& scenes = core_detail::Scenes().scenes;
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    if (scenes[i].name == name) {
      scenes[i].builder = std::move(builder);
      return static_cast<int>(i);
    }
  }
  scenes.push_back({std::move(name), std::move(builder)});
  return static_cast<int>(scenes.size()) - 1;
}

void SceneManager::ClearRegistry() { core_detail::Scenes() = {}; }

bool SceneManager::IsRegistered(std::string_view name) {
  for (const auto& s : core_detail::Scenes().scenes) {
    if (s.name == name) return true;
  }
  return false;
}

int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(core_detail::Scenes().scenes.size()); }

void SceneManager::LoadScene(std::string_view name) {
  auto& reg = core_detail::Scenes();
  for (std::size_t i = 0; i < reg.scenes.size(); ++i) {
    if (reg.scenes[i].name == name) {
      reg.pending = static_cast<int>(i);
      return;
    }
  }
  Debug::LogError("Scene '" + std::string(name) + "' is not registered");
}

void SceneManager::LoadScene(int buildIndex) {
  auto& reg = core_detail::Scenes();
  if (buildIndex < 0 || buildIndex >= static_cast<int>(reg.scenes.size())) {
    Debug::LogError("No scene with build index " + std::to_string(buildIndex));
    return;
  }
  reg.pending = buildIndex;
}

const std::string& SceneManager::activeSceneName() { return core_detail::Scenes().activeName; }
int SceneManager::activeSceneBuildIndex() { return core_detail::Scenes().active; }

// ---- EventSystem ----

EventSystem& EventSystem::current() {
  static EventSystem system;
  return system;
}

bool EventSystem::textInputFocused() const {
  GameObject* go = selected_.Get();
  if (!go || !go->activeInHierarchy()) return false;
  for (const auto& c : go->components()) {
    if (dynamic_cast<ITextInputTarget*>(c.get())) return true;
  }
  return false;
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
  GameObject* previous = selected_.Get();
  if (previous == object) return;
  selected_ = Ref<GameObject>(object);
  auto notify = [](GameObject* go, bool select) {
    std::vector<Ref<Component>> targets;
    for (const auto& c : go->components()) targets.emplace_back(c.get());
    for (auto& ref : targets) {
      auto* h = dynamic_cast<ISelectHandler*>(ref.Get());
      if (!h) continue;
      Guarded(select ? "OnSelect" : "OnDeselect", [&] { select ? h->OnSelect() : h->OnDeselect(); });
    }
  };
  if (previous) notify(previous, false);
  if (GameObject* now = selected_.Get()) notify(now, true);
}

}  // namespace engine
