#pragma once
// Game objects, components and behaviours.
//
// A GameObject has a name, an own active flag, a parent, ordered children and components. Parents
// own their children; the world owns the roots. Life cycle of a Behaviour, in this order:
//   Awake      once, when its object is first active in the hierarchy (also when disabled)
//   OnEnable   each time it becomes active and enabled
//   Start      once, before its first Update (the next frame's start phase)
//   Update     every frame while active and enabled
//   OnDisable  when it stops being active and enabled (deactivating also stops its coroutines)
//   OnDestroy  when it is freed at the end of the frame, only if Awake ran
// Inside a build scope (scene builders, Instantiate) Awake and OnEnable are held back until the
// outermost scope ends, so that a whole tree is wired before any of it wakes up.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Object.h"
#include "engine/core/Vector3.h"

namespace engine {

struct Vector2 {
  float x = 0, y = 0;
  friend bool operator==(const Vector2&, const Vector2&) = default;
  Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
  Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
  Vector2 operator*(float s) const { return {x * s, y * s}; }
};

class GameObject;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject* gameObject() const { return gameObject_; }
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

 private:
  friend class GameObject;
  friend class World;
  friend class Behaviour;
  GameObject* gameObject_ = nullptr;
  bool awoken_ = false;
};

class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}

  // Runs the body up to its first wait at once; later steps run after the frame's Updates.
  // A behaviour whose object is inactive cannot start one (logged; an empty handle is returned).
  CoroutineHandle StartCoroutine(Coroutine routine);
  // Does nothing for a finished, stopped or empty handle.
  void StopCoroutine(CoroutineHandle handle);
  void StopAllCoroutines();

 private:
  friend class GameObject;
  friend class World;
  bool enabled_ = true;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool started_ = false;
};

class GameObject final : public Object {
 public:
  // Makes an object under parent, or a root of the current scene when parent is null.
  static GameObject* Create(std::string name = "GameObject", GameObject* parent = nullptr);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  void SetActive(bool active);
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }

  GameObject* parent() const { return parent_; }
  // Moves this object under another parent (null: becomes a root), keeping its world position
  // when worldPositionStays.
  void SetParent(GameObject* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  GameObject* GetChild(int index) const;
  std::vector<GameObject*> children() const;
  void SetAsLastSibling();
  void SetAsFirstSibling();
  void SetSiblingIndex(int index);
  int GetSiblingIndex() const;
  // This object and every descendant, depth first, the object itself first.
  std::vector<GameObject*> DescendantsAndSelf(bool includeInactive = true);
  GameObject* root();

  Vector3 localPosition;
  Vector3 localScale{1, 1, 1};
  Vector3 position() const;
  void SetPosition(Vector3 world);

  template <class T, class... A>
  T* AddComponent(A&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // First match depth first, this object included; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false);
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false);
  // This object, then its ancestors.
  template <class T>
  T* GetComponentInParent();
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  bool dontDestroyOnLoad() const { return dontDestroyOnLoad_; }

 private:
  friend class World;
  friend class Behaviour;
  friend void DontDestroyOnLoad(GameObject*);
  explicit GameObject(std::string name) : name_(std::move(name)) {}

  void AttachComponent(std::unique_ptr<Component> component);
  // Recomputes activeInHierarchy for this subtree and runs the matching life-cycle entries.
  void PropagateActive(bool parentActive);
  // Runs Awake and OnEnable that are due on this subtree (idempotent).
  void WakeSubtree();
  void WakeComponent(Component* component);
  void DisableComponents();
  std::unique_ptr<GameObject> Detach();

  std::string name_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool dontDestroyOnLoad_ = false;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

// Marks the object's root to survive scene loads.
void DontDestroyOnLoad(GameObject* object);
// Deferred: the object (with its children) or component is freed at the end of the frame.
void Destroy(GameObject* object);
void Destroy(Component* component);
inline void Destroy(std::nullptr_t) {}

// Holds back Awake and OnEnable of everything created inside it until the outermost scope ends.
class BuildScope {
 public:
  BuildScope();
  ~BuildScope();
  BuildScope(const BuildScope&) = delete;
  BuildScope& operator=(const BuildScope&) = delete;
};

// A template (the prefab of a screen): a builder that makes a fresh object tree under the given
// parent and returns the component asked for.
template <class T>
using Template = std::function<T*(GameObject* parent)>;

template <class T>
T* Instantiate(const Template<T>& templ, GameObject* parent = nullptr) {
  if (!templ) return nullptr;
  BuildScope scope;
  return templ(parent);
}

template <class T>
T* Instantiate(const Template<T>& templ, Vector3 position, Quaternion, GameObject* parent) {
  T* made = Instantiate(templ, parent);
  if (made) {
    GameObject* go;
    if constexpr (std::is_same_v<T, GameObject>)
      go = made;
    else
      go = made->gameObject();
    go->SetPosition(position);
  }
  return made;
}

// ---- templates ----

namespace core_detail {
void RegisterComponent(Component* component);
}

template <class T, class... A>
T* GameObject::AddComponent(A&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
  auto owned = std::make_unique<T>(std::forward<A>(args)...);
  T* raw = owned.get();
  AttachComponent(std::move(owned));
  return raw;
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (const auto& child : children_) {
    if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) {
  std::vector<T*> out;
  for (GameObject* go : DescendantsAndSelf(true)) {
    if (!includeInactive && !go->activeInHierarchy()) continue;
    for (T* t : go->GetComponents<T>()) out.push_back(t);
  }
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() {
  for (GameObject* go = this; go; go = go->parent_) {
    if (auto* t = go->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const {
  return gameObject_ ? gameObject_->GetComponentInParent<T>() : nullptr;
}

}  // namespace engine
