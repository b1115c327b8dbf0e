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

// The editors fill a page below the pack scene's tab bar.
constexpr float kPageHeight = 736.0f;
constexpr float kTop = 64.0f;  // below the segment row
constexpr float kCardHeight = kPageHeight - kTop - 16.0f;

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
  engine::VirtualList* rows = nullptr;  // set by MakeRowList only
};

List MakeList(GameObject* parent, const std::string& name, Vector2 position, Vector2 size) {
  engine::Image* back = ui::MakePanel(parent, name, {0, 0}, {0, 0}, ui::theme().surface);
  back->cornerRadius = ui::theme().radius;
  back->outlineWidth = 1;
  back->outlineColor = ui::theme().border;
  Fix(back->gameObject(), position, size);
  GameObject* inner = GameObject::Create("Inner", back->gameObject());
  ui::Rect(inner)->Stretch(6, 6, 6, 6);
  List list;
  list.frame = back->gameObject();
  list.scroll = ui::MakeScrollView(inner, "Scroll");
  list.content = list.scroll->content->gameObject();
  if (auto* layout = list.content->GetComponent<engine::VerticalLayoutGroup>()) layout->spacing = 4;
  list.group = list.content->AddComponent<engine::ToggleGroup>();
  return list;
}

// The same frame around a scrolling list that makes rows only for the records in view.
List MakeRowList(GameObject* parent, const std::string& name, Vector2 position, Vector2 size, float rowHeight) {
  engine::Image* back = ui::MakePanel(parent, name, {0, 0}, {0, 0}, ui::theme().surface);
  back->cornerRadius = ui::theme().radius;
  back->outlineWidth = 1;
  back->outlineColor = ui::theme().border;
  Fix(back->gameObject(), position, size);
  GameObject* inner = GameObject::Create("Inner", back->gameObject());
  ui::Rect(inner)->Stretch(6, 6, 6, 6);
  List list;
  list.frame = back->gameObject();
  list.rows = ui::MakeVirtualList(inner, "Scroll", rowHeight);
  list.rows->spacing = 4;
  list.scroll = list.rows->scrollRect.Get();
  list.content = list.scroll->content->gameObject();
  list.group = list.rows->group();
  return list;
}

// A picture frame at a fixed rectangle; the image inside keeps its aspect.
engine::Image* MakePictureFrame(GameObject* parent, const std::string& name, Vector2 position, Vector2 size) {
  engine::Image* frame = kit::MakeCard(parent, name, position, size, kit::CardStyle::Surface);
  engine::Image* image = ui::MakeImage(frame->gameObject(), "Picture", nullptr, {size.x - 24, size.y - 24});
  image->preserveAspect = true;
  image->raycastTarget = false;
  return image;
}

