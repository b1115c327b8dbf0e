#pragma once
// A fresh world with one root canvas at the reference resolution (scale 1), and pointer helpers
// that go through engine::Input and the interface's frame hooks.

#include <gtest/gtest.h>

#include "engine/core/Input.h"
#include "engine/ui/Builders.h"
#include "engine/ui/UISystem.h"
#include "tests/support/engine/core/Harness.h"

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    engine::Screen::SetSize(1280, 800);
    engine::BuildScope scope;
    canvas = engine::ui::MakeCanvas("Canvas");
  }

  // Widgets raise events while the world tears down (a selected field ends its edit); do it while
  // the test's members still live.
  void TearDown() override { engine::World::Get().Reset(); }

  engine::GameObject* root() const { return canvas->gameObject(); }

  // A press and release at p fed between two frames, then the frame that processes them.
  void Click(engine::Vector2 p) {
    engine::Input::FeedMouseMove(p);
    engine::Input::FeedMouseButton(0, true);
    engine::Input::FeedMouseButton(0, false);
    h.Step();
  }
  void MoveTo(engine::Vector2 p) {
    engine::Input::FeedMouseMove(p);
    h.Step();
  }
  static engine::Vector2 CenterOf(engine::Component* c) {
    return c->GetComponent<engine::RectTransform>()->worldRect().center();
  }

  engine::testkit::Harness h;
  engine::Canvas* canvas = nullptr;
};
