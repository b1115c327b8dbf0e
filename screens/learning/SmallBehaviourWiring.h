#pragma once
// Puts the small interface behaviours where the pack scene needs them:
//   - a ScrollSensitivity on every scroll view of a tree (one wheel step moves a few rows);
//   - a DropdownScrollSync on every drop-down of a tree, so that its open list scrolls the chosen
//     option into view (the list's parts are bound each time it opens);
//   - a HoverLabel on one object (the word browser's tiles), and a MaxWidthFitter on one label.
// Call inside the build scope of the scene, after the tree is built. Main thread only.

#include <string>

#include "engine/core/GameObject.h"

namespace wp {

inline constexpr float kListScrollSensitivity = 4.0f;

void AttachScrollAndDropdownBehaviours(engine::GameObject* root);
// The label appears at the top of the object while the pointer is on it (its text from the
// pack's text table), over what the object shows.
void AttachHoverLabel(engine::GameObject* target, const std::string& textKey);
// Keeps the label no wider than maxWidth and its canvas.
void AttachMaxWidthFitter(engine::GameObject* label, float maxWidth);

}  // namespace wp
