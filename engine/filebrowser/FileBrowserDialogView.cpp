// The dialog's widgets: the frame built once, the quick links, and the entry rows that the list
// binds to the entries in view.

#include <cstdlib>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/filebrowser/FileBrowserDialog.h"
#include "engine/io/Files.h"
#include "engine/ui/Builders.h"
#include "engine/ui/KeyboardNavigation.h"

namespace engine {
namespace {

// Enter on a focused entry row chooses it as the load button would (after the row's own click,
// which the same key raises first).
class EntryChooser : public Behaviour, public ISubmitHandler {
 public:
  Ref<FileBrowserDialog> dialog;
  std::size_t index = 0;
  void OnSubmit() override {
    if (FileBrowserDialog* d = dialog.Get()) d->ChooseEntry(index);
  }
};

// Above every screen; the drop-down's list opens inside this canvas, so it is on top as well.
constexpr int kDialogSortOrder = 1000;
constexpr Vector2 kDialogSize{900, 620};
constexpr float kRowHeight = 34.0f;

// The size an object asks of the group it sits in (a negative value: that axis left as it was) and
// its share of the room left over. Returns the object.
GameObject* Ask(GameObject* object, Vector2 preferred, Vector2 flexible = {0, 0}) {
  auto* e = object->GetComponent<LayoutElement>();
  if (!e) e = object->AddComponent<LayoutElement>();
  if (preferred.x >= 0) e->preferredWidth = preferred.x;
  if (preferred.y >= 0) e->preferredHeight = preferred.y;
  e->flexibleWidth = flexible.x;
  e->flexibleHeight = flexible.y;
  // What takes a share of the room may also give it up, down to nothing; a long text is clipped.
  if (flexible.x > 0) e->minWidth = 0;
  if (flexible.y > 0) e->minHeight = 0;
  return object;
}

// A group of the dialog: a column spans the frame's width, a row is as tall as its tallest control.
template <typename Group>
GameObject* MakeGroup(GameObject* parent, const std::string& name, float spacing, RectOffset padding = {}) {
  GameObject* object = GameObject::Create(name, parent);
  ui::Rect(object);
  auto* group = object->AddComponent<Group>();
  group->spacing = spacing;
  group->padding = padding;
  return object;
}

Image* MakeBox(GameObject* parent, const std::string& name, Vector2 preferred, Vector2 flexible) {
  const ui::Theme& t = ui::theme();
  Image* box = ui::MakePanel(parent, name, {0, 0}, {0, 0}, t.surface);
  Ask(box->gameObject(), preferred, flexible);
  box->outlineWidth = 1.0f;
  box->outlineColor = t.border;
  return box;
}

// One row of a list: a flat button with a small marker and a left-aligned name.
Button* MakeRow(GameObject* parent, const std::string& name, const std::string& text, Color marker, bool selected) {
  const ui::Theme& t = ui::theme();
  Button* row = ui::MakeButton(parent, name, text);
  row->GetComponent<LayoutElement>()->preferredHeight = kRowHeight;
  auto* image = row->GetComponent<Image>();
  image->color = selected ? t.selection : t.surface;
  image->cornerRadius = 6.0f;
  if (auto* label = row->gameObject()->GetComponentInChildren<TextBase>(true)) {
    label->color = t.text;
    label->alignment = TextAnchor::MiddleLeft;
    label->fontSize = t.bodySize - 2.0f;
    label->fontStyle = selected ? FontStyle::Bold : FontStyle::Normal;
    ui::Rect(label->gameObject())->Stretch(36, 0, 8, 0);
  }
  auto* icon = GameObject::Create("Marker", row->gameObject());
  ui::Rect(icon)->Place({0, 0.5f}, {10, 0}, {18, 14});
  auto* mark = icon->AddComponent<Image>();
  mark->color = marker;
  mark->cornerRadius = 3.0f;
  mark->raycastTarget = false;
  return row;
}

}  // namespace

FileBrowserDialog* BuildFileBrowserDialog() {
  const ui::Theme& t = ui::theme();
  const DialogTexts& texts = FileBrowser::dialogTexts();
  Canvas* canvas = ui::MakeCanvas("File Dialog", {1280, 800}, kDialogSortOrder);
  // Never drawn so small that its smallest text falls under the theme's readable size: on a small
  // window the canvas spans fewer units and its pages reflow into them.
  canvas->minScaleFactor = ui::ReadableScale();
  GameObject* root = canvas->gameObject();
  // The dimmed backdrop takes every click meant for the screen below.
  if (GameObject* backdrop = root->GetChild(0))
    backdrop->GetComponent<Image>()->color = Color{0.08f, 0.12f, 0.18f, 0.45f};
  auto* dialog = root->AddComponent<FileBrowserDialog>();

  Image* frame = ui::MakePanel(root, "Dialog", {0.5f, 0.5f}, {0.5f, 0.5f}, t.panel);
  ui::Rect(frame->gameObject())->Place({0.5f, 0.5f}, {0, 0}, kDialogSize);
  frame->outlineWidth = 1.0f;
  frame->outlineColor = t.border;
  // The frame is a column: the title, the folder bar, the two lists that take the free height,
  // the status line and the foot. Drawing order, and so focus order, is the order built here.
  GameObject* f = MakeGroup<VerticalLayoutGroup>(frame->gameObject(), "Dialog column", 8, {24, 24, 16, 24});
  ui::Rect(f)->Stretch();

  TextLabel* title = ui::MakeLabel(f, "Title", "", 26.0f);
  Ask(title->gameObject(), {-1, 40});
  title->fontStyle = FontStyle::Bold;
  title->wrap = false;
  dialog->titleLabel = title;

  GameObject* bar = Ask(MakeGroup<HorizontalLayoutGroup>(f, "Folder bar", 12), {-1, t.controlHeight});
  Button* up = ui::MakeButton(bar, "Up", texts.upButton, ui::ButtonStyle::Quiet);
  Ask(up->gameObject(), {64, t.controlHeight});
  dialog->upButton = up;
  TextInputField* path = ui::MakeInputField(bar, "Path", texts.folderHint);
  Ask(path->gameObject(), {0, t.controlHeight}, {1, 0});
  dialog->pathField = path;

  GameObject* lists = Ask(MakeGroup<HorizontalLayoutGroup>(f, "Lists", 12), {-1, 0}, {0, 1});
  Image* places = MakeBox(lists, "Places", {180, 0}, {0, 0});
  TextLabel* placesTitle = ui::MakeLabel(places->gameObject(), "Header", texts.placesHeading, t.smallSize);
  ui::Rect(placesTitle->gameObject())->Place({0, 0}, {14, 8}, {150, 24});
  placesTitle->color = t.mutedText;
  placesTitle->fontStyle = FontStyle::Bold;
  auto* links = GameObject::Create("Links", places->gameObject());
  ui::Rect(links)->Stretch(6, 36, 6, 6);
  auto* linkGroup = links->AddComponent<VerticalLayoutGroup>();
  linkGroup->spacing = 4;
  dialog->quickLinkList = links;

  Image* listBox = MakeBox(lists, "Entries", {0, 0}, {1, 0});
  VirtualList* rows = ui::MakeVirtualList(listBox->gameObject(), "Entry List", kRowHeight);
  ui::Rect(rows->gameObject())->Stretch(4, 4, 4, 4);
  rows->spacing = 2;
  ScrollRect* list = rows->scrollRect.Get();
  list->scrollSensitivity = 3.0f;
  dialog->entryList = list;
  dialog->entryRows = rows;

  // The status line sits under the entries and the hidden-files switch under the places; the
  // status comes first in drawing order, so the row is laid out from its last child.
  GameObject* statusRow = Ask(MakeGroup<HorizontalLayoutGroup>(f, "Status row", 12), {-1, 30});
  statusRow->GetComponent<HorizontalLayoutGroup>()->reverseArrangement = true;
  TextLabel* status = ui::MakeLabel(statusRow, "Status", "", t.smallSize);
  Ask(status->gameObject(), {0, 26}, {1, 0});
  status->color = t.mutedText;
  status->wrap = false;
  dialog->statusLabel = status;

  Toggle* hidden = ui::MakeToggle(statusRow, "Show Hidden", texts.showHidden);
  Ask(hidden->gameObject(), {180, 30});
  dialog->hiddenToggle = hidden;

  GameObject* foot = Ask(MakeGroup<HorizontalLayoutGroup>(f, "Foot", 12), {-1, t.controlHeight});
  TextInputField* name = ui::MakeInputField(foot, "Name", texts.nameHint);
  Ask(name->gameObject(), {296, t.controlHeight});
  dialog->nameField = name;
  TextDropdown* filter = ui::MakeDropdown(foot, "Filter");
  Ask(filter->gameObject(), {0, t.controlHeight}, {1, 0});
  dialog->filterDropdown = filter;
  Button* cancel = ui::MakeButton(foot, "Cancel", texts.cancelButton, ui::ButtonStyle::Quiet);
  Ask(cancel->gameObject(), {100, t.controlHeight});
  dialog->cancelButton = cancel;
  Button* load = ui::MakeButton(foot, "Load", "Load");
  Ask(load->gameObject(), {100, t.controlHeight});
  dialog->loadButton = load;
  return dialog;
}

void FileBrowserDialog::WireWidgets() {
  if (VirtualList* rows = entryRows.Get()) {
    Ref<FileBrowserDialog> self(this);
    rows->makeRow = [self](GameObject* parent) {
      GameObject* row = MakeRow(parent, "Entry", "", ui::theme().border, false)->gameObject();
      row->AddComponent<EntryChooser>()->dialog = self;
      return row;
    };
    // The rows are one Tab stop; the arrows move among them.
    if (ScrollRect* list = entryList.Get(); list && list->content) {
      GameObject* content = list->content->gameObject();
      if (!content->GetComponent<TabGroup>()) content->AddComponent<TabGroup>();
    }
    rows->bindRow = [self](GameObject* row, std::size_t index) {
      if (const FileBrowserDialog* dialog = self.Get()) dialog->BindRow(row, index);
    };
    rows->onSelected.AddListener(this, [this](std::size_t index) { OnRowClicked(index); });
  }
  if (upButton) upButton->onClick.AddListener(this, [this] { NavigateUp(); });
  if (cancelButton) cancelButton->onClick.AddListener(this, [this] { Cancel(); });
  if (loadButton) loadButton->onClick.AddListener(this, [this] { Confirm(); });
  if (pathField) pathField->onSubmit.AddListener(this, [this](const std::string& text) { Navigate(text); });
  if (nameField) {
    nameField->onValueChanged.AddListener(this, &FileBrowserDialog::OnNameTyped);
    nameField->onSubmit.AddListener(this, [this](const std::string&) { Confirm(); });
  }
  if (filterDropdown) filterDropdown->onValueChanged.AddListener(this, [this](int index) { SetFilterIndex(index); });
  if (hiddenToggle) hiddenToggle->onValueChanged.AddListener(this, [this](bool on) { SetShowHidden(on); });
}

void FileBrowserDialog::BuildQuickLinks() {
  GameObject* parent = quickLinkList.Get();
  if (!parent) return;
  if (!parent->GetComponent<TabGroup>()) parent->AddComponent<TabGroup>();
  std::vector<QuickLink> shown;
  if (const char* home = std::getenv("HOME"); home && Directory::Exists(home)) {
    shown.push_back({FileBrowser::dialogTexts().homeLink, Path::GetFullPath(home), nullptr});
  }
  for (const QuickLink& link : links_) {
    if (shown.empty() || link.folder != shown.front().folder) shown.push_back(link);
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    Button* row = MakeRow(parent, "Link: " + shown[i].name, shown[i].name, ui::theme().primary, false);
    if (shown[i].icon) {
      if (auto* marker = row->gameObject()->GetChild(row->gameObject()->childCount() - 1)) {
        auto* image = marker->GetComponent<Image>();
        image->sprite = shown[i].icon;
        image->color = Color::white();
        image->preserveAspect = true;
      }
    }
    const std::string folder = shown[i].folder;
    row->onClick.AddListener(this, [this, folder] { Navigate(folder); });
  }
}

void FileBrowserDialog::ListRows() {
  VirtualList* rows = entryRows.Get();
  if (!rows) return;
  // A row that had the focus hands it on, in the new listing, to the same entry, else the first row.
  GameObject* focused = EventSystem::current().currentSelectedGameObject();
  const bool focusInList = focused && rows->RecordOf(focused).has_value();
  const std::string focusedName = focusInList ? focused->name() : std::string();
  rows->SetCount(entries_.size());
  if (!focusInList || entries_.empty()) return;
  std::size_t next = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if ((entries_[i].isFolder ? "Folder: " : "File: ") + entries_[i].name == focusedName) next = i;
  }
  rows->ScrollTo(next);
  GameObject* row = rows->RowOf(next);
  auto* button = row ? row->GetComponent<Button>() : nullptr;
  if (!button) return;
  if (KeyboardNavigation::focusVisible())
    KeyboardNavigation::Focus(button);
  else
    button->Select();
}

