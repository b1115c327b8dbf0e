// The word browser, item-group and home pages of the pack scene. Each page fills the parent it is
// built under (a page below the tab bar) with layout groups: lists, stages and pictures take the
// room the window gives, controls keep their size.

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
    // Inset like the picture, so that a long name's "…" stays inside the tile's outline.
    ui::Rect(caption->gameObject())->Place({0, 1}, {8, -6}, {kTileWidth - 16, 28});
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

namespace {

struct BrowserParts {
  engine::VirtualList* wordList;
  engine::ScrollRect* wordScroll;
  engine::ToggleGroup* wordGroup;
  engine::TextLabel* noWords;
  engine::ScrollRect* choiceScroll;
  engine::ToggleGroup* choiceGroup;
};

// The words of the chosen tile (a list of fixed width) and the chosen word's video (the rest).
void BuildWordsAndVideo(GameObject* row, WordBrowserPage& made, BrowserParts& parts) {
  const ui::Theme& t = ui::theme();
  engine::Image* words = MakeCard(row, "Words", {0, 0}, {0, 0});
  kit::Prefer(words->gameObject(), 360, -1);
  MakeHeading(words->gameObject(), PackText("wordsHeading"));
  parts.wordList = MakeCardList(words->gameObject(), "Word scroll", 44, 44);
  parts.wordScroll = parts.wordList->scrollRect.Get();
  parts.wordGroup = parts.wordList->group();
  parts.wordGroup->allowSwitchOff = true;
  parts.noWords =
      MakeCaption(words->gameObject(), "No words", "", t.bodySize, engine::TextAnchor::MiddleCenter, t.mutedText);
  ui::Rect(parts.noWords->gameObject())->Stretch(16, 60, 16, 16);
  parts.noWords->gameObject()->SetActive(false);

  engine::Image* stage = ui::MakePanel(row, "Word video", {0, 0}, {0, 0}, t.text);
  stage->cornerRadius = t.radius * 1.6f;
  kit::Flex(stage->gameObject(), 1, 1);
  engine::TextLabel* idle =
      Keyed(MakeCaption(stage->gameObject(), "Idle", "", t.bodySize, engine::TextAnchor::MiddleCenter, t.mutedText),
            PackText("browseHint"));
  ui::Rect(idle->gameObject())->Stretch(24, 24, 24, 24);
  made.video = MakeVideoPanel(stage->gameObject(), "Browser video");
}

// The strip of tiles across the page.
void BuildChoiceStrip(GameObject* column, BrowserParts& parts) {
  engine::Image* strip = MakeCard(column, "Choices", {0, 0}, {0, 0});
  kit::Prefer(strip->gameObject(), -1, 186);
  parts.choiceScroll = ui::MakeScrollView(strip->gameObject(), "Choice scroll", ui::ScrollAxis::Horizontal);
  ui::Rect(parts.choiceScroll->gameObject())->Stretch(12, 12, 12, 4);
  parts.choiceGroup = parts.choiceScroll->content->gameObject()->AddComponent<engine::ToggleGroup>();
  parts.choiceGroup->allowSwitchOff = true;
}

}  // namespace

