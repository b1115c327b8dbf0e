/*
 * Records the life-cycle calls that Behaviours receive and compares the whole sequence with the
 * expected one. Each Probe appends to one shared list, so the order across several objects shows
 * as well as the order within one. Optional hooks let a probe create, destroy or throw from inside
 * Awake, Start or Update. Since AddComponent on an active object wakes it at once, tests that need
 * an Awake hook add the component inside a BuildScope and set the hook before the scope closes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "tests/support/engine/core/Harness.h"

using namespace engine;

namespace {

// Shared by all probes and outlives each test, so SetUp must clear it or entries from an earlier
// test would show up in the next.
std::vector<std::string> g_calls;

// Records its own life-cycle calls as "<tag>.<entry>".
class Probe : public Behaviour {
 public:
  // In tag(std::move(tag)) the outer name is the member and the inner one the parameter.
  explicit Probe(std::string tag) : tag(std::move(tag)) {}
  std::string tag;
  // Empty unless a test sets them, and calling an empty std::function throws, hence the check
  // before each use. A hook runs after its own entry is recorded, so whatever it triggers is
  // listed after that entry.
  std::function<void(Probe&)> onAwake, onStart, onUpdate;
  void Awake() override {
    Record("Awake");
    if (onAwake) onAwake(*this);
  }
  void OnEnable() override { Record("OnEnable"); }
  void Start() override {
    Record("Start");
    if (onStart) onStart(*this);
  }
  void Update() override {
    Record("Update");
    if (onUpdate) onUpdate(*this);
  }
  void OnDisable() override { Record("OnDisable"); }
  void OnDestroy() override { Record("OnDestroy"); }
  void Record(const char* what) { g_calls.push_back(tag + "." + what); }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  testkit::Harness h;
};

TEST_F(LifecycleTest, OrderFromCreationToDestruction) {
  auto* go = GameObject::Create("a");
  go->AddComponent<Probe>("a");
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  // Start comes once, in the first of the two frames, before that frame's Update.
  h.Step(2);
  go->SetActive(false);
  // Switching off and on again repeats only OnDisable and OnEnable; Awake and Start are not called
  // a second time.
  go->SetActive(true);
  Destroy(go);
  // The object destroyed just before this frame gets no Update in it, only OnDisable and then
  // OnDestroy.
  h.Step();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.Update",
                                               "a.OnDisable", "a.OnEnable", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, InactiveObjectAwakesOnlyWhenActivatedAndDisabledBehaviourStillAwakes) {
  auto* parent = GameObject::Create("p");
  parent->SetActive(false);
  auto* child = GameObject::Create("c", parent);
  auto* probe = child->AddComponent<Probe>("c");
  probe->SetEnabled(false);
  // The child is active itself, but its parent is not, and that is enough to hold back Awake.
  EXPECT_TRUE(g_calls.empty());
  parent->SetActive(true);
  // Awake depends on the object being active, OnEnable also on the component being enabled, so
  // only the first has happened here.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Awake"}));
  h.Step();
  EXPECT_EQ(g_calls.size(), 1u);  // disabled: no Start, no Update
  probe->SetEnabled(true);
  h.Step();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.Start", "c.Update"}));
}

TEST_F(LifecycleTest, NeverAwokenObjectGetsNoOnDestroy) {
  auto* go = GameObject::Create("x");
  go->SetActive(false);
  go->AddComponent<Probe>("x");
  Destroy(go);
  // OnDestroy is paired with Awake: the component was added to an inactive object and never woke,
  // so tearing it down calls nothing on it.
  h.Step();
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(LifecycleTest, BuildScopeHoldsBackAwakeUntilTheTreeIsComplete) {
  Template<Probe> templ = [](GameObject* parent) {
    auto* root = GameObject::Create("row", parent);
    auto* probe = root->AddComponent<Probe>("row");
    GameObject::Create("label", root)->AddComponent<Probe>("label");
    g_calls.push_back("built");
    return probe;
  };
  auto* container = GameObject::Create("container");
  // "built" comes first in the list although AddComponent ran before it, so Instantiate defers the
  // wake-ups until the template function has returned. The parent then gets both Awake and
  // OnEnable before its child gets either.
  Probe* made = Instantiate(templ, container);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"built", "row.Awake", "row.OnEnable", "label.Awake", "label.OnEnable"}));
  EXPECT_EQ(container->childCount(), 1);
}

TEST_F(LifecycleTest, ObjectsCreatedAndDestroyedInsideAwakeAndStart) {
  auto* victim = GameObject::Create("victim");
  victim->AddComponent<Probe>("victim");
  h.Step();
  // Drops the victim's Awake, OnEnable, Start and Update entries, so that the list below holds
  // only what the spawner sets off.
  g_calls.clear();
  auto* spawner = GameObject::Create("spawner");
  {
    // Keeps the spawner asleep while its hooks are assigned; Awake runs when the scope closes.
    // Without the scope AddComponent would call Awake before onAwake was set.
    BuildScope scope;
    auto* s = spawner->AddComponent<Probe>("spawner");
    s->onAwake = [](Probe& self) { GameObject::Create("spawned", self.gameObject())->AddComponent<Probe>("spawned"); };
    s->onStart = [victim](Probe&) { Destroy(victim); };
  }
  h.Step();
  // The victim, destroyed in the spawner's Start, gets no further Update and is freed at the end of
  // the frame; the object made inside Awake wakes at once and starts in the same frame.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"spawner.Awake", "spawned.Awake", "spawned.OnEnable", "spawner.OnEnable",
                                               "spawner.Start", "spawned.Start", "spawner.Update", "spawned.Update",
                                               "victim.OnDisable", "victim.OnDestroy"}));
}

TEST_F(LifecycleTest, DuplicateDestroyingItselfInAwakeGetsNoStart) {
  static Ref<Probe> instance;
  // A static keeps its value when the test is run again in the same process, so it is reset first.
  instance = nullptr;
  auto makeSingleton = [](const char* tag) {
    auto* go = GameObject::Create(tag);
    auto* p = go->AddComponent<Probe>(tag);
    return p;
  };
  // Captures nothing and can still use instance, because that is a static. The first probe finds
  // it empty and claims it; the second finds another live probe there and destroys its own object.
  auto onAwake = [](Probe& self) {
    if (instance && instance.Get() != &self) {
      Destroy(self.gameObject());
      return;
    }
    instance = Ref<Probe>(&self);
  };
  {
    BuildScope scope;
    makeSingleton("first")->onAwake = onAwake;
    makeSingleton("second")->onAwake = onAwake;
  }
  h.Step();
  // Destroyed inside its own Awake: never enabled, never started, but torn down.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"first.Awake", "first.OnEnable", "second.Awake", "first.Start",
                                               "first.Update", "second.OnDestroy"}));
  EXPECT_EQ(instance->tag, "first");
}

TEST_F(LifecycleTest, DestroyedObjectCountsUntilTheFrameEndsThenItsHandleIsDead) {
  auto* parent = GameObject::Create("parent");
  auto* child = GameObject::Create("child", parent);
  auto* probe = child->AddComponent<Probe>("child");
  Ref<GameObject> childRef(child);
  Ref<Probe> probeRef(probe);
  // Only marks the child: it stays in the parent's count, and both handles stay valid, until the
  // frame has run.
  Destroy(child);
  EXPECT_EQ(parent->childCount(), 1);
  EXPECT_TRUE(childRef);
  EXPECT_TRUE(child->destroyPending());
  h.Step();
  EXPECT_EQ(parent->childCount(), 0);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(probeRef);
}

TEST_F(LifecycleTest, ExceptionInUpdateIsLoggedAndTheNextFrameRuns) {
  auto* go = GameObject::Create("thrower");
  auto* p = go->AddComponent<Probe>("t");
  int updates = 0;
  p->onUpdate = [&](Probe&) {
    ++updates;
    // The count goes up before the throw, so the first frame leaves 1 and throws, and the second
    // leaves 2 without throwing. That gives two updates but one logged error.
    if (updates == 1) throw std::runtime_error("boom");
  };
  h.Step(2);
  EXPECT_EQ(updates, 2);
  EXPECT_EQ(h.log.Count(LogLevel::Error, "boom"), 1);
}

TEST_F(LifecycleTest, ComponentLookupInChildrenAndParents) {
  auto* root = GameObject::Create("root");
  auto* a = GameObject::Create("a", root);
  auto* b = GameObject::Create("b", a);
  auto* inactive = GameObject::Create("inactive", root);
  inactive->SetActive(false);
  auto* hidden = inactive->AddComponent<Probe>("hidden");
  auto* deep = b->AddComponent<Probe>("deep");
  EXPECT_EQ(root->GetComponentInChildren<Probe>(), deep);
  // Inactive objects are skipped even when the search starts on one; passing true includes them.
  EXPECT_EQ(inactive->GetComponentInChildren<Probe>(), nullptr);
  EXPECT_EQ(inactive->GetComponentInChildren<Probe>(true), hidden);
  // The search upwards starts with the object itself, so b finds its own component.
  EXPECT_EQ(b->GetComponentInParent<Probe>(), deep);
  EXPECT_EQ(root->GetComponentsInChildren<Probe>(true).size(), 2u);
  b->SetParent(nullptr);
  // With b detached, the only probe left below root is the one on the inactive object, which this
  // search passes over.
  EXPECT_EQ(root->GetComponentInChildren<Probe>(), nullptr);
}

}  // namespace
