#pragma once
// Keyboard and mouse state for the current frame. The window backend (or a test) feeds events at
// any time; they become visible at the start of the next frame and stay for that frame.

#include <cstddef>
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
  // UTF-8 characters typed since the last frame (no control characters). An input method's
  // result arrives here whole, in the frame after it was committed.
  static const std::string& inputString();
  // The text an input method is composing (shown at the caret, not yet typed), and the byte
  // offset of its cursor; empty when nothing is being composed. Lasts until the method changes
  // or ends it.
  static const std::string& compositionString();
  static std::size_t compositionCursor();
  static bool GetKeyDown(KeyCode key);
  static bool GetKey(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  // Whether `other` was held when this frame's key-down of `key` was fed: the modifier state that
  // came with the key, which a quick chord whose modifier is released within the same frame still
  // reports, and which a modifier pressed after the key in that frame does not change. False when
  // `key` did not go down in this frame; when it went down more than once, its last press counts.
  static bool HeldAtKeyDown(KeyCode key, KeyCode other);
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
  // The composition as it now stands (an empty text ends it); cursor is a byte offset into it.
  static void FeedComposition(const std::string& utf8, std::size_t cursor);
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
