#pragma once
// Multicast events.
//
// Handlers may be bound to an owner (any engine Object): a handler whose owner was freed is skipped
// and dropped, so a screen destroyed by a scene load is never called. Invoke raises over a snapshot
// in registration order; a handler removed during the raise is not called afterwards, one added
// during it waits for the next raise. Each handler call is guarded: an exception is logged and the
// remaining handlers still run. The widget-style names (AddListener, RemoveListener,
// RemoveAllListeners, Invoke) and the notification names (Add, Remove, Raise) are the same thing.

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "engine/core/Guard.h"
#include "engine/core/Object.h"

namespace engine {

using ListenerId = std::uint64_t;

namespace event_detail {

// Identity of a bound member function, so that the same owner and method can be removed later.
struct MethodKey {
  const void* owner = nullptr;
  const std::type_info* type = nullptr;
  std::array<unsigned char, 32> bytes{};
  bool valid = false;

  template <class O, class M>
  static MethodKey Of(const O* owner, M method) {
    static_assert(sizeof(M) <= 32, "member pointer too large");
    MethodKey key;
    key.owner = owner;
    key.type = &typeid(M);
    std::memcpy(key.bytes.data(), &method, sizeof(M));
    key.valid = true;
    return key;
  }
  bool operator==(const MethodKey& o) const {
    return valid && o.valid && owner == o.owner && *type == *o.type && bytes == o.bytes;
  }
};

inline ListenerId NextListenerId() {
  static ListenerId next = 0;
  return ++next;
}

}  // namespace event_detail

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  Event(Event&&) noexcept = default;
  Event& operator=(Event&&) noexcept = default;

  // A handler without an owner: lives until removed.
  ListenerId AddListener(Handler fn) { return AddEntry(nullptr, std::move(fn), {}); }
  // A closure bound to an owner's lifetime.
  ListenerId AddListener(const Object* owner, Handler fn) { return AddEntry(owner, std::move(fn), {}); }
  // An owner's method; RemoveListener(owner, method) removes the latest such registration.
  template <class O>
  ListenerId AddListener(O* owner, void (O::*method)(Args...)) {
    return AddEntry(
        owner, [owner, method](Args... args) { (owner->*method)(args...); },
        event_detail::MethodKey::Of(owner, method));
  }

  bool RemoveListener(ListenerId id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if ((*it)->id == id) {
        (*it)->removed = true;
        entries_.erase(it);
        return true;
      }
    }
    return false;
  }
  template <class O>
  bool RemoveListener(O* owner, void (O::*method)(Args...)) {
    const auto key = event_detail::MethodKey::Of(owner, method);
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if ((*it)->key == key) {
        (*it)->removed = true;
        entries_.erase(std::next(it).base());
        return true;
      }
    }
    return false;
  }
  void RemoveAllListeners() {
    for (auto& e : entries_) e->removed = true;
    entries_.clear();
  }

  void Invoke(Args... args) {
    const auto snapshot = entries_;
    bool sawDead = false;
    for (const auto& e : snapshot) {
      if (e->removed) continue;
      if (e->hasOwner && e->owner.expired()) {
        sawDead = true;
        continue;
      }
      auto fn = e->fn;  // keep the callable alive even if the handler removes itself
      Guarded("event handler", [&] { fn(args...); });
    }
    if (sawDead) Prune();
  }

  // Notification-style names.
  template <class... A>
  ListenerId Add(A&&... a) {
    return AddListener(std::forward<A>(a)...);
  }
  template <class... A>
  bool Remove(A&&... a) {
    return RemoveListener(std::forward<A>(a)...);
  }
  void Raise(Args... args) { Invoke(args...); }

  // Handlers whose owner still lives.
  int listenerCount() const {
    int n = 0;
    for (const auto& e : entries_) n += (!e->hasOwner || !e->owner.expired()) ? 1 : 0;
    return n;
  }

 private:
  struct Entry {
    ListenerId id = 0;
    bool hasOwner = false;
    std::weak_ptr<void> owner;
    Handler fn;
    event_detail::MethodKey key;
    bool removed = false;
  };

  ListenerId AddEntry(const Object* owner, Handler fn, event_detail::MethodKey key) {
    Prune();
    auto e = std::make_shared<Entry>();
    e->id = event_detail::NextListenerId();
    e->hasOwner = owner != nullptr;
    if (owner) e->owner = owner->lifeToken();
    e->fn = std::move(fn);
    e->key = key;
    entries_.push_back(e);
    return e->id;
  }

  void Prune() {
    std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return e->hasOwner && e->owner.expired(); });
  }

  std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace engine
