#include "engine/render/WindowInput.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/core/EventSystem.h"
#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"

namespace engine::render {
namespace {

KeyCode MapKey(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
  }
  switch (key) {
    case SDLK_SPACE:
      return KeyCode::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return KeyCode::Return;
    case SDLK_ESCAPE:
      return KeyCode::Escape;
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_DELETE:
      return KeyCode::Delete;
    case SDLK_LEFT:
      return KeyCode::LeftArrow;
    case SDLK_RIGHT:
      return KeyCode::RightArrow;
    case SDLK_UP:
      return KeyCode::UpArrow;
    case SDLK_DOWN:
      return KeyCode::DownArrow;
    case SDLK_HOME:
      return KeyCode::Home;
    case SDLK_END:
      return KeyCode::End;
    case SDLK_PAGEUP:
      return KeyCode::PageUp;
    case SDLK_PAGEDOWN:
      return KeyCode::PageDown;
    case SDLK_LSHIFT:
      return KeyCode::LeftShift;
    case SDLK_RSHIFT:
      return KeyCode::RightShift;
    case SDLK_LCTRL:
      return KeyCode::LeftControl;
    case SDLK_RCTRL:
      return KeyCode::RightControl;
    default:
      return KeyCode::None;
  }
}

bool RepeatsWhileHeld(KeyCode key) {
  switch (key) {
    case KeyCode::Backspace:
    case KeyCode::Delete:
    case KeyCode::LeftArrow:
    case KeyCode::RightArrow:
    case KeyCode::UpArrow:
    case KeyCode::DownArrow:
      return true;
    default:
      return false;
  }
}

// SDL numbers buttons left 1, middle 2, right 3; the engine left 0, right 1, middle 2.
int MapButton(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

Vector2 ToDrawable(SDL_Window* window, int x, int y) {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  SDL_Renderer* renderer = SDL_GetRenderer(window);
  if (renderer) SDL_GetRendererOutputSize(renderer, &dw, &dh);
  const float sx = (ww > 0 && dw > 0) ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
  const float sy = (wh > 0 && dh > 0) ? static_cast<float>(dh) / static_cast<float>(wh) : 1.0f;
  return {static_cast<float>(x) * sx, static_cast<float>(y) * sy};
}

}  // namespace

void SyncScreenSize(SDL_Window* window) {
  int w = 0, h = 0;
  SDL_Renderer* renderer = SDL_GetRenderer(window);
  if (!renderer || SDL_GetRendererOutputSize(renderer, &w, &h) != 0) SDL_GetWindowSize(window, &w, &h);
  if (w > 0 && h > 0) Screen::SetSize(w, h);
}

void PlaceTextInputRect(SDL_Window* window) {
  static SDL_Rect placed{-1, -1, -1, -1};
  GameObject* selected = EventSystem::current().currentSelectedGameObject();
  const InputFieldBase* field = selected ? selected->GetComponent<InputFieldBase>() : nullptr;
  if (!field || !field->isFocused()) return;
  const ScreenRect caret = field->caretRect();
  if (caret.width <= 0 && caret.height <= 0) return;
  // The caret is in drawable pixels; the input method wants window coordinates.
  const Vector2 unit = ToDrawable(window, 1000, 1000);
  const float sx = unit.x > 0 ? 1000.0f / unit.x : 1.0f, sy = unit.y > 0 ? 1000.0f / unit.y : 1.0f;
  SDL_Rect rect{static_cast<int>(caret.x * sx), static_cast<int>(caret.y * sy),
                std::max(1, static_cast<int>(caret.width * sx)), std::max(1, static_cast<int>(caret.height * sy))};
  if (rect.x == placed.x && rect.y == placed.y && rect.w == placed.w && rect.h == placed.h) return;
  placed = rect;
  SDL_SetTextInputRect(&rect);
}

void HandleWindowEvent(const SDL_Event& event, SDL_Window* window) {
  switch (event.type) {
    case SDL_QUIT:
      World::Get().RequestQuit();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SyncScreenSize(window);
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) World::Get().RequestQuit();
      break;
    case SDL_TEXTINPUT:
      Input::FeedText(event.text.text);
      break;
    case SDL_TEXTEDITING: {
      // The cursor comes in code points; the engine counts bytes.
      const std::string composing = event.edit.text;
      std::size_t at = 0;
      for (int k = 0; k < event.edit.start && at < composing.size(); ++k) {
        ++at;
        while (at < composing.size() && (static_cast<unsigned char>(composing[at]) & 0xC0) == 0x80) ++at;
      }
      Input::FeedComposition(composing, at);
      break;
    }
    case SDL_KEYDOWN: {
      const KeyCode key = MapKey(event.key.keysym.sym);
      if (key != KeyCode::None && (!event.key.repeat || RepeatsWhileHeld(key))) Input::FeedKeyDown(key);
      break;
    }
    case SDL_KEYUP: {
      const KeyCode key = MapKey(event.key.keysym.sym);
      if (key != KeyCode::None) Input::FeedKeyUp(key);
      break;
    }
    case SDL_MOUSEMOTION:
      Input::FeedMouseMove(ToDrawable(window, event.motion.x, event.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int button = MapButton(event.button.button);
      if (button < 0) break;
      Input::FeedMouseMove(ToDrawable(window, event.button.x, event.button.y));
      Input::FeedMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_MOUSEWHEEL: {
      float delta = event.wheel.preciseY;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
      Input::FeedScroll(delta);
      break;
    }
    default:
      break;
  }
}

}  // namespace engine::render
