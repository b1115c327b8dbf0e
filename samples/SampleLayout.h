#pragma once
// The layout pieces the sample scenes share: controls at fixed rectangles from the parent's top-left
// corner on a 1280-unit-wide canvas, cards between two heights, and the scrolling output well.

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Builders.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace wp::sample_layout {

inline constexpr float kMargin = 48;
inline constexpr float kWidth = 1280;

engine::Button* PlaceButton(engine::GameObject* parent, const std::string& name, const std::string& label, float x,
                            float y, float width);
engine::InputField* PlaceInput(engine::GameObject* parent, const std::string& name, const std::string& placeholder,
                               float x, float y, float width);
engine::Text* PlaceText(engine::GameObject* parent, const std::string& name, const std::string& text, float x, float y,
                        float width, float size, engine::Color color);
// A card of the theme's surface between two heights of the screen.
engine::GameObject* Card(engine::GameObject* root, const std::string& name, float top, float height);
// A scrolling legacy label from top to the bottom margin of the screen (or of the parent).
engine::Text* OutputWell(engine::GameObject* parent, float left, float top, float right, float bottom);

}  // namespace wp::sample_layout
