#include "screens/editors/EditorScreens.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Builders.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "screens/editors/EditorCommon.h"
#include "screens/kit/EscapeCloses.h"
#include "screens/kit/Kit.h"

namespace wp {

namespace {

using engine::GameObject;
using engine::Vector2;
namespace ui = engine::ui;
using kit::ButtonStyle;
using kit::Fix;
using kit::Keyed;

// The editors fill a page below the pack scene's tab bar: the segment row, then one editor's cards
// side by side, sharing the width by weight above their minimum widths.
constexpr float kTop = 64.0f;  // below the segment row
constexpr float kControl = 44.0f;
constexpr float kHeading = 28.0f;
// The delete confirmation's height with its inset at the window's foot, less the page's bottom
// margin below the cards, and a gap: what a card keeps free at its foot where the confirmation
// would otherwise cover its controls.
constexpr float kConfirmHeight = 150.0f;
constexpr float kConfirmRoom = kConfirmHeight + kit::kMargin - 16.0f + kit::kSpacing;

// A card in an editor's row, its content a column inside its padding.
GameObject* CardColumn(GameObject* row, const std::string& name, engine::RectOffset padding = {20, 20, 12, 20}) {
  GameObject* card = kit::MakeCard(row, name, {0, 0}, {0, 0})->gameObject();
  auto* column = card->AddComponent<engine::VerticalLayoutGroup>();
  column->padding = padding;
  column->spacing = kit::kSpacing;
  return card;
}

// A card of a fixed preferred width that gives up width down to minWidth on a narrow window.
GameObject* SideCard(GameObject* row, const std::string& name, float width, float minWidth) {
  GameObject* card = CardColumn(row, name);
  kit::Flex(card, 0, 1, minWidth, 0);
  kit::LayoutOf(card)->preferredWidth = width;
  return card;
}

// A small muted heading in a column.
engine::TextLabel* HeadingIn(GameObject* column, const std::string& name, const char* key) {
  engine::TextLabel* label = Keyed(
      kit::MakeCaption(column, name, "", ui::theme().smallSize, engine::TextAnchor::MiddleLeft, ui::theme().mutedText),
      key);
  kit::Prefer(label->gameObject(), -1, kHeading);
  return label;
}

// A control of the kit's height in a column.
template <class W>
W* Row(W* widget) {
  kit::Prefer(widget->gameObject(), -1, kControl);
  return widget;
}

engine::TextLabel* Caption(GameObject* parent, const std::string& name, const std::string& text, Vector2 position,
                           Vector2 size, float fontSize = ui::theme().smallSize,
                           engine::Color color = ui::theme().mutedText,
                           engine::TextAnchor anchor = engine::TextAnchor::MiddleLeft) {
  engine::TextLabel* label = kit::MakeCaption(parent, name, text, fontSize, anchor, color);
  Fix(label->gameObject(), position, size);
  return label;
}

// A button of the kit at a fixed rectangle, its label the pack text of key.
engine::Button* ButtonAt(GameObject* parent, const std::string& name, const char* key, ButtonStyle style,
                         Vector2 position, Vector2 size) {
  engine::Button* button = kit::MakeButton(parent, name, key, style);
  Fix(button->gameObject(), position, size);
  return button;
}

void OnClick(engine::Button* button, const engine::Object* owner, std::function<void()> action) {
  button->onClick.AddListener(owner, std::move(action));
}

// A vertical scroll list at a fixed rectangle, on a white surface; rows go under the content,
// which carries the rows' toggle group.
struct List {
  GameObject* frame = nullptr;
  engine::ScrollRect* scroll = nullptr;
  GameObject* content = nullptr;
  engine::ToggleGroup* group = nullptr;
  engine::VirtualList* rows = nullptr;  // set by FlexRowList only
};

// The white, outlined frame of a list (list.frame); returns the inset area its scroll view fills.
GameObject* MakeListFrame(GameObject* parent, const std::string& name, List& list) {
  engine::Image* back = ui::MakePanel(parent, name, {0, 0}, {0, 0}, ui::theme().surface);
  back->cornerRadius = ui::theme().radius;
  back->outlineWidth = 1;
  back->outlineColor = ui::theme().border;
  list.frame = back->gameObject();
  GameObject* inner = GameObject::Create("Inner", list.frame);
  ui::Rect(inner)->Stretch(6, 6, 6, 6);
  return inner;
}

List MakeList(GameObject* parent, const std::string& name, Vector2 position, Vector2 size) {
  List list;
  GameObject* inner = MakeListFrame(parent, name, list);
  Fix(list.frame, position, size);
  list.scroll = ui::MakeScrollView(inner, "Scroll");
  list.content = list.scroll->content->gameObject();
  if (auto* layout = list.content->GetComponent<engine::VerticalLayoutGroup>()) layout->spacing = 4;
  list.group = list.content->AddComponent<engine::ToggleGroup>();
  return list;
}

List FlexList(GameObject* column, const std::string& name) {
  List list = MakeList(column, name, {0, 0}, {0, 0});
  kit::Flex(list.frame, 1, 1, 0, 80);
  return list;
}

// The same frame, sized by its column, around a scrolling list that makes rows only for the
// records in view.
List FlexRowList(GameObject* column, const std::string& name, float rowHeight) {
  List list;
  GameObject* inner = MakeListFrame(column, name, list);
  list.rows = ui::MakeVirtualList(inner, "Scroll", rowHeight);
  list.rows->spacing = 4;
  list.scroll = list.rows->scrollRect.Get();
  list.content = list.scroll->content->gameObject();
  list.group = list.rows->group();
  kit::Flex(list.frame, 1, 1, 0, 80);
  return list;
}

// A picture frame at a fixed rectangle (or sized by its parent's group); the image inside keeps
// its aspect.
engine::Image* MakePictureFrame(GameObject* parent, const std::string& name, Vector2 position, Vector2 size) {
  engine::Image* frame = kit::MakeCard(parent, name, position, size, kit::CardStyle::Surface);
  engine::Image* image = ui::MakeImage(frame->gameObject(), "Picture", nullptr);
  ui::Rect(image->gameObject())->Stretch(12, 12, 12, 12);
  image->preserveAspect = true;
  image->raycastTarget = false;
  return image;
}

VideoPanel* MakeVideoFrame(GameObject* parent, const std::string& name, Vector2 position, Vector2 size) {
  engine::Image* frame = kit::MakeCard(parent, name, position, size, kit::CardStyle::Screen);
  return kit::MakeVideoPanel(frame->gameObject(), "Video");
}

// Keeps the object's size, centred across its parent, its bottom edge bottomInset above the
// parent's.
void CentreAtFoot(GameObject* object, float bottomInset) {
  engine::RectTransform* rt = ui::Rect(object);
  rt->anchorMin = rt->anchorMax = {0.5f, 1};
  rt->pivot = {0.5f, 1};
  rt->anchoredPosition = {0, -bottomInset};
}

// A toast at a fixed rectangle, hidden.
GameObject* ToastAt(GameObject* parent, Vector2 position, Vector2 size, engine::TextLabel** text) {
  const kit::MessageBox toast = kit::MakeMessageBox(parent, "Toast", kit::MessageStyle::Toast);
  Fix(toast.box, position, size);
  *text = toast.label;
  return toast.box;
}

// The delete confirmation, hidden: a pop-up at the foot of the window (clear of the name row, the
// picture and video previews and their buttons, and of the list the item was chosen in), with a
// heading, the question naming the item (the editor sets it on opening), a delete button and a
// keep button, which Escape presses.
struct Confirm {
  GameObject* panel = nullptr;
  engine::TextLabel* question = nullptr;
  engine::Button* yes = nullptr;
  engine::Button* no = nullptr;
};

Confirm MakeConfirm(GameObject* editorPanel, const char* headingKey) {
  const Vector2 size{460, kConfirmHeight};
  // On the canvas, above everything drawn there (the pack scene's tab bar too); made after the
  // editor's own controls, so drawn over them.
  GameObject* over = editorPanel;
  if (auto* canvas = editorPanel->GetComponentInParent<engine::Canvas>()) over = canvas->gameObject();
  const kit::Popup popup = kit::MakePopup(over, "Delete confirmation", size, nullptr, kit::PopupPlacement::Bottom);
  GameObject* card = popup.card;
  if (auto* image = card->GetComponent<engine::Image>()) {
    image->color = ui::theme().surface;
    image->outlineColor = ui::theme().accent;
    image->outlineWidth = 2;
  }
  Keyed(Caption(card, "Heading", "", {20, 10}, {420, 24}), headingKey);
  Confirm made;
  made.question = Caption(card, "Question", "", {20, 36}, {420, 40}, ui::theme().bodySize, ui::theme().text);
  made.yes = ButtonAt(card, "Delete", PackText("deleteButton"), ButtonStyle::Danger, {20, 88}, {200, 44});
  made.no = ButtonAt(card, "Keep", PackText("keepButton"), ButtonStyle::Quiet, {240, 88}, {200, 44});
  CloseOnEscape(popup.layer, made.no);
  made.panel = popup.layer;
  made.panel->SetActive(false);
  return made;
}

// The name row shared by the editors: the input and the four mode buttons (edit and delete in view
// mode, save and cancel in their places in edit mode).
struct NameRow {
  engine::TextInputField* input = nullptr;
  engine::Button* edit = nullptr;
  engine::Button* save = nullptr;
  engine::Button* cancel = nullptr;
  engine::Button* remove = nullptr;
};

NameRow MakeNameRow(GameObject* parent, Vector2 position, float inputWidth, const char* placeholderKey) {
  NameRow row;
  row.input = Keyed(ui::MakeInputField(parent, "Name", ""), placeholderKey);
  Fix(row.input->gameObject(), position, {inputWidth, 44});
  row.input->SetInteractable(false);
  const float x = position.x + inputWidth + 12;
  row.edit = ButtonAt(parent, "Edit", PackText("editButton"), ButtonStyle::Quiet, {x, position.y}, {110, 44});
  row.save = ButtonAt(parent, "Save", PackText("saveButton"), ButtonStyle::Primary, {x, position.y}, {110, 44});
  row.remove =
      ButtonAt(parent, "Delete", PackText("deleteButton"), ButtonStyle::Quiet, {x + 122, position.y}, {110, 44});
  row.cancel =
      ButtonAt(parent, "Cancel", PackText("cancelButton"), ButtonStyle::Quiet, {x + 122, position.y}, {110, 44});
  row.save->gameObject()->SetActive(false);
  row.cancel->gameObject()->SetActive(false);
  return row;
}

// The name row as a row of a column: the input takes the room left by the buttons.
NameRow MakeNameRowIn(GameObject* column, float inputWidth, const char* placeholderKey) {
  GameObject* row = kit::Prefer(kit::MakeRow(column, "Name row", kit::kSpacing), -1, kControl);
  NameRow made = MakeNameRow(row, {0, 0}, inputWidth, placeholderKey);
  kit::Flex(made.input->gameObject(), 1, 0, 160, kControl);
  kit::LayoutOf(made.input->gameObject())->preferredWidth = inputWidth;
  for (engine::Button* b : {made.edit, made.save, made.remove, made.cancel})
    kit::Prefer(b->gameObject(), 110, kControl);
  return made;
}

// A column of a media row: its heading, the preview frame (taking the height) and its button.
GameObject* MediaColumn(GameObject* row, const std::string& name, float weight) {
  GameObject* column = kit::Flex(kit::MakeColumn(row, name, kit::kSpacing), weight, 1);
  return column;
}

engine::Template<WordListItem> WordRowTemplate() {
  return [](GameObject* parent) {
    const kit::ToggleRowParts parts = kit::MakeToggleRow(parent, "Word row", {260, 40});
    auto* row = parts.object->AddComponent<WordListItem>();
    row->label = parts.label;
    row->toggle = parts.toggle;
    return row;
  };
}

// A category row, whose chosen state is also outlined.
engine::Template<CategoryListItem> CategoryRowTemplate() {
  return [](GameObject* parent) {
    const kit::ToggleRowParts parts = kit::MakeToggleRow(parent, "Category row", {260, 44});
    parts.fill->outlineWidth = 1.5f;
    parts.fill->outlineColor = ui::theme().primary;
    auto* row = parts.object->AddComponent<CategoryListItem>();
    row->label = parts.label;
    row->toggle = parts.toggle;
    return row;
  };
}

// A pop-up of the kit with its title; the pop-up behaviour goes on the layer.
GameObject* TitledPopupLayer(GameObject* parent, const std::string& name, const char* titleKey, Vector2 size,
                             GameObject** card) {
  const kit::Popup popup = kit::MakePopup(parent, name, size, titleKey);
  *card = popup.card;
  return popup.layer;
}

// ---- the word editor ----

void BuildWordPanel(GameObject* panel, EditorScreens& made) {
  auto* editor = panel->AddComponent<WordEditor>();
  made.wordEditor = editor;

  GameObject* row = kit::MakeRow(panel, "Word cards", kit::kGap, {kit::kMargin, kit::kMargin, kTop, 16});
  GameObject* l = SideCard(row, "Words", 340, 200);
  HeadingIn(l, "Heading", PackText("letterHeading"));
  engine::TextDropdown* letters = Row(ui::MakeDropdown(l, "Letter"));
  List words = FlexRowList(l, "Word list", 40);
  made.newWordButton = Row(kit::MakeButton(l, "New word", PackText("newWordButton"), ButtonStyle::Primary));

  // The word: its name row, then its picture and two videos side by side. The foot of the card is
  // kept free: the toast lies there, and the delete confirmation opens over it (kConfirmRoom).
  // At least wide enough for the three buttons' labels under the previews.
  GameObject* r = kit::Flex(CardColumn(row, "Word", {24, 24, 12, kConfirmRoom}), 1, 1, 800, 0);
  HeadingIn(r, "Heading", PackText("wordHeading"));
  NameRow name = MakeNameRowIn(r, 380, PackText("chooseWordHint"));
  GameObject* media = kit::Flex(kit::MakeRow(r, "Media", kit::kGap), 0, 1);
  GameObject* pictureColumn = MediaColumn(media, "Picture column", 1);
  HeadingIn(pictureColumn, "Picture heading", PackText("pictureHeading"));
  engine::Image* picture = MakePictureFrame(pictureColumn, "Picture frame", {0, 0}, {0, 0});
  kit::Flex(picture->gameObject()->parent(), 0, 1);
  engine::Button* pickPicture =
      Row(kit::MakeButton(pictureColumn, "Change picture", PackText("changePicture"), ButtonStyle::Quiet));
  GameObject* videoColumn = MediaColumn(media, "Video column", 1);
  HeadingIn(videoColumn, "Video heading", PackText("firstVideoHeading"));
  VideoPanel* video = MakeVideoFrame(videoColumn, "Video frame", {0, 0}, {0, 0});
  kit::Flex(video->gameObject()->parent(), 0, 1);
  engine::Button* pickVideo =
      Row(kit::MakeButton(videoColumn, "Change video", PackText("changeVideo"), ButtonStyle::Quiet));
  GameObject* secondColumn = MediaColumn(media, "Second video column", 1);
  HeadingIn(secondColumn, "Second video heading", PackText("secondVideoHeading"));
  VideoPanel* second = MakeVideoFrame(secondColumn, "Second video frame", {0, 0}, {0, 0});
  kit::Flex(second->gameObject()->parent(), 0, 1);
  engine::Button* pickSecond =
      Row(kit::MakeButton(secondColumn, "Change second video", PackText("changeSecondVideo"), ButtonStyle::Quiet));
  engine::TextLabel* toastText = nullptr;
  GameObject* toast = kit::Overlay(ToastAt(r, {0, 0}, {400, 52}, &toastText));
  CentreAtFoot(toast, 24);
  Confirm confirm = MakeConfirm(panel, PackText("deleteWordQuestion"));
  made.wordDeleteYes = confirm.yes;

  editor->newWordPopupPrefab = NewWordPopupTemplate();
  editor->toastPanel = toast;
  editor->toastText = toastText;
  editor->wordRowPrefab = WordRowTemplate();
  editor->wordScrollRect = words.scroll;
  editor->wordList = words.rows;
  editor->wordListContent = words.content;
  editor->wordToggleGroup = words.group;
  editor->letterDropdown = letters;
  editor->wordInput = name.input;
  editor->pictureImage = picture;
  editor->videoPanel = video;
  editor->secondVideoPanel = second;
  editor->editButton = name.edit;
  editor->saveButton = name.save;
  editor->cancelButton = name.cancel;
  editor->deleteConfirmPanel = confirm.panel;
  editor->deleteQuestionLabel = confirm.question;
  editor->viewModeButton = name.remove;

  OnClick(name.edit, editor, [editor] { editor->BeginEdit(); });
  // Edit and delete act on the chosen word: greyed until there is one.
  for (engine::Button* acting : {name.edit, name.remove})
    editor_common::MakeInteractableWhile(
        acting, [editor = engine::Ref<WordEditor>(editor)] { return editor.Get() && editor->currentWord != nullptr; });
  OnClick(name.save, editor, [editor] { editor->SaveWord(); });
  OnClick(name.cancel, editor, [editor] { editor->CancelEdit(); });
  OnClick(name.remove, editor, [editor] { editor->ShowDeleteConfirm(true); });
  OnClick(confirm.yes, editor, [editor] { editor->DeleteWord(); });
  OnClick(confirm.no, editor, [editor] { editor->ShowDeleteConfirm(false); });
  OnClick(pickPicture, editor, [editor] { editor->ChoosePicture(); });
  OnClick(pickVideo, editor, [editor] { editor->ChooseVideo(); });
  OnClick(pickSecond, editor, [editor] { editor->ChooseSecondVideo(); });
  // A change needs a word to change.
  for (engine::Button* change : {pickPicture, pickVideo, pickSecond})
    editor_common::MakeInteractableWhile(
        change, [editor = engine::Ref<WordEditor>(editor)] { return editor.Get() && editor->currentWord != nullptr; });
  OnClick(made.newWordButton, editor, [editor] { editor->OpenNewWordPopup(); });
}

// The controls every word-link editor (categories, media items) shares: the name row, the delete
// confirmation, the letter list with its word rows, the add and remove buttons and the toast.
// The confirmation's yes button is the editor's own delete, wired by the caller.
struct WordLinkControls {
  const NameRow& name;
  const Confirm& confirm;
  engine::TextDropdown* letters;
  const List& letterWords;
  engine::Button* add;
  engine::Button* remove;
  GameObject* toast;
  engine::TextLabel* toastText;
};

void WireWordLinkEditor(WordLinkEditor* editor, const WordLinkControls& c) {
  editor->nameInput = c.name.input;
  editor->editButton = c.name.edit;
  editor->saveButton = c.name.save;
  editor->cancelButton = c.name.cancel;
  editor->viewModeButton = c.name.remove;
  editor->deleteConfirmPanel = c.confirm.panel;
  editor->deleteQuestionLabel = c.confirm.question;
  editor->wordRowPrefab = WordRowTemplate();
  editor->letterDropdown = c.letters;
  editor->letterWordScrollRect = c.letterWords.scroll;
  editor->letterWordList = c.letterWords.rows;
  editor->letterWordListContent = c.letterWords.content;
  editor->letterWordToggleGroup = c.letterWords.group;
  editor->addWordButton = c.add;
  editor->removeWordButton = c.remove;
  editor->toastPanel = c.toast;
  editor->toastText = c.toastText;
  c.add->gameObject()->SetActive(false);
  c.remove->gameObject()->SetActive(false);

  OnClick(c.name.edit, editor, [editor] { editor->BeginEdit(); });
  // Edit and delete act on the current entry: greyed until there is one.
  for (engine::Button* acting : {c.name.edit, c.name.remove})
    editor_common::MakeInteractableWhile(
        acting, [editor = engine::Ref<WordLinkEditor>(editor)] { return editor.Get() && editor->HasCurrentEntry(); });
  OnClick(c.name.save, editor, [editor] { editor->SaveName(); });
  OnClick(c.name.cancel, editor, [editor] { editor->CancelEdit(); });
  OnClick(c.name.remove, editor, [editor] { editor->ShowDeleteConfirm(true); });
  OnClick(c.confirm.no, editor, [editor] { editor->ShowDeleteConfirm(false); });
}

// The card of a letter's words that a word-link editor adds from: heading, letter, list, add.
struct LetterWordsCard {
  engine::TextDropdown* letters;
  List words;
  engine::Button* add;
};

LetterWordsCard BuildLetterWordsCard(GameObject* row, const char* addKey) {
  GameObject* r = SideCard(row, "Letter words", 360, 210);
  HeadingIn(r, "Heading", PackText("letterWordsHeading"));
  engine::TextDropdown* letters = Row(ui::MakeDropdown(r, "Letter"));
  List words = FlexRowList(r, "Letter word list", 40);
  engine::Button* add = Row(kit::MakeButton(r, "Add word", addKey, ButtonStyle::Primary));
  return {letters, words, add};
}

// ---- the category editor ----

void BuildCategoryPanel(GameObject* panel, EditorScreens& made) {
  auto* editor = panel->AddComponent<CategoryEditorScreen>();
  made.categoryEditor = editor;

  GameObject* row = kit::MakeRow(panel, "Category cards", kit::kGap, {kit::kMargin, kit::kMargin, kTop, 16});
  GameObject* l = SideCard(row, "Categories", 300, 210);
  HeadingIn(l, "Heading", PackText("categoriesHeading"));
  List categories = FlexRowList(l, "Category list", 44);
  made.newCategoryButton = Row(kit::MakeButton(l, "New category", PackText("newCategoryButton"), ButtonStyle::Primary));

  // The category: its name row, then its picture (with the toast below it) beside its words.
  GameObject* m = kit::Flex(CardColumn(row, "Category", {24, 24, 12, 20}), 1, 1, 520, 0);
  HeadingIn(m, "Heading", PackText("categoryHeading"));
  NameRow name = MakeNameRowIn(m, 248, PackText("chooseCategoryHint"));
  GameObject* body = kit::Flex(kit::MakeRow(m, "Picture and words", kit::kGap), 0, 1);
  GameObject* pictureColumn = kit::Prefer(kit::MakeColumn(body, "Picture column", kit::kSpacing), 200, -1);
  engine::Image* picture = MakePictureFrame(pictureColumn, "Picture frame", {0, 0}, {0, 0});
  kit::Prefer(picture->gameObject()->parent(), -1, 200);
  engine::Button* pickPicture =
      Row(kit::MakeButton(pictureColumn, "Change picture", PackText("changePicture"), ButtonStyle::Quiet));
  engine::TextLabel* toastText = nullptr;
  // The toast's place is kept while it is hidden, so nothing moves when it shows.
  GameObject* toastArea = kit::Prefer(GameObject::Create("Toast area", pictureColumn), -1, 64);
  GameObject* toast = ToastAt(toastArea, {0, 0}, {0, 0}, &toastText);
  ui::Rect(toast)->Stretch();
  GameObject* wordsColumn = kit::Flex(kit::MakeColumn(body, "Words column", kit::kSpacing), 1, 1);
  HeadingIn(wordsColumn, "Words heading", PackText("categoryWordsHeading"));
  List words = FlexRowList(wordsColumn, "Category words", 40);
  engine::Button* remove =
      Row(kit::MakeButton(wordsColumn, "Remove word", PackText("removeWordButton"), ButtonStyle::Quiet));

  const LetterWordsCard letterCard = BuildLetterWordsCard(row, PackText("addToCategoryButton"));
  engine::TextDropdown* letters = letterCard.letters;
  const List& letterWords = letterCard.words;
  engine::Button* add = letterCard.add;
  Confirm confirm = MakeConfirm(panel, PackText("deleteCategoryQuestion"));
  made.categoryDeleteYes = confirm.yes;

  editor->newCategoryPopupPrefab = NewCategoryPopupTemplate();
  editor->categoryRowPrefab = CategoryRowTemplate();
  editor->categoryList = categories.rows;
  editor->categoryListContent = categories.content;
  editor->categoryToggleGroup = categories.group;
  editor->pictureImage = picture;
  editor->categoryWordList = words.rows;
  editor->categoryWordListContent = words.content;
  editor->categoryWordToggleGroup = words.group;
  WireWordLinkEditor(editor, {name, confirm, letters, letterWords, add, remove, toast, toastText});

  OnClick(confirm.yes, editor, [editor] { editor->DeleteCategory(); });
  OnClick(pickPicture, editor, [editor] { editor->ChoosePicture(); });
  editor_common::MakeInteractableWhile(pickPicture, [editor = engine::Ref<CategoryEditorScreen>(editor)] {
    return editor.Get() && editor->currentCategory != nullptr;
  });
  OnClick(add, editor, [editor] { editor->AddWordToCategory(); });
  OnClick(remove, editor, [editor] { editor->RemoveWordFromCategory(); });
  OnClick(made.newCategoryButton, editor, [editor] { editor->OpenNewCategoryPopup(); });
}

// ---- the media-item editor ----

void BuildMediaItemPanel(GameObject* panel, EditorScreens& made) {
  auto* editor = panel->AddComponent<MediaItemEditorScreen>();
  made.mediaItemEditor = editor;

  GameObject* row = kit::MakeRow(panel, "Media item cards", kit::kGap, {kit::kMargin, kit::kMargin, kTop, 16});
  // The item: its choice and the new button, its name row, then its video beside its linked words.
  GameObject* l = kit::Flex(CardColumn(row, "Media item", {24, 24, 12, 20}), 1, 1, 500, 0);
  HeadingIn(l, "Heading", PackText("mediaItemHeading"));
  GameObject* choice = kit::Prefer(kit::MakeRow(l, "Item row", kit::kSpacing), -1, kControl);
  engine::TextDropdown* items = ui::MakeDropdown(choice, "Item");
  kit::Flex(items->gameObject(), 1, 0, 200, kControl);
  kit::LayoutOf(items->gameObject())->preferredWidth = 380;
  made.newMediaItemButton =
      kit::MakeButton(choice, "New media item", PackText("newMediaItemButton"), ButtonStyle::Primary);
  kit::Prefer(made.newMediaItemButton->gameObject(), 232, kControl);
  NameRow name = MakeNameRowIn(l, 380, PackText("chooseMediaItemHint"));
  GameObject* body = kit::Flex(kit::MakeRow(l, "Video and words", kit::kGap), 0, 1);
  GameObject* videoColumn = kit::Flex(kit::MakeColumn(body, "Video column", kit::kSpacing), 3, 1);
  VideoPanel* video = MakeVideoFrame(videoColumn, "Video frame", {0, 0}, {0, 0});
  kit::Flex(video->gameObject()->parent(), 0, 1, 0, 120);
  GameObject* videoButtons = kit::Prefer(GameObject::Create("Video buttons", videoColumn), -1, kControl);
  engine::Button* pickVideo =
      kit::MakeButton(videoButtons, "Change video", PackText("changeVideo"), ButtonStyle::Quiet);
  Fix(pickVideo->gameObject(), {0, 0}, {232, kControl});
  engine::TextLabel* toastText = nullptr;
  // The toast's place is kept while it is hidden, so nothing moves when it shows.
  GameObject* toastArea = kit::Prefer(GameObject::Create("Toast area", videoColumn), -1, 52);
  GameObject* toast = ToastAt(toastArea, {0, 0}, {0, 0}, &toastText);
  ui::Rect(toast)->Stretch();
  GameObject* linkedColumn = kit::Flex(kit::MakeColumn(body, "Linked column", kit::kSpacing), 2, 1, 220, 0);
  HeadingIn(linkedColumn, "Words heading", PackText("linkedWordsHeading"));
  List linked = FlexRowList(linkedColumn, "Linked words", 40);
  engine::Button* remove =
      Row(kit::MakeButton(linkedColumn, "Remove word", PackText("unlinkWordButton"), ButtonStyle::Quiet));

  const LetterWordsCard letterCard = BuildLetterWordsCard(row, PackText("linkWordButton"));
  engine::TextDropdown* letters = letterCard.letters;
  const List& letterWords = letterCard.words;
  engine::Button* add = letterCard.add;
  Confirm confirm = MakeConfirm(panel, PackText("deleteMediaItemQuestion"));
  made.mediaItemDeleteYes = confirm.yes;

  editor->itemDropdown = items;
  editor->newMediaItemPopupPrefab = NewMediaItemPopupTemplate();
  editor->videoPanel = video;
  editor->linkedWordScrollRect = linked.scroll;
  editor->linkedWordList = linked.rows;
  editor->linkedWordListContent = linked.content;
  editor->linkedWordToggleGroup = linked.group;
  WireWordLinkEditor(editor, {name, confirm, letters, letterWords, add, remove, toast, toastText});

  OnClick(confirm.yes, editor, [editor] { editor->DeleteItem(); });
  OnClick(pickVideo, editor, [editor] { editor->ChooseVideo(); });
  editor_common::MakeInteractableWhile(pickVideo, [editor = engine::Ref<MediaItemEditorScreen>(editor)] {
    return editor.Get() && editor->currentItem != nullptr;
  });
  OnClick(add, editor, [editor] { editor->AddWordToItem(); });
  OnClick(remove, editor, [editor] { editor->UnlinkSelectedWord(); });
  OnClick(made.newMediaItemButton, editor, [editor] { editor->OpenNewItemPopup(); });
}

// ---- the word chooser of the new-category and new-media-item pop-ups ----

struct ChooserParts {
  engine::Button* save = nullptr;
  engine::Button* cancel = nullptr;
  engine::Button* add = nullptr;
  engine::Button* remove = nullptr;
  // Under the name field: the save row at the foot, and above it what the caller adds (the pick
  // button, then the preview: the column lays its children out last first, so the preview comes
  // out on top and the pick button just above the save row).
  GameObject* media = nullptr;
};

// The chooser's card (1000 x 610) is a row of three columns under the title: the name field, the
// letter's words with the add button, and the chosen words with the remove button. What lies
// under the name field (preview, pick button, save and cancel) follows the lists in focus order,
// so it is a column of its own over the first one, stretched to the card's foot.
constexpr float kChooserTop = 64.0f;
constexpr float kChooserBottom = 28.0f;
constexpr float kChooserSide = 32.0f;
constexpr float kChooserNameWidth = 360.0f;
constexpr float kChooserNameTop = kChooserTop + 8.0f;
constexpr float kChooserMediaTop = kChooserNameTop + kControl + 30.0f;

ChooserParts BuildChooser(GameObject* card, PopupWordChooser* chooser, const char* namePlaceholderKey) {
  ChooserParts parts;
  GameObject* body = kit::MakeRow(card, "Body", 28, {kChooserSide, kChooserSide, kChooserTop, kChooserBottom});
  ui::Rect(body)->Stretch();
  GameObject* nameColumn =
      kit::MakeColumn(body, "Name column", kit::kSpacing, {0, 0, kChooserNameTop - kChooserTop, 0});
  kit::Prefer(nameColumn, kChooserNameWidth, -1);
  engine::TextInputField* name = Row(Keyed(ui::MakeInputField(nameColumn, "Name", ""), namePlaceholderKey));
  GameObject* letterColumn = kit::Prefer(kit::MakeColumn(body, "Letter column"), 260, -1);
  HeadingIn(letterColumn, "Letter heading", PackText("letterWordsHeading"));
  engine::TextDropdown* letters = Row(ui::MakeDropdown(letterColumn, "Letter"));
  List results = FlexList(letterColumn, "Results");
  parts.add = Row(kit::MakeButton(letterColumn, "Add word", PackText("addButton"), ButtonStyle::Primary));
  GameObject* chosenColumn = kit::Flex(kit::MakeColumn(body, "Chosen column"), 1, 1);
  HeadingIn(chosenColumn, "Chosen heading", PackText("chosenWordsHeading"));
  List chips = FlexList(chosenColumn, "Chosen");
  parts.remove = Row(kit::MakeButton(chosenColumn, "Remove word", PackText("removeButton"), ButtonStyle::Quiet));

  parts.media = kit::Overlay(kit::MakeColumn(card, "Media column"));
  parts.media->GetComponent<engine::VerticalLayoutGroup>()->reverseArrangement = true;
  Fix(parts.media, {kChooserSide, kChooserMediaTop}, {kChooserNameWidth, 0});
  kit::GrowDown(parts.media, kChooserBottom);
  GameObject* foot = kit::Prefer(kit::MakeRow(parts.media, "Foot"), -1, kControl);
  parts.save = kit::MakeButton(foot, "Save", PackText("saveButton"), ButtonStyle::Primary);
  kit::Prefer(parts.save->gameObject(), 170, kControl);
  parts.cancel = kit::MakeButton(foot, "Cancel", PackText("cancelButton"), ButtonStyle::Quiet);
  kit::Prefer(parts.cancel->gameObject(), 170, kControl);
  parts.add->gameObject()->SetActive(false);
  parts.remove->gameObject()->SetActive(false);
  parts.save->SetInteractable(false);
  chooser->nameInput = name;
  chooser->wordRowPrefab = WordRowTemplate();
  chooser->chipContainer = chips.content;
  chooser->chipGroup = chips.group;
  chooser->letterDropdown = letters;
  chooser->resultContainer = results.content;
  chooser->resultGroup = results.group;
  chooser->addButton = parts.add;
  chooser->removeButton = parts.remove;
  chooser->saveButton = parts.save;
  OnClick(parts.add, chooser, [chooser] { chooser->AddChosenWord(); });
  OnClick(parts.remove, chooser, [chooser] { chooser->RemoveChosenWord(); });
  return parts;
}

// The preview's frame takes the media column's height left by its pick button and the save row.
GameObject* FlexPreview(GameObject* frame) { return kit::Flex(frame, 0, 1, 0, 80); }

// The hidden message of a failed save, over the foot of the preview (made after it, so drawn on
// top): its bottom edge where the preview's is, above the pick button and the save row.
void AddSaveFailedMessage(GameObject* media, PopupWordChooser* chooser) {
  constexpr float kHeight = 60.0f;
  engine::TextLabel* text = nullptr;
  GameObject* toast = kit::Overlay(ToastAt(media, {0, 0}, {kChooserNameWidth, kHeight}, &text));
  kit::FromFoot(toast, 2 * (kControl + kit::kSpacing) + kHeight);
  chooser->messagePanel = toast;
  chooser->messageText = text;
}

}  // namespace

engine::Template<NewWordPopup> NewWordPopupTemplate() {
  return [](GameObject* parent) {
    GameObject* card = nullptr;
    GameObject* layer = TitledPopupLayer(parent, "New word pop-up", PackText("newWordTitle"), {900, 560}, &card);
    auto* popup = layer->AddComponent<NewWordPopup>();
    // Under the title: the word's field, the three media columns that take the card's height, and
    // the foot row (what save still needs, then save and cancel); the toast lies over the foot's
    // start, drawn over the missing line.
    GameObject* body = kit::MakeColumn(card, "Body", kit::kSpacing, {32, 32, 72, 28});
    ui::Rect(body)->Stretch();
    GameObject* wordRow = kit::Prefer(kit::MakeRow(body, "Word row"), -1, kControl);
    engine::TextInputField* input = Keyed(ui::MakeInputField(wordRow, "Word", ""), PackText("newWordHint"));
    kit::Prefer(input->gameObject(), 400, kControl);
    GameObject* media = kit::Flex(kit::MakeRow(body, "Media", kit::kGap), 0, 1);
    engine::Image* picture = nullptr;
    VideoPanel* video = nullptr;
    VideoPanel* second = nullptr;
    engine::Button* pickPicture = nullptr;
    engine::Button* pickVideo = nullptr;
    engine::Button* pickSecond = nullptr;
    {
      GameObject* column = kit::Prefer(kit::MakeColumn(media, "Picture column"), 240, -1);
      HeadingIn(column, "Picture heading", PackText("pictureHeading"));
      picture = MakePictureFrame(column, "Picture frame", {0, 0}, {0, 0});
      kit::Flex(picture->gameObject()->parent(), 0, 1);
      pickPicture = Row(kit::MakeButton(column, "Choose picture", PackText("choosePicture"), ButtonStyle::Quiet));
    }
    {
      GameObject* column = kit::Prefer(kit::MakeColumn(media, "Video column"), 280, -1);
      HeadingIn(column, "Video heading", PackText("firstVideoHeading"));
      video = MakeVideoFrame(column, "Video frame", {0, 0}, {0, 0});
      kit::Flex(video->gameObject()->parent(), 0, 1);
      pickVideo = Row(kit::MakeButton(column, "Choose video", PackText("chooseVideo"), ButtonStyle::Quiet));
    }
    {
      GameObject* column = kit::Flex(kit::MakeColumn(media, "Second video column"), 1, 1);
      HeadingIn(column, "Second video heading", PackText("optionalSecondVideoHeading"));
      second = MakeVideoFrame(column, "Second video frame", {0, 0}, {0, 0});
      kit::Flex(second->gameObject()->parent(), 0, 1);
      pickSecond =
          Row(kit::MakeButton(column, "Choose second video", PackText("chooseSecondVideo"), ButtonStyle::Quiet));
    }
    GameObject* foot = kit::Prefer(kit::MakeRow(body, "Foot"), -1, kControl);
    engine::TextLabel* missing = kit::MakeCaption(foot, "Still missing", "", ui::theme().smallSize,
                                                  engine::TextAnchor::MiddleLeft, ui::theme().mutedText);
    kit::Flex(missing->gameObject(), 1, 0);
    engine::Button* save = kit::MakeButton(foot, "Save", PackText("saveButton"), ButtonStyle::Primary);
    kit::Prefer(save->gameObject(), 170, kControl);
    engine::Button* cancel = kit::MakeButton(foot, "Cancel", PackText("cancelButton"), ButtonStyle::Quiet);
    kit::Prefer(cancel->gameObject(), 170, kControl);
    save->SetInteractable(false);
    engine::TextLabel* toastText = nullptr;
    GameObject* toast = kit::Overlay(ToastAt(foot, {0, -4}, {460, 52}, &toastText));

    popup->wordInput = input;
    popup->picturePreview = picture;
    popup->videoPreview = video;
    popup->secondVideoPreview = second;
    popup->toastPanel = toast;
    popup->toastText = toastText;
    popup->saveButton = save;
    popup->missingLabel = missing;
    OnClick(pickPicture, popup, [popup] { popup->ChoosePicture(); });
    OnClick(pickVideo, popup, [popup] { popup->ChooseVideo(); });
    OnClick(pickSecond, popup, [popup] { popup->ChooseSecondVideo(); });
    OnClick(save, popup, [popup] { popup->Save(); });
    OnClick(cancel, popup, [popup] { popup->Cancel(); });
    CloseOnEscape(layer, cancel);
    return popup;
  };
}

engine::Template<NewCategoryPopup> NewCategoryPopupTemplate() {
  return [](GameObject* parent) {
    GameObject* card = nullptr;
    GameObject* layer =
        TitledPopupLayer(parent, "New category pop-up", PackText("newCategoryTitle"), {1000, 610}, &card);
    auto* popup = layer->AddComponent<NewCategoryPopup>();
    ChooserParts parts = BuildChooser(card, popup, PackText("categoryNameHint"));
    engine::Button* pick =
        Row(kit::MakeButton(parts.media, "Choose picture", PackText("choosePicture"), ButtonStyle::Quiet));
    engine::Image* picture = MakePictureFrame(parts.media, "Picture frame", {0, 0}, {0, 0});
    FlexPreview(picture->gameObject()->parent());
    popup->picturePreview = picture;
    AddSaveFailedMessage(parts.media, popup);
    OnClick(pick, popup, [popup] { popup->ChoosePicture(); });
    OnClick(parts.save, popup, [popup] { popup->Save(); });
    OnClick(parts.cancel, popup, [popup] { popup->Cancel(); });
    CloseOnEscape(layer, parts.cancel);
    return popup;
  };
}

engine::Template<NewMediaItemPopup> NewMediaItemPopupTemplate() {
  return [](GameObject* parent) {
    GameObject* card = nullptr;
    GameObject* layer =
        TitledPopupLayer(parent, "New media-item pop-up", PackText("newMediaItemTitle"), {1000, 610}, &card);
    auto* popup = layer->AddComponent<NewMediaItemPopup>();
    ChooserParts parts = BuildChooser(card, popup, PackText("mediaItemNameHint"));
    engine::Button* pick =
        Row(kit::MakeButton(parts.media, "Choose video", PackText("chooseVideo"), ButtonStyle::Quiet));
    VideoPanel* video = MakeVideoFrame(parts.media, "Video frame", {0, 0}, {0, 0});
    FlexPreview(video->gameObject()->parent());
    popup->videoPreview = video;
    AddSaveFailedMessage(parts.media, popup);
    OnClick(pick, popup, [popup] { popup->ChooseVideo(); });
    OnClick(parts.save, popup, [popup] { popup->Save(); });
    OnClick(parts.cancel, popup, [popup] { popup->Cancel(); });
    CloseOnEscape(layer, parts.cancel);
    return popup;
  };
}

EditorScreens BuildEditorScreens(GameObject* page) {
  EditorScreens made;
  made.root = GameObject::Create("Editors", page);
  ui::Rect(made.root)->Stretch();

  const std::array<const char*, 3> names = {"Words", "Categories", "Media items"};
  const std::array<const char*, 3> keys = {PackText("editorWords"), PackText("editorCategories"),
                                           PackText("editorMediaItems")};
  std::vector<kit::SegmentSpec> specs;
  for (std::size_t i = 0; i < names.size(); ++i) specs.push_back({std::string("Segment ") + names[i], keys[i], 160.0f});
  const kit::SegmentedControl segments = kit::MakeSegmentedControl(made.root, "Editor segments", specs);
  Fix(segments.row, {24, 8}, {600, 44});
  for (std::size_t i = 0; i < names.size(); ++i) {
    GameObject* panel = GameObject::Create(std::string(names[i]) + " editor", made.root);
    ui::Rect(panel)->Stretch();
    made.tabs.push_back(segments.segments[i]);
    made.panels.push_back(panel);
  }
  BuildWordPanel(made.panels[0], made);
  BuildCategoryPanel(made.panels[1], made);
  BuildMediaItemPanel(made.panels[2], made);
  // A word deleted in the word editor leaves the word lists of the other two.
  WordEditor* words = made.wordEditor;
  for (WordLinkEditor* editor :
       {static_cast<WordLinkEditor*>(made.categoryEditor), static_cast<WordLinkEditor*>(made.mediaItemEditor)}) {
    words->wordDeleted.AddListener(editor, [editor](const WordPtr& word) { editor->OnWordDeleted(word); });
  }

  for (std::size_t i = 0; i < made.tabs.size(); ++i) {
    GameObject* panel = made.panels[i];
    made.tabs[i]->SetIsOnWithoutNotify(i == 0);
    panel->SetActive(i == 0);
    made.tabs[i]->onValueChanged.AddListener(panel, [panel](bool on) { panel->SetActive(on); });
  }
  return made;
}

}  // namespace wp
