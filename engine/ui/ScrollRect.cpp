#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/UiInternal.h"

namespace engine {
namespace {

float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

bool IsVertical(Scrollbar::Direction d) {
  return d == Scrollbar::Direction::BottomToTop || d == Scrollbar::Direction::TopToBottom;
}

// Where the handle starts along the track, as a share of the track (top or left edge).
float HandleStart(Scrollbar::Direction d, float value, float size) {
  const float free = 1.0f - size;
  switch (d) {
    case Scrollbar::Direction::BottomToTop:
      return (1.0f - value) * free;
    case Scrollbar::Direction::TopToBottom:
      return value * free;
    case Scrollbar::Direction::LeftToRight:
      return value * free;
    case Scrollbar::Direction::RightToLeft:
      return (1.0f - value) * free;
  }
  return 0.0f;
}

}  // namespace

// ---- Scrollbar ----

void Scrollbar::SetValue(float value) {
  value = Clamp01(value);
  if (value == value_) return;
  value_ = value;
  UpdateHandle();
  onValueChanged.Invoke(value_);
}

void Scrollbar::SetValueWithoutNotify(float value) {
  value_ = Clamp01(value);
  UpdateHandle();
}

void Scrollbar::SetSize(float size) {
  size_ = Clamp01(size);
  UpdateHandle();
}

void Scrollbar::UpdateHandle() {
  RectTransform* h = handleRect.Get();
  if (!h) return;
  const float start = HandleStart(direction, value_, size_);
  h->anchoredPosition = {0, 0};
  h->sizeDelta = {0, 0};
  if (IsVertical(direction)) {
    h->anchorMin = {0, start};
    h->anchorMax = {1, start + size_};
  } else {
    h->anchorMin = {start, 0};
    h->anchorMax = {start + size_, 1};
  }
}

float Scrollbar::ValueAt(Vector2 point) const {
  RectTransform* h = handleRect.Get();
  if (!h || !h->gameObject()) return value_;
  const ScreenRect track = RectTransform::WorldRectOf(h->gameObject()->parent());
  const bool vertical = IsVertical(direction);
  const float length = vertical ? track.height : track.width;
  const float movable = length * (1.0f - size_);
  if (movable <= 0) return value_;
  // Under a mirrored canvas a horizontal bar's handle is measured from the track's right end.
  const bool mirrored = !vertical && Canvas::MirroredAt(gameObject());
  const float along = vertical ? point.y - track.y : mirrored ? track.xMax() - point.x : point.x - track.x;
  const float edge = along - dragOffset_;
  const float share = std::clamp(edge / movable, 0.0f, 1.0f);
  switch (direction) {
    case Direction::BottomToTop:
    case Direction::RightToLeft:
      return 1.0f - share;
    case Direction::TopToBottom:
    case Direction::LeftToRight:
      return share;
  }
  return value_;
}

void Scrollbar::OnPointerDown(const PointerEventData& data) {
  Selectable::OnPointerDown(data);
  if (data.button != 0 || !IsInteractable()) return;
  RectTransform* h = handleRect.Get();
  if (!h) return;
  const ScreenRect handle = h->worldRect();
  const bool vertical = IsVertical(direction);
  if (handle.Contains(data.position)) {
    // Grabbing the handle keeps the grab point under the pointer.
    dragOffset_ = vertical                           ? data.position.y - handle.y
                  : Canvas::MirroredAt(gameObject()) ? handle.xMax() - data.position.x
                                                     : data.position.x - handle.x;
  } else {
    // A press on the track centres the handle there.
    dragOffset_ = (vertical ? handle.height : handle.width) * 0.5f;
    SetValue(ValueAt(data.position));
  }
}

void Scrollbar::OnDrag(const PointerEventData& data) {
  if (data.button != 0 || !isActiveAndEnabled() || !IsInteractable()) return;
  SetValue(ValueAt(data.position));
}

// ---- ScrollRect ----

void ScrollRect::SetAxis(int axis, float value) {
  value = Clamp01(value);
  float& slot = axis == 0 ? normalized_.x : normalized_.y;
  if (slot == value) return;
  slot = value;
  if (Scrollbar* bar = (axis == 0 ? linkedH_ : linkedV_).Get()) bar->SetValueWithoutNotify(value);
  onValueChanged.Invoke(normalized_);
}

void ScrollRect::SetVerticalNormalizedPosition(float value) { SetAxis(1, value); }
void ScrollRect::SetHorizontalNormalizedPosition(float value) { SetAxis(0, value); }
void ScrollRect::SetNormalizedPosition(Vector2 value) {
  SetAxis(0, value.x);
  SetAxis(1, value.y);
}

void ScrollRect::OnScroll(const PointerEventData& data) {
  if (!isActiveAndEnabled()) return;
  const float units = data.scrollDelta * scrollSensitivity * 10.0f;
  if (vertical && scrollable_.y > 0) {
    SetAxis(1, normalized_.y + units / scrollable_.y);
  } else if (horizontal && scrollable_.x > 0) {
    SetAxis(0, normalized_.x - units / scrollable_.x);
  }
}

void ScrollRect::OnBeginDrag(const PointerEventData& data) {
  (void)data;
  dragStartNormalized_ = normalized_;
}

void ScrollRect::OnDrag(const PointerEventData& data) {
  if (!isActiveAndEnabled() || data.button != 0) return;
  const float s = scale_ > 0 ? scale_ : 1.0f;
  const Vector2 moved = (data.position - data.pressPosition) * (1.0f / s);
  // Moving the content down shows what is above it; moving it right shows its left part, which
  // under a mirrored canvas is further from its start (its right end).
  if (vertical && scrollable_.y > 0) SetAxis(1, dragStartNormalized_.y + moved.y / scrollable_.y);
  const float towardsEnd = Canvas::MirroredAt(gameObject()) ? moved.x : -moved.x;
  if (horizontal && scrollable_.x > 0) SetAxis(0, dragStartNormalized_.x + towardsEnd / scrollable_.x);
}

void ScrollRect::OnEnable() { LinkScrollbars(); }

void ScrollRect::OnDisable() {
  if (Scrollbar* h = linkedH_.Get()) h->onValueChanged.RemoveListener(linkH_);
  if (Scrollbar* v = linkedV_.Get()) v->onValueChanged.RemoveListener(linkV_);
  linkedH_ = linkedV_ = nullptr;
  linkH_ = linkV_ = 0;
}

void ScrollRect::LinkScrollbars() {
  if (!(linkedH_ == horizontalScrollbar.Get())) {
    if (Scrollbar* old = linkedH_.Get()) old->onValueChanged.RemoveListener(linkH_);
    linkedH_ = horizontalScrollbar;
    linkH_ = 0;
    if (Scrollbar* bar = linkedH_.Get()) {
      linkH_ = bar->onValueChanged.AddListener(this, [this](float v) { SetAxis(0, v); });
    }
  }
  if (!(linkedV_ == verticalScrollbar.Get())) {
    if (Scrollbar* old = linkedV_.Get()) old->onValueChanged.RemoveListener(linkV_);
    linkedV_ = verticalScrollbar;
    linkV_ = 0;
    if (Scrollbar* bar = linkedV_.Get()) {
      linkV_ = bar->onValueChanged.AddListener(this, [this](float v) { SetAxis(1, v); });
    }
  }
}

void ScrollRect::ApplyToContent(const ScreenRect& viewportWorld, float scale) {
  if (isActiveAndEnabled()) LinkScrollbars();
  scale_ = scale > 0 ? scale : 1.0f;
  RectTransform* c = content.Get();
  if (!c) {
    scrollable_ = {};
    return;
  }
  const ScreenRect now = c->worldRect();
  const Vector2 contentSize{now.width / scale_, now.height / scale_};
  const Vector2 viewSize{viewportWorld.width / scale_, viewportWorld.height / scale_};
  scrollable_ = {std::max(0.0f, contentSize.x - viewSize.x), std::max(0.0f, contentSize.y - viewSize.y)};
  if (horizontal) {
    // The content's start lies at the viewport's start edge at 0: the left one, or the right one
    // under a mirrored canvas, where moving the content's position right moves it left on screen.
    if (Canvas::MirroredAt(gameObject())) {
      const float right = viewportWorld.xMax() + scrollable_.x * normalized_.x * scale_;
      c->anchoredPosition.x -= (right - now.xMax()) / scale_;
    } else {
      const float left = viewportWorld.x - scrollable_.x * normalized_.x * scale_;
      c->anchoredPosition.x += (left - now.x) / scale_;
    }
  }
  if (vertical) {
    const float top = viewportWorld.y - scrollable_.y * (1.0f - normalized_.y) * scale_;
    c->anchoredPosition.y += (top - now.y) / scale_;
  }
  // A bar is shown only while its axis has something to scroll.
  auto sync = [](Scrollbar* bar, bool moves, float view, float whole, float value) {
    if (!bar) return;
    bar->SetSize(whole > 0 ? std::min(1.0f, view / whole) : 1.0f);
    bar->SetValueWithoutNotify(value);
    if (bar->gameObject()->activeSelf() != moves) bar->gameObject()->SetActive(moves);
  };
  sync(horizontalScrollbar.Get(), horizontal && scrollable_.x > 0.5f, viewSize.x, contentSize.x, normalized_.x);
  sync(verticalScrollbar.Get(), vertical && scrollable_.y > 0.5f, viewSize.y, contentSize.y, normalized_.y);
}

}  // namespace engine
