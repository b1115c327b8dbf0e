#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Guard.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"

namespace engine {

// ---- Behaviour ----

bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject() && gameObject()->activeInHierarchy(); }

void Behaviour::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  GameObject* go = gameObject();
  if (!go) return;
  if (value) {
    if (go->activeInHierarchy() && awoken_ && !enableCalled_ && !destroyPending()) {
      enableCalled_ = true;
      Guarded("OnEnable", [&] { OnEnable(); });
    }
  } else if (enableCalled_) {
    enableCalled_ = false;
    Guarded("OnDisable", [&] { OnDisable(); });
  }
}

// ---- GameObject ----

GameObject* GameObject::Create(std::string name, GameObject* parent) {
  std::unique_ptr<GameObject> owned(new GameObject(std::move(name)));
  GameObject* raw = owned.get();
  if (parent) {
    raw->parent_ = parent;
    raw->activeInHierarchy_ = parent->activeInHierarchy_;
    if (parent->destroyPending()) raw->MarkDestroyPending();
    parent->children_.push_back(std::move(owned));
  } else {
    raw->activeInHierarchy_ = true;
    World::Get().AddRoot(std::move(owned));
  }
  return raw;
}

GameObject::~GameObject() = default;

GameObject* GameObject::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)].get();
}

std::vector<GameObject*> GameObject::children() const {
  std::vector<GameObject*> out;
  out.reserve(children_.size());
  for (const auto& c : children_) out.push_back(c.get());
  return out;
}

std::vector<GameObject*> GameObject::DescendantsAndSelf(bool includeInactive) {
  std::vector<GameObject*> out;
  std::vector<GameObject*> stack{this};
  while (!stack.empty()) {
    GameObject* go = stack.back();
    stack.pop_back();
    if (!includeInactive && !go->activeInHierarchy_) continue;
    out.push_back(go);
    for (auto it = go->children_.rbegin(); it != go->children_.rend(); ++it) stack.push_back(it->get());
  }
  return out;
}

GameObject* GameObject::root() {
  GameObject* go = this;
  while (go->parent_) go = go->parent_;
  return go;
}

Vector3 GameObject::position() const {
  Vector3 p = localPosition;
  for (GameObject* a = parent_; a; a = a->parent_) p = p + a->localPosition;
  return p;
}

void GameObject::SetPosition(Vector3 world) { localPosition = parent_ ? world - parent_->position() : world; }

std::unique_ptr<GameObject> GameObject::Detach() {
  auto& list = parent_ ? parent_->children_ : World::Get().roots_;
  auto it = std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
  if (it == list.end()) return nullptr;
  std::unique_ptr<GameObject> owned = std::move(*it);
  list.erase(it);
  parent_ = nullptr;
  return owned;
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  for (GameObject* a = parent; a; a = a->parent_) {
    if (a == this) {
      Debug::LogError("SetParent: an object cannot become a child of its own descendant");
      return;
    }
  }
  const Vector3 world = position();
  std::unique_ptr<GameObject> owned = Detach();
  if (!owned) return;
  if (parent) {
    parent_ = parent;
    parent->children_.push_back(std::move(owned));
  } else {
    World::Get().roots_.push_back(std::move(owned));
  }
  if (worldPositionStays) SetPosition(world);
  PropagateActive(parent ? parent->activeInHierarchy_ : true);
}

void GameObject::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void GameObject::SetAsFirstSibling() { SetSiblingIndex(0); }

int GameObject::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : World::Get().roots_;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == this) return static_cast<int>(i);
  }
  return -1;
}

void GameObject::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : World::Get().roots_;
  auto it = std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
  if (it == list.end()) return;
  std::unique_ptr<GameObject> owned = std::move(*it);
  list.erase(it);
  const auto at = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(owned));
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  PropagateActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::PropagateActive(bool parentActive) {
  const bool now = activeSelf_ && parentActive;
  if (now == activeInHierarchy_) return;
  // First settle the flags of the whole subtree, then run the entries, so that every entry sees
  // the final state.
  std::vector<GameObject*> subtree = DescendantsAndSelf(true);
  for (GameObject* go : subtree) {
    go->activeInHierarchy_ = go->activeSelf_ && (go == this ? parentActive : go->parent_->activeInHierarchy_);
  }
  if (now) {
    if (World::Get().buildDepth_ > 0) {
      World::Get().QueueWake(this);
    } else {
      WakeSubtree();
    }
  } else {
    std::vector<Ref<GameObject>> refs(subtree.begin(), subtree.end());
    for (auto& ref : refs) {
      if (GameObject* go = ref.Get()) go->DisableComponents();
    }
  }
}

void GameObject::DisableComponents() {
  for (std::size_t i = 0; i < components_.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(components_[i].get());
    if (!b) continue;
    if (!activeInHierarchy_) b->StopAllCoroutines();
    if (b->enableCalled_ && !(activeInHierarchy_ && b->enabled_)) {
      b->enableCalled_ = false;
      Guarded("OnDisable", [&] { b->OnDisable(); });
    }
  }
}

void GameObject::WakeComponent(Component* c) {
  if (!activeInHierarchy_ || c->destroyPending()) return;
  auto* b = dynamic_cast<Behaviour*>(c);
  if (!b) return;
  if (!b->awoken_) {
    b->awoken_ = true;
    Guarded("Awake", [&] { b->Awake(); });
  }
  if (activeInHierarchy_ && b->enabled_ && !b->enableCalled_ && !b->destroyPending()) {
    b->enableCalled_ = true;
    Guarded("OnEnable", [&] { b->OnEnable(); });
  }
}

void GameObject::WakeSubtree() {
  if (!activeInHierarchy_) return;
  Ref<GameObject> self(this);
  for (std::size_t i = 0; i < components_.size(); ++i) {
    if (!self || !activeInHierarchy_) return;
    WakeComponent(components_[i].get());
  }
  for (std::size_t i = 0; i < children_.size(); ++i) {
    children_[i]->WakeSubtree();
  }
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(component));
  core_detail::RegisterComponent(raw);
  if (!activeInHierarchy_) return;
  if (World::Get().buildDepth_ > 0) {
    World::Get().QueueWake(this);
  } else {
    WakeComponent(raw);
  }
}

void DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  object->root()->dontDestroyOnLoad_ = true;
}

// ---- build scope ----

BuildScope::BuildScope() { ++World::Get().buildDepth_; }

BuildScope::~BuildScope() {
  if (--World::Get().buildDepth_ == 0) World::Get().FlushWakes();
}

}  // namespace engine
