/*
 * Raises an Event<int> and checks which handlers run, in what order, and which registrations
 * remain afterwards. Handlers are either ownerless closures or bound to a Listener component,
 * whose life decides how long they stay registered. Several tests change the listener list or
 * destroy an owner from inside a raise, then raise again to see the lasting effect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "tests/support/engine/core/Harness.h"

using namespace engine;

namespace {

class Listener : public Behaviour {
 public:
  std::vector<int> seen;
  void OnValue(int v) { seen.push_back(v); }
};

class EventTest : public ::testing::Test {
 protected:
  testkit::Harness h;
  Event<int> event;
};

TEST_F(EventTest, RaisesInRegistrationOrderAndRemovesTheLatestRegistration) {
  auto* l = GameObject::Create("l")->AddComponent<Listener>();
  std::vector<std::string> order;
  event.AddListener([&](int) { order.push_back("closure"); });
  event.AddListener(l, &Listener::OnValue);
  event.AddListener(l, &Listener::OnValue);
  event.Invoke(1);
  EXPECT_EQ(order.size(), 1u);
  EXPECT_EQ(l->seen, (std::vector<int>{1, 1}));
  // One call takes off one registration, so the listener added twice gets 1 twice but 2 once. The
  // second removal empties its registrations and the third finds nothing.
  EXPECT_TRUE(event.RemoveListener(l, &Listener::OnValue));
  event.Invoke(2);
  EXPECT_EQ(l->seen, (std::vector<int>{1, 1, 2}));
  EXPECT_TRUE(event.RemoveListener(l, &Listener::OnValue));
  EXPECT_FALSE(event.RemoveListener(l, &Listener::OnValue));
}

TEST_F(EventTest, HandlerRemovingItselfOrALaterHandlerDuringARaise) {
  std::vector<std::string> calls;
  ListenerId second = 0;
  ListenerId first = 0;
  // The closure captures both ids by reference because neither is known yet; they are set by the
  // time Invoke runs it.
  first = event.AddListener([&](int) {
    calls.push_back("first");
    event.RemoveListener(first);
    event.RemoveListener(second);
  });
  second = event.AddListener([&](int) { calls.push_back("second"); });
  event.AddListener([&](int) {
    calls.push_back("third");
    event.AddListener([&](int) { calls.push_back("added"); });
  });
  event.Invoke(0);
  // Removing "second" takes effect within the running raise, while the handler added by "third"
  // waits for the next one. That next raise adds another "added" handler, which again is not
  // called at once.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
  calls.clear();
  event.Invoke(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"third", "added"}));
}

TEST_F(EventTest, HandlerOfAFreedOwnerIsSkippedAndDropped) {
  auto* go = GameObject::Create("screen");
  auto* l = go->AddComponent<Listener>();
  int closureCalls = 0;
  event.AddListener(l, [&](int) { ++closureCalls; });
  event.AddListener(l, &Listener::OnValue);
  // Destroyed during a raise: it still lives until the frame ends, so it is still called now.
  event.AddListener([ref = Ref<GameObject>(go)](int) { Destroy(ref.Get()); });
  event.Invoke(1);
  EXPECT_EQ(closureCalls, 1);
  h.Step();
  // The ownerless handler runs in this raise too, after the object has been freed, which is why it
  // holds a Ref and not a raw pointer.
  event.Invoke(2);
  EXPECT_EQ(closureCalls, 1);
  EXPECT_EQ(event.listenerCount(), 1);  // the ownerless one
}

TEST_F(EventTest, ThrowingHandlerIsLoggedAndTheRestStillRun) {
  int after = 0;
  event.AddListener([](int) { throw std::runtime_error("handler failed"); });
  event.AddListener([&](int) { ++after; });
  // The throwing handler is registered first, so after reaches 1 only if the raise goes on past
  // the exception.
  event.Invoke(0);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(h.log.Count(LogLevel::Error, "handler failed"), 1);
}

}  // namespace
