#include "engine/render/Painter.h"

#include <imgui.h>

#include <algorithm>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/render/Fonts.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Builders.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/KeyboardNavigation.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace engine::render {
namespace {

ImU32 Pack(const Color& c, float alpha) {
  auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha));
}

bool Empty(const ScreenRect& r) { return r.width <= 0 || r.height <= 0; }

bool Meets(const ScreenRect& a, const ScreenRect& b) {
  return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

ImVec2 Min(const ScreenRect& r) { return {r.x, r.y}; }
ImVec2 Max(const ScreenRect& r) { return {r.xMax(), r.yMax()}; }

struct UvBox {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// Cuts a filled image down to its fill amount: from the left, or from the bottom.
void ApplyFill(const Image& image, ScreenRect& dest, UvBox& uv) {
  if (image.type != Image::Type::Filled) return;
  const float f = image.fillAmount();
  if (image.fillMethod == Image::FillMethod::Horizontal) {
    dest.width *= f;
    uv.u1 = uv.u0 + (uv.u1 - uv.u0) * f;
  } else {
    const float shown = dest.height * f;
    dest.y += dest.height - shown;
    dest.height = shown;
    uv.v0 = uv.v1 - (uv.v1 - uv.v0) * f;
  }
}

class CanvasPainter {
 public:
  bool Visit(const UISystem::Visit& v) {
    if (Empty(v.clip)) return false;  // a mask above hides this subtree entirely
    FlushCaretsOutside(v.object);
    if (v.object == focused_) {
      focusRect_ = v.rect;
      focusClip_ = v.clip;
      focusScale_ = v.scale;
      focusFound_ = true;
    }
    const bool visible = !Empty(v.rect) && Meets(v.rect, v.clip);
    const auto* mask = v.object->GetComponent<Mask>();
    const bool drawOwnGraphic = !mask || mask->showMaskGraphic;
    for (const auto& component : v.object->components()) {
      auto* field = dynamic_cast<InputFieldBase*>(component.get());
      if (field && field->enabled()) {
        QueueCaret(*field, v);
        continue;
      }
      auto* graphic = dynamic_cast<Graphic*>(component.get());
      if (!graphic || !graphic->enabled() || !visible || !drawOwnGraphic) continue;
      list_.PushClipRect(Min(v.clip), Max(v.clip), false);
      if (auto* image = dynamic_cast<Image*>(graphic)) {
        PaintImage(*image, v);
      } else if (auto* raw = dynamic_cast<RawImage*>(graphic)) {
        PaintRawImage(*raw, v);
      } else if (auto* text = dynamic_cast<TextBase*>(graphic)) {
        PaintText(*text, v);
      }
      list_.PopClipRect();
    }
    return true;
  }

  // The focused object (null for none): its ring is drawn over everything of the canvas.
  explicit CanvasPainter(ImDrawList& list, TextureCache& textures, const GameObject* focused)
      : list_(list), textures_(textures), focused_(focused) {}

  void Finish() {
    FlushCaretsOutside(nullptr);
    if (!focusFound_ || Empty(focusRect_)) return;
    // The accent colour and a small gap keep the ring visible on the primary buttons too.
    const float t = 3.0f * focusScale_, out = 3.0f * focusScale_;
    const float radius = engine::ui::theme().radius * focusScale_;
    list_.PushClipRect({focusClip_.x - out - t, focusClip_.y - out - t},
                       {focusClip_.xMax() + out + t, focusClip_.yMax() + out + t}, true);
    list_.AddRect({focusRect_.x - out, focusRect_.y - out}, {focusRect_.xMax() + out, focusRect_.yMax() + out},
                  Pack(engine::ui::theme().accent, 1.0f), radius, 0, t);
    list_.PopClipRect();
  }

 private:
  struct PendingCaret {
    GameObject* field;
    ScreenRect rect;
    ScreenRect clip;
    ImU32 color;
  };

  void PaintImage(const Image& image, const UISystem::Visit& v) {
    const Color color = image.drawColor();
    ScreenRect dest = v.rect;
    const float radius = std::clamp(image.cornerRadius * v.scale, 0.0f, std::min(dest.width, dest.height) * 0.5f);
    if (image.sprite && image.sprite->texture()) {
      const Sprite& sprite = *image.sprite;
      const Texture2D& texture = *sprite.texture();
      SDL_Texture* uploaded = textures_.Get(sprite.texture());
      const Rect r = sprite.rect();
      if (uploaded && r.width > 0 && r.height > 0) {
        const auto tw = static_cast<float>(texture.width());
        const auto th = static_cast<float>(texture.height());
        // Sprite rectangles start at the bottom-left; texture rows start at the top.
        UvBox uv{r.x / tw, (th - (r.y + r.height)) / th, (r.x + r.width) / tw, (th - r.y) / th};
        if (image.preserveAspect) {
          const float aspect = r.width / r.height;
          if (dest.width / dest.height > aspect) {
            const float w = dest.height * aspect;
            dest.x += (dest.width - w) * 0.5f;
            dest.width = w;
          } else {
            const float h = dest.width / aspect;
            dest.y += (dest.height - h) * 0.5f;
            dest.height = h;
          }
        }
        ApplyFill(image, dest, uv);
        if (!Empty(dest) && color.a * v.alpha > 0) {
          list_.AddImage(static_cast<ImTextureID>(uploaded), Min(dest), Max(dest), {uv.u0, uv.v0}, {uv.u1, uv.v1},
                         Pack(color, v.alpha));
        }
      }
    } else {
      UvBox unused;
      // Under an outline the fill ends on the outline's middle, on the same rounded path: the
      // outline then covers the fill's anti-aliased edge, which otherwise shows as light pixels
      // outside the border where the corner's polygon and the outline's differ.
      float inset = 0;
      if (image.outlineWidth > 0) inset = OutlineThickness(image, v) * 0.5f;
      dest = {dest.x + inset, dest.y + inset, dest.width - 2 * inset, dest.height - 2 * inset};
      ApplyFill(image, dest, unused);
      if (!Empty(dest) && color.a * v.alpha > 0) {
        list_.AddRectFilled(Min(dest), Max(dest), Pack(color, v.alpha), std::max(radius - inset, 0.0f));
      }
    }
    if (image.outlineWidth > 0) {
      const float t = OutlineThickness(image, v);
      const float half = t * 0.5f;
      const float alpha = v.alpha * std::clamp(image.widgetAlpha, 0.0f, 1.0f);
      list_.AddRect({v.rect.x + half, v.rect.y + half}, {v.rect.xMax() - half, v.rect.yMax() - half},
                    Pack(image.outlineColor, alpha), std::max(radius - half, 0.0f), 0, t);
    }
  }

  // An outline is at least a pixel wide: thinner, it fades to a faint line on a small window.
  static float OutlineThickness(const Image& image, const UISystem::Visit& v) {
    return std::min(std::max(image.outlineWidth * v.scale, 1.0f), std::min(v.rect.width, v.rect.height) * 0.5f);
  }

  void PaintRawImage(const RawImage& raw, const UISystem::Visit& v) {
    const Color color = raw.drawColor();
    if (color.a * v.alpha <= 0) return;
    const std::shared_ptr<Texture2D> texture = raw.mainTexture();
    if (!texture) {
      list_.AddRectFilled(Min(v.rect), Max(v.rect), Pack(color, v.alpha));
      return;
    }
    SDL_Texture* uploaded = textures_.Get(texture);
    if (!uploaded) return;
    const RawImage::UvRect& uv = raw.uvRect;
    list_.AddImage(static_cast<ImTextureID>(uploaded), Min(v.rect), Max(v.rect), {uv.x, uv.y},
                   {uv.x + uv.width, uv.y + uv.height}, Pack(color, v.alpha));
  }

  void PaintText(const TextBase& text, const UISystem::Visit& v) {
    const ScreenRect clip = v.rect.Intersect(v.clip);
    if (Empty(clip)) return;
    const TextLayout layout = text.Layout();
    if (layout.pieces.empty()) return;
    // Runs already carry the colour they are drawn with (tint and widget alpha applied); only the
    // canvas groups' alpha is added here.
    const float alpha = v.alpha;
    list_.PushClipRect(Min(clip), Max(clip), false);
    for (const PlacedRun& piece : layout.pieces) {
      if (piece.run.text.empty() || piece.run.size <= 0) continue;
      const float top = v.rect.y + piece.y * v.scale;
      const float pixelSize = piece.run.size * v.scale;
      if (top > clip.yMax() || top + std::max(piece.height * v.scale, pixelSize) < clip.y) continue;
      const Color& color = piece.run.color;
      if (color.a * alpha <= 0) continue;
      Fonts::DrawRun(list_, pixelSize, v.rect.x + piece.x * v.scale, top, Pack(color, alpha), piece.run.text,
                     piece.run.bold, piece.run.italic);
    }
    list_.PopClipRect();
  }

  // The caret goes over the field's children (its text), so it waits until the walk leaves them.
  void QueueCaret(const InputFieldBase& field, const UISystem::Visit& v) {
    if (!field.isFocused()) return;
    const ScreenRect selection = field.selectionRect();
    if (!Empty(selection)) {
      Color shade = engine::ui::theme().primary;
      shade.a = 0.3f;
      carets_.push_back({v.object, selection, v.clip, Pack(shade, v.alpha)});
    }
    const ScreenRect caret = field.caretRect();
    if (Empty(caret)) return;
    Color color = Color::black();
    if (const TextBase* text = field.textComponent.Get()) color = text->drawColor();
    carets_.push_back({v.object, caret, v.clip, Pack(color, v.alpha)});
  }

  void FlushCaretsOutside(const GameObject* next) {
    while (!carets_.empty()) {
      const PendingCaret& caret = carets_.back();
      bool inside = false;
      for (const GameObject* o = next; o; o = o->parent()) {
        if (o == caret.field) {
          inside = true;
          break;
        }
      }
      if (inside) return;
      list_.PushClipRect(Min(caret.clip), Max(caret.clip), false);
      list_.AddRectFilled(Min(caret.rect), Max(caret.rect), caret.color);
      list_.PopClipRect();
      carets_.pop_back();
    }
  }

  ImDrawList& list_;
  TextureCache& textures_;
  const GameObject* focused_ = nullptr;
  bool focusFound_ = false;
  ScreenRect focusRect_, focusClip_;
  float focusScale_ = 1.0f;
  std::vector<PendingCaret> carets_;
};

}  // namespace

void PaintCanvases(ImDrawList& list, TextureCache& textures) {
  const GameObject* focused =
      KeyboardNavigation::focusVisible() ? EventSystem::current().currentSelectedGameObject() : nullptr;
  for (Canvas* canvas : UISystem::CanvasesInDrawOrder()) {
    CanvasPainter painter(list, textures, focused);
    UISystem::Walk(canvas, [&painter](const UISystem::Visit& v) { return painter.Visit(v); });
    painter.Finish();
  }
}

}  // namespace engine::render
