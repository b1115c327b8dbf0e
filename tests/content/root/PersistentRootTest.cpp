/*
 * Checks that one persistent root, with its services and their state, outlives scene loads, and
 * that later copies remove themselves. SetUp registers a "Main" scene that builds a root and a
 * probe object, and a start scene that builds neither. Scene changes and destruction take effect
 * at the end of a frame, so the tests call Step before they look at the outcome.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/data/DataManager.h"
#include "content/data/PackPaths.h"
#include "content/input/KeyboardLetterInput.h"
#include "content/root/PersistentRoot.h"
#include "content/root/RootBuilder.h"
#include "content/root/SceneNames.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/dbkit/DbManager.h"
#include "engine/io/Application.h"
#include "tests/support/engine/core/Harness.h"

using namespace engine;
using namespace wp;

namespace {

// Starts at the world's root objects and searches each tree, so a service counts wherever it sits,
// and a surplus copy under another root shows up as 2.
template <class T>
int CountInWorld() {
  int n = 0;
  for (GameObject* root : World::Get().roots()) n += static_cast<int>(root->GetComponentsInChildren<T>(true).size());
  return n;
}

// Counts its own destructions, to show which scene's objects went away.
class SceneProbe : public Behaviour {
 public:
  static inline int destroyed = 0;
  void OnDestroy() override { ++destroyed; }
};

class PersistentRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counter is static and outlives a test, so each test has to start it from zero.
    SceneProbe::destroyed = 0;
    // The builder runs at every load of "Main", so a second load really makes a second root and a
    // second probe.
    SceneManager::Register("Main", [] {
      BuildPersistentRoot();
      GameObject::Create("screen")->AddComponent<SceneProbe>();
    });
    // No root is built here, so a root found after going to this scene must be the one that
    // survived the change.
    SceneManager::Register(std::string(kStartSceneName), [] { GameObject::Create("start screen"); });
  }
  testkit::Harness h;
};

TEST_F(PersistentRootTest, ReloadingTheSceneKeepsExactlyOneOfEachServiceWithItsState) {
  h.LoadScene("Main");
  PersistentRoot* root = PersistentRoot::Instance();
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->gameObject()->dontDestroyOnLoad());
  // A value set by hand marks this instance: a rebuilt PackPaths would not carry it.
  PackPaths::Instance()->activePackFolder = "pack_Animals_7";
  KeyboardLetterInput* hub = KeyboardLetterInput::Instance();
  DataManager* data = DataManager::Instance();
  ASSERT_NE(data, nullptr);
  // The manager must use the DbManager on the root itself, not one found elsewhere.
  EXPECT_EQ(data->dbManager.Get(), root->GetComponent<DbManager>());

  h.LoadScene("Main");
  h.Step();                             // the duplicate root destroys itself at the end of the frame after it woke
  EXPECT_EQ(SceneProbe::destroyed, 1);  // the first scene's screen went, the root did not
  EXPECT_EQ(PersistentRoot::Instance(), root);
  EXPECT_EQ(KeyboardLetterInput::Instance(), hub);
  EXPECT_EQ(DataManager::Instance(), data);
  EXPECT_EQ(PackPaths::Instance()->activePackFolder, "pack_Animals_7");
  EXPECT_EQ(CountInWorld<PersistentRoot>(), 1);
  EXPECT_EQ(CountInWorld<PackPaths>(), 1);
  EXPECT_EQ(CountInWorld<KeyboardLetterInput>(), 1);
  EXPECT_EQ(CountInWorld<DataManager>(), 1);
  EXPECT_EQ(CountInWorld<DbManager>(), 1);
  EXPECT_EQ(CountInWorld<SceneProbe>(), 1);
}

TEST_F(PersistentRootTest, ADuplicateRootDestroysItsWholeObjectWithChildren) {
  h.LoadScene("Main");
  GameObject* copy = GameObject::Create("copy");
  // The Ref can still be asked whether its object is alive after the object is destroyed; a raw
  // pointer could not.
  Ref<GameObject> child(GameObject::Create("child", copy));
  {
    BuildScope scope;
    copy->AddComponent<PersistentRoot>();
  }
  h.Step();
  EXPECT_FALSE(child.IsAlive());
  EXPECT_EQ(CountInWorld<PersistentRoot>(), 1);
}

TEST_F(PersistentRootTest, GoToStartSceneLogsTheDataPathBeforeTheStartSceneLoads) {
  h.LoadScene("Main");
  // Drops the lines logged while "Main" loaded, so that the search below sees just those of the
  // change to the start scene.
  h.log.Clear();
  PersistentRoot::Instance()->GoToStartScene();
  EXPECT_EQ(SceneManager::activeSceneName(), "Main");  // deferred to the end of the frame
  h.Step();
  EXPECT_EQ(SceneManager::activeSceneName(), kStartSceneName);
  EXPECT_NE(PersistentRoot::Instance(), nullptr);

  int pathLine = -1, loadLine = -1;
  const auto& entries = h.log.entries();
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    const std::string& message = entries[static_cast<std::size_t>(i)].message;
    if (pathLine < 0 && message.find(Application::persistentDataPath()) != std::string::npos) pathLine = i;
    if (loadLine < 0 && message.find(kStartSceneName) != std::string::npos) loadLine = i;
  }
  ASSERT_GE(pathLine, 0) << h.log.Dump();
  EXPECT_LT(pathLine, loadLine) << h.log.Dump();
}

TEST_F(PersistentRootTest, SceneLoaderLoadsByBuildIndex) {
  // Register returns the scene's build index, which is what the loader takes instead of a name.
  const int mainIndex = SceneManager::Register("Main", [] { BuildPersistentRoot(); });
  auto* loader = GameObject::Create("buttons")->AddComponent<SceneLoader>();
  loader->LoadScene(mainIndex);
  h.Step();
  EXPECT_EQ(SceneManager::activeSceneBuildIndex(), mainIndex);
  EXPECT_NE(PersistentRoot::Instance(), nullptr);
}

}  // namespace
