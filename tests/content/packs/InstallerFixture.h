#pragma once
// The set-up the installation tests share: a boot scene with the persistent root (data manager and
// pack paths), the real pack web service on 127.0.0.1 serving a scratch folder, and an installer
// object with the web client and the two database components the installation uses.

#include <gtest/gtest.h>

#include "content/data/DataManager.h"
#include "content/packs/ContentApiClient.h"
#include "content/root/RootBuilder.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/dbkit/DbManager.h"
#include "engine/io/Settings.h"
#include "engine/text/Culture.h"
#include "tests/support/content/ScratchFolders.h"
#include "tests/support/engine/core/Harness.h"
#include "tests/tools/TestServers.h"

namespace packtest {

class InstallerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.bindError().empty());
    engine::Culture::SetCurrent(engine::Culture::Invariant());
    engine::SceneManager::Register("Pack", [] { wp::BuildPersistentRoot(); });
    h.LoadScene("Pack");
    ASSERT_NE(wp::DataManager::Instance(), nullptr);
    engine::Settings::SetForTests(wp::kCredentialSetting, testing_servers::kTestCredential);
    auto* object = engine::GameObject::Create("Installer");
    client = object->AddComponent<wp::ContentApiClient>();
    client->baseAddress = server.baseAddress();
    work = object->AddComponent<engine::DbManager>();
    user = object->AddComponent<engine::DbManager>();
  }
  wp::DataManager& data() { return *wp::DataManager::Instance(); }

  wp::testdata::ScratchFolders folders;
  engine::testkit::Harness h;
  testing_servers::ScratchFolder serverRoot;
  testing_servers::RunningPackServer server{serverRoot.path()};
  wp::ContentApiClient* client = nullptr;
  engine::DbManager* work = nullptr;
  engine::DbManager* user = nullptr;
};

}  // namespace packtest
