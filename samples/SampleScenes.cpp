#include "samples/SampleScenes.h"

#include <exception>
#include <memory>
#include <string>

#include "engine/core/SceneManager.h"
#include "engine/dbkit/DbManager.h"
#include "engine/io/Log.h"
#include "engine/ui/Builders.h"
#include "samples/CryptoSampleScenes.h"
#include "samples/DbCrudByIdPanel.h"
#include "samples/DbCrudPanel.h"
#include "samples/DbImageGallery.h"
#include "samples/DbQueryPanels.h"
#include "samples/DbSampleSupport.h"
#include "samples/DbStatementPanels.h"
#include "samples/FileBrowserDemo.h"
#include "samples/SampleLayout.h"
#include "samples/SampleLogView.h"

namespace wp {
namespace {

namespace ui = engine::ui;
using engine::GameObject;
using engine::TextAnchor;

constexpr engine::Vector2 kTopLeft{0, 0};
using namespace sample_layout;

struct DbScene {
  GameObject* root = nullptr;
  engine::DbManager* db = nullptr;
};

// The frame every database sample shares: canvas, title, hint, the sample database (prepared) and
// the close-and-exit button at the top right.
DbScene MakeDbScene(const std::string& title, const std::string& hint) {
  const ui::Theme& theme = ui::theme();
  DbScene scene;
  scene.root = ui::MakeCanvas(title + " canvas")->gameObject();
  auto* db = GameObject::Create("Sample database", scene.root)->AddComponent<engine::DbManager>();
  db->databaseName = std::string(dbsamples::kSampleDatabase);
  scene.db = db;
  try {
    dbsamples::PrepareSampleDatabase(*db);
  } catch (const std::exception& error) {
    engine::Debug::LogError(std::string("Sample database: ") + error.what());
  }

  engine::Text* heading = PlaceText(scene.root, "Title", title, kMargin, 28, 860, theme.titleSize, theme.text);
  heading->fontStyle = engine::FontStyle::Bold;
  PlaceText(scene.root, "Hint", hint, kMargin, 76, 1180, theme.bodySize - 2, theme.mutedText);

  auto* exit = scene.root->AddComponent<DbCloseAndExit>();
  exit->dbManager = db;
  engine::Button* close =
      PlaceButton(scene.root, "Close and exit button", "Close database and exit", kWidth - kMargin - 300, 28, 300);
  close->onClick.AddListener(exit, &DbCloseAndExit::CloseAndExit);
  return scene;
}

// A query sample: the frame and one output label that the panel fills at start.
template <class Panel>
void BuildQueryScene(const std::string& title, const std::string& hint) {
  DbScene scene = MakeDbScene(title, hint);
  auto* panel = scene.root->AddComponent<Panel>();
  panel->dbManager = scene.db;
  panel->outputText = OutputWell(scene.root, kMargin, 124, kMargin, 40);
}

}  // namespace

void BuildRecordsScene() {
  const ui::Theme& theme = ui::theme();
  DbScene scene = MakeDbScene("Record samples", "Type a name and two numbers, then insert them in one of four ways.");
  GameObject* card = Card(scene.root, "Insert card", 124, 152);
  auto* panel = scene.root->AddComponent<DbCrudPanel>();
  panel->dbManager = scene.db;
  panel->nameInput = PlaceInput(card, "Name input", "Name", 24, 24, 520);
  panel->firstNumberInput = PlaceInput(card, "First number input", "First number", 560, 24, 280);
  panel->secondNumberInput = PlaceInput(card, "Second number input", "Second number", 856, 24, 280);
  const std::string_view commands[] = {DbCrudPanel::kInsertRecord, DbCrudPanel::kInsertByStatement,
                                       DbCrudPanel::kInsertThreeAtOnce, DbCrudPanel::kInsertThreeInTransaction};
  float x = 24;
  const float widths[] = {200, 240, 260, 388};
  for (int i = 0; i < 4; ++i) {
    const std::string command(commands[i]);
    engine::Button* button = PlaceButton(card, command + " button", command, x, 84, widths[i]);
    button->onClick.AddListener(panel, [panel, command] { panel->OnCommand(command); });
    x += widths[i] + 16;
  }
  PlaceText(scene.root, "Output caption", "Rows of the sample table", kMargin + 4, 292, 400, theme.smallSize,
            theme.mutedText);
  panel->outputText = OutputWell(scene.root, kMargin, 320, kMargin, 40);
}

void BuildRecordsByIdScene() {
  const ui::Theme& theme = ui::theme();
  DbScene scene = MakeDbScene("Records by id", "Click a row to select it, then update or delete it.");
  auto* panel = scene.root->AddComponent<DbCrudByIdPanel>();
  panel->dbManager = scene.db;

  // The rows, placed by the panel one spacing apart from the top of a scroll view's content (the
  // caption takes the first spacing); the panel sizes the content to its rows.
  engine::Image* list = ui::MakePanel(scene.root, "Row list", {0, 0}, {0, 0}, theme.panel);
  ui::Rect(list->gameObject())->Place(kTopLeft, {kMargin, 124}, {568, 636});
  list->outlineWidth = 1.0f;
  list->outlineColor = theme.border;
  engine::ScrollRect* scroll = ui::MakeScrollView(list->gameObject(), "Row scroll view");
  scroll->scrollSensitivity = 3.0f;
  GameObject* content = scroll->content->gameObject();
  // The panel places the rows itself: no layout group, no fitter.
  if (auto* group = content->GetComponent<engine::VerticalLayoutGroup>()) group->SetEnabled(false);
  if (auto* fitter = content->GetComponent<engine::ContentSizeFitter>()) fitter->SetEnabled(false);
  PlaceText(content, "Rows caption", "Rows of the sample table", 14, 12, 400, theme.smallSize, theme.mutedText);
  panel->rowContainer = content;
  panel->rowSpacing = 52;
  panel->rowPrefab = [](GameObject* parent) -> GameObject* {
    const ui::Theme& t = ui::theme();
    engine::Button* button = ui::MakeButton(parent, "Row", "");
    GameObject* row = button->gameObject();
    ui::Rect(row)->Place(kTopLeft, {10, 0}, {534, t.controlHeight});
    if (auto* image = row->GetComponent<engine::Image>()) image->color = t.surface;
    // The button's own label stays empty; the row's line is a legacy label.
    // Upper-left with a top inset: the line ends with a line break, which a centred label would
    // count as a second line.
    engine::Text* line = ui::MakeText(row, "Line", "", t.bodySize - 2, TextAnchor::UpperLeft);
    ui::Rect(line->gameObject())->Stretch(14, 11, 14, 2);
    line->color = t.text;
    auto* item = row->AddComponent<DbRowItem>();
    item->label = line;
    button->onClick.AddListener(item, &DbRowItem::OnClick);
    return row;
  };

  PlaceText(scene.root, "Nothing selected", "No row is selected.", kMargin + 568 + 48, 148, 500, theme.bodySize,
            theme.mutedText);
  engine::Image* detailCard = ui::MakePanel(scene.root, "Detail panel", {0, 0}, {0, 0}, theme.surface);
  detailCard->outlineWidth = 1.0f;
  detailCard->outlineColor = theme.border;
  GameObject* detail = detailCard->gameObject();
  ui::Rect(detail)->Place(kTopLeft, {kMargin + 568 + 24, 124}, {kWidth - 2 * kMargin - 568 - 24, 332});
  panel->detailPanel = detail;
  engine::Text* status = PlaceText(detail, "Status", "", 24, 20, 500, theme.bodySize, theme.text);
  status->fontStyle = engine::FontStyle::Bold;
  panel->statusText = status;
  panel->nameInput = PlaceInput(detail, "Name input", "Name", 24, 64, 520);
  panel->firstNumberInput = PlaceInput(detail, "First number input", "First number", 24, 120, 252);
  panel->secondNumberInput = PlaceInput(detail, "Second number input", "Second number", 292, 120, 252);
  const std::string_view commands[] = {DbCrudByIdPanel::kUpdateRecord, DbCrudByIdPanel::kUpdateByStatement,
                                       DbCrudByIdPanel::kDeleteRecord, DbCrudByIdPanel::kDeleteByStatement};
  for (int i = 0; i < 4; ++i) {
    const std::string command(commands[i]);
    engine::Button* button =
        PlaceButton(detail, command + " button", command, 24 + (i % 2) * 268, 196 + (i / 2) * 60, 252);
    button->onClick.AddListener(panel, [panel, command] { panel->OnCommand(command); });
  }
}

void BuildOneToManyScene() {
  BuildQueryScene<DbOneToManyPanel>("One parent, many children",
                                    "Every parent row with the children read for it by a parameterised query.");
}

void BuildRawQueryScene() {
  BuildQueryScene<DbRawQueryPanel>("Untyped columns",
                                   "The readings read without a record type, by column index and by column name.");
}

void BuildSummaryScene() {
  BuildQueryScene<DatabaseSummaryText>("Typed summary", "The same readings, mapped onto records.");
}

void BuildTempTableScene() {
  BuildQueryScene<DbTempTablePanel>("Prepared table",
                                    "Three statements prepare a temporary table, then its pairs are read.");
}

void BuildCommandsScene() {
  const ui::Theme& theme = ui::theme();
  DbScene scene =
      MakeDbScene("Statements and transactions", "Create the table first; each button reports when it succeeded.");
  GameObject* card = Card(scene.root, "Commands card", 124, 212);
  auto* panel = scene.root->AddComponent<DbCommandsPanel>();
  panel->dbManager = scene.db;
  struct Command {
    const char* name;
    const char* label;
    void (DbCommandsPanel::*run)();
  };
  const Command commands[] = {
      {"Create table button", "Create table", &DbCommandsPanel::CreateTable},
      {"Pair button", "Two inserts in a transaction", &DbCommandsPanel::RunPairInTransaction},
      {"Single button", "One update", &DbCommandsPanel::RunSingleStatement},
      {"Batch button", "Four statements in a transaction", &DbCommandsPanel::RunBatchInTransaction},
      {"Last button", "Delete every row", &DbCommandsPanel::RunLastStatement},
  };
  for (int i = 0; i < 5; ++i) {
    engine::Button* button =
        PlaceButton(card, commands[i].name, commands[i].label, 24 + (i % 3) * 384, 24 + (i / 3) * 64, 368);
    button->onClick.AddListener(panel, commands[i].run);
  }
  PlaceText(card, "Status caption", "Status", 24, 156, 120, theme.smallSize, theme.mutedText);
  panel->statusText = PlaceText(card, "Status", "", 120, 150, 900, theme.bodySize, theme.text);
}

void BuildAttachScene() {
  DbScene scene = MakeDbScene("Attached database",
                              "A database shipped with the build is copied, attached and read beside the main one.");
  auto* panel = scene.root->AddComponent<DbAttachPanel>();
  panel->dbManager = scene.db;
  try {
    panel->databaseAsset = std::make_shared<const engine::Blob>(dbsamples::AttachedDatabaseBytes());
  } catch (const std::exception& error) {
    engine::Debug::LogError(std::string("Attach sample: ") + error.what());
  }
  panel->outputText = OutputWell(scene.root, kMargin, 124, kMargin, 40);
}

void BuildImageGalleryScene() {
  const ui::Theme& theme = ui::theme();
  DbScene scene =
      MakeDbScene("Image gallery", "Type the path of a picture file and add it; click a picture to delete it.");
  GameObject* card = Card(scene.root, "Add card", 124, 124);
  auto* gallery = scene.root->AddComponent<DbImageGallery>();
  gallery->dbManager = scene.db;
  gallery->pathInput = PlaceInput(card, "Path input", "/path/to/picture.png", 24, 24, 900);
  engine::Button* add = PlaceButton(card, "Add button", "Add picture", 940, 24, 220);
  add->onClick.AddListener(gallery, &DbImageGallery::AddImage);
  gallery->statusText = PlaceText(card, "Status", "", 24, 80, 1136, theme.bodySize - 2, theme.text);

  engine::Image* well = ui::MakePanel(scene.root, "Gallery panel", {0, 0}, {1, 1}, theme.panel);
  ui::Rect(well->gameObject())->Stretch(kMargin, 268, kMargin, 40);
  well->outlineWidth = 1.0f;
  well->outlineColor = theme.border;
  engine::ScrollRect* scroll = ui::MakeScrollView(well->gameObject(), "Gallery view", ui::ScrollAxis::Horizontal);
  ui::Rect(scroll->gameObject())->Stretch(12, 12, 12, 12);
  // Items keep the size of their pictures.
  if (auto* group = scroll->content->gameObject()->GetComponent<engine::HorizontalLayoutGroup>()) {
    group->childControlWidth = false;
    group->childControlHeight = false;
    group->spacing = 16;
  }
  gallery->galleryContent = scroll->content;
  gallery->itemPrefab = [](GameObject* parent) -> GameObject* {
    GameObject* item = GameObject::Create("Picture", parent);
    ui::Rect(item)->Place(kTopLeft, {0, 0}, {100, 100});
    auto* image = item->AddComponent<engine::Image>();
    auto* button = item->AddComponent<engine::Button>();
    button->targetGraphic = image;
    auto* behaviour = item->AddComponent<DbImageItem>();
    button->onClick.AddListener(behaviour, &DbImageItem::OnClick);
    return item;
  };
}

void BuildFileBrowserScene() {
  const ui::Theme& theme = ui::theme();
  GameObject* root = ui::MakeCanvas("File browser sample canvas")->gameObject();
  engine::Text* heading = PlaceText(root, "Title", "File browser", kMargin, 28, 860, theme.titleSize, theme.text);
  heading->fontStyle = engine::FontStyle::Bold;
  PlaceText(root, "Hint",
            "Press space (or Import files) to pick several files; the first is copied into the data folder.", kMargin,
            76, 1180, theme.bodySize - 2, theme.mutedText);
  auto* demo = root->AddComponent<FileBrowserDemo>();
  GameObject* card = Card(root, "Controls card", 124, 92);
  engine::Button* folder = PlaceButton(card, "Folder button", "Choose a folder", 24, 24, 260);
  folder->onClick.AddListener(demo, &FileBrowserDemo::OpenLoadDialog);
  engine::Button* import = PlaceButton(card, "Import button", "Import files", 300, 24, 260);
  import->onClick.AddListener(demo, &FileBrowserDemo::StartImport);
  PlaceText(root, "Log caption", "Log", kMargin + 4, 232, 400, theme.smallSize, theme.mutedText);
  auto* log = root->AddComponent<SampleLogView>();
  log->outputText = OutputWell(root, kMargin, 260, kMargin, 40);
}

std::vector<std::string_view> SampleSceneNames() {
  return {kRecordsScene,      kRecordsByIdScene, kOneToManyScene,
          kRawQueryScene,     kSummaryScene,     kTempTableScene,
          kCommandsScene,     kAttachScene,      samples::kEncryptedNotesScene,
          kImageGalleryScene, kFileBrowserScene};
}

void RegisterSampleScenes() {
  const auto add = [](std::string_view name, void (*build)()) {
    engine::SceneManager::Register(std::string(name), build);
  };
  add(kRecordsScene, BuildRecordsScene);
  add(kRecordsByIdScene, BuildRecordsByIdScene);
  add(kOneToManyScene, BuildOneToManyScene);
  add(kRawQueryScene, BuildRawQueryScene);
  add(kSummaryScene, BuildSummaryScene);
  add(kTempTableScene, BuildTempTableScene);
  add(kCommandsScene, BuildCommandsScene);
  add(kAttachScene, BuildAttachScene);
  samples::RegisterCryptoSampleScenes();
  add(kImageGalleryScene, BuildImageGalleryScene);
  add(kFileBrowserScene, BuildFileBrowserScene);
}

}  // namespace wp
