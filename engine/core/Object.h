#pragma once
// Base of every engine object (game objects and components) and the weak handle Ref<T>.
//
// An object's life token lives exactly as long as the object itself: it is dropped just before the
// object is freed at the end of the frame in which it was destroyed. A Ref<T> answers null from then
// on, so nothing that outlives its target (a coroutine, an event handler, a screen's reference to a
// service) ever touches freed memory.

#include <cstdint>
#include <memory>

namespace engine {

class GameObject;
class Component;
void Destroy(GameObject* object);
void Destroy(Component* component);

class Object {
 public:
  Object() : token_(std::make_shared<char>(0)) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // True once Destroy was called; the object still lives (and still counts) until the frame ends.
  bool destroyPending() const { return destroyPending_; }

  std::weak_ptr<void> lifeToken() const { return token_; }

 protected:
  friend class World;
  friend class GameObject;
  friend void Destroy(GameObject*);
  friend void Destroy(Component*);
  void MarkDestroyPending() { destroyPending_ = true; }
  // Drops the life token; every Ref to this object answers null afterwards.
  void Kill() { token_.reset(); }

 private:
  std::shared_ptr<void> token_;
  bool destroyPending_ = false;
};

// A weak handle to an engine object. Get() is null once the target was freed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target) {
    if (target) token_ = static_cast<const Object*>(target)->lifeToken();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : ptr_(other.GetUnchecked()), token_(other.token()) {}

  T* Get() const { return token_.expired() ? nullptr : ptr_; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsAlive() const { return Get() != nullptr; }

  // Same target (or both dead/empty).
  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

  T* GetUnchecked() const { return ptr_; }
  const std::weak_ptr<void>& token() const { return token_; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<void> token_;
};

}  // namespace engine
