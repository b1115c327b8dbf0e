#pragma once
// The loaded pack's text table (DataManager::GetText) as the application's text source, so that
// engine text-key labels show pack texts and show them again after every full load.
//
// The data manager registers it when it wakes. A label that follows it registers its Refresh on the
// data manager's ready event; a label without a key logs a warning with its object's name, and one
// enabled while no data manager lives logs an error; neither follows. Main thread only.

#include "engine/core/GameObject.h"
#include "engine/localization/TextKeyLabel.h"

namespace wp {

// Registers the pack's texts under engine::TextSources::kApplication; registering again does nothing.
void RegisterPackTexts();

// Shows the pack text of key in the rich label of object (its own, else the first one below it):
// adds a text-key label there. Null (and a warning) when there is no label.
engine::TextKeyLabel* ShowPackText(engine::GameObject* object, const char* key);

}  // namespace wp