VideoPanel* MakeVideoFrame(GameObject* parent, const std::string& name, Vector2 position, Vector2 size) {
  engine::Image* frame = kit::MakeCard(parent, name, position, size, kit::CardStyle::Screen);
  return kit::MakeVideoPanel(frame->gameObject(), "Video");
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
  const Vector2 size{460, 150};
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

  engine::Image* left = kit::MakeCard(panel, "Words", {24, kTop}, {340, kCardHeight});
  kit::GrowDown(left->gameObject(), 16);
  GameObject* l = left->gameObject();
  Keyed(Caption(l, "Heading", "", {20, 12}, {300, 28}), PackText("letterHeading"));
  engine::TextDropdown* letters = ui::MakeDropdown(l, "Letter");
  Fix(letters->gameObject(), {20, 42}, {300, 44});
  List words = MakeRowList(l, "Word list", {20, 100}, {300, kCardHeight - 100 - 76}, 40);
  kit::GrowDown(words.frame, 76);
  made.newWordButton =
      ButtonAt(l, "New word", PackText("newWordButton"), ButtonStyle::Primary, {20, kCardHeight - 64}, {300, 44});
  kit::PinToBottom(made.newWordButton->gameObject(), 20);

  engine::Image* right = kit::MakeCard(panel, "Word", {380, kTop}, {876, kCardHeight});
  kit::GrowDown(right->gameObject(), 16);
  GameObject* r = right->gameObject();
  Keyed(Caption(r, "Heading", "", {24, 12}, {300, 28}), PackText("wordHeading"));
  NameRow name = MakeNameRow(r, {24, 42}, 380, PackText("chooseWordHint"));
  Keyed(Caption(r, "Picture heading", "", {24, 104}, {260, 28}), PackText("pictureHeading"));
  engine::Image* picture = MakePictureFrame(r, "Picture frame", {24, 134}, {260, 260});
  engine::Button* pickPicture =
      ButtonAt(r, "Change picture", PackText("changePicture"), ButtonStyle::Quiet, {24, 406}, {260, 44});
  Keyed(Caption(r, "Video heading", "", {300, 104}, {268, 28}), PackText("firstVideoHeading"));
  VideoPanel* video = MakeVideoFrame(r, "Video frame", {300, 134}, {268, 200});
  engine::Button* pickVideo =
      ButtonAt(r, "Change video", PackText("changeVideo"), ButtonStyle::Quiet, {300, 346}, {268, 44});
  Keyed(Caption(r, "Second video heading", "", {584, 104}, {268, 28}), PackText("secondVideoHeading"));
  VideoPanel* second = MakeVideoFrame(r, "Second video frame", {584, 134}, {268, 200});
  engine::Button* pickSecond =
      ButtonAt(r, "Change second video", PackText("changeSecondVideo"), ButtonStyle::Quiet, {584, 346}, {268, 44});
  engine::TextLabel* toastText = nullptr;
  GameObject* toast = ToastAt(r, {238, kCardHeight - 76}, {400, 52}, &toastText);
  kit::PinToBottom(toast, 24);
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
  OnClick(c.name.save, editor, [editor] { editor->SaveName(); });
  OnClick(c.name.cancel, editor, [editor] { editor->CancelEdit(); });
  OnClick(c.name.remove, editor, [editor] { editor->ShowDeleteConfirm(true); });
  OnClick(c.confirm.no, editor, [editor] { editor->ShowDeleteConfirm(false); });
}

// ---- the category editor ----

