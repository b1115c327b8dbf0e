#pragma once
// What the sample tests share: a fresh world with a hand-stepped clock, application folders in a
// scratch folder that is removed afterwards, and the widgets a sample screen is wired to.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/dbkit/DbManager.h"
#include "engine/io/Application.h"
#include "engine/io/Settings.h"
#include "engine/ui/Builders.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "tests/engine/io/TestFolder.h"
#include "tests/support/engine/core/Harness.h"

namespace samples_test {

using ScratchFolder = engine::testing::ScratchFolder;

// A known answer for the whole stored format, computed outside this code base (PBKDF2 from
// Python's hashlib, Rijndael-256 CBC from libmcrypt, padding and Base64 by hand), so that a fault
// shared by encryption and decryption cannot pass the round trips unnoticed.
struct KnownNote {
  const char* passPhrase = "correct horse battery staple";
  const char* saltHex = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
  const char* ivHex = "fffefdfcfbfaf9f8f7f6f5f4f3f2f1f0efeeedecebeae9e8e7e6e5e4e3e2e1e0";
  const char* text =
      "Meet me at the cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
      "e stand at 9 \xE2\x80\x94 bring \xE2\x82\xAC"
      "5.";
  const char* stored =
      "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh///v38+/r5+Pf29fTz8vHw7+7t7Ovq6ejn5uXk4+Lh4AtN9xHzYYof"
      "kYDsYZsFVrOjH4Z2qAfSieOVkEHxp17gtZsNKVJO+cO/IcInNejkYyeKZUwXu7E4S+27B3HiSyw=";
};

// Each test gets its own data, cache and configuration folders and a world of its own.
class SampleTest : public ::testing::Test {
 protected:
  SampleTest() {
    std::filesystem::create_directories(dir / "data");
    std::filesystem::create_directories(dir / "cache");
    std::filesystem::create_directories(dir / "config");
    engine::Application::SetPaths({dir / "data", dir / "cache", dir / "config", WP_ASSETS_DIR});
  }
  ~SampleTest() override {
    engine::Settings::ClearOverrides();
    engine::Application::ResetPaths();
  }

  // A manager of a database file in the data folder, on an object of its own.
  engine::DbManager* MakeManager(const std::string& name = "samples_under_test") {
    engine::BuildScope scope;
    auto* db = engine::GameObject::Create("Database")->AddComponent<engine::DbManager>();
    db->databaseName = name;
    return db;
  }
  engine::GameObject* Root() {
    engine::BuildScope scope;
    return engine::ui::MakeCanvas("Test canvas")->gameObject();
  }
  engine::InputField* Input(engine::GameObject* parent, const std::string& name) {
    engine::BuildScope scope;
    return engine::ui::MakeLegacyInputField(parent, name);
  }
  engine::Text* Label(engine::GameObject* parent, const std::string& name) {
    engine::BuildScope scope;
    return engine::ui::MakeText(parent, name, "");
  }
  template <class B>
  B* Add(engine::GameObject* object) {
    engine::BuildScope scope;
    return object->AddComponent<B>();
  }

  ScratchFolder dir;  // before the harness: the world is reset before the folder goes
  engine::testkit::Harness h;
};

}  // namespace samples_test
