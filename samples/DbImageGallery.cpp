#include "samples/DbImageGallery.h"

#include <memory>
#include <string>

#include "engine/dbkit/DbError.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/media/Texture2D.h"
#include "engine/ui/Builders.h"
#include "engine/ui/Graphic.h"
#include "samples/DbSampleRecords.h"
#include "samples/DbSampleSupport.h"

namespace wp {

namespace {

constexpr std::string_view kScreen = "Image gallery sample";
// The largest stored identifier plus one; no row for an empty table.
constexpr std::string_view kNextId = "SELECT id + 1 AS id FROM Images ORDER BY id DESC LIMIT 1";
constexpr std::string_view kInsert = "INSERT INTO Images (id, data) VALUES (?1, ?2)";
constexpr std::string_view kDelete = "DELETE FROM Images WHERE id = ?1";
constexpr std::string_view kSelectAll = "SELECT id, data FROM Images ORDER BY id ASC";

}  // namespace

void DbImageItem::OnClick() {
  if (clicked) clicked(rowId);
}

void DbImageItem::Setup(int id, std::function<void(int)> callback) {
  rowId = id;
  clicked = std::move(callback);
}

void DbImageGallery::Start() { RefreshGallery(); }

void DbImageGallery::ShowStatus(std::string_view text, bool failed) {
  engine::Text* label = statusText.Get();
  if (label == nullptr) return;
  if (!normalColor_) normalColor_ = label->color;
  label->text = std::string(text);
  label->color = failed ? failureColor : *normalColor_;
}

void DbImageGallery::ShowFailure(const std::string& text) {
  engine::Debug::LogError(text);
  ShowStatus(text, true);
}

void DbImageGallery::AddImage() {
  const std::string typed = pathInput ? pathInput->text() : std::string();
  const std::string path = dbsamples::Trim(typed);
  if (!engine::File::Exists(path)) {
    ShowFailure(std::string(kMissingFile) + typed);
    return;
  }
  auto bytes = engine::File::ReadAllBytes(path);
  if (!bytes) {
    ShowFailure(std::string(kUnreadableFile) + typed);
    return;
  }
  engine::DbManager* db = dbsamples::ManagerOf(dbManager, kScreen);
  if (db == nullptr) return;

  const bool decodes = engine::Texture2D::Create(2, 2)->LoadImage(*bytes);
  try {
    const auto last = db->QueryFirst<ImageRow>(kNextId);
    const int id = last ? (*last)->id : 1;
    (void)db->Execute(kInsert, id, engine::Blob(std::move(*bytes)));
  } catch (const engine::DbError& error) {
    ShowFailure(std::string(kFailed) + error.what());
    return;
  }
  ShowStatus(decodes ? kAdded : kNotAPicture, !decodes);
  RefreshGallery();
}

void DbImageGallery::DeleteImage(int id) {
  engine::DbManager* db = dbsamples::ManagerOf(dbManager, kScreen);
  if (db == nullptr) return;
  try {
    (void)db->Execute(kDelete, id);
  } catch (const engine::DbError& error) {
    ShowFailure(std::string(kFailed) + error.what());
    return;
  }
  ShowStatus(kDeleted, false);
  RefreshGallery();
}

void DbImageGallery::RefreshGallery() {
  engine::RectTransform* content = galleryContent.Get();
  if (content == nullptr) {
    engine::Debug::LogError(std::string(kScreen) + ": no gallery content is set");
    return;
  }
  engine::GameObject* container = content->gameObject();
  for (engine::GameObject* object : container->DescendantsAndSelf(true)) {
    if (object != container && object->activeInHierarchy()) engine::Destroy(object);
  }

  engine::DbManager* db = dbsamples::ManagerOf(dbManager, kScreen);
  if (db == nullptr) return;
  const engine::Ref<DbImageGallery> self(this);
  for (const auto& row : db->Query<ImageRow>(kSelectAll)) {
    auto texture = engine::Texture2D::Create(2, 2);
    // A file that does not decode leaves the 2 x 2 texture as it was.
    (void)texture->LoadImage(row->data);

    engine::GameObject* item = engine::Instantiate(itemPrefab, container);
    if (item == nullptr) {
      engine::Debug::LogError(std::string(kScreen) + ": the item template made no object");
      return;
    }
    engine::RectTransform* rect = engine::ui::Rect(item);
    rect->SetSizeWithCurrentAnchors(engine::Axis::Horizontal, static_cast<float>(texture->width()));
    rect->SetSizeWithCurrentAnchors(engine::Axis::Vertical, static_cast<float>(texture->height()));
    if (auto* image = item->GetComponent<engine::Image>()) {
      image->sprite = engine::Sprite::Create(
          texture, engine::Rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())},
          {0.5f, 0.5f});
    }
    if (auto* behaviour = item->GetComponent<DbImageItem>()) {
      behaviour->rowId = row->id;
      behaviour->clicked = [self](int id) {
        if (DbImageGallery* gallery = self.Get()) gallery->DeleteImage(id);
      };
    }
  }
}

}  // namespace wp
