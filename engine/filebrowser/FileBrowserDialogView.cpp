// The dialog's widgets: the frame built once, the quick links and the entry rows rebuilt as needed.

#include <cstdlib>

#include "engine/filebrowser/FileBrowserDialog.h"
#include "engine/io/Files.h"
#include "engine/ui/Builders.h"

namespace engine {
namespace {

// Above every screen; the drop-down's list opens inside this canvas, so it is on top as well.
constexpr int kDialogSortOrder = 1000;
constexpr Vector2 kDialogSize{900, 620};
constexpr float kRowHeight = 34.0f;

void PlaceAt(Component* widget, Vector2 position, Vector2 size) {
  ui::Rect(widget->gameObject())->Place({0, 0}, position, size);
  if (auto* e = widget->GetComponent<LayoutElement>()) {
    e->preferredWidth = size.x;
    e->preferredHeight = size.y;
  }
}

Image* MakeBox(GameObject* parent, const std::string& name, Vector2 position, Vector2 size) {
  const ui::Theme& t = ui::theme();
  Image* box = ui::MakePanel(parent, name, {0, 0}, {0, 0}, t.surface);
  ui::Rect(box->gameObject())->Place({0, 0}, position, size);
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
  GameObject* f = frame->gameObject();

  TextLabel* title = ui::MakeLabel(f, "Title", "", 26.0f);
  ui::Rect(title->gameObject())->Place({0, 0}, {24, 16}, {852, 40});
  title->fontStyle = FontStyle::Bold;
  title->wrap = false;
  dialog->titleLabel = title;

  Button* up = ui::MakeButton(f, "Up", texts.upButton, ui::ButtonStyle::Quiet);
  PlaceAt(up, {24, 68}, {64, t.controlHeight});
  dialog->upButton = up;
  TextInputField* path = ui::MakeInputField(f, "Path", texts.folderHint);
  PlaceAt(path, {100, 68}, {776, t.controlHeight});
  dialog->pathField = path;

  Image* places = MakeBox(f, "Places", {24, 126}, {180, 388});
  TextLabel* placesTitle = ui::MakeLabel(places->gameObject(), "Header", texts.placesHeading, t.smallSize);
  ui::Rect(placesTitle->gameObject())->Place({0, 0}, {14, 8}, {150, 24});
  placesTitle->color = t.mutedText;
  placesTitle->fontStyle = FontStyle::Bold;
  auto* links = GameObject::Create("Links", places->gameObject());
  ui::Rect(links)->Stretch(6, 36, 6, 6);
  auto* linkGroup = links->AddComponent<VerticalLayoutGroup>();
  linkGroup->spacing = 4;
  dialog->quickLinkList = links;

  Image* listBox = MakeBox(f, "Entries", {216, 126}, {660, 388});
  ScrollRect* list = ui::MakeScrollView(listBox->gameObject(), "Entry List");
  ui::Rect(list->gameObject())->Stretch(4, 4, 4, 4);
  list->scrollSensitivity = 3.0f;
  if (auto* group = list->content->GetComponent<VerticalLayoutGroup>()) group->spacing = 2;
  dialog->entryList = list;

  TextLabel* status = ui::MakeLabel(f, "Status", "", t.smallSize);
  ui::Rect(status->gameObject())->Place({0, 0}, {216, 518}, {660, 26});
  status->color = t.mutedText;
  status->wrap = false;
  dialog->statusLabel = status;

  Toggle* hidden = ui::MakeToggle(f, "Show Hidden", texts.showHidden);
  PlaceAt(hidden, {24, 516}, {180, 30});
  dialog->hiddenToggle = hidden;

  TextInputField* name = ui::MakeInputField(f, "Name", texts.nameHint);
  PlaceAt(name, {24, 552}, {296, t.controlHeight});
  dialog->nameField = name;
  TextDropdown* filter = ui::MakeDropdown(f, "Filter");
  PlaceAt(filter, {332, 552}, {320, t.controlHeight});
  dialog->filterDropdown = filter;
  Button* cancel = ui::MakeButton(f, "Cancel", texts.cancelButton, ui::ButtonStyle::Quiet);
  PlaceAt(cancel, {664, 552}, {100, t.controlHeight});
  dialog->cancelButton = cancel;
  Button* load = ui::MakeButton(f, "Load", "Load");
  PlaceAt(load, {776, 552}, {100, t.controlHeight});
  dialog->loadButton = load;
  return dialog;
}

void FileBrowserDialog::WireWidgets() {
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

void FileBrowserDialog::RebuildRows() {
  if (!entryList || !entryList->content) return;
  GameObject* content = entryList->content->gameObject();
  for (GameObject* child : content->children()) Destroy(child);
  const ui::Theme& t = ui::theme();
  BuildScope scope;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    const bool selected =
        selected_.count(e.path) > 0 || (e.isFolder && e.path == lastClicked_ && request_.pickMode == PickMode::Files);
    const Color marker = e.isFolder ? t.accent : t.border;
    Button* row = MakeRow(content, (e.isFolder ? "Folder: " : "File: ") + e.name, e.isFolder ? e.name + "/" : e.name,
                          marker, selected);
    if (!Selects(e) && !e.isFolder) {
      if (auto* label = row->gameObject()->GetComponentInChildren<TextBase>(true)) label->color = t.mutedText;
    }
    row->onClick.AddListener(this, [this, i] { OnRowClicked(i); });
  }
}

}  // namespace engine
