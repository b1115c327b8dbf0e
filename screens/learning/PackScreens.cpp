#include "screens/learning/PackScreens.h"
#include "screens/learning/SmallBehaviourWiring.h"

#include <array>
#include <memory>
#include <string>

#include "content/data/DataManager.h"
#include "engine/media/Texture2D.h"
#include "engine/text/Culture.h"
#include "engine/ui/Builders.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "screens/kit/EscapeCloses.h"

namespace wp {

namespace pack_layout {

using engine::GameObject;
using engine::Vector2;
namespace ui = engine::ui;

void FillBelow(GameObject* object, float top) { ui::Rect(object)->Stretch(0, top, 0, 0); }

}  // namespace pack_layout

namespace {

using engine::GameObject;
using engine::Vector2;
namespace ui = engine::ui;
using kit::Fix;
using kit::Keyed;
using kit::MakeVideoPanel;

constexpr float kBarHeight = 800.0f - pack_layout::kPageHeight;  // the tab bar above the pages
constexpr float kMargin = kit::kMargin;
constexpr float kTop = 8.0f;  // top edge of the stage and the word card, inside the page
constexpr float kGap = kit::kGap;
// The word card gives up width down to its minimum before the stage does: the stage keeps room
// for the exercise card's four modes (kStageMinWidth), the card for its controls and hint.
constexpr float kWordCardWidth = 420.0f;
constexpr float kWordCardMinWidth = 320.0f;
constexpr float kStageMinWidth = 680.0f;
constexpr float kModeBarHeight = 48.0f;
// The word card's lookup controls, at its foot: the field, random, filters and related, the hints.
constexpr float kControlsHeight = 240.0f;

// The label of a widget made by the builders.
engine::TextBase* LabelOf(GameObject* object) { return object->GetComponentInChildren<engine::TextBase>(true); }

// A fully transparent one-pixel sprite: the spelling's blank.
std::shared_ptr<engine::Sprite> MakeBlankSprite() {
  auto texture = engine::Texture2D::Create(1, 1);
  texture->name = "blank";
  return engine::Sprite::Create(texture, engine::Rect{0, 0, 1, 1});
}

// Letter toggles start on, like every letter of the filter after a load; category toggles take
// their state from the filter when they are built.
engine::Template<engine::Toggle> FilterToggleTemplate(float width, bool on) {
  return [width, on](GameObject* parent) {
    engine::Toggle* toggle = ui::MakeToggle(parent, "Filter toggle", "");
    toggle->SetIsOnWithoutNotify(on);
    auto* element = kit::LayoutOf(toggle->gameObject());
    element->preferredWidth = width;
    element->preferredHeight = 36;
    return toggle;
  };
}

engine::Template<GameObject> SuggestionTemplate() {
  return [](GameObject* parent) {
    engine::Button* button = ui::MakeButton(parent, "Suggestion", "", ui::ButtonStyle::Quiet);
    if (auto* image = button->GetComponent<engine::Image>()) {
      image->outlineWidth = 0;
      image->cornerRadius = 6;
    }
    if (engine::TextBase* text = LabelOf(button->gameObject())) {
      text->alignment = engine::TextAnchor::MiddleLeft;
      ui::Rect(text->gameObject())->Stretch(14, 0, 8, 0);
    }
    auto* element = kit::LayoutOf(button->gameObject());
    element->preferredHeight = 40;
    return button->gameObject();
  };
}

struct StageParts {
  WordMediaPanel* media;
  VideoPanel* video;
  std::vector<engine::Toggle*> modeToggles;
  engine::Button* practise;
  engine::Button* replay;
};

// The stage fills holder; its mode controls go into bar (a row).
StageParts BuildStage(GameObject* holder, GameObject* bar, WordLookupScreen* lookup) {
  StageParts parts{};
  engine::Image* stage = kit::MakeCard(holder, "Stage", {0, 0}, {0, 0}, kit::CardStyle::Surface);
  ui::Rect(stage->gameObject())->Stretch();
  auto* clip = stage->gameObject()->AddComponent<engine::RectMask2D>();
  (void)clip;

  parts.video = MakeVideoPanel(stage->gameObject(), "Stage video");
  // The stage plays a video once and holds its last picture; the replay button plays it again.
  if (engine::VideoPlayer* player = parts.video->videoPlayer.Get()) player->isLooping = false;

  // The spelling and picture modes draw over the video.
  engine::Image* picture = ui::MakeImage(stage->gameObject(), "Stage picture", nullptr);
  ui::Rect(picture->gameObject())->Stretch(32, 32, 32, 32);
  picture->preserveAspect = true;
  picture->raycastTarget = false;
  picture->gameObject()->SetActive(false);

  GameObject* paused = Keyed(ui::MakeLabel(stage->gameObject(), "Letters paused", "", ui::theme().smallSize,
                                           engine::TextAnchor::UpperRight),
                             PackText("lettersPaused"))
                           ->gameObject();
  ui::Rect(paused)->Stretch(16, 12, 16, 12);
  paused->GetComponent<engine::TextLabel>()->color = ui::theme().mutedText;
  paused->SetActive(false);

  auto* media = stage->gameObject()->AddComponent<WordMediaPanel>();
  media->lookupScreen = lookup;
  media->videoPanel = parts.video;
  media->pictureImage = picture;
  media->blankSprite = MakeBlankSprite();
  media->inputDisabledObject = paused;
  parts.media = media;

  // Mode controls under the stage: one choice among four, and stop.
  const std::array<const char*, 4> names = {"Video", "Second video", "Spelling", "Picture"};
  // Room for a label of about a dozen letters on one line; the whole bar (with practise and stop)
  // fits under the stage.
  constexpr std::array<float, 4> kModeWidths = {104, 176, 124, 112};
  const std::array<const char*, 4> keys = {PackText("modeVideo"), PackText("modeSecondVideo"), PackText("modeSpelling"),
                                           PackText("modePicture")};
  std::vector<kit::SegmentSpec> specs;
  float modesWidth = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    specs.push_back({std::string("Mode ") + names[i], keys[i], kModeWidths[i]});
    modesWidth += kModeWidths[i] + (i > 0 ? 8.0f : 0.0f);
  }
  const kit::SegmentedControl modes = kit::MakeSegmentedControl(bar, "Mode choice", specs);
  kit::LayoutOf(modes.row)->preferredWidth = modesWidth;
  for (int i = 0; i < static_cast<int>(modes.segments.size()); ++i) {
    engine::Toggle* toggle = modes.segments[static_cast<size_t>(i)];
    toggle->SetIsOnWithoutNotify(i == media->mode);
    toggle->onValueChanged.AddListener(media, [media, i](bool on) {
      if (on) media->SetMode(i);
    });
    parts.modeToggles.push_back(toggle);
  }
  GameObject* spacer = GameObject::Create("Spacer", bar);
  spacer->AddComponent<engine::LayoutElement>()->flexibleWidth = 1;
  parts.practise = kit::MakeButton(bar, "Practise", PackText("practiseButton"), kit::ButtonStyle::Quiet);
  kit::LayoutOf(parts.practise->gameObject())->preferredWidth = 112;
  engine::Button* stop = kit::MakeButton(bar, "Stop", PackText("stopButton"), kit::ButtonStyle::Quiet);
  kit::LayoutOf(stop->gameObject())->preferredWidth = 90;
  // Stop leaves the word's picture on the stage.
  stop->onClick.AddListener(media, [media] { media->ShowWordPicture(); });