void BuildCategoryPanel(GameObject* panel, EditorScreens& made) {
  auto* editor = panel->AddComponent<CategoryEditorScreen>();
  made.categoryEditor = editor;

  engine::Image* left = kit::MakeCard(panel, "Categories", {24, kTop}, {300, kCardHeight});
  kit::GrowDown(left->gameObject(), 16);
  GameObject* l = left->gameObject();
  Keyed(Caption(l, "Heading", "", {20, 12}, {260, 28}), PackText("categoriesHeading"));
  List categories = MakeList(l, "Category list", {20, 42}, {260, kCardHeight - 42 - 76});
  kit::GrowDown(categories.frame, 76);
  made.newCategoryButton = ButtonAt(l, "New category", PackText("newCategoryButton"), ButtonStyle::Primary,
                                    {20, kCardHeight - 64}, {260, 44});
  kit::PinToBottom(made.newCategoryButton->gameObject(), 20);

  engine::Image* middle = kit::MakeCard(panel, "Category", {340, kTop}, {540, kCardHeight});
  kit::GrowDown(middle->gameObject(), 16);
  GameObject* m = middle->gameObject();
  Keyed(Caption(m, "Heading", "", {24, 12}, {300, 28}), PackText("categoryHeading"));
  NameRow name = MakeNameRow(m, {24, 42}, 248, PackText("chooseCategoryHint"));
  engine::Image* picture = MakePictureFrame(m, "Picture frame", {24, 104}, {200, 200});
  engine::Button* pickPicture =
      ButtonAt(m, "Change picture", PackText("changePicture"), ButtonStyle::Quiet, {24, 316}, {200, 44});
  Keyed(Caption(m, "Words heading", "", {240, 104}, {276, 28}), PackText("categoryWordsHeading"));
  List words = MakeRowList(m, "Category words", {240, 134}, {276, kCardHeight - 134 - 76}, 40);
  kit::GrowDown(words.frame, 76);
  engine::Button* remove =
      ButtonAt(m, "Remove word", PackText("removeWordButton"), ButtonStyle::Quiet, {240, kCardHeight - 64}, {276, 44});
  kit::PinToBottom(remove->gameObject(), 20);
  engine::TextLabel* toastText = nullptr;
  GameObject* toast = ToastAt(m, {24, kCardHeight - 140}, {200, 64}, &toastText);
  kit::PinToBottom(toast, 76);

  engine::Image* right = kit::MakeCard(panel, "Letter words", {896, kTop}, {360, kCardHeight});
  kit::GrowDown(right->gameObject(), 16);
  GameObject* r = right->gameObject();
  Keyed(Caption(r, "Heading", "", {20, 12}, {320, 28}), PackText("letterWordsHeading"));
  engine::TextDropdown* letters = ui::MakeDropdown(r, "Letter");
  Fix(letters->gameObject(), {20, 42}, {320, 44});
  List letterWords = MakeRowList(r, "Letter word list", {20, 100}, {320, kCardHeight - 100 - 76}, 40);
  kit::GrowDown(letterWords.frame, 76);
  engine::Button* add =
      ButtonAt(r, "Add word", PackText("addToCategoryButton"), ButtonStyle::Primary, {20, kCardHeight - 64}, {320, 44});
  kit::PinToBottom(add->gameObject(), 20);
  Confirm confirm = MakeConfirm(panel, PackText("deleteCategoryQuestion"));
  made.categoryDeleteYes = confirm.yes;

  editor->newCategoryPopupPrefab = NewCategoryPopupTemplate();
  editor->categoryRowPrefab = CategoryRowTemplate();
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

  engine::Image* left = kit::MakeCard(panel, "Media item", {24, kTop}, {856, kCardHeight});
  kit::GrowDown(left->gameObject(), 16);
  GameObject* l = left->gameObject();
  Keyed(Caption(l, "Heading", "", {24, 12}, {300, 28}), PackText("mediaItemHeading"));
  engine::TextDropdown* items = ui::MakeDropdown(l, "Item");
  Fix(items->gameObject(), {24, 42}, {380, 44});
  made.newMediaItemButton =
      ButtonAt(l, "New media item", PackText("newMediaItemButton"), ButtonStyle::Primary, {416, 42}, {232, 44});
  NameRow name = MakeNameRow(l, {24, 100}, 380, PackText("chooseMediaItemHint"));
  VideoPanel* video = MakeVideoFrame(l, "Video frame", {24, 162}, {480, 300});
  engine::Button* pickVideo =
      ButtonAt(l, "Change video", PackText("changeVideo"), ButtonStyle::Quiet, {24, 474}, {232, 44});
  Keyed(Caption(l, "Words heading", "", {520, 162}, {312, 28}), PackText("linkedWordsHeading"));
  List linked = MakeRowList(l, "Linked words", {520, 192}, {312, kCardHeight - 192 - 76}, 40);
  kit::GrowDown(linked.frame, 76);
  engine::Button* remove =
      ButtonAt(l, "Remove word", PackText("unlinkWordButton"), ButtonStyle::Quiet, {520, kCardHeight - 64}, {312, 44});
  kit::PinToBottom(remove->gameObject(), 20);
  engine::TextLabel* toastText = nullptr;
  GameObject* toast = ToastAt(l, {24, kCardHeight - 64}, {480, 52}, &toastText);
  kit::PinToBottom(toast, 12);

  engine::Image* right = kit::MakeCard(panel, "Letter words", {896, kTop}, {360, kCardHeight});
  kit::GrowDown(right->gameObject(), 16);
  GameObject* r = right->gameObject();
  Keyed(Caption(r, "Heading", "", {20, 12}, {320, 28}), PackText("letterWordsHeading"));
  engine::TextDropdown* letters = ui::MakeDropdown(r, "Letter");
  Fix(letters->gameObject(), {20, 42}, {320, 44});
  List letterWords = MakeRowList(r, "Letter word list", {20, 100}, {320, kCardHeight - 100 - 76}, 40);
  kit::GrowDown(letterWords.frame, 76);
  engine::Button* add =
      ButtonAt(r, "Add word", PackText("linkWordButton"), ButtonStyle::Primary, {20, kCardHeight - 64}, {320, 44});
  kit::PinToBottom(add->gameObject(), 20);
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
};

