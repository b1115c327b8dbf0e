// The window's SDL events reach the interface: the same events a real window delivers, built by
// hand (no display is needed to translate them).

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestScene.h"
#include "engine/core/EventSystem.h"
#include "engine/render/Run.h"
#include "engine/render/Surface.h"
#include "engine/render/WindowInput.h"
#include "tests/support/engine/core/Harness.h"

using namespace engine;

namespace {

void Send(SDL_Event event) { render::HandleWindowEvent(event, nullptr); }

void MouseButton(Uint8 button, bool down, Vector2 at) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = static_cast<Sint32>(at.x);
  e.button.y = static_cast<Sint32>(at.y);
  Send(e);
}

void Click(Vector2 at) {
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = static_cast<Sint32>(at.x);
  move.motion.y = static_cast<Sint32>(at.y);
  Send(move);
  MouseButton(SDL_BUTTON_LEFT, true, at);
  MouseButton(SDL_BUTTON_LEFT, false, at);
}

void Key(SDL_Keycode key, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = key;
  e.key.repeat = repeat ? 1 : 0;
  Send(e);
}

void TypeText(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
  Send(e);
}

// An input method's composition as it stands; the cursor counts code points.
void Compose(const char* utf8, int cursor) {
  SDL_Event e{};
  e.type = SDL_TEXTEDITING;
  SDL_strlcpy(e.edit.text, utf8, sizeof(e.edit.text));
  e.edit.start = cursor;
  e.edit.length = 0;
  Send(e);
}

class WindowInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::SetSize(rendertest::kWidth, rendertest::kHeight);
    BuildScope scope;
    scene_ = rendertest::BuildTestScene();
    field_ = ui::MakeInputField(scene_.label->gameObject()->parent(), "Field", "name");
    ui::Rect(field_->gameObject())->Place({0, 0}, {20, 300}, {320, 44});
  }
  testkit::Harness h_;
  rendertest::TestScene scene_;
  TextInputField* field_ = nullptr;
};

TEST_F(WindowInputTest, ALeftClickOnTheDrawnButtonRaisesOnClickAndOtherButtonsDoNot) {
  int clicks = 0;
  scene_.button->onClick.AddListener([&clicks] { ++clicks; });
  h_.Step();
  ASSERT_FALSE(Offscreen::RenderFrame(rendertest::kWidth, rendertest::kHeight).empty());
  const Vector2 centre = RectTransform::WorldRectOf(scene_.button->gameObject()).center();

  Click(centre);
  h_.Step();
  EXPECT_EQ(clicks, 1);

  // The right button (SDL's 3) is not a click; nor is a left click beside the button.
  MouseButton(SDL_BUTTON_RIGHT, true, centre);
  MouseButton(SDL_BUTTON_RIGHT, false, centre);
  h_.Step();
  Click({400, 40});
  h_.Step();
  EXPECT_EQ(clicks, 1);
}

TEST_F(WindowInputTest, TypedTextAndEditingKeysGoToTheFocusedField) {
  h_.Step();
  Offscreen::RenderFrame(rendertest::kWidth, rendertest::kHeight);
  Click(RectTransform::WorldRectOf(field_->gameObject()).center());
  h_.Step();
  ASSERT_TRUE(field_->isFocused());

  TypeText("ñé");
  h_.Step();
  TypeText("Ж");
  h_.Step();
  EXPECT_EQ(field_->text(), "ñéЖ");

  // A held Backspace repeats; a held letter key does not press again (its text comes as text).
  Key(SDLK_BACKSPACE, true);
  h_.Step();
  Key(SDLK_BACKSPACE, true, /*repeat=*/true);
  h_.Step();
  Key(SDLK_BACKSPACE, false);
  h_.Step();
  EXPECT_EQ(field_->text(), "ñ");
  Key(SDLK_a, true);
  h_.Step();
  EXPECT_TRUE(Input::GetKey(KeyCode::A));
  Key(SDLK_a, true, /*repeat=*/true);
  h_.Step();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::A));
  EXPECT_TRUE(Input::GetKey(KeyCode::A));
  Key(SDLK_a, false);
  h_.Step();
  EXPECT_FALSE(Input::GetKey(KeyCode::A));
}

// The composition shows at the caret without being typed; its result reaches the field as one
// insertion, with one change event.
TEST_F(WindowInputTest, AnInputMethodsCompositionShowsAndItsResultIsOneInsertion) {
  ASSERT_TRUE(render::EnsureContext());
  h_.Step();
  field_->SetTextWithoutNotify("ab");
  EventSystem::current().SetSelectedGameObject(field_->gameObject());
  h_.Step();
  ASSERT_TRUE(field_->isFocused());
  field_->SetCaretPosition(1);
  std::vector<std::string> changes;
  field_->onValueChanged.AddListener(field_, [&changes](const std::string& text) { changes.push_back(text); });
  const float caretBefore = field_->caretRect().x;

  Compose("\xE3\x81\x8B", 1);  // か
  h_.Step();
  Compose("\xE3\x81\x8B\xE3\x81\xAA", 2);  // かな
  h_.Step();
  EXPECT_EQ(field_->text(), "ab") << "a composition is not typed yet";
  EXPECT_EQ(field_->textComponent->text,
            "a\xE3\x81\x8B\xE3\x81\xAA"
            "b");
  EXPECT_TRUE(changes.empty());
  EXPECT_GT(field_->caretRect().x, caretBefore + 10.0f) << "the caret stands after the composed text";
  // Keys while composing belong to the input method.
  Key(SDLK_BACKSPACE, true);
  h_.Step();
  Key(SDLK_BACKSPACE, false);
  EXPECT_EQ(field_->text(), "ab");

  TypeText("\xE4\xBB\xAE\xE5\x90\x8D");  // 仮名, committed
  Compose("", 0);
  h_.Step();
  EXPECT_EQ(field_->text(),
            "a\xE4\xBB\xAE\xE5\x90\x8D"
            "b");
  EXPECT_EQ(field_->textComponent->text, field_->text());
  ASSERT_EQ(changes.size(), 1u) << "one insertion";
  EXPECT_EQ(changes.front(), field_->text());
  EXPECT_EQ(field_->caretPosition(), 3);

  // A composition dropped (Escape in the method) leaves the text as it was.
  Compose("\xE3\x81\x8B", 1);
  h_.Step();
  Compose("", 0);
  h_.Step();
  EXPECT_EQ(field_->textComponent->text, field_->text());
  EXPECT_EQ(changes.size(), 1u);
}

TEST_F(WindowInputTest, WheelAndCloseRequests) {
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 1;
  wheel.wheel.preciseY = 1.0f;
  Send(wheel);
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  wheel.wheel.preciseY = 2.0f;
  Send(wheel);
  h_.Step();
  EXPECT_FLOAT_EQ(Input::mouseScrollDelta(), -1.0f);

  EXPECT_FALSE(World::Get().quitRequested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Send(quit);
  EXPECT_TRUE(World::Get().quitRequested());
}

}  // namespace
