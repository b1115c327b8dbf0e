#pragma once
// Keyboard and mouse state for the current frame. The window backend (or a test) feeds events at
// any time; they become visible at the start of the next frame and stay for that frame.

#include <string>

#include "engine/core/GameObject.h"

namespace engine {

enum class KeyCode {
  None,
  Space,
  Return,
  Escape,
  Backspace,
  Tab,
  Delete,
  LeftArrow,
  RightArrow,
  UpArrow,
  DownArrow,
  Home,
  End,
  PageUp,
  PageDown,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Count
};

class Input {
 public:
  // UTF-8 characters typed since the last frame (no control characters).
  static const std::string& inputString();
  static bool GetKeyDown(KeyCode key);
  static bool GetKey(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  // Marks this frame's key-down as handled: GetKeyDown answers false for it until the next frame.
  static void UseKeyDown(KeyCode key);

  // Mouse in canvas pixels, origin at the top left.
  static Vector2 mousePosition();
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  static float mouseScrollDelta();

  // Feeding, for the window backend and tests.
  static void FeedText(const std::string& utf8);
  static void FeedKeyDown(KeyCode key);
  static void FeedKeyUp(KeyCode key);
  static void FeedMouseMove(Vector2 position);
  static void FeedMouseButton(int button, bool down);
  static void FeedScroll(float delta);

  // Called by the world at the start of each frame.
  static void BeginFrame();
  static void Reset();
};

}  // namespace engine
