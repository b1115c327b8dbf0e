#pragma once
// Small builders for screens: each makes one widget (with the children it needs) under a parent,
// styled with the default theme, and returns its main component. They compose: a panel is a
// parent for buttons, a scroll view's content() is a parent for rows.
//
// Every object made here has a RectTransform. Sizes are canvas units; positions follow the
// interface's top-left, y-down convention (see RectTransform.h). Call them inside a BuildScope (or
// a scene builder / template) so the whole tree is wired before it wakes.
//
// Controls (button, input field, drop-down, toggle) carry a LayoutElement whose preferred size is
// their default size, so that they keep it inside layout groups; change it there, not only through
// sizeDelta, when a group places them. Labels and decorations are not raycast targets, so a click
// on a button's label is the button's.

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine::ui {

// A calm palette: light surfaces on a soft blue-grey background, one blue accent.
struct Theme {
  Color background = Color::Rgb(0xe9eef3);
  Color panel = Color::Rgb(0xf7f9fb);
  Color surface = Color::Rgb(0xffffff);
  Color border = Color::Rgb(0xc9d3dd);
  Color primary = Color::Rgb(0x3f72af);
  Color onPrimary = Color::Rgb(0xffffff);
  Color text = Color::Rgb(0x22313f);
  Color mutedText = Color::Rgb(0x7a8794);
  Color accent = Color::Rgb(0xf4a261);
  Color selection = Color::Rgb(0xdbe7f5);
  Color danger = Color::Rgb(0xc0504d);
  float radius = 10.0f;
  float bodySize = 20.0f;
  float titleSize = 32.0f;
  float smallSize = 16.0f;
  float controlHeight = 44.0f;
  // No text of the theme is drawn smaller than this many window pixels on a canvas whose scale
  // floor is ReadableScale() (smallSize is the smallest size the theme's widgets use).
  float minTextPixels = 12.0f;
};
const Theme& theme();
// The canvas scale at which the theme's smallest text is drawn at minTextPixels: the floor a
// screen's canvas sets (Canvas::minScaleFactor) to stay readable on a small window.
float ReadableScale();

// The RectTransform of an object, added when it has none.
RectTransform* Rect(GameObject* object);

// A root canvas for a reference resolution (scaled so that the whole reference area fits the
// window), with a full-window background of the theme.
Canvas* MakeCanvas(const std::string& name, Vector2 referenceResolution = {1280, 800}, int sortOrder = 0);
// A rounded rectangle stretched between two anchors of the parent (insets 0).
Image* MakePanel(GameObject* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax,
                 Color color = theme().panel);
// A picture of the given size, centred, keeping its aspect.
Image* MakeImage(GameObject* parent, const std::string& name, std::shared_ptr<Sprite> sprite,
                 Vector2 size = {200, 200});
RawImage* MakeRawImage(GameObject* parent, const std::string& name, Vector2 size = {320, 180});
// A rich label filling its parent; give it another rectangle with Rect(...) when needed.
TextLabel* MakeLabel(GameObject* parent, const std::string& name, const std::string& text,
                     float size = theme().bodySize, TextAnchor alignment = TextAnchor::MiddleLeft);
// The legacy label, the same way.
Text* MakeText(GameObject* parent, const std::string& name, const std::string& text, float size = theme().bodySize,
               TextAnchor alignment = TextAnchor::MiddleLeft);
// The named looks of a button: the one main action of a screen or pop-up (primary), the others
// (quiet: a surface with a thin border and text-coloured label), an action that destroys (danger).
enum class ButtonStyle { Primary, Quiet, Danger };
// A button with a centred label ("Label" child), 180 x controlHeight.
Button* MakeButton(GameObject* parent, const std::string& name, const std::string& label,
                   ButtonStyle style = ButtonStyle::Primary);
// A bordered text box with a placeholder ("Text" and "Placeholder" children), 320 x controlHeight.
TextInputField* MakeInputField(GameObject* parent, const std::string& name, const std::string& placeholder = "");
InputField* MakeLegacyInputField(GameObject* parent, const std::string& name, const std::string& placeholder = "");
// A drop-down with a caption label and picture and an arrow, 280 x controlHeight.
TextDropdown* MakeDropdown(GameObject* parent, const std::string& name);
// A check box with a label on its right, 240 x 36; in group when one is given.
Toggle* MakeToggle(GameObject* parent, const std::string& name, const std::string& label, ToggleGroup* group = nullptr);
// A pop-up: a dimmed backdrop stretched far beyond its parent on every side (so that it covers the
// whole window whatever its shape, takes every click and keeps the keyboard's focus inside the
// pop-up) holding a rounded card of the given size. The card is centred, or sits at the bottom
// centre of the parent (insetting it by bottomInset) where the middle of the screen holds what the
// pop-up asks about. The caller puts the pop-up's behaviour on the layer.
enum class PopupPlacement { Centre, Bottom };
struct Popup {
  GameObject* layer = nullptr;
  Image* card = nullptr;
};
Popup MakePopup(GameObject* parent, const std::string& name, Vector2 size,
                PopupPlacement placement = PopupPlacement::Centre, float bottomInset = 24.0f);
// Makes a centred pop-up's card as tall as its parent less inset above and below (keeping its
// width): a pop-up whose lists take the height the window gives.
void FillPopupHeight(const Popup& popup, float inset);

Scrollbar* MakeScrollbar(GameObject* parent, const std::string& name, Scrollbar::Direction direction);

enum class ScrollAxis { Vertical, Horizontal };
// A scroll view stretched over its parent: a clipping viewport, a content that grows with its rows
// (a vertical or horizontal layout group with spacing and a content size fitter) and a scroll bar.
// Rows go under scrollRect->content->gameObject().
ScrollRect* MakeScrollView(GameObject* parent, const std::string& name, ScrollAxis axis = ScrollAxis::Vertical);

}  // namespace engine::ui
