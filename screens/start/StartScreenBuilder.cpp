#include "screens/start/StartScreenBuilder.h"

#include <string>

#include "content/packs/ContentApiClient.h"
#include "engine/dbkit/DbManager.h"
#include "engine/localization/TextKeyLabel.h"
#include "engine/media/Resources.h"
#include "engine/ui/Builders.h"
#include "screens/kit/Kit.h"

namespace wp {

namespace {

namespace ui = engine::ui;
using engine::Color;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vector2;

constexpr Vector2 kTopLeft{0, 0};
constexpr Vector2 kTopRight{1, 0};
constexpr Vector2 kRightMiddle{1, 0.5f};

// Colours of the row states that the theme does not name.
constexpr Color kInstalledPill = Color::Rgb(0xdcefe3);
constexpr Color kInstalledPillText = Color::Rgb(0x2d6a4f);
constexpr Color kUpdateColor = Color::Rgb(0xe07a2f);
constexpr float kRowHeight = 150.0f;
// A pack row's state pill (below the revision, before the details) and install button (at the right edge).
constexpr float kPillWidth = 190.0f;
constexpr float kInstallWidth = 140.0f;
constexpr float kMargin = 56.0f;

engine::TextKeyLabel* Localize(engine::TextBase* label, const char* key) {
  return engine::AddLocalizedLabel(label->gameObject(), {PackManagerScreen::kTextTable, key});
}

engine::TextLabel* Label(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
                         float fontSize, TextAnchor alignment = TextAnchor::MiddleLeft) {
  engine::TextLabel* label = ui::MakeLabel(parent, name, "", fontSize, alignment);
  ui::Rect(label->gameObject())->Place(anchor, position, size);
  label->color = ui::theme().text;
  return label;
}

engine::TextLabel* Heading(GameObject* parent, const char* key, Vector2 position, float width) {
  engine::TextLabel* label = Label(parent, "Heading", kTopLeft, position, {width, 34}, 24.0f);
  label->fontStyle = engine::FontStyle::Bold;
  Localize(label, key);
  return label;
}

engine::TextLabel* Hint(GameObject* parent, const char* key, Vector2 position, float width) {
  engine::TextLabel* label = Label(parent, "Hint", kTopLeft, position, {width, 26}, ui::theme().smallSize);
  label->color = ui::theme().mutedText;
  Localize(label, key);
  return label;
}

// The left column's parts span its width, at a fixed top and height.
void AcrossColumn(GameObject* object, float top, float height) {
  engine::RectTransform* rt = ui::Rect(object);
  rt->Stretch(0, 0, 0, 0);
  rt->anchorMax.y = 0;
  rt->pivot.y = 0;
  rt->anchoredPosition.y = top;
  rt->sizeDelta.y = height;
}

// After Place: keeps the top and height, spans the card's width inside 28-unit insets.
void AcrossCard(GameObject* object) {
  engine::RectTransform* rt = ui::Rect(object);
  const float top = rt->anchoredPosition.y;
  const float height = rt->sizeDelta.y;
  AcrossColumn(object, top, height);
  rt->anchoredPosition.x = 0;
  rt->sizeDelta.x = -56;
}

// A white card of the kit, placed at a fixed rectangle of the canvas.
engine::Image* Card(GameObject* parent, const std::string& name, Vector2 position, Vector2 size) {
  return kit::MakeCard(parent, name, position, size, kit::CardStyle::Surface);
}

engine::Button* LocalizedButton(GameObject* parent, const std::string& name, const char* key, Vector2 anchor,
                                Vector2 position, Vector2 size) {
  engine::Button* button = ui::MakeButton(parent, name, "");
  ui::Rect(button->gameObject())->Place(anchor, position, size);
  if (auto* label = button->gameObject()->GetComponentInChildren<engine::TextLabel>(true)) Localize(label, key);
  return button;
}

// Moves the drop-down's caption picture to the left of its caption, at the given size.
void PictureOnLeft(engine::TextDropdown* dropdown, Vector2 pictureSize) {
  if (engine::Image* picture = dropdown->captionImage.Get()) {
    ui::Rect(picture->gameObject())->Place({0, 0.5f}, {14, 0}, pictureSize);
  }
  if (engine::TextBase* caption = dropdown->captionText.Get()) {
    ui::Rect(caption->gameObject())->Stretch(14 + pictureSize.x + 12, 2, 40, 2);
  }
}

// ---- header: title, subtitle, language ----

LanguageSelector* BuildHeader(GameObject* canvas) {
  engine::TextLabel* title = Label(canvas, "Title", kTopLeft, {kMargin, 34}, {420, 44}, ui::theme().titleSize);
  title->text = "wordpacks";
  title->fontStyle = engine::FontStyle::Bold;
  engine::TextLabel* subtitle = Label(canvas, "Subtitle", kTopLeft, {kMargin, 82}, {620, 28}, ui::theme().bodySize);
  subtitle->color = ui::theme().mutedText;
  Localize(subtitle, "subtitle");

  engine::TextDropdown* dropdown = ui::MakeDropdown(canvas, "Language dropdown");
  ui::Rect(dropdown->gameObject())->Place(kTopRight, {-kMargin, 38}, {240, 48});
  PictureOnLeft(dropdown, {36, 24});
  engine::TextLabel* caption = Label(canvas, "Language label", kTopRight, {-kMargin - 240 - 14, 38}, {200, 48},
                                     ui::theme().smallSize, TextAnchor::MiddleRight);
  caption->color = ui::theme().mutedText;
  Localize(caption, "label-language");

  auto* selector = dropdown->gameObject()->AddComponent<LanguageSelector>();
  selector->dropdown = dropdown;
  // One picture per language of the start scene (assets/localization/flags, made by make_flags.py).
  for (const char* code : {"en", "es", "de"}) {
    selector->localeFlags[code] = engine::Resources::LoadSprite(std::string("localization/flags/") + code);
  }
  selector->otherLocaleFlag = engine::Resources::LoadSprite("localization/flags/other");
  return selector;
}

// ---- left column: installed packs, progress, message ----

void BuildInstalledCard(GameObject* canvas, PackManagerScreen& screen) {
  GameObject* card = Card(canvas, "Installed packs", {0, 0}, {0, 0})->gameObject();
  AcrossColumn(card, 0, 292);
  AcrossCard(Heading(card, "title-installed", {28, 24}, 484)->gameObject());
  AcrossCard(Hint(card, "hint-installed", {28, 64}, 484)->gameObject());
  engine::TextDropdown* dropdown = ui::MakeDropdown(card, "Pack dropdown");
  ui::Rect(dropdown->gameObject())->Place(kTopLeft, {28, 104}, {484, 64});
  AcrossCard(dropdown->gameObject());
  dropdown->itemHeight = 56.0f;
  PictureOnLeft(dropdown, {44, 44});
  engine::Button* load = LocalizedButton(card, "Load button", "button-load", kTopLeft, {28, 200}, {484, 56});
  AcrossCard(load->gameObject());
  screen.packDropdown = dropdown;
  screen.loadButton = load;
  load->onClick.AddListener(&screen, &PackManagerScreen::LoadSelectedPack);
}

void BuildProgressPanel(GameObject* canvas, PackManagerScreen& screen) {
  GameObject* panel = Card(canvas, "Progress panel", {0, 0}, {0, 0})->gameObject();
  AcrossColumn(panel, 316, 112);
  engine::TextLabel* title = Label(panel, "Progress title", kTopLeft, {28, 20}, {380, 30}, ui::theme().bodySize);
  engine::TextKeyLabel* titleText = Localize(title, "progress-downloading");
  AcrossCard(title->gameObject());
  engine::TextLabel* percent =
      Label(panel, "Progress text", kTopLeft, {28, 20}, {484, 30}, ui::theme().bodySize, TextAnchor::MiddleRight);
  AcrossCard(percent->gameObject());
  percent->fontStyle = engine::FontStyle::Bold;
  percent->color = ui::theme().primary;

  engine::Image* track = ui::MakePanel(panel, "Progress track", {0, 0}, {0, 0}, ui::theme().selection);
  ui::Rect(track->gameObject())->Place(kTopLeft, {28, 66}, {484, 18});
  AcrossCard(track->gameObject());
  track->cornerRadius = 9.0f;
  engine::Image* fill = ui::MakePanel(track->gameObject(), "Progress fill", {0, 0}, {1, 1}, ui::theme().primary);
  fill->cornerRadius = 9.0f;
  fill->type = engine::Image::Type::Filled;
  fill->fillMethod = engine::Image::FillMethod::Horizontal;
  fill->SetFillAmount(0.0f);

  screen.progressPanel = panel;
  screen.progressTitle = titleText;
  screen.progressText = percent;
  screen.progressFill = fill;
  panel->SetActive(false);
}

void BuildMessagePanel(GameObject* canvas, PackManagerScreen& screen) {
  engine::Image* panel = ui::MakePanel(canvas, "Message panel", {0, 0}, {0, 0}, ui::theme().text);
  AcrossColumn(panel->gameObject(), 452, 60);
  panel->cornerRadius = 12.0f;
  engine::TextLabel* text =
      ui::MakeLabel(panel->gameObject(), "Message text", "", ui::theme().bodySize, TextAnchor::MiddleCenter);
  ui::Rect(text->gameObject())->Stretch(20, 0, 20, 0);
  text->color = ui::theme().onPrimary;
  screen.messagePanel = panel->gameObject();
  screen.messageEvent = engine::AddLocalizedLabel(text->gameObject());
  panel->gameObject()->SetActive(false);
}

// ---- right column: the remote list ----

engine::Button* BuildRemoteCard(GameObject* canvas, PackManagerScreen& screen) {
  GameObject* card = Card(canvas, "Available packs", {0, 0}, {0, 0})->gameObject();
  ui::Rect(card)->Stretch();
  Heading(card, "title-available", {28, 24}, 330);
  Hint(card, "hint-available", {28, 64}, 540);
  engine::Button* refresh = LocalizedButton(card, "Refresh button", "button-refresh", kTopRight, {-24, 20}, {200, 40});
  refresh->onClick.AddListener(&screen, &PackManagerScreen::RefreshRemotePacks);

  // Seen until the first refresh shows the list over it.
  engine::TextLabel* empty = ui::MakeLabel(card, "Empty list hint", "", ui::theme().bodySize, TextAnchor::MiddleCenter);
  ui::Rect(empty->gameObject())->Stretch(48, 100, 48, 48);
  empty->color = ui::theme().mutedText;
  Localize(empty, "empty-available");

  engine::Image* panel = ui::MakePanel(card, "Remote list", {0, 0}, {1, 1}, ui::theme().panel);
  ui::Rect(panel->gameObject())->Stretch(16, 100, 16, 16);
  panel->cornerRadius = 10.0f;
  engine::ScrollRect* scroll = ui::MakeScrollView(panel->gameObject(), "Remote list view");
  ui::Rect(scroll->gameObject())->Stretch(8, 8, 8, 8);

  screen.remoteListPanel = panel->gameObject();
  screen.listContent = scroll->content->gameObject();
  screen.rowPrefab = PackListRowTemplate();
  screen.loadingPrefab = LoadingRowTemplate();
  panel->gameObject()->SetActive(false);
  return refresh;
}

}  // namespace

engine::Template<PackListRow> PackListRowTemplate() {
  return [](GameObject* parent) {
    engine::Image* background = ui::MakePanel(parent, "Pack row", {0, 0}, {1, 0}, ui::theme().surface);
    GameObject* row = background->gameObject();
    background->cornerRadius = 10.0f;
    background->outlineWidth = 1.0f;
    background->outlineColor = ui::theme().border;
    auto* element = row->AddComponent<engine::LayoutElement>();
    element->preferredHeight = kRowHeight;
    element->minHeight = kRowHeight;

    // The name runs up to the install button; the revision and the state share the line below.
    engine::TextLabel* name = Label(row, "Name", kTopLeft, {20, 12}, {240, 30}, ui::theme().bodySize);
    ui::Rect(name->gameObject())->Stretch(20, 10, kInstallWidth + 16 + 12, kRowHeight - 40);
    name->fontStyle = engine::FontStyle::Bold;
    name->wrap = false;
    engine::TextLabel* revisionCaption =
        Label(row, "Revision caption", kTopLeft, {20, 42}, {84, 22}, ui::theme().smallSize);
    revisionCaption->color = ui::theme().mutedText;
    Localize(revisionCaption, "label-revision");
    engine::TextLabel* revision = Label(row, "Revision", kTopLeft, {104, 42}, {60, 22}, ui::theme().smallSize);
    ui::Rect(revision->gameObject())->Stretch(104, 42, kInstallWidth + 28, kRowHeight - 64);
    revision->color = ui::theme().mutedText;
    revision->fontStyle = engine::FontStyle::Bold;

    engine::Image* pill = ui::MakePanel(row, "State", {0, 0}, {0, 0}, kInstalledPill);
    ui::Rect(pill->gameObject())->Place(kTopLeft, {20, 70}, {kPillWidth, 26});
    pill->cornerRadius = 13.0f;
    pill->raycastTarget = false;
    engine::TextLabel* stateText =
        ui::MakeLabel(pill->gameObject(), "State text", "", ui::theme().smallSize, TextAnchor::MiddleCenter);
    stateText->color = kInstalledPillText;
    stateText->raycastTarget = false;

    engine::Button* install =
        LocalizedButton(row, "Install button", "button-install", kRightMiddle, {-16, 0}, {kInstallWidth, 44});
    install->SetInteractable(false);
    // In the install button's place once the pack is installed.
    engine::Button* open =
        LocalizedButton(row, "Open button", "button-load", kRightMiddle, {-16, 0}, {kInstallWidth, 44});
    open->gameObject()->SetActive(false);

    engine::TextLabel* details = Label(row, "Details", kTopLeft, {222, 72}, {200, 22}, ui::theme().smallSize);
    ui::Rect(details->gameObject())->Stretch(222, 72, kInstallWidth + 28, kRowHeight - 94);
    engine::TextLabel* description =
        Label(row, "Description", kTopLeft, {20, 102}, {400, 40}, ui::theme().smallSize, TextAnchor::UpperLeft);
    ui::Rect(description->gameObject())->Stretch(20, 102, 16, 8);
    description->color = ui::theme().mutedText;

    auto* behaviour = row->AddComponent<PackListRow>();
    behaviour->detailsLabel = details;
    behaviour->descriptionLabel = description;
    behaviour->nameLabel = name;
    behaviour->revisionLabel = revision;
    behaviour->installButton = install;
    behaviour->openButton = open;
    behaviour->stateGraphic = pill;
    behaviour->neutralGraphic = stateText;
    behaviour->stateLabel = engine::AddLocalizedLabel(stateText->gameObject());
    if (auto* label = install->gameObject()->GetComponentInChildren<engine::TextKeyLabel>(true)) {
      behaviour->installButtonLabel = label;
    }
    behaviour->installColor = ui::theme().primary;
    behaviour->updateColor = kUpdateColor;
    return behaviour;
  };
}

engine::Template<GameObject> LoadingRowTemplate() {
  return [](GameObject* parent) {
    GameObject* row = GameObject::Create("Loading row", parent);
    ui::Rect(row);
    auto* element = row->AddComponent<engine::LayoutElement>();
    element->preferredHeight = kRowHeight;
    element->minHeight = kRowHeight;
    engine::TextLabel* text = ui::MakeLabel(row, "Loading text", "", ui::theme().bodySize, TextAnchor::MiddleCenter);
    text->color = ui::theme().mutedText;
    Localize(text, "loading-list");
    return row;
  };
}

StartScreens BuildStartScreens() {
  StartScreens made;
  made.canvas = ui::MakeCanvas("Start canvas");
  // Never drawn so small that its smallest text falls under the theme's readable size: on a small
  // window the canvas spans fewer units and its pages reflow into them.
  made.canvas->minScaleFactor = ui::ReadableScale();
  GameObject* canvas = made.canvas->gameObject();

  // The screen sits on an object of its own that is never hidden, so its coroutines (messages, the
  // list request, downloads) keep running whichever panel is shown.
  GameObject* screenObject = GameObject::Create("Pack manager", canvas);
  auto* screen = screenObject->AddComponent<PackManagerScreen>();
  screen->mergeWorkManager = GameObject::Create("Merge work copy", screenObject)->AddComponent<engine::DbManager>();
  screen->mergeUserManager =
      GameObject::Create("Merge working database", screenObject)->AddComponent<engine::DbManager>();
  // The client reads its address, paths and credential from the settings when it wakes.
  screen->apiClient = GameObject::Create("Content web client", screenObject)->AddComponent<ContentApiClient>();

  // Over the whole canvas: the header and the installed packs keep their place at the top left, the
  // list of available packs takes the rest of the width and the height.
  GameObject* column = GameObject::Create("Start column", canvas);
  ui::Rect(column)->Stretch();
  made.languageSelector = BuildHeader(column);
  // Below the header: the installed packs with the progress and the message under them, beside the
  // available packs; the two give up width by weight down to their minimums on a narrow window.
  GameObject* body = kit::MakeRow(column, "Start body", 32, {kMargin, kMargin, 140, kMargin});
  GameObject* left = GameObject::Create("Installed column", body);
  kit::Flex(left, 0, 1, 320, 0);
  kit::LayoutOf(left)->preferredWidth = 540;
  GameObject* right = GameObject::Create("Available column", body);
  kit::Flex(right, 1, 1, 600, 0);
  kit::LayoutOf(right)->preferredWidth = 596;
  BuildInstalledCard(left, *screen);
  BuildProgressPanel(left, *screen);
  made.refreshButton = BuildRemoteCard(right, *screen);
  BuildMessagePanel(left, *screen);
  made.packManager = screen;
  return made;
}

}  // namespace wp
