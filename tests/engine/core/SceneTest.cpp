/*
 * Registers scenes as builder functions, requests loads by name or index, and checks when the
 * switch happens and what survives it. A request only takes effect while a frame runs, so each
 * test steps the harness before looking for the new scene's objects. Objects from the old scene
 * vanish in the switch unless DontDestroyOnLoad was called on them.
 */
#include <gtest/gtest.h>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "tests/support/engine/core/Harness.h"

using namespace engine;

namespace {

class Counter : public Behaviour {
 public:
  int updates = 0;
  void Update() override { ++updates; }
};

class Marker : public Behaviour {};

TEST(SceneTest, LoadRequestedInsideAHandlerHappensAtTheEndOfTheFrameAndSurvivorsKeepTheirState) {
  testkit::Harness h;
  Event<> trigger;
  SceneManager::Register("First", [] { GameObject::Create("first screen")->AddComponent<Marker>(); });
  SceneManager::Register("Second", [] { GameObject::Create("second screen")->AddComponent<Marker>(); });
  h.LoadScene("First");
  auto* keeper = GameObject::Create("keeper");
  auto* counter = keeper->AddComponent<Counter>();
  DontDestroyOnLoad(keeper);
  h.Step(3);
  ASSERT_EQ(counter->updates, 3);

  trigger.AddListener([] { SceneManager::LoadScene("Second"); });
  trigger.Invoke();
  EXPECT_NE(World::Get().Find("first screen"), nullptr);  // not yet
  EXPECT_EQ(SceneManager::activeSceneName(), "First");
  // The old scene's last frame still runs in full: the keeper gets its fourth Update, then the
  // scenes change.
  h.Step();
  EXPECT_EQ(World::Get().Find("first screen"), nullptr);
  EXPECT_NE(World::Get().Find("second screen"), nullptr);
  EXPECT_EQ(SceneManager::activeSceneName(), "Second");
  // Indices count from 0 in order of registration, so "Second" is 1.
  EXPECT_EQ(SceneManager::activeSceneBuildIndex(), 1);
  ASSERT_EQ(World::Get().Find("keeper"), keeper);
  EXPECT_EQ(counter->updates, 4);
}

TEST(SceneTest, LoadByIndexAndUnknownScenes) {
  testkit::Harness h;
  SceneManager::Register("Only", [] { GameObject::Create("only"); });
  SceneManager::LoadScene(0);
  h.Step();
  EXPECT_NE(World::Get().Find("only"), nullptr);
  SceneManager::LoadScene("Missing");
  SceneManager::LoadScene(7);
  h.Step();
  // One error for the unknown name and one for index 7, with a single scene registered; neither
  // request disturbs the active scene.
  EXPECT_EQ(h.log.Count(LogLevel::Error), 2);
  EXPECT_EQ(SceneManager::activeSceneName(), "Only");
}

}  // namespace
