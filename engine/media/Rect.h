#pragma once
// A rectangle in pixels or layout units.

namespace engine {

// (x, y) is the lower-left corner; width and height grow right and up.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine
