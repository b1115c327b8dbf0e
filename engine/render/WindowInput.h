#pragma once
// SDL events into the engine: typed text, keys, the mouse, window size and close requests.

union SDL_Event;
struct SDL_Window;

namespace engine::render {

// Feeds one event to engine::Input, engine::Screen or the world. Mouse positions are converted
// from window coordinates to drawable pixels (which differ on high-density displays). Key repeats
// are fed again only for the editing keys (Backspace, Delete, arrows), so held shortcuts fire once.
void HandleWindowEvent(const SDL_Event& event, SDL_Window* window);

// Sets engine::Screen to the window's drawable size.
void SyncScreenSize(SDL_Window* window);

// Puts an input method's candidate window at the caret of the focused text field (after the
// frame's update; nothing is sent while the caret stays where it was).
void PlaceTextInputRect(SDL_Window* window);

}  // namespace engine::render
