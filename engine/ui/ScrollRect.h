#pragma once
// Scroll views and scroll bars.
//
// A ScrollRect moves its content (normally a child of its viewport) inside the viewport, which
// clips it (give the viewport a RectMask2D). The normalized positions are the state: vertical 1
// shows the top of the content and 0 its bottom; horizontal 0 shows its left edge and 1 its right.
// Layout places the content from them every frame, so setting them before the content has its size
// works. Content smaller than the viewport stays at the top-left.
//
// The mouse wheel over the view scrolls it by scrollSensitivity * 10 canvas units per wheel step;
// dragging the content moves it with the pointer. Linked scroll bars follow the position and move
// it when they are dragged; layout hides a bar (deactivates its object) while its axis has nothing
// to scroll and shows it again when the content grows past the viewport.

#include "engine/core/Event.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Scrollbar : public Selectable, public IDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  // The moving part, a child of the scroll bar (or of a sliding area inside it).
  Ref<RectTransform> handleRect;
  // BottomToTop: value 1 puts the handle at the top.
  Direction direction = Direction::BottomToTop;
  Event<float> onValueChanged;

  // Kept within 0..1; onValueChanged is raised only on a change.
  float value() const { return value_; }
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  // The handle's share of the track, 0..1.
  float size() const { return size_; }
  void SetSize(float size);

  void OnPointerDown(const PointerEventData& data) override;
  void OnDrag(const PointerEventData& data) override;
  // Places the handle for the current value and size (run by layout).
  void UpdateHandle();

 private:
  float ValueAt(Vector2 point) const;
  float value_ = 0.0f;
  float size_ = 0.2f;
  float dragOffset_ = 0.0f;
};

class ScrollRect : public Behaviour, public IScrollHandler, public IDragHandler {
 public:
  Ref<RectTransform> content;
  // The visible area; this object's own rectangle when empty.
  Ref<RectTransform> viewport;
  bool horizontal = false;
  bool vertical = true;
  Ref<Scrollbar> horizontalScrollbar;
  Ref<Scrollbar> verticalScrollbar;
  float scrollSensitivity = 1.0f;
  // Raised with the normalized position whenever it changes.
  Event<Vector2> onValueChanged;

  float verticalNormalizedPosition() const { return normalized_.y; }
  void SetVerticalNormalizedPosition(float value);
  float horizontalNormalizedPosition() const { return normalized_.x; }
  void SetHorizontalNormalizedPosition(float value);
  Vector2 normalizedPosition() const { return normalized_; }
  void SetNormalizedPosition(Vector2 value);

  // How far the content reaches beyond the viewport (canvas units, >= 0), as of the last layout.
  Vector2 scrollableSize() const { return scrollable_; }
  void StopMovement() {}

  void OnScroll(const PointerEventData& data) override;
  void OnBeginDrag(const PointerEventData& data) override;
  void OnDrag(const PointerEventData& data) override;
  void OnEnable() override;
  void OnDisable() override;

  // Run by layout once the content has its size: places it and updates the scroll bars.
  void ApplyToContent(const ScreenRect& viewportWorld, float scale);

 private:
  void SetAxis(int axis, float value);
  void LinkScrollbars();
  Vector2 normalized_{0.0f, 1.0f};
  Vector2 scrollable_;
  Vector2 dragStartNormalized_;
  float scale_ = 1.0f;  // window pixels per canvas unit at the last layout
  Ref<Scrollbar> linkedH_, linkedV_;
  ListenerId linkH_ = 0, linkV_ = 0;
};

}  // namespace engine