// Fills the chooser's fields inside card (1000 x 640); the preview sits at (32, 136) and its
// pick button below it, made by the caller.
ChooserParts BuildChooser(GameObject* card, PopupWordChooser* chooser, const char* namePlaceholderKey) {
  ChooserParts parts;
  engine::TextInputField* name = Keyed(ui::MakeInputField(card, "Name", ""), namePlaceholderKey);
  Fix(name->gameObject(), {32, 72}, {360, 44});
  Keyed(Caption(card, "Letter heading", "", {420, 64}, {260, 24}), PackText("letterWordsHeading"));
  engine::TextDropdown* letters = ui::MakeDropdown(card, "Letter");
  Fix(letters->gameObject(), {420, 90}, {260, 44});
  List results = MakeList(card, "Results", {420, 146}, {260, 380});
  parts.add = ButtonAt(card, "Add word", PackText("addButton"), ButtonStyle::Primary, {420, 538}, {260, 44});
  Keyed(Caption(card, "Chosen heading", "", {708, 64}, {260, 24}), PackText("chosenWordsHeading"));
  List chips = MakeList(card, "Chosen", {708, 90}, {260, 436});
  parts.remove = ButtonAt(card, "Remove word", PackText("removeButton"), ButtonStyle::Quiet, {708, 538}, {260, 44});
  parts.save = ButtonAt(card, "Save", PackText("saveButton"), ButtonStyle::Primary, {32, 538}, {170, 44});
  parts.cancel = ButtonAt(card, "Cancel", PackText("cancelButton"), ButtonStyle::Quiet, {214, 538}, {170, 44});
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

// The hidden message of a failed save, over the foot of the preview (made after it, so drawn on
// top).
void AddSaveFailedMessage(GameObject* card, PopupWordChooser* chooser) {
  engine::TextLabel* text = nullptr;
  chooser->messagePanel = ToastAt(card, {32, 406}, {360, 60}, &text);
  chooser->messageText = text;
}

}  // namespace

engine::Template<NewWordPopup> NewWordPopupTemplate() {
  return [](GameObject* parent) {
    GameObject* card = nullptr;
    GameObject* layer = TitledPopupLayer(parent, "New word pop-up", PackText("newWordTitle"), {900, 560}, &card);
    auto* popup = layer->AddComponent<NewWordPopup>();
    engine::TextInputField* input = Keyed(ui::MakeInputField(card, "Word", ""), PackText("newWordHint"));
    Fix(input->gameObject(), {32, 72}, {400, 44});
    Keyed(Caption(card, "Picture heading", "", {32, 130}, {240, 24}), PackText("pictureHeading"));
    engine::Image* picture = MakePictureFrame(card, "Picture frame", {32, 156}, {240, 240});
    engine::Button* pickPicture =
        ButtonAt(card, "Choose picture", PackText("choosePicture"), ButtonStyle::Quiet, {32, 408}, {240, 44});
    Keyed(Caption(card, "Video heading", "", {288, 130}, {280, 24}), PackText("firstVideoHeading"));
    VideoPanel* video = MakeVideoFrame(card, "Video frame", {288, 156}, {280, 240});
    engine::Button* pickVideo =
        ButtonAt(card, "Choose video", PackText("chooseVideo"), ButtonStyle::Quiet, {288, 408}, {280, 44});
    Keyed(Caption(card, "Second video heading", "", {584, 130}, {284, 24}), PackText("optionalSecondVideoHeading"));
    VideoPanel* second = MakeVideoFrame(card, "Second video frame", {584, 156}, {284, 240});
    engine::Button* pickSecond =
        ButtonAt(card, "Choose second video", PackText("chooseSecondVideo"), ButtonStyle::Quiet, {584, 408}, {284, 44});
    engine::Button* save = ButtonAt(card, "Save", PackText("saveButton"), ButtonStyle::Primary, {516, 488}, {170, 44});
    engine::Button* cancel =
        ButtonAt(card, "Cancel", PackText("cancelButton"), ButtonStyle::Quiet, {698, 488}, {170, 44});
    save->SetInteractable(false);
    // What save still needs, where the toast shows (the toast draws over it).
    engine::TextLabel* missing = Caption(card, "Still missing", "", {32, 498}, {470, 24});
    engine::TextLabel* toastText = nullptr;
    GameObject* toast = ToastAt(card, {32, 484}, {460, 52}, &toastText);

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
    engine::Image* picture = MakePictureFrame(card, "Picture frame", {32, 146}, {360, 320});
    engine::Button* pick =
        ButtonAt(card, "Choose picture", PackText("choosePicture"), ButtonStyle::Quiet, {32, 478}, {360, 44});
    popup->picturePreview = picture;
    AddSaveFailedMessage(card, popup);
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
    VideoPanel* video = MakeVideoFrame(card, "Video frame", {32, 146}, {360, 320});
    engine::Button* pick =
        ButtonAt(card, "Choose video", PackText("chooseVideo"), ButtonStyle::Quiet, {32, 478}, {360, 44});
    popup->videoPreview = video;
    AddSaveFailedMessage(card, popup);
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
