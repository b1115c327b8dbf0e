#pragma once
// The widget kit of the pack screens: every screen builds its cards, buttons, pop-ups, messages,
// keyed labels, segmented controls and list rows here, so that each widget is defined once and a
// new look is a named variant, not a copy. The engine's builders (engine/ui/Builders.h) hold what
// the engine's own file dialog shares (button styles, the pop-up's backdrop); this kit adds the
// pack's texts and the pack screens' measures.
//
// Sizes are canvas units. Call inside a build scope (a scene builder or template), like the
// engine's builders.

#include <string>
#include <type_traits>
#include <vector>

#include "content/text/PackTextKeys.h"
#include "content/text/PackTextSource.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Builders.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Selectable.h"
#include "screens/kit/VideoPanel.h"

namespace wp::kit {

using engine::ui::ButtonStyle;
using engine::ui::PopupPlacement;

// Measures shared by the pack screens.
inline constexpr float kMargin = 24.0f;   // between a page's edge and its cards
inline constexpr float kGap = 16.0f;      // between cards
inline constexpr float kInset = 20.0f;    // between a card's edge and its content
inline constexpr float kSpacing = 12.0f;  // between controls in a row or column
inline constexpr float kRowHeight = 44.0f;

// A fixed rectangle from the parent's top-left corner.
void Fix(engine::GameObject* object, engine::Vector2 position, engine::Vector2 size);
// After Fix: the rectangle keeps its top edge and grows with its parent, its bottom edge staying
// bottomInset above the parent's (a list or card that takes the height a taller window gives).
void GrowDown(engine::GameObject* object, float bottomInset);
// After Fix: the rectangle keeps its size and left edge and sits bottomInset above the parent's
// bottom edge (the buttons under a list that grows).
void PinToBottom(engine::GameObject* object, float bottomInset);
// After Fix: the rectangle keeps its size and left edge, its top edge top units above the parent's
// bottom edge (what sits at a fixed place over the foot of a card whose height changes).
void FromFoot(engine::GameObject* object, float top);
// After Fix: the rectangle keeps its size and top edge and sits rightInset left of the parent's
// right edge (what belongs to the right end of a bar that takes the window's width).
void PinToRight(engine::GameObject* object, float rightInset);

// Layout groups with the kit's measures. A column places its children top to bottom, each across
// its whole width; a row places them left to right, each over its whole height. On the layout
// axis a child takes its preferred size and a share of the room left over by its flexible weight
// (see Prefer and Flex); a group does not shrink a child below its minimum. The group's own
// rectangle comes from its parent (a stretch, a Fix or an outer group).
engine::GameObject* MakeColumn(engine::GameObject* parent, const std::string& name, float spacing = kSpacing,
                               engine::RectOffset padding = {});
engine::GameObject* MakeRow(engine::GameObject* parent, const std::string& name, float spacing = kSpacing,
                            engine::RectOffset padding = {});
// The size an object asks of the group it sits in: a fixed width and height that takes no share of
// the room left over (a negative value leaves that axis as it was). Returns the object.
engine::GameObject* Prefer(engine::GameObject* object, float width, float height);
// The object takes the room left over in its group, by weight on each axis (0: none), never less
// than the minimum sizes given. Returns the object.
engine::GameObject* Flex(engine::GameObject* object, float widthWeight, float heightWeight, float minWidth = 0,
                         float minHeight = 0);
// Takes the object out of its parent's layout group: it keeps the rectangle its anchors give (an
// overlay over the group's children, such as a message over a stage).
engine::GameObject* Overlay(engine::GameObject* object);

// The object's layout element, added when it has none. The builders' controls come with one:
// a second one would be ignored by the layout groups.
engine::LayoutElement* LayoutOf(engine::GameObject* object);

// Cards: a rounded rectangle with a thin border. Panel: the panel colour (a page's sections);
// Surface: white (stages, picture frames, confirmation boxes); Screen: a faint dark tint behind
// videos.
enum class CardStyle { Panel, Surface, Screen };
engine::Image* MakeCard(engine::GameObject* parent, const std::string& name, engine::Vector2 position,
                        engine::Vector2 size, CardStyle style = CardStyle::Panel);

// A button in one of the named styles, its label the pack text of key (none for nullptr).
engine::Button* MakeButton(engine::GameObject* parent, const std::string& name, const char* key,
                           ButtonStyle style = ButtonStyle::Primary);

// A label of the given size and colour, not a raycast target.
engine::TextLabel* MakeCaption(engine::GameObject* parent, const std::string& name, const std::string& text, float size,
                               engine::TextAnchor alignment, engine::Color color);

// A pop-up over the whole window (see engine::ui::MakePopup), with a title from the pack's texts
// when titleKey is given (the title row is kInset + 44 units high: place content below it).
struct Popup {
  engine::GameObject* layer = nullptr;
  engine::GameObject* card = nullptr;
  engine::TextLabel* title = nullptr;
};
Popup MakePopup(engine::GameObject* parent, const std::string& name, engine::Vector2 size,
                const char* titleKey = nullptr, PopupPlacement placement = PopupPlacement::Centre);

// A dark rounded box with a centred light label, hidden until a screen shows it. Message: it
// takes the clicks that land on it (a screen's message over its stage); Toast: a passing note
// that lets clicks through to what lies below.
enum class MessageStyle { Message, Toast };
struct MessageBox {
  engine::GameObject* box = nullptr;
  engine::TextLabel* label = nullptr;
};
MessageBox MakeMessageBox(engine::GameObject* parent, const std::string& name, MessageStyle style);

// Makes a widget show a pack text (PackText("key")) instead of a fixed label: a field its
// placeholder, anything else its first label. Returns the widget.
template <class W>
W* Keyed(W* widget, const char* key) {
  engine::GameObject* target = widget->gameObject();
  if constexpr (std::is_base_of_v<engine::InputFieldBase, W>) {
    if (engine::Graphic* placeholder = widget->placeholder.Get()) target = placeholder->gameObject();
  }
  ShowPackText(target, key);
  return widget;
}

// A toggle drawn as one segment of a segmented control: a rounded surface, a selection fill with a
// primary outline while on, a centred label.
engine::Toggle* MakeSegment(engine::GameObject* parent, const std::string& name, const std::string& label,
                            engine::ToggleGroup* group, float width);

// A row of segments of which exactly one is on (a toggle group that cannot switch all off); each
// segment shows the pack text of its key. The first is on at first; a click on another switches
// it on and the one before off.
struct SegmentSpec {
  std::string name;
  const char* key = nullptr;
  float width = 130.0f;
};
struct SegmentedControl {
  engine::GameObject* row = nullptr;
  engine::ToggleGroup* group = nullptr;
  std::vector<engine::Toggle*> segments;  // in the order given
};
SegmentedControl MakeSegmentedControl(engine::GameObject* parent, const std::string& name,
                                      const std::vector<SegmentSpec>& segments);

// The drawing of a list row: a flat rounded toggle of the given size with a selection fill while
// on and a body-text label on the left, on one line: a text longer than the row is cut where it
// still fits and ends in "…". The caller adds the row's behaviour and binds the parts.
struct ToggleRowParts {
  engine::GameObject* object = nullptr;
  engine::Toggle* toggle = nullptr;
  engine::Image* fill = nullptr;
  engine::TextLabel* label = nullptr;
};
ToggleRowParts MakeToggleRow(engine::GameObject* parent, const std::string& name, engine::Vector2 size);

// A video panel filling parent: a raw image kept at the video's aspect ratio, with its player.
VideoPanel* MakeVideoPanel(engine::GameObject* parent, const std::string& name);

}  // namespace wp::kit