void FileBrowserDialog::ShowRows() {
  if (VirtualList* rows = entryRows.Get()) rows->Refresh();
}

void FileBrowserDialog::BindRow(GameObject* row, std::size_t index) const {
  if (index >= entries_.size()) return;
  const ui::Theme& t = ui::theme();
  const Entry& e = entries_[index];
  const bool selected =
      selected_.count(e.path) > 0 || (e.isFolder && e.path == lastClicked_ && request_.pickMode == PickMode::Files);
  row->SetName((e.isFolder ? "Folder: " : "File: ") + e.name);
  if (auto* image = row->GetComponent<Image>()) image->color = selected ? t.selection : t.surface;
  if (auto* label = row->GetComponentInChildren<TextBase>(true)) {
    label->text = e.isFolder ? e.name + "/" : e.name;
    label->fontStyle = selected ? FontStyle::Bold : FontStyle::Normal;
    label->color = !Selects(e) && !e.isFolder ? t.mutedText : t.text;
  }
  if (GameObject* marker = row->childCount() > 0 ? row->GetChild(row->childCount() - 1) : nullptr) {
    if (auto* mark = marker->GetComponent<Image>()) mark->color = e.isFolder ? t.accent : t.border;
  }
  if (auto* chooser = row->GetComponent<EntryChooser>()) chooser->index = index;
}

}  // namespace engine
