#pragma once
// Test harness: a fresh world per test, a hand-stepped clock, typed text and keys, the captured log.
//
//   engine::testkit::Harness h;
//   SceneManager::Register("Start", BuildStart);
//   h.LoadScene("Start");
//   h.Type("a");
//   h.Advance(3.0);
//   EXPECT_EQ(h.log.Count(LogLevel::Error), 0);

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/io/Log.h"

namespace engine::testkit {

class Harness {
 public:
  static constexpr double kFrame = 1.0 / 60.0;

  Harness() {
    World::Get().Reset();
    Random::InitState(20261231u);
  }
  ~Harness() { World::Get().Reset(); }
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  void Step(int frames = 1, double dt = kFrame) {
    for (int i = 0; i < frames; ++i) World::Get().Step(dt);
  }
  // Steps frames until at least `seconds` of unscaled time have passed.
  void Advance(double seconds, double dt = kFrame) {
    const double end = Time::unscaledTime() + seconds - 1e-9;
    while (Time::unscaledTime() < end) World::Get().Step(dt);
  }
  // Runs frames with a millisecond of real time between them, for work on other threads (a
  // decoder, a web service), until done() holds or the real-time limit has passed; returns done().
  bool StepUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  // The text arrives in the next frame's input, which this runs.
  void Type(const std::string& text) {
    Input::FeedText(text);
    Step();
  }
  void Press(KeyCode key) {
    Input::FeedKeyDown(key);
    Step();
    Input::FeedKeyUp(key);
  }
  // A key pressed while a modifier (Shift, Control) is held.
  void PressWith(KeyCode modifier, KeyCode key) {
    Input::FeedKeyDown(modifier);
    Press(key);
    Input::FeedKeyUp(modifier);
  }
  // Requests the load and runs the frame at whose end it happens.
  void LoadScene(const std::string& name) {
    SceneManager::LoadScene(name);
    Step();
  }

  LogCapture log;
};

}  // namespace engine::testkit
