#include <algorithm>
#include <array>
#include <bitset>
#include <random>

#include "engine/core/Input.h"
#include "engine/core/Random.h"

namespace engine {
namespace {

constexpr std::size_t kKeys = static_cast<std::size_t>(KeyCode::Count);
constexpr int kButtons = 3;

struct InputState {
  // What the backend fed since the last frame.
  std::string pendingText;
  std::string pendingComposition;
  std::size_t pendingCompositionCursor = 0;
  std::array<bool, kKeys> pendingDown{}, pendingUp{}, heldNext{};
  // For each key fed down since the last frame: the keys held when it went down.
  std::array<std::bitset<kKeys>, kKeys> pendingHeldAtDown{};
  std::array<bool, kButtons> pendingButtonDown{}, pendingButtonUp{}, buttonHeldNext{};
  Vector2 pendingMouse;
  float pendingScroll = 0;
  // The current frame.
  std::string text;
  std::string composition;
  std::size_t compositionCursor = 0;
  std::array<bool, kKeys> down{}, up{}, held{};
  std::array<std::bitset<kKeys>, kKeys> heldAtDown{};
  std::array<bool, kButtons> buttonDown{}, buttonUp{}, buttonHeld{};
  Vector2 mouse;
  float scroll = 0;
};

InputState& In() {
  static InputState state;
  return state;
}

std::size_t K(KeyCode key) { return std::min(static_cast<std::size_t>(key), kKeys - 1); }
bool ValidButton(int b) { return b >= 0 && b < kButtons; }

std::mt19937& Rng() {
  static std::mt19937 rng(std::random_device{}());
  return rng;
}

}  // namespace

const std::string& Input::inputString() { return In().text; }
const std::string& Input::compositionString() { return In().composition; }
std::size_t Input::compositionCursor() { return In().compositionCursor; }
bool Input::GetKeyDown(KeyCode key) { return In().down[K(key)]; }
bool Input::GetKey(KeyCode key) { return In().held[K(key)]; }
bool Input::GetKeyUp(KeyCode key) { return In().up[K(key)]; }
bool Input::HeldAtKeyDown(KeyCode key, KeyCode other) { return In().heldAtDown[K(key)][K(other)]; }
void Input::UseKeyDown(KeyCode key) { In().down[K(key)] = false; }
Vector2 Input::mousePosition() { return In().mouse; }
bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && In().buttonDown[static_cast<std::size_t>(b)]; }
bool Input::GetMouseButton(int b) { return ValidButton(b) && In().buttonHeld[static_cast<std::size_t>(b)]; }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && In().buttonUp[static_cast<std::size_t>(b)]; }
float Input::mouseScrollDelta() { return In().scroll; }

void Input::FeedText(const std::string& utf8) {
  for (unsigned char c : utf8) {
    if (c >= 0x20 && c != 0x7f) In().pendingText.push_back(static_cast<char>(c));
  }
}
void Input::FeedComposition(const std::string& utf8, std::size_t cursor) {
  std::string kept;
  for (unsigned char c : utf8) {
    if (c >= 0x20 && c != 0x7f) kept.push_back(static_cast<char>(c));
  }
  In().pendingCompositionCursor = std::min(cursor, kept.size());
  In().pendingComposition = std::move(kept);
}
void Input::FeedKeyDown(KeyCode key) {
  auto& held = In().pendingHeldAtDown[K(key)];
  for (std::size_t i = 0; i < kKeys; ++i) held[i] = In().heldNext[i] && i != K(key);
  In().pendingDown[K(key)] = true;
  In().heldNext[K(key)] = true;
}
void Input::FeedKeyUp(KeyCode key) {
  In().pendingUp[K(key)] = true;
  In().heldNext[K(key)] = false;
}
void Input::FeedMouseMove(Vector2 position) { In().pendingMouse = position; }
void Input::FeedMouseButton(int button, bool down) {
  if (!ValidButton(button)) return;
  const auto b = static_cast<std::size_t>(button);
  (down ? In().pendingButtonDown : In().pendingButtonUp)[b] = true;
  In().buttonHeldNext[b] = down;
}
void Input::FeedScroll(float delta) { In().pendingScroll += delta; }

void Input::BeginFrame() {
  auto& s = In();
  s.text = std::move(s.pendingText);
  s.pendingText.clear();
  // A committed text ends the composition it came from, even when the method does not say so.
  if (!s.text.empty() && s.pendingComposition == s.composition) s.pendingComposition.clear();
  s.composition = s.pendingComposition;
  s.compositionCursor = s.pendingCompositionCursor;
  s.down = s.pendingDown;
  s.up = s.pendingUp;
  s.heldAtDown = s.pendingHeldAtDown;
  s.pendingDown = {};
  s.pendingUp = {};
  s.pendingHeldAtDown = {};
  // A key pressed and released between two frames still counts as held for the frame it was pressed.
  for (std::size_t i = 0; i < kKeys; ++i) s.held[i] = s.heldNext[i] || s.down[i];
  s.buttonDown = s.pendingButtonDown;
  s.buttonUp = s.pendingButtonUp;
  s.pendingButtonDown = {};
  s.pendingButtonUp = {};
  for (std::size_t i = 0; i < kButtons; ++i) s.buttonHeld[i] = s.buttonHeldNext[i] || s.buttonDown[i];
  s.mouse = s.pendingMouse;
  s.scroll = s.pendingScroll;
  s.pendingScroll = 0;
}

void Input::Reset() { In() = InputState{}; }

int Random::Range(int min, int max) {
  if (max <= min) return min;
  return std::uniform_int_distribution<int>(min, max - 1)(Rng());
}

float Random::Range(float min, float max) {
  if (max <= min) return min;
  return std::uniform_real_distribution<float>(min, max)(Rng());
}

float Random::value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(Rng()); }

void Random::InitState(std::uint32_t seed) { Rng().seed(seed); }

}  // namespace engine