WordBrowserPage BuildWordBrowserPage(GameObject* parent) {
  const ui::Theme& t = ui::theme();
  WordBrowserPage made;
  made.page = parent;

  // Top to bottom: the modes, the strip of tiles, the words and the video. Built from the foot up
  // (the column reverses them) so that a preview lifted out of the strip draws over the lists.
  GameObject* column = kit::MakeColumn(parent, "Browse body", kGap, {kMargin, kMargin, 8, kMargin});
  column->GetComponent<engine::VerticalLayoutGroup>()->reverseArrangement = true;
  BrowserParts parts{};
  BuildWordsAndVideo(kit::Flex(kit::MakeRow(column, "Words and video", kGap), 1, 1), made, parts);
  BuildChoiceStrip(column, parts);
  // The two ways of choosing, as a segmented control.
  const kit::SegmentedControl modes = kit::MakeSegmentedControl(
      column, "Browse modes", {{"By letter", PackText("byLetter"), 150}, {"By category", PackText("byCategory"), 170}});
  kit::Prefer(modes.row, -1, t.controlHeight);
  made.letterModeToggle = modes.segments[0];
  made.categoryModeToggle = modes.segments[1];
  engine::ScrollRect* wordScroll = parts.wordScroll;
  GameObject* wordContainer = wordScroll->content->gameObject();
  engine::ToggleGroup* wordGroup = parts.wordGroup;
  engine::TextLabel* noWords = parts.noWords;
  engine::ScrollRect* choiceScroll = parts.choiceScroll;
  GameObject* choiceContainer = choiceScroll->content->gameObject();
  engine::ToggleGroup* choiceGroup = parts.choiceGroup;

  auto* browser = parent->AddComponent<WordBrowserScreen>();
  browser->choiceScroll = choiceScroll;
  browser->choiceContainer = choiceContainer;
  browser->choiceGroup = choiceGroup;
  browser->choiceTilePrefab = ChoiceTileTemplate();
  browser->wordList = parts.wordList;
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

namespace {

struct DetailParts {
  ItemDetailPanel* detail;
  GameObject* dots;
  engine::ToggleGroup* dotGroup;
};

// The chosen member, shown whole: its picture alone, or its name over its video and picture
// (the video takes the larger share of the width).
ItemDetailPanel* BuildMemberDetail(GameObject* detailCard) {
  const ui::Theme& t = ui::theme();
  engine::TextLabel* empty =
      Keyed(MakeCaption(detailCard, "Empty", "", t.bodySize, engine::TextAnchor::MiddleCenter, t.mutedText),
            PackText("groupsHint"));
  (void)empty;

  GameObject* panelRoot = GameObject::Create("Detail", detailCard);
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

  GameObject* mediaRoot = kit::MakeColumn(panelRoot, "Media", kGap, {20, 20, 20, 20});
  engine::TextLabel* name = MakeCaption(mediaRoot, "Name", "", t.titleSize, engine::TextAnchor::MiddleLeft, t.text);
  name->fontStyle = engine::FontStyle::Bold;
  kit::Prefer(name->gameObject(), -1, 48);
  GameObject* media = kit::Flex(kit::MakeRow(mediaRoot, "Video and picture", kGap), 1, 1);
  // The video panel's own object is the dark frame, so a member without a video hides it whole.
  VideoPanel* video = MakeVideoPanel(media, "Member video");
  kit::Flex(video->gameObject(), 62, 1);
  engine::Image* screen = video->gameObject()->AddComponent<engine::Image>();
  screen->color = t.text;
  screen->cornerRadius = t.radius;
  engine::Image* pictureFrame = ui::MakePanel(media, "Picture frame", {0, 0}, {0, 0}, t.surface);
  pictureFrame->cornerRadius = t.radius;
  pictureFrame->outlineWidth = 1;
  pictureFrame->outlineColor = t.border;
  kit::Flex(pictureFrame->gameObject(), 38, 1);
  engine::Image* picture = ui::MakeImage(pictureFrame->gameObject(), "Picture", nullptr);
  ui::Rect(picture->gameObject())->Stretch(12, 12, 12, 12);
  picture->preserveAspect = true;
  picture->raycastTarget = false;
  panelRoot->SetActive(false);

  auto* detail = detailCard->AddComponent<ItemDetailPanel>();
  detail->panelRoot = panelRoot;
  detail->fullPicture = fullPicture;
  detail->mediaRoot = mediaRoot;
  detail->pictureRoot = pictureFrame->gameObject();
  detail->picture = picture;
  detail->videoPanel = video;
  detail->nameLabel = name;
  return detail;
}

// Previous at the left, back and next at the right, the members' dots between them.
GameObject* BuildMemberControls(GameObject* column, ItemGroupPage& made, engine::ToggleGroup*& dotGroup) {
  const ui::Theme& t = ui::theme();
  constexpr float kButtonWidth = 150;
  GameObject* controls = kit::Prefer(GameObject::Create("Member controls", column), -1, 56);
  made.previousButton = kit::MakeButton(controls, "Previous", PackText("previousButton"), kit::ButtonStyle::Quiet);
  Fix(made.previousButton->gameObject(), {0, 6}, {kButtonWidth, t.controlHeight});
  made.backButton = kit::MakeButton(controls, "Back", PackText("backButton"), kit::ButtonStyle::Quiet);
  Fix(made.backButton->gameObject(), {0, 6}, {kButtonWidth, t.controlHeight});
  kit::PinToRight(made.backButton->gameObject(), kButtonWidth + kit::kSpacing);
  made.nextButton = kit::MakeButton(controls, "Next", PackText("nextButton"));
  Fix(made.nextButton->gameObject(), {0, 6}, {kButtonWidth, t.controlHeight});
  kit::PinToRight(made.nextButton->gameObject(), 0);
  GameObject* dots = GameObject::Create("Members", controls);
  ui::Rect(dots)->Stretch(kButtonWidth + kGap, 14, 2 * kButtonWidth + kit::kSpacing + kGap, 14);
  auto* dotRow = dots->AddComponent<engine::HorizontalLayoutGroup>();
  dotRow->spacing = 10;
  dotRow->childForceExpandWidth = false;
  dotRow->childAlignment = engine::TextAnchor::MiddleCenter;
  dotGroup = dots->AddComponent<engine::ToggleGroup>();
  return dots;
}

}  // namespace

ItemGroupPage BuildItemGroupPage(GameObject* parent) {
  const ui::Theme& t = ui::theme();
  ItemGroupPage made;
  made.page = parent;

  // The group's title over the list of groups and the chosen member with its controls.
  GameObject* column = kit::MakeColumn(parent, "Groups body", kit::kSpacing, {kMargin, kMargin, 8, kMargin});
  engine::TextLabel* title = MakeCaption(column, "Title", "", t.titleSize, engine::TextAnchor::MiddleLeft, t.text);
  title->fontStyle = engine::FontStyle::Bold;
  kit::Prefer(title->gameObject(), -1, 48);
  GameObject* row = kit::Flex(kit::MakeRow(column, "Groups and member", kGap), 1, 1);
  engine::Image* list = MakeCard(row, "Groups", {0, 0}, {0, 0});
  kit::Prefer(list->gameObject(), 300, -1);
  MakeHeading(list->gameObject(), PackText("groupsHeading"));
  engine::VirtualList* groupList = MakeCardList(list->gameObject(), "Group scroll", 44, 48);
  engine::ScrollRect* groupScroll = groupList->scrollRect.Get();

  GameObject* detailColumn = kit::Flex(kit::MakeColumn(row, "Member column", kGap), 1, 1);
  engine::Image* detailCard = MakeCard(detailColumn, "Member", {0, 0}, {0, 0});
  kit::Flex(detailCard->gameObject(), 1, 1);
  made.detail = BuildMemberDetail(detailCard->gameObject());
  ItemDetailPanel* detail = made.detail;
  engine::ToggleGroup* dotGroup = nullptr;
  GameObject* dots = BuildMemberControls(detailColumn, made, dotGroup);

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

namespace {

struct HomeParts {
  engine::Image* frame;
  engine::Image* firstPicture;
  engine::Image* hint;
  engine::Toggle* more;
  engine::Image* secondFrame;
  engine::Image* secondPicture;
};

// A card over the whole page, inside the page's margins.
engine::Image* MakePageCard(GameObject* parent, const std::string& name) {
  engine::Image* card = MakeCard(parent, name, {0, 0}, {0, 0});
  ui::Rect(card->gameObject())->Stretch(kMargin, 8, kMargin, kMargin);
  return card;
}

// A picture in a white frame, keeping its aspect.
engine::Image* MakeFramedPicture(GameObject* parent, const std::string& frameName, const std::string& pictureName,
                                 engine::Image*& frame) {
  const ui::Theme& t = ui::theme();
  frame = ui::MakePanel(parent, frameName, {0, 0}, {0, 0}, t.surface);
  frame->cornerRadius = t.radius;
  frame->outlineWidth = 1;
  frame->outlineColor = t.border;
  engine::Image* picture = ui::MakeImage(frame->gameObject(), pictureName, nullptr);
  ui::Rect(picture->gameObject())->Stretch(16, 16, 16, 16);
  picture->preserveAspect = true;
  picture->raycastTarget = false;
  return picture;
}

// The greeting, the hint and, at the foot, the switch to the second panel and the way out.
void BuildHomeText(GameObject* column, HomePage& made, HomeParts& parts) {
  const ui::Theme& t = ui::theme();
  engine::TextLabel* welcome =
      Keyed(MakeCaption(column, "Welcome", "", t.titleSize * 1.25f, engine::TextAnchor::UpperLeft, t.text),
            PackText("homeTitle"));
  welcome->fontStyle = engine::FontStyle::Bold;
  kit::Prefer(welcome->gameObject(), -1, 52);
  engine::TextLabel* about = Keyed(
      MakeCaption(column, "About", "", t.bodySize, engine::TextAnchor::UpperLeft, t.mutedText), PackText("homeIntro"));
  kit::Prefer(about->gameObject(), -1, 90);
  // The hint reads as text (nothing to press): no fill, no outline, the intro's colour.
  parts.hint = ui::MakePanel(column, "Typed key hint", {0, 0}, {0, 0}, engine::Color::clear());
  parts.hint->raycastTarget = false;
  kit::Prefer(parts.hint->gameObject(), -1, 64);
  engine::TextLabel* hintText = Keyed(
      MakeCaption(parts.hint->gameObject(), "Text", "", t.bodySize * 1.1f, engine::TextAnchor::MiddleLeft, t.text),
      PackText("homeHint"));
  hintText->fontStyle = engine::FontStyle::Normal;
  ui::Rect(kit::Flex(GameObject::Create("Spacer", column), 0, 1));
  // Drawn as a button: a press shows the second panel, whose back switches it off again.
  parts.more = Keyed(kit::MakeSegment(column, "More pictures", "", nullptr, 0), PackText("morePictures"));
  kit::Prefer(parts.more->gameObject(), -1, t.controlHeight);
  made.closeButton = kit::MakeButton(column, "Close pack", PackText("closePackButton"), kit::ButtonStyle::Quiet);
  kit::Prefer(made.closeButton->gameObject(), -1, t.controlHeight);
}

}  // namespace

HomePage BuildHomePage(GameObject* parent) {
  const ui::Theme& t = ui::theme();
  HomePage made;
  made.page = parent;
  HomeParts parts{};

  // First panel: the pack's picture (taking the room), a greeting and the way out.
  GameObject* f = MakePageCard(parent, "Home panel")->gameObject();
  GameObject* row = kit::MakeRow(f, "Home row", 40, {32, 32, 32, 32});
  parts.firstPicture = MakeFramedPicture(row, "Pack picture frame", "Pack picture", parts.frame);
  kit::Flex(parts.frame->gameObject(), 1, 1, 320, 0);
  BuildHomeText(kit::Prefer(kit::MakeColumn(row, "Home text", kit::kSpacing, {0, 0, 16, 0}), 500, -1), made, parts);
  engine::Image* frame = parts.frame;
  engine::Image* firstPicture = parts.firstPicture;
  engine::Image* hint = parts.hint;
  engine::Toggle* more = parts.more;

  // Second panel: the pack's second picture, and back.
  GameObject* s = MakePageCard(parent, "Second home panel")->gameObject();
  constexpr float kPictureBottom = 32 + 44 + 24;  // above the back button
  engine::Image* secondFrame = nullptr;
  engine::Image* secondPicture = MakeFramedPicture(s, "Second picture frame", "Second picture", secondFrame);
  ui::Rect(secondFrame->gameObject())->Stretch(32, 32, 32, kPictureBottom);
  engine::TextLabel* nothing =
      Keyed(MakeCaption(s, "No picture", "", t.bodySize, engine::TextAnchor::MiddleCenter, t.mutedText),
            PackText("noMorePictures"));
  ui::Rect(nothing->gameObject())->Stretch(32, 32, 32, kPictureBottom);
  nothing->gameObject()->SetAsFirstSibling();
  made.secondPanelBackButton = kit::MakeButton(s, "Back", PackText("backButton"), kit::ButtonStyle::Quiet);
  Fix(made.secondPanelBackButton->gameObject(), {32, 0}, {160, t.controlHeight});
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
