// The word browser, item-group and home pages of the pack scene. Each page fills the parent it is
// built under (a page below the tab bar, kPageWidth x kPageHeight canvas units).

#include <string>

#include "engine/ui/Builders.h"
#include "engine/ui/Layout.h"
#include "screens/learning/PackScreens.h"
#include "screens/learning/SmallBehaviourWiring.h"

namespace wp::pack_layout {

namespace {

using engine::GameObject;
using engine::Vector2;
namespace ui = engine::ui;
using kit::Fix;
using kit::Keyed;
using kit::kGap;
using kit::kMargin;
using kit::MakeCaption;
using kit::MakeCard;
using kit::MakeVideoPanel;
// Text-table key of the label a tile shows while the pointer is over it.
constexpr const char* kTileHoverKey = PackText("tileHint");
constexpr float kTileWidth = 128.0f;
constexpr float kTileHeight = 132.0f;
constexpr float kPreviewSide = 240.0f;

// Shows the tile's picture in its preview whenever the preview is shown.
class PreviewPicture : public engine::Behaviour {
 public:
  engine::Ref<engine::Image> source;
  engine::Ref<engine::Image> target;
  void OnEnable() override {
    if (engine::Image* from = source.Get(); from && target) target->sprite = from->sprite;
  }
};

// A small muted heading at the top-left of a card.
void MakeHeading(GameObject* card, const char* key) {
  engine::TextLabel* heading = Keyed(
      MakeCaption(card, "Heading", "", ui::theme().smallSize, engine::TextAnchor::MiddleLeft, ui::theme().mutedText),
      key);
  Fix(heading->gameObject(), {20, 12}, {400, 28});
}

// A vertical scrolling list inside a card, below its heading, with rows only for the records in view.
engine::VirtualList* MakeCardList(GameObject* card, const std::string& name, float top, float rowHeight) {
  engine::VirtualList* list = ui::MakeVirtualList(card, name, rowHeight);
  ui::Rect(list->gameObject())->Stretch(12, top, 12, 12);
  return list;
}

// The tile of the word browser's strip: a rounded surface with a selected fill, a large letter
// (text mode) or a picture with its caption (picture mode), and a larger preview of the picture
// that is lifted out of the strip while the pointer is over the tile.
engine::Template<ChoiceTile> ChoiceTileTemplate() {
  return [](GameObject* parent) {
    const ui::Theme& t = ui::theme();
    GameObject* go = GameObject::Create("Choice tile", parent);
    ui::Rect(go)->Place({0, 0}, {0, 0}, {kTileWidth, kTileHeight});
    auto* element = go->AddComponent<engine::LayoutElement>();
    element->preferredWidth = kTileWidth;
    element->preferredHeight = kTileHeight;
    engine::Image* back = go->AddComponent<engine::Image>();
    back->color = t.surface;
    back->cornerRadius = t.radius;
    back->outlineWidth = 1;
    back->outlineColor = t.border;
    auto* toggle = go->AddComponent<engine::Toggle>();
    engine::Image* fill = ui::MakePanel(go, "Selected", {0, 0}, {1, 1}, t.selection);
    fill->cornerRadius = t.radius;
    fill->outlineWidth = 2;
    fill->outlineColor = t.primary;
    fill->raycastTarget = false;
    toggle->targetGraphic = back;
    toggle->graphic = fill;

    GameObject* textRoot = GameObject::Create("Text", go);
    ui::Rect(textRoot)->Stretch();
    engine::TextLabel* letter =
        MakeCaption(textRoot, "Letter", "", t.titleSize * 1.4f, engine::TextAnchor::MiddleCenter, t.text);
    letter->fontStyle = engine::FontStyle::Bold;

    GameObject* pictureRoot = GameObject::Create("Picture", go);
    ui::Rect(pictureRoot)->Stretch();
    engine::Image* picture = ui::MakeImage(pictureRoot, "Image", nullptr);
    ui::Rect(picture->gameObject())->Stretch(14, 10, 14, 38);
    picture->preserveAspect = true;
    picture->raycastTarget = false;
    engine::TextLabel* caption =
        MakeCaption(pictureRoot, "Caption", "", t.smallSize, engine::TextAnchor::MiddleCenter, t.text);
    ui::Rect(caption->gameObject())->Place({0, 1}, {0, -6}, {kTileWidth, 28});
    caption->wrap = false;
    pictureRoot->SetActive(false);

    // The preview hangs below the tile; it is drawn in the page while lifted out.
    engine::Image* preview = ui::MakePanel(go, "Preview", {0, 0}, {0, 0}, t.surface);
    preview->cornerRadius = t.radius;
    preview->outlineWidth = 1;
    preview->outlineColor = t.border;
    preview->raycastTarget = false;
    Fix(preview->gameObject(), {(kTileWidth - kPreviewSide) / 2, kTileHeight + 8}, {kPreviewSide, kPreviewSide});
    engine::Image* large = ui::MakeImage(preview->gameObject(), "Image", nullptr);
    ui::Rect(large->gameObject())->Stretch(12, 12, 12, 12);
    large->preserveAspect = true;
    large->raycastTarget = false;
    auto* mirror = preview->gameObject()->AddComponent<PreviewPicture>();
    mirror->source = picture;
    mirror->target = large;
    preview->gameObject()->SetActive(false);

    AttachHoverLabel(go, kTileHoverKey);
    auto* tile = go->AddComponent<ChoiceTile>();
    tile->toggle = toggle;
    tile->label = letter;
    tile->picture = picture;
    tile->textRoot = textRoot;
    tile->pictureRoot = pictureRoot;
    tile->hoverPreview = preview->gameObject();
    tile->caption = caption;
    return tile;
  };
}

// A word row: a flat toggle with the word on the left; the chosen row is filled.
engine::Template<learning::WordListItem> WordRowTemplate() {
  return [](GameObject* parent) {
    const kit::ToggleRowParts parts = kit::MakeToggleRow(parent, "Word row", {300, 44});
    auto* row = parts.object->AddComponent<learning::WordListItem>();
    row->label = parts.label;
    row->toggle = parts.toggle;
    return row;
  };
}

engine::Template<engine::Button> GroupButtonTemplate() {
  return [](GameObject* parent) {
    engine::Button* button = ui::MakeButton(parent, "Group", "", ui::ButtonStyle::Quiet);
    if (auto* text = button->gameObject()->GetComponentInChildren<engine::TextBase>(true)) {
      text->alignment = engine::TextAnchor::MiddleLeft;
      ui::Rect(text->gameObject())->Stretch(16, 0, 8, 0);
    }
    auto* element = button->gameObject()->AddComponent<engine::LayoutElement>();
    element->preferredHeight = 48;
    return button;
  };
}

// A member toggle: a small round dot, filled while on.
engine::Template<engine::Toggle> MemberDotTemplate() {
  return [](GameObject* parent) {
    const ui::Theme& t = ui::theme();
    GameObject* go = GameObject::Create("Member", parent);
    ui::Rect(go)->Place({0, 0}, {0, 0}, {28, 28});
    auto* element = go->AddComponent<engine::LayoutElement>();
    element->preferredWidth = 28;
    element->preferredHeight = 28;
    engine::Image* back = go->AddComponent<engine::Image>();
    back->color = t.surface;
    back->cornerRadius = 14;
    back->outlineWidth = 1.5f;
    back->outlineColor = t.border;
    auto* toggle = go->AddComponent<engine::Toggle>();
    engine::Image* dot = ui::MakePanel(go, "Dot", {0, 0}, {1, 1}, t.primary);
    dot->cornerRadius = 9;
    ui::Rect(dot->gameObject())->Stretch(5, 5, 5, 5);
    dot->raycastTarget = false;
    toggle->targetGraphic = back;
    toggle->graphic = dot;
    return toggle;
  };
}

}  // namespace

WordBrowserPage BuildWordBrowserPage(GameObject* parent) {
  const ui::Theme& t = ui::theme();
  WordBrowserPage made;
  made.page = parent;

  // The two ways of choosing, as a segmented control.
  const kit::SegmentedControl modes = kit::MakeSegmentedControl(
      parent, "Browse modes", {{"By letter", PackText("byLetter"), 150}, {"By category", PackText("byCategory"), 170}});
  Fix(modes.row, {kMargin, 8}, {400, t.controlHeight});
  made.letterModeToggle = modes.segments[0];
  made.categoryModeToggle = modes.segments[1];

  // The words of the chosen tile, and the chosen word's video.
  constexpr float kListTop = 266;
  const float listHeight = kPageHeight - kListTop - 24;
  engine::Image* words = MakeCard(parent, "Words", {kMargin, kListTop}, {360, listHeight});
  kit::GrowDown(words->gameObject(), 24);
  MakeHeading(words->gameObject(), PackText("wordsHeading"));
  engine::VirtualList* wordList = MakeCardList(words->gameObject(), "Word scroll", 44, 44);
  engine::ScrollRect* wordScroll = wordList->scrollRect.Get();
  GameObject* wordContainer = wordScroll->content->gameObject();
  engine::ToggleGroup* wordGroup = wordList->group();
  wordGroup->allowSwitchOff = true;
  engine::TextLabel* noWords =
      MakeCaption(words->gameObject(), "No words", "", t.bodySize, engine::TextAnchor::MiddleCenter, t.mutedText);
  ui::Rect(noWords->gameObject())->Stretch(16, 60, 16, 16);
  noWords->gameObject()->SetActive(false);

  const float videoX = kMargin + 360 + kGap;
  engine::Image* stage = ui::MakePanel(parent, "Word video", {0, 0}, {0, 0}, t.text);
  stage->cornerRadius = t.radius * 1.6f;
  Fix(stage->gameObject(), {videoX, kListTop}, {kPageWidth - kMargin - videoX, listHeight});
  kit::GrowDown(stage->gameObject(), 24);
  engine::TextLabel* idle =
      Keyed(MakeCaption(stage->gameObject(), "Idle", "", t.bodySize, engine::TextAnchor::MiddleCenter, t.mutedText),
            PackText("browseHint"));
  ui::Rect(idle->gameObject())->Stretch(24, 24, 24, 24);
  made.video = MakeVideoPanel(stage->gameObject(), "Browser video");

  // The strip of tiles, after the lists so that a lifted preview draws over them.
  engine::Image* strip = MakeCard(parent, "Choices", {kMargin, 64}, {kPageWidth - 2 * kMargin, 186});
  engine::ScrollRect* choiceScroll =
      ui::MakeScrollView(strip->gameObject(), "Choice scroll", ui::ScrollAxis::Horizontal);
  ui::Rect(choiceScroll->gameObject())->Stretch(12, 12, 12, 4);
  GameObject* choiceContainer = choiceScroll->content->gameObject();
  auto* choiceGroup = choiceContainer->AddComponent<engine::ToggleGroup>();
  choiceGroup->allowSwitchOff = true;

  auto* browser = parent->AddComponent<WordBrowserScreen>();
  browser->choiceScroll = choiceScroll;
  browser->choiceContainer = choiceContainer;
  browser->choiceGroup = choiceGroup;
  browser->choiceTilePrefab = ChoiceTileTemplate();
  browser->wordList = wordList;
  browser->wordScroll = wordScroll;
  browser->wordContainer = wordContainer;
  browser->wordGroup = wordGroup;
  browser->noWordsLabel = noWords;
  browser->wordRowPrefab = WordRowTemplate();
  browser->videoPanel = made.video;
  browser->mode = WordBrowserScreen::kLetterMode;
  made.browser = browser;

  made.letterModeToggle->SetIsOnWithoutNotify(true);
  made.letterModeToggle->onValueChanged.AddListener(browser, [browser](bool on) {
    if (on) browser->SetMode(WordBrowserScreen::kLetterMode);
  });
  made.categoryModeToggle->onValueChanged.AddListener(browser, [browser](bool on) {
    if (on) browser->SetMode(WordBrowserScreen::kCategoryMode);
  });
  return made;
}

ItemGroupPage BuildItemGroupPage(GameObject* parent) {
  const ui::Theme& t = ui::theme();
  ItemGroupPage made;
  made.page = parent;

  engine::TextLabel* title = MakeCaption(parent, "Title", "", t.titleSize, engine::TextAnchor::MiddleLeft, t.text);
  title->fontStyle = engine::FontStyle::Bold;
  Fix(title->gameObject(), {kMargin + 4, 8}, {kPageWidth - 2 * kMargin, 48});

  constexpr float kTop = 68;
  const float height = kPageHeight - kTop - 24;
  engine::Image* list = MakeCard(parent, "Groups", {kMargin, kTop}, {300, height});
  kit::GrowDown(list->gameObject(), 24);
  MakeHeading(list->gameObject(), PackText("groupsHeading"));
  engine::VirtualList* groupList = MakeCardList(list->gameObject(), "Group scroll", 44, 48);
  engine::ScrollRect* groupScroll = groupList->scrollRect.Get();

  // The detail view and, below it, the member controls.
  const float detailX = kMargin + 300 + kGap;
  const float detailWidth = kPageWidth - kMargin - detailX;
  constexpr float kControlsHeight = 56;
  engine::Image* detailCard =
      MakeCard(parent, "Member", {detailX, kTop}, {detailWidth, height - kControlsHeight - kGap});
  kit::GrowDown(detailCard->gameObject(), 24 + kControlsHeight + kGap);
  engine::TextLabel* empty = Keyed(
      MakeCaption(detailCard->gameObject(), "Empty", "", t.bodySize, engine::TextAnchor::MiddleCenter, t.mutedText),
      PackText("groupsHint"));
  (void)empty;

  GameObject* panelRoot = GameObject::Create("Detail", detailCard->gameObject());
  ui::Rect(panelRoot)->Stretch();
  engine::Image* background = panelRoot->AddComponent<engine::Image>();
  background->color = t.panel;
  background->cornerRadius = t.radius * 1.6f;
  background->outlineWidth = 1;
  background->outlineColor = t.border;

  engine::Image* fullPicture = ui::MakeImage(panelRoot, "Full picture", nullptr);
  ui::Rect(fullPicture->gameObject())->Stretch(24, 24, 24, 24);
  fullPicture->preserveAspect = true;
  fullPicture->raycastTarget = false;

  GameObject* mediaRoot = GameObject::Create("Media", panelRoot);
  ui::Rect(mediaRoot)->Stretch(20, 20, 20, 20);
  engine::TextLabel* name = MakeCaption(mediaRoot, "Name", "", t.titleSize, engine::TextAnchor::MiddleLeft, t.text);
  name->fontStyle = engine::FontStyle::Bold;
  ui::Rect(name->gameObject())->Place({0, 0}, {4, 0}, {detailWidth - 48, 48});
  const float mediaHeight = height - kControlsHeight - kGap - 40 - 64;
  const float videoWidth = (detailWidth - 40) * 0.62f;
  // The video panel's own object is the dark frame, so a member without a video hides it whole.
  VideoPanel* video = MakeVideoPanel(mediaRoot, "Member video");
  Fix(video->gameObject(), {0, 64}, {videoWidth, mediaHeight});
  engine::Image* screen = video->gameObject()->AddComponent<engine::Image>();
  screen->color = t.text;
  screen->cornerRadius = t.radius;
  engine::Image* pictureFrame = ui::MakePanel(mediaRoot, "Picture frame", {0, 0}, {0, 0}, t.surface);
  pictureFrame->cornerRadius = t.radius;
  pictureFrame->outlineWidth = 1;
  pictureFrame->outlineColor = t.border;
  Fix(pictureFrame->gameObject(), {videoWidth + kGap, 64}, {detailWidth - 40 - videoWidth - kGap, mediaHeight});
  engine::Image* picture = ui::MakeImage(pictureFrame->gameObject(), "Picture", nullptr);
  ui::Rect(picture->gameObject())->Stretch(12, 12, 12, 12);
  picture->preserveAspect = true;
  picture->raycastTarget = false;
  panelRoot->SetActive(false);

  auto* detail = detailCard->gameObject()->AddComponent<ItemDetailPanel>();
  detail->panelRoot = panelRoot;
  detail->fullPicture = fullPicture;
  detail->mediaRoot = mediaRoot;
  detail->pictureRoot = pictureFrame->gameObject();
  detail->picture = picture;
  detail->videoPanel = video;
  detail->nameLabel = name;
  made.detail = detail;

  GameObject* controls = GameObject::Create("Member controls", parent);
  Fix(controls, {detailX, kTop + height - kControlsHeight}, {detailWidth, kControlsHeight});
  kit::PinToBottom(controls, 24);
  made.previousButton = kit::MakeButton(controls, "Previous", PackText("previousButton"), kit::ButtonStyle::Quiet);
  Fix(made.previousButton->gameObject(), {0, 6}, {150, t.controlHeight});
  made.backButton = kit::MakeButton(controls, "Back", PackText("backButton"), kit::ButtonStyle::Quiet);
  Fix(made.backButton->gameObject(), {detailWidth - 300 - 12, 6}, {150, t.controlHeight});
  made.nextButton = kit::MakeButton(controls, "Next", PackText("nextButton"));
  Fix(made.nextButton->gameObject(), {detailWidth - 150, 6}, {150, t.controlHeight});
  GameObject* dots = GameObject::Create("Members", controls);
  Fix(dots, {166, 14}, {detailWidth - 166 - 312 - 16, 28});
  auto* dotRow = dots->AddComponent<engine::HorizontalLayoutGroup>();
  dotRow->spacing = 10;
  dotRow->childForceExpandWidth = false;
  dotRow->childAlignment = engine::TextAnchor::MiddleCenter;
  auto* dotGroup = dots->AddComponent<engine::ToggleGroup>();

  auto* browser = parent->AddComponent<GroupBrowser>();
  browser->titleLabel = title;
  browser->groupList = groupList;
  browser->groupButtonContainer = groupScroll->content->gameObject();
  browser->groupButtonPrefab = GroupButtonTemplate();
  browser->detailPanel = detail;
  browser->itemToggleContainer = dots;
  browser->itemToggleGroup = dotGroup;
  browser->itemTogglePrefab = MemberDotTemplate();
  made.browser = browser;

  made.previousButton->onClick.AddListener(browser, [browser] { browser->PreviousItem(); });
  made.nextButton->onClick.AddListener(browser, [browser] { browser->NextItem(); });
  browser->nextButton = made.nextButton;
  browser->previousButton = made.previousButton;
  made.backButton->onClick.AddListener(browser, [browser] { browser->ClearDetail(); });
  return made;
}

HomePage BuildHomePage(GameObject* parent) {
  const ui::Theme& t = ui::theme();
  HomePage made;
  made.page = parent;
  const Vector2 cardPosition{kMargin, 8};
  const Vector2 cardSize{kPageWidth - 2 * kMargin, kPageHeight - 8 - 24};

  // First panel: the pack's picture, a greeting and the way out.
  engine::Image* first = MakeCard(parent, "Home panel", cardPosition, cardSize);
  kit::GrowDown(first->gameObject(), 24);
  GameObject* f = first->gameObject();
  engine::Image* frame = ui::MakePanel(f, "Pack picture frame", {0, 0}, {0, 0}, t.surface);
  frame->cornerRadius = t.radius;
  frame->outlineWidth = 1;
  frame->outlineColor = t.border;
  Fix(frame->gameObject(), {32, 32}, {620, cardSize.y - 64});
  kit::GrowDown(frame->gameObject(), 32);
  engine::Image* firstPicture = ui::MakeImage(frame->gameObject(), "Pack picture", nullptr);
  ui::Rect(firstPicture->gameObject())->Stretch(16, 16, 16, 16);
  firstPicture->preserveAspect = true;
  firstPicture->raycastTarget = false;

  const float textX = 32 + 620 + 40;
  const float textWidth = cardSize.x - textX - 40;
  engine::TextLabel* welcome = Keyed(
      MakeCaption(f, "Welcome", "", t.titleSize * 1.25f, engine::TextAnchor::UpperLeft, t.text), PackText("homeTitle"));
  welcome->fontStyle = engine::FontStyle::Bold;
  Fix(welcome->gameObject(), {textX, 48}, {textWidth, 52});
  engine::TextLabel* about =
      Keyed(MakeCaption(f, "About", "", t.bodySize, engine::TextAnchor::UpperLeft, t.mutedText), PackText("homeIntro"));
  Fix(about->gameObject(), {textX, 112}, {textWidth, 90});

  // The hint reads as text (nothing to press): no fill, no outline, the intro's colour.
  engine::Image* hint = ui::MakePanel(f, "Typed key hint", {0, 0}, {0, 0}, engine::Color::clear());
  hint->raycastTarget = false;
  Fix(hint->gameObject(), {textX, 230}, {textWidth, 64});
  engine::TextLabel* hintText =
      Keyed(MakeCaption(hint->gameObject(), "Text", "", t.bodySize * 1.1f, engine::TextAnchor::MiddleLeft, t.text),
            PackText("homeHint"));
  hintText->fontStyle = engine::FontStyle::Normal;

  // Drawn as a button: a press shows the second panel, whose back switches it off again.
  engine::Toggle* more = Keyed(kit::MakeSegment(f, "More pictures", "", nullptr, textWidth), PackText("morePictures"));
  Fix(more->gameObject(), {textX, cardSize.y - 32 - t.controlHeight * 2 - 16}, {textWidth, t.controlHeight});
  kit::PinToBottom(more->gameObject(), 32 + t.controlHeight + 16);
  made.closeButton = kit::MakeButton(f, "Close pack", PackText("closePackButton"), kit::ButtonStyle::Quiet);
  Fix(made.closeButton->gameObject(), {textX, cardSize.y - 32 - t.controlHeight}, {textWidth, t.controlHeight});
  kit::PinToBottom(made.closeButton->gameObject(), 32);

  // Second panel: the pack's second picture, and back.
  engine::Image* second = MakeCard(parent, "Second home panel", cardPosition, cardSize);
  kit::GrowDown(second->gameObject(), 24);
  GameObject* s = second->gameObject();
  engine::Image* secondFrame = ui::MakePanel(s, "Second picture frame", {0, 0}, {0, 0}, t.surface);
  secondFrame->cornerRadius = t.radius;
  secondFrame->outlineWidth = 1;
  secondFrame->outlineColor = t.border;
  Fix(secondFrame->gameObject(), {32, 32}, {cardSize.x - 64, cardSize.y - 64 - t.controlHeight - 24});
  kit::GrowDown(secondFrame->gameObject(), 32 + t.controlHeight + 24);
  engine::Image* secondPicture = ui::MakeImage(secondFrame->gameObject(), "Second picture", nullptr);
  ui::Rect(secondPicture->gameObject())->Stretch(16, 16, 16, 16);
  secondPicture->preserveAspect = true;
  secondPicture->raycastTarget = false;
  engine::TextLabel* nothing =
      Keyed(MakeCaption(s, "No picture", "", t.bodySize, engine::TextAnchor::MiddleCenter, t.mutedText),
            PackText("noMorePictures"));
  Fix(nothing->gameObject(), {32, 32}, {cardSize.x - 64, cardSize.y - 64 - t.controlHeight - 24});
  kit::GrowDown(nothing->gameObject(), 32 + t.controlHeight + 24);
  nothing->gameObject()->SetAsFirstSibling();
  made.secondPanelBackButton = kit::MakeButton(s, "Back", PackText("backButton"), kit::ButtonStyle::Quiet);
  Fix(made.secondPanelBackButton->gameObject(), {32, cardSize.y - 32 - t.controlHeight}, {160, t.controlHeight});
  kit::PinToBottom(made.secondPanelBackButton->gameObject(), 32);
  s->SetActive(false);

  auto* home = parent->AddComponent<HomeScreen>();
  home->firstPanel = f;
  home->secondPanel = s;
  home->panelSwitch = more;
  home->firstPictureFrame = frame;
  home->typedKeyHint = hint->gameObject();
  home->firstPicture = firstPicture;
  home->secondPictureRoot = secondFrame->gameObject();
  home->secondPicture = secondPicture;
  made.home = home;

  more->onValueChanged.AddListener(home, [home](bool on) { home->SetSecondPanel(on); });
  made.secondPanelBackButton->onClick.AddListener(home, [home] { home->ResetPanelSwitch(); });
  made.closeButton->onClick.AddListener(home, [home] { home->CloseAndLeave(); });
  return made;
}

}  // namespace wp::pack_layout