  // Replay in the stage's corner, usable while a video or a sound can play again.
  parts.replay = kit::MakeButton(stage->gameObject(), "Replay", PackText("replayButton"), kit::ButtonStyle::Quiet);
  ui::Rect(parts.replay->gameObject())->Place({1, 1}, {-16, -16}, {132, 40});
  media->replayButton = parts.replay;
  return parts;
}

struct WordCardParts {
  engine::Image* picture;
  engine::TextLabel* word;
  GameObject* controls;
  engine::TextInputField* input;
  engine::Button* random;
  engine::Button* filters;
  engine::Button* related;
  engine::TextLabel* hint;
  engine::TextLabel* filterOn;
  GameObject* paused;
  GameObject* suggestions;
  GameObject* suggestionList;
};

// The lookup controls at the foot of the word card, kControlsHeight units high: a column of the
// field, random, the filters and related pair, the hint and the filter note.
void BuildLookupControls(GameObject* controls, WordCardParts& parts) {
  const float control = ui::theme().controlHeight;
  auto* column = controls->AddComponent<engine::VerticalLayoutGroup>();
  column->spacing = kit::kSpacing;
  parts.input = Keyed(ui::MakeInputField(controls, "Search", ""), PackText("searchHint"));
  kit::Prefer(parts.input->gameObject(), -1, control);
  parts.random = kit::MakeButton(controls, "Random", PackText("randomButton"));
  kit::Prefer(parts.random->gameObject(), -1, control);
  // Each of the pair takes half the row, whether the other is shown or not.
  GameObject* pair = kit::Prefer(GameObject::Create("Filter and related", controls), -1, control);
  parts.filters = kit::MakeButton(pair, "Open filters", PackText("filtersButton"), kit::ButtonStyle::Quiet);
  parts.related = kit::MakeButton(pair, "Related items", PackText("relatedButton"), kit::ButtonStyle::Quiet);
  for (engine::Button* half : {parts.filters, parts.related}) {
    const bool left = half == parts.filters;
    engine::RectTransform* rt = ui::Rect(half->gameObject());
    rt->Stretch(left ? 0 : kit::kSpacing / 2, 0, left ? kit::kSpacing / 2 : 0, 0);
    rt->anchorMin.x = left ? 0.0f : 0.5f;
    rt->anchorMax.x = left ? 0.5f : 1.0f;
    rt->anchoredPosition.x = left ? -kit::kSpacing / 4 : kit::kSpacing / 4;
  }
  parts.related->gameObject()->SetActive(false);
  // The hint keeps the width of the narrowest card, centred (its fitter holds it there).
  const float hintWidth = kWordCardMinWidth - 2 * kit::kInset;
  GameObject* hintRow = kit::Prefer(GameObject::Create("Hint row", controls), -1, 30);
  parts.hint = Keyed(ui::MakeLabel(hintRow, "Hint", "", ui::theme().smallSize, engine::TextAnchor::MiddleCenter),
                     PackText("letterHint"));
  parts.hint->color = ui::theme().mutedText;
  ui::Rect(parts.hint->gameObject())->Place({0.5f, 0.5f}, {0, 0}, {hintWidth, 30});
  AttachMaxWidthFitter(parts.hint->gameObject(), hintWidth);
  parts.filterOn = ui::MakeLabel(controls, "Filter on", "", ui::theme().smallSize, engine::TextAnchor::MiddleCenter);
  parts.filterOn->color = ui::theme().primary;
  parts.filterOn->fontStyle = engine::FontStyle::Bold;
  kit::Prefer(parts.filterOn->gameObject(), -1, 30);
  parts.filterOn->gameObject()->SetActive(false);
}

// The word card: the word's picture (taking the card's height), its text, then the lookup
// controls at the foot; the paused note and the suggestions lie over the controls.
WordCardParts BuildWordCard(GameObject* body) {
  WordCardParts parts{};
  engine::Image* card = kit::MakeCard(body, "Word card", {0, 0}, {0, 0});
  kit::Flex(card->gameObject(), 0, 1, kWordCardMinWidth, 0)->GetComponent<engine::LayoutElement>()->preferredWidth =
      kWordCardWidth;
  GameObject* c = card->gameObject();
  auto* column = c->AddComponent<engine::VerticalLayoutGroup>();
  column->padding = {kit::kInset, kit::kInset, kit::kInset, kit::kInset};
  column->spacing = kit::kSpacing;

  engine::Image* frame = ui::MakePanel(c, "Picture frame", {0, 0}, {0, 0}, ui::theme().surface);
  kit::Flex(frame->gameObject(), 1, 1, 0, 120);
  parts.picture = ui::MakeImage(frame->gameObject(), "Word picture", nullptr);
  ui::Rect(parts.picture->gameObject())->Stretch(12, 12, 12, 12);
  parts.picture->preserveAspect = true;
  parts.picture->raycastTarget = false;
  parts.word = ui::MakeLabel(c, "Word", "", ui::theme().titleSize * 1.25f, engine::TextAnchor::MiddleCenter);
  parts.word->color = ui::theme().text;
  parts.word->fontStyle = engine::FontStyle::Bold;
  kit::Prefer(parts.word->gameObject(), -1, 60);

  parts.controls = kit::Prefer(GameObject::Create("Lookup controls", c), -1, kControlsHeight);
  BuildLookupControls(parts.controls, parts);

  const float controlsTop = kit::kInset + kControlsHeight;  // above the card's foot
  engine::TextLabel* paused =
      Keyed(ui::MakeLabel(c, "Input paused", "", ui::theme().bodySize, engine::TextAnchor::MiddleCenter),
            PackText("lookupPaused"));
  paused->color = ui::theme().mutedText;
  parts.paused = kit::Overlay(paused->gameObject());
  ui::Rect(parts.paused)->Stretch(kit::kInset, 0, kit::kInset, 0);
  ui::Rect(parts.paused)->sizeDelta.y = 40;
  kit::FromFoot(parts.paused, controlsTop - 60);
  parts.paused->SetActive(false);

  // The suggestions drop below the input field, over the controls (later siblings draw on top).
  engine::Image* suggestions = ui::MakePanel(c, "Suggestions", {0, 0}, {0, 0}, ui::theme().surface);
  suggestions->outlineWidth = 1;
  suggestions->outlineColor = ui::theme().border;
  parts.suggestions = kit::Overlay(suggestions->gameObject());
  ui::Rect(parts.suggestions)->Stretch(kit::kInset, 0, kit::kInset, 0);
  ui::Rect(parts.suggestions)->sizeDelta.y = 5 * 44 + 12;
  kit::FromFoot(parts.suggestions, controlsTop - ui::theme().controlHeight - 4);
  // The box grows with its rows: at most five.
  auto* box = parts.suggestions->AddComponent<engine::VerticalLayoutGroup>();
  box->padding = {6, 6, 6, 6};
  parts.suggestions->AddComponent<engine::ContentSizeFitter>()->verticalFit =
      engine::ContentSizeFitter::FitMode::PreferredSize;
  parts.suggestionList = kit::MakeColumn(parts.suggestions, "Suggestion list", 4);
  return parts;
}

struct PagerParts {
  MediaItemPager* pager;
  engine::Button* close;
};

// The media-item pager: a column of title, name, the screen that takes the card's free height, and
// a foot with "previous" at the left, "next" at the right and "close" in the middle. The foot keeps
// the focus order previous, next, close.
PagerParts BuildPager(GameObject* root) {
  const kit::Popup popup = kit::MakePopup(root, "Media items", {760, 600});
  GameObject* layer = popup.layer;
  GameObject* c = kit::MakeColumn(popup.card, "Pager column", 10, {28, 28, 20, 32});
  engine::TextLabel* title = Keyed(ui::MakeLabel(c, "Title", "", ui::theme().smallSize, engine::TextAnchor::UpperLeft),
                                   PackText("relatedTitle"));
  title->color = ui::theme().mutedText;
  kit::Prefer(title->gameObject(), -1, 24);
  engine::TextLabel* name = ui::MakeLabel(c, "Name", "", ui::theme().titleSize, engine::TextAnchor::UpperLeft);
  name->color = ui::theme().text;
  kit::Prefer(name->gameObject(), -1, 44);

  engine::Image* screen = ui::MakePanel(c, "Screen", {0, 0}, {0, 0}, ui::theme().text);
  screen->cornerRadius = ui::theme().radius;
  kit::Flex(screen->gameObject(), 0, 1, 0, 200);
  VideoPanel* video = MakeVideoPanel(screen->gameObject(), "Pager video");

  GameObject* foot = kit::Prefer(kit::MakeRow(c, "Pager foot", kit::kSpacing), -1, 48);
  engine::Button* previous = kit::MakeButton(foot, "Previous", PackText("previousButton"), kit::ButtonStyle::Quiet);
  kit::Prefer(previous->gameObject(), 160, 48);
  ui::Rect(kit::Flex(GameObject::Create("Spacer", foot), 1, 0));
  engine::Button* next = kit::MakeButton(foot, "Next", PackText("nextButton"));
  kit::Prefer(next->gameObject(), 160, 48);
  engine::Button* close = kit::MakeButton(foot, "Close", PackText("closeButton"), kit::ButtonStyle::Quiet);
  kit::Overlay(close->gameObject());
  ui::Rect(close->gameObject())->Place({0.5f, 0}, {0, 0}, {160, 48});

  auto* pager = layer->AddComponent<MediaItemPager>();
  pager->pagerRoot = layer;
  pager->videoPanel = video;
  pager->nameLabel = name;
  pager->nextButton = next;
  pager->previousButton = previous;
  next->onClick.AddListener(pager, [pager] { pager->Next(); });
  previous->onClick.AddListener(pager, [pager] { pager->Previous(); });
  close->onClick.AddListener(layer, [layer] { layer->SetActive(false); });
  CloseOnEscape(layer, close);
  layer->SetActive(false);
  return {pager, close};
}

struct FilterParts {
  WordFilterPanel* filter;
  engine::Button* close;
  engine::Toggle* categorySwitch;
  engine::Toggle* letterSwitch;
};

// One section of the filter panel: its switch, the "all" and "none" controls and a container.
struct Section {
  engine::Toggle* enable;
  engine::Button* all;
  engine::Button* none;
  GameObject* container;
};

// A section in the filter card's column: its switch with "all" and "none" on one row, then its
// list, which takes a share of the card's height.
Section BuildSection(GameObject* column, const std::string& title, const char* titleKey, bool grid) {
  Section s{};
  GameObject* head = kit::Prefer(kit::MakeRow(column, title + " row", kit::kSpacing), -1, 36);
  s.enable = Keyed(ui::MakeToggle(head, title + " switch", ""), titleKey);
  kit::Prefer(s.enable->gameObject(), 360, 36);
  ui::Rect(kit::Flex(GameObject::Create("Spacer", head), 1, 0));
  s.all = kit::MakeButton(head, title + " all", PackText("allButton"), kit::ButtonStyle::Quiet);
  kit::Prefer(s.all->gameObject(), 100, 36);
  s.none = kit::MakeButton(head, title + " none", PackText("noneButton"), kit::ButtonStyle::Quiet);
  kit::Prefer(s.none->gameObject(), 100, 36);
  engine::Image* well = ui::MakePanel(column, title + " list", {0, 0}, {0, 0}, ui::theme().surface);
  well->outlineWidth = 1;
  well->outlineColor = ui::theme().border;
  kit::Flex(well->gameObject(), 0, 1, 0, 96);
  if (grid) {
    GameObject* container = GameObject::Create("Letters", well->gameObject());
    ui::Rect(container)->Stretch(12, 12, 12, 12);
    auto* layout = container->AddComponent<engine::GridLayoutGroup>();
    layout->cellSize = {84, 36};
    layout->spacing = {8, 8};
    s.container = container;
  } else {
    engine::ScrollRect* scroll = ui::MakeScrollView(well->gameObject(), title + " scroll");
    ui::Rect(scroll->gameObject())->Stretch(8, 8, 8, 8);
    s.container = scroll->content->gameObject();
  }
  return s;
}

// The filter pop-up: as tall as the window allows (its two lists share the height), its width fixed.
FilterParts BuildFilter(GameObject* root) {
  const kit::Popup popup = kit::MakePopup(root, "Filters", {844, 690});
  ui::FillPopupHeight({popup.layer, popup.card->GetComponent<engine::Image>()}, kMargin);
  GameObject* layer = popup.layer;
  GameObject* c = kit::MakeColumn(popup.card, "Filter column", kit::kSpacing, {32, 32, 22, 26});
  engine::TextLabel* title = Keyed(ui::MakeLabel(c, "Title", "", ui::theme().titleSize, engine::TextAnchor::UpperLeft),
                                   PackText("filtersTitle"));
  title->color = ui::theme().text;
  kit::Prefer(title->gameObject(), -1, 44);

  Section categories = BuildSection(c, "By category", PackText("byCategory"), false);
  Section letters = BuildSection(c, "By letter", PackText("byLetter"), true);

  GameObject* foot = kit::Prefer(kit::MakeRow(c, "Filter foot", 20), -1, 48);
  GameObject* messageSlot = kit::Flex(GameObject::Create("Message slot", foot), 1, 0);
  ui::Rect(messageSlot);
  engine::Button* close = kit::MakeButton(foot, "Done", PackText("doneButton"));
  kit::Prefer(close->gameObject(), 160, 48);
  // The message takes the foot's free width; its place is kept while it is hidden.
  const kit::MessageBox messageBox = kit::MakeMessageBox(messageSlot, "Filter message", kit::MessageStyle::Message);
  GameObject* message = messageBox.box;
  engine::TextLabel* messageLabel = messageBox.label;
  ui::Rect(message)->Stretch();

  auto* filter = layer->AddComponent<WordFilterPanel>();
  filter->categoryTogglePrefab = FilterToggleTemplate(300, true);
  filter->letterTogglePrefab = FilterToggleTemplate(84, true);
  filter->categoryContainer = categories.container;
  filter->letterContainer = letters.container;
  filter->categoryControlA = categories.all;
  filter->categoryControlB = categories.none;
  filter->letterControlA = letters.all;
  filter->letterControlB = letters.none;
  filter->messagePanel = message;
  filter->messageLabel = messageLabel;
  for (engine::Button* b : {categories.all, categories.none, letters.all, letters.none}) b->SetInteractable(false);

  categories.enable->onValueChanged.AddListener(filter, [filter](bool on) { filter->SetCategoryFilterEnabled(on); });
  letters.enable->onValueChanged.AddListener(filter, [filter](bool on) { filter->SetLetterFilterEnabled(on); });
  categories.all->onClick.AddListener(filter, [filter] { filter->SetAllCategories(true); });
  categories.none->onClick.AddListener(filter, [filter] { filter->SetAllCategories(false); });
  letters.all->onClick.AddListener(filter, [filter] { filter->SetAllLetters(true); });
  letters.none->onClick.AddListener(filter, [filter] { filter->SetAllLetters(false); });
  close->onClick.AddListener(filter, [filter] { filter->Close(); });
  CloseOnEscape(layer, close);
  layer->SetActive(false);
  return {filter, close, categories.enable, letters.enable};
}

// A page below the tab bar.
GameObject* MakePage(GameObject* canvas, const std::string& name) {
  GameObject* page = GameObject::Create(name, canvas);
  pack_layout::FillBelow(page, kBarHeight);
  return page;
}

// The tab bar along the top; the tabs are switched in PackScreens order.
void BuildTabBar(GameObject* canvas, PackScreens& made) {
  engine::Image* bar = ui::MakePanel(canvas, "Tab bar", {0, 0}, {0, 0}, ui::theme().surface);
  bar->cornerRadius = 0;
  ui::Rect(bar->gameObject())->Stretch(0, 0, 0, 0);
  ui::Rect(bar->gameObject())->anchorMax.y = 0;
  ui::Rect(bar->gameObject())->sizeDelta.y = kBarHeight - 8;
  ui::Rect(bar->gameObject())->anchoredPosition.y = (kBarHeight - 8) / 2;
  engine::Image* rule = ui::MakePanel(bar->gameObject(), "Rule", {0, 1}, {1, 1}, ui::theme().border);
  rule->cornerRadius = 0;
  rule->raycastTarget = false;
  ui::Rect(rule->gameObject())->sizeDelta.y = 1;
  GameObject* column = GameObject::Create("Tab column", bar->gameObject());
  pack_layout::FillBelow(column, 0);
  const std::array<const char*, PackScreens::kTabCount> names = {"Home", "Look up", "Browse words", "Item groups",
                                                                 "Edit"};
  const std::array<const char*, PackScreens::kTabCount> keys = {
      PackText("tabHome"), PackText("tabLookup"), PackText("tabBrowse"), PackText("tabGroups"), PackText("tabEdit")};
  std::vector<kit::SegmentSpec> specs;
  for (int i = 0; i < PackScreens::kTabCount; ++i) {
    specs.push_back({std::string("Tab ") + names[static_cast<size_t>(i)], keys[static_cast<size_t>(i)],
                     i == 2 || i == 3 ? 170.0f : 130.0f});
  }
  const kit::SegmentedControl tabs = kit::MakeSegmentedControl(column, "Tabs", specs);
  Fix(tabs.row, {kMargin, 6}, {900, ui::theme().controlHeight});
  for (int i = 0; i < PackScreens::kTabCount; ++i) {
    engine::Toggle* tab = tabs.segments[static_cast<size_t>(i)];
    GameObject* page = made.pages[static_cast<size_t>(i)];
    // A pack opens on its home screen: its welcome, its pictures and the hint to type a letter.
    const bool first = i == PackScreens::kHomeTab;
    tab->SetIsOnWithoutNotify(first);
    page->SetActive(first);
    tab->onValueChanged.AddListener(page, [page](bool on) { page->SetActive(on); });
    made.tabs.push_back(tab);
  }
  // At the bar's right end, however wide the window.
  engine::Toggle* sound = ui::MakeToggle(column, "Sound", std::string(SoundToggle::kTextKey));
  Fix(sound->gameObject(), {0, 6}, {160, ui::theme().controlHeight});
  kit::PinToRight(sound->gameObject(), kMargin);
  auto* soundSwitch = sound->gameObject()->AddComponent<SoundToggle>();
  soundSwitch->toggle = sound;
  soundSwitch->label = sound->GetComponentInChildren<engine::TextLabel>();
  made.soundToggle = sound;
  made.groupsHider = bar->gameObject()->AddComponent<EmptyDataHider>();
  made.groupsHider->targetA = made.tabs[PackScreens::kGroupsTab]->gameObject();
  made.groupsHider->targetB = made.pages[PackScreens::kGroupsTab];
}

}  // namespace

