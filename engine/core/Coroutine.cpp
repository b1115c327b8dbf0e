#include "engine/core/Coroutine.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Guard.h"
#include "engine/io/Log.h"

namespace engine {
namespace {

using Handle = std::coroutine_handle<Coroutine::promise_type>;

struct Record {
  std::uint64_t id = 0;
  Ref<Behaviour> owner;
  Handle frame;
  bool running = false;
  bool stopRequested = false;
  bool finished = false;
};

struct Scheduler {
  std::vector<std::shared_ptr<Record>> records;
  std::uint64_t nextId = 0;
};

Scheduler& Sched() {
  static Scheduler scheduler;
  return scheduler;
}

void Finish(const std::shared_ptr<Record>& r) {
  if (r->finished) return;
  r->finished = true;
  if (r->frame) {
    r->frame.destroy();
    r->frame = nullptr;
  }
  auto& list = Sched().records;
  std::erase(list, r);
}

// Resumes one coroutine up to its next wait; destroys its frame when it ends or was stopped.
void StepRecord(const std::shared_ptr<Record>& r) {
  r->running = true;
  r->frame.promise().ready = nullptr;
  r->frame.resume();  // exceptions are caught by the promise
  r->running = false;
  if (r->frame.done() || r->stopRequested) Finish(r);
}

std::shared_ptr<Record> FindRecord(std::uint64_t id) {
  for (const auto& r : Sched().records) {
    if (r->id == id) return r;
  }
  return nullptr;
}

}  // namespace

bool IsCoroutineRunning(CoroutineHandle handle) {
  auto r = FindRecord(handle.id);
  return r && !r->finished;
}

void Coroutine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Exception in coroutine: ") + e.what());
  } catch (...) {
    Debug::LogError("Unknown exception in coroutine");
  }
}

std::suspend_always Coroutine::promise_type::await_transform(Coroutine&& nested) {
  CoroutineHandle child;
  if (owner) child = owner->StartCoroutine(std::move(nested));
  return Wait([child] { return !IsCoroutineRunning(child); });
}

CoroutineHandle Behaviour::StartCoroutine(Coroutine routine) {
  Handle frame = routine.Release();
  if (!frame) return {};
  if (!gameObject() || !gameObject()->activeInHierarchy()) {
    Debug::LogWarning("Coroutine could not be started because the object '" +
                      (gameObject() ? gameObject()->name() : std::string("?")) + "' is inactive");
    frame.destroy();
    return {};
  }
  auto r = std::make_shared<Record>();
  r->id = ++Sched().nextId;
  r->owner = Ref<Behaviour>(this);
  r->frame = frame;
  frame.promise().owner = this;
  Sched().records.push_back(r);
  StepRecord(r);
  return CoroutineHandle{r->id};
}

std::size_t RunningCoroutineCount() {
  const auto& records = Sched().records;
  return static_cast<std::size_t>(
      std::count_if(records.begin(), records.end(), [](const auto& r) { return !r->finished; }));
}

void Behaviour::StopCoroutine(CoroutineHandle handle) {
  auto r = FindRecord(handle.id);
  if (!r || r->finished || r->owner.GetUnchecked() != this) return;
  if (r->running) {
    r->stopRequested = true;
  } else {
    Finish(r);
  }
}

void Behaviour::StopAllCoroutines() {
  const auto snapshot = Sched().records;
  for (const auto& r : snapshot) {
    if (r->owner.GetUnchecked() != this || r->finished) continue;
    if (r->running) {
      r->stopRequested = true;
    } else {
      Finish(r);
    }
  }
}

namespace core_detail {

void ResumeCoroutines() {
  const auto snapshot = Sched().records;
  for (const auto& r : snapshot) {
    if (r->finished || r->running) continue;
    Behaviour* owner = r->owner.Get();
    if (!owner || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
      Finish(r);
      continue;
    }
    bool due = true;
    if (auto& ready = r->frame.promise().ready) {
      due = false;
      bool threw = true;
      Guarded("coroutine wait condition", [&] {
        due = ready();
        threw = false;
      });
      if (threw) {
        Finish(r);
        continue;
      }
    }
    if (due) StepRecord(r);
  }
}

void ClearCoroutines() {
  const auto snapshot = Sched().records;
  for (const auto& r : snapshot) {
    if (!r->running) Finish(r);
  }
}

}  // namespace core_detail
}  // namespace engine
