/*
 * Runs coroutines on a Behaviour and checks how far each has got after a given number of frames or
 * seconds. Runner supplies the bodies, and they report through public fields or a caller's log.
 * The harness drives the frames, so a test starts a coroutine, steps or advances, then reads those
 * fields or asks IsCoroutineRunning about the handle. Other tests end a coroutine from outside, by
 * stopping, deactivating or destroying, and check that it stays ended.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Coroutine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "tests/support/engine/core/Harness.h"

using namespace engine;

namespace {

class Runner : public Behaviour {
 public:
  bool scaledDone = false, realDone = false;
  int steps = 0;
  Coroutine Scaled() {
    co_await WaitForSeconds(3);
    scaledDone = true;
  }
  Coroutine Real() {
    co_await WaitForSecondsRealtime(3);
    realDone = true;
  }
  Coroutine Counter() {
    for (;;) {
      ++steps;
      co_await NextFrame{};
    }
  }
  Coroutine Throws() {
    co_await NextFrame{};
    throw std::runtime_error("coroutine failed");
  }
  // The coroutine keeps only a reference to log, so the caller's vector must live until the
  // coroutine has finished.
  Coroutine Outer(std::vector<std::string>& log) {
    log.push_back("outer begins");
    co_await Inner(log);
    log.push_back("outer ends");
  }
  Coroutine Inner(std::vector<std::string>& log) {
    co_await NextFrame{};
    log.push_back("inner");
  }
};

struct FakeOperation {
  bool done = false;
  bool isDone() const { return done; }
};

class CoroutineTest : public ::testing::Test {
 protected:
  testkit::Harness h;
  // Members initialise in declaration order, so the harness h is already in place when this object
  // is created.
  Runner* runner = GameObject::Create("runner")->AddComponent<Runner>();
};

TEST_F(CoroutineTest, ScaledWaitEndsAfterItsTimeAndNeverAtTimeScaleZero) {
  runner->StartCoroutine(runner->Scaled());
  runner->StartCoroutine(runner->Real());
  h.Advance(2.9);
  EXPECT_FALSE(runner->scaledDone);
  // 2.9 seconds fall short of the 3 both coroutines wait for; 0.2 more makes 3.1 and ends both
  // waits.
  h.Advance(0.2);
  EXPECT_TRUE(runner->scaledDone);
  EXPECT_TRUE(runner->realDone);

  runner->scaledDone = runner->realDone = false;
  Time::SetTimeScale(0);
  runner->StartCoroutine(runner->Scaled());
  runner->StartCoroutine(runner->Real());
  // With the time scale at 0 no scaled time passes, so ten seconds finish only the realtime wait.
  h.Advance(10);
  EXPECT_FALSE(runner->scaledDone);
  EXPECT_TRUE(runner->realDone);
}

TEST_F(CoroutineTest, BodyRunsToItsFirstWaitAtOnceAndResumesNextFrame) {
  const auto handle = runner->StartCoroutine(runner->Counter());
  // Counter increments before its first wait, so starting it already gives 1; three frames then
  // make 4.
  EXPECT_EQ(runner->steps, 1);
  h.Step(3);
  EXPECT_EQ(runner->steps, 4);
  runner->StopCoroutine(handle);
  h.Step(2);
  EXPECT_EQ(runner->steps, 4);
  EXPECT_FALSE(IsCoroutineRunning(handle));
  runner->StopCoroutine(handle);  // stale handle: nothing happens
  runner->StopCoroutine(CoroutineHandle{});
}

TEST_F(CoroutineTest, DeactivatingTheObjectStopsItsCoroutinesButDisablingDoesNot) {
  const auto handle = runner->StartCoroutine(runner->Counter());
  runner->SetEnabled(false);
  h.Step();
  EXPECT_EQ(runner->steps, 2);
  runner->gameObject()->SetActive(false);
  EXPECT_FALSE(IsCoroutineRunning(handle));
  // Reactivating does not revive the stopped coroutine: steps stays at the 2 reached before, one
  // from the start and one from the frame run while disabled.
  runner->gameObject()->SetActive(true);
  h.Step(2);
  EXPECT_EQ(runner->steps, 2);
}

TEST_F(CoroutineTest, DestroyingTheOwnerEndsItsCoroutines) {
  const auto handle = runner->StartCoroutine(runner->Counter());
  Destroy(runner->gameObject());
  h.Step();
  EXPECT_FALSE(IsCoroutineRunning(handle));
}

TEST_F(CoroutineTest, WaitsOnAnAsynchronousOperationAndANestedCoroutine) {
  // The test keeps its own share of the operation so that it can set done while the coroutine is
  // waiting on it.
  auto op = std::make_shared<FakeOperation>();
  bool resumed = false;
  struct Waiter : Behaviour {
    Coroutine Run(std::shared_ptr<FakeOperation> op, bool& resumed) {
      co_await op;
      resumed = true;
    }
  };
  auto* w = runner->gameObject()->AddComponent<Waiter>();
  w->StartCoroutine(w->Run(op, resumed));
  h.Step(3);
  EXPECT_FALSE(resumed);
  op->done = true;
  h.Step();
  EXPECT_TRUE(resumed);

  std::vector<std::string> log;
  runner->StartCoroutine(runner->Outer(log));
  // Outer logs its first entry on starting, then stays suspended until Inner has passed its
  // one-frame wait and ended; "outer ends" coming last shows that the nested body finished first.
  h.Step(3);
  EXPECT_EQ(log, (std::vector<std::string>{"outer begins", "inner", "outer ends"}));
}

TEST_F(CoroutineTest, ExceptionInACoroutineIsLoggedAndEndsIt) {
  const auto handle = runner->StartCoroutine(runner->Throws());
  // Throws waits one frame first, so the exception is raised while a frame resumes it, not inside
  // StartCoroutine.
  h.Step(2);
  EXPECT_FALSE(IsCoroutineRunning(handle));
  EXPECT_EQ(h.log.Count(LogLevel::Error, "coroutine failed"), 1);
}

TEST_F(CoroutineTest, InactiveObjectCannotStartACoroutine) {
  runner->gameObject()->SetActive(false);
  // The refused start returns a handle that tests false. Steps staying 0 also shows that calling
  // Counter() runs none of its body; only a successful start does.
  EXPECT_FALSE(runner->StartCoroutine(runner->Counter()));
  EXPECT_EQ(runner->steps, 0);
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "inactive"), 1);
}

}  // namespace