PackScreens BuildPackScreens() {
  PackScreens made;
  made.canvas = ui::MakeCanvas("Pack canvas");
  // Never drawn so small that its smallest text falls under the theme's readable size: on a small
  // window the canvas spans fewer units and its pages reflow into them.
  made.canvas->minScaleFactor = ui::ReadableScale();
  // The pack's culture: a right-to-left language lays the whole interface out from the right.
  // Laid out from the right for a pack in a right-to-left language (else by the current culture).
  const DataManager* data = DataManager::Instance();
  const std::string language =
      data && !data->packLanguage.empty() ? data->packLanguage : engine::Culture::Current().name();
  made.canvas->mirrored = engine::Canvas::IsRightToLeftCulture(language);
  GameObject* canvas = made.canvas->gameObject();
  GameObject* homePage = MakePage(canvas, "Home page");
  GameObject* root = MakePage(canvas, "Lookup screen");
  GameObject* browsePage = MakePage(canvas, "Browse page");
  GameObject* groupsPage = MakePage(canvas, "Item group page");
  GameObject* editorsPage = MakePage(canvas, "EditorsPage");
  made.pages = {homePage, root, browsePage, groupsPage, editorsPage};
  made.editorsPage = editorsPage;
  made.home = pack_layout::BuildHomePage(homePage);
  made.words = pack_layout::BuildWordBrowserPage(browsePage);
  made.groups = pack_layout::BuildItemGroupPage(groupsPage);
  auto* lookup = root->AddComponent<WordLookupScreen>();
  made.lookup = lookup;

  // The page: the stage (taking the room) beside the word card, the mode bar across the foot. The
  // bar is built first (the column shows it last) so that the keyboard reaches the modes before
  // the card's controls, as the stage's own controls.
  GameObject* body = kit::MakeColumn(root, "Lookup body", kGap, {kMargin, kMargin, kTop, kMargin});
  body->GetComponent<engine::VerticalLayoutGroup>()->reverseArrangement = true;
  GameObject* bar = kit::Prefer(kit::MakeRow(body, "Media modes", 8), -1, kModeBarHeight);
  GameObject* row = kit::Flex(kit::MakeRow(body, "Stage and word", kGap), 1, 1);
  GameObject* stageColumn = kit::Flex(GameObject::Create("Stage column", row), 1, 1, kStageMinWidth, 0);
  kit::LayoutOf(stageColumn)->preferredWidth = kStageMinWidth;
  ui::Rect(stageColumn);
  StageParts stage = BuildStage(stageColumn, bar, lookup);
  made.media = stage.media;
  made.stageVideo = stage.video;
  made.modeToggles = stage.modeToggles;
  made.replayButton = stage.replay;
  const WordCardParts card = BuildWordCard(row);

  // The message and the exercise lie over the stage.
  const kit::MessageBox messageBox = kit::MakeMessageBox(stageColumn, "Message", kit::MessageStyle::Message);
  GameObject* message = messageBox.box;
  engine::TextLabel* messageLabel = messageBox.label;
  // Over the lower edge of the stage.
  engine::RectTransform* messageRect = ui::Rect(message);
  messageRect->Stretch(kMargin, 0, kMargin, 0);
  messageRect->anchorMin.y = 1;
  messageRect->pivot.y = 1;
  messageRect->sizeDelta.y = 60;
  messageRect->anchoredPosition.y = -28;

  // The exercise card over the stage, above the message box.
  GameObject* exerciseArea = GameObject::Create("Exercise area", stageColumn);
  ui::Rect(exerciseArea)->Stretch(8, 8, 8, 8);
  made.exercise = BuildMissingLetterExercise(exerciseArea, lookup);
  made.practiseButton = stage.practise;
  MissingLetterExercise* exercise = made.exercise.exercise;
  OfferPractiseWithAWord(*stage.practise, *exercise);
  made.home.home->lookupScreen = lookup;
  // The word's picture stays: it is the clue; what writes the word goes while a round runs, and so
  // does the stage's replay button, which the card covers.
  exercise->hiddenWhileShown = {card.word->gameObject(), card.hint->gameObject(), stage.replay->gameObject()};

  // The tab bar, then the pop-ups over the whole window (later siblings draw on top).
  BuildTabBar(canvas, made);
  PagerParts pager = BuildPager(canvas);
  FilterParts filter = BuildFilter(canvas);
  made.pager = pager.pager;
  made.pagerCloseButton = pager.close;
  made.filter = filter.filter;
  made.filterCloseButton = filter.close;
  made.categoryFilterSwitch = filter.categorySwitch;
  made.home.home->lookupTab = made.tabs[PackScreens::kLookupTab];
  made.letterFilterSwitch = filter.letterSwitch;

  lookup->inputField = card.input;
  lookup->suggestionPanel = card.suggestions;
  lookup->suggestionParent = card.suggestionList;
  lookup->suggestionButtonPrefab = SuggestionTemplate();
  lookup->lookupPanel = card.controls;
  lookup->pictureImage = card.picture;
  lookup->wordLabel = card.word;
  lookup->messagePanel = message;
  lookup->messageLabel = messageLabel;
  lookup->inputDisabledObject = card.paused;
  lookup->relatedItemsButton = card.related;
  lookup->mediaItemPager = pager.pager;
  lookup->filterPanel = filter.filter;
  lookup->mediaPanel = stage.media;
  lookup->filterIndicator = card.filterOn;

  card.random->onClick.AddListener(lookup, [lookup] { lookup->ShowRandomEntry(); });
  card.filters->onClick.AddListener(lookup, [lookup] { lookup->OpenFilterPanel(); });
  card.related->onClick.AddListener(lookup, [lookup] { lookup->OpenMediaItemPager(); });
  made.randomButton = card.random;
  made.filterButton = card.filters;
  AttachScrollAndDropdownBehaviours(canvas);
  return made;
}

}  // namespace wp
