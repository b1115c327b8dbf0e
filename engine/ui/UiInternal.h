#pragma once
// Helpers shared by the interface sources; not part of the interface's public surface.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::ui_detail {

// Byte length of the UTF-8 sequence that starts with lead (1 for stray continuation bytes, so that
// every walk makes progress on ill-formed text).
inline std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xe0) == 0xc0) return 2;
  if ((lead & 0xf0) == 0xe0) return 3;
  if ((lead & 0xf8) == 0xf0) return 4;
  return 1;
}

// The next code point boundary after byte offset i (clamped to the text's end).
inline std::size_t NextBoundary(std::string_view s, std::size_t i) {
  if (i >= s.size()) return s.size();
  const std::size_t n = i + Utf8Length(static_cast<unsigned char>(s[i]));
  return n > s.size() ? s.size() : n;
}

inline int CodePointCount(std::string_view s) {
  int n = 0;
  for (std::size_t i = 0; i < s.size(); i = NextBoundary(s, i)) ++n;
  return n;
}

// Byte offset of code point index cp (the text's size when cp is at or past the end).
inline std::size_t ByteOffset(std::string_view s, int cp) {
  std::size_t i = 0;
  for (int k = 0; k < cp && i < s.size(); ++k) i = NextBoundary(s, i);
  return i;
}

// Window pixels per canvas unit for an object: the scale of its root canvas, 1 outside any canvas.
inline float ScaleOf(const GameObject* object) {
  const Canvas* root = nullptr;
  for (const GameObject* go = object; go; go = go->parent()) {
    if (auto* c = go->GetComponent<Canvas>()) root = c;
  }
  return root ? root->scaleFactor() : 1.0f;
}

// The horizontal (0 left .. 1 right) and vertical (0 top .. 1 bottom) fractions of an anchor.
inline float AlignX(TextAnchor a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
inline float AlignY(TextAnchor a) { return static_cast<float>(static_cast<int>(a) / 3) * 0.5f; }

}  // namespace engine::ui_detail

namespace engine::ui_detail {

// What an interface component is, as bits. Looked up by the component's dynamic type (one
// dynamic_cast series per type, then a table lookup), because layout and hit testing ask these
// questions about every object every frame.
enum Role : unsigned {
  kRectTransform = 1u << 0,
  kCanvas = 1u << 1,
  kLayoutGroup = 1u << 2,
  kLayoutElement = 1u << 3,
  kContentSizeFitter = 1u << 4,
  kAspectRatioFitter = 1u << 5,
  kTextBase = 1u << 6,
  kImage = 1u << 7,
  kScrollRect = 1u << 8,
  kScrollbar = 1u << 9,
  kGraphic = 1u << 10,
  kRectMask = 1u << 11,
  kCanvasGroup = 1u << 12,
  kVerticalGroup = 1u << 13,    // a VerticalLayoutGroup
  kHorizontalGroup = 1u << 14,  // a HorizontalLayoutGroup
  kGridGroup = 1u << 15,
};
unsigned RolesOf(const Component* component);

// The first component of an object with the role (any enabled state); null when none.
template <class T>
T* FirstWithRole(const GameObject* go, Role role) {
  for (const auto& c : go->components()) {
    if (RolesOf(c.get()) & role) return static_cast<T*>(c.get());
  }
  return nullptr;
}

}  // namespace engine::ui_detail
