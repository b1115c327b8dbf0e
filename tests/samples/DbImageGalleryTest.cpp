/*
 * Drives the gallery screen through its path field and AddImage, with real picture files in the
 * scratch folder and a prepared sample database. Each test looks at two sides of the result: the
 * Images table, read by SQL, and the item objects under the content rectangle. The fixture wires
 * the panel completely before the harness step that runs its start. Tests that look at items step
 * once more after adding or clicking.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleTestSupport.h"
#include "engine/io/Files.h"
#include "engine/media/ImageWrite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "samples/DbImageGallery.h"
#include "samples/DbSampleSupport.h"

using namespace wp;
using samples_test::SampleTest;

namespace {

class DbImageGalleryTest : public SampleTest {
 protected:
  void SetUp() override {
    db = MakeManager();
    dbsamples::PrepareSampleDatabase(*db);
    engine::GameObject* root = Root();
    gallery = Add<DbImageGallery>(root);
    gallery->dbManager = db;
    gallery->pathInput = input = Input(root, "Path");
    gallery->statusText = status = Label(root, "Status");
    {
      engine::BuildScope scope;
      content = engine::ui::Rect(engine::GameObject::Create("Content", root));
    }
    gallery->galleryContent = content;
    // The panel gets a function, not a finished object: each call builds a fresh item under the
    // given parent, with the Image and DbImageItem components that the tests look up.
    gallery->itemPrefab = [](engine::GameObject* parent) {
      engine::GameObject* item = engine::GameObject::Create("Item", parent);
      engine::ui::Rect(item);
      item->AddComponent<engine::Image>();
      item->AddComponent<DbImageItem>();
      return item;
    };
    h.Step();  // Start
  }
  // A real PNG of that size: a red-to-blue gradient.
  std::string Png(const std::string& name, int width, int height) {
    // Four bytes per pixel, row after row, without padding: 300 x 200 takes 240000 bytes.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // For a width of 300, the pixel at x = 1, y = 2 starts at byte (2 * 300 + 1) * 4 = 2404.
        std::uint8_t* p = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
        // x stays below width, so the quotient stays below 255 and the cast loses nothing: the
        // last of 300 columns gets 255 * 299 / 300 = 254.
        p[0] = static_cast<std::uint8_t>(255 * x / width), p[1] = 40,
        p[2] = static_cast<std::uint8_t>(255 * y / height), p[3] = 255;
      }
    const std::string path = dir / name;
    // EXPECT and not ASSERT, because ASSERT macros can only be used in functions that return void.
    EXPECT_TRUE(engine::WritePng(path, width, height, rgba));
    return path;
  }
  // Leaves out children that are inactive or waiting to be destroyed, so a deleted item is not
  // counted while it is still in the child list. The order is that of the children, which the
  // tests match with ascending row ids.
  std::vector<DbImageItem*> Items() {
    std::vector<DbImageItem*> out;
    for (engine::GameObject* child : content->gameObject()->children()) {
      if (child->activeSelf() && !child->destroyPending()) out.push_back(child->GetComponent<DbImageItem>());
    }
    return out;
  }
  std::string Ids() {
    std::string ids;
    for (const engine::Row& row : db->QueryRows("SELECT id FROM Images ORDER BY id"))
      ids += row.Value(0)->ToText() + ";";
    return ids;
  }

  engine::DbManager* db = nullptr;
  DbImageGallery* gallery = nullptr;
  engine::InputField* input = nullptr;
  engine::Text* status = nullptr;
  engine::RectTransform* content = nullptr;
};

TEST_F(DbImageGalleryTest, APictureIsStoredAsItsBytesAndShownAtItsSize) {
  const std::string wide = Png("wide.png", 300, 200);
  input->SetText("  " + wide + "\t");  // surrounding white space is trimmed
  gallery->AddImage();
  input->SetText(Png("small.png", 40, 60));
  gallery->AddImage();
  h.Step();

  EXPECT_EQ(Ids(), "1;2;");
  const auto stored = db->QueryRows("SELECT data FROM Images WHERE id = 1").At(0)->Value(0);
  ASSERT_TRUE(stored.has_value());
  // Compared with the file's own bytes, so storing decoded pixels or a PNG written anew would fail
  // even if the picture looked the same.
  EXPECT_EQ(std::get<engine::Blob>(stored->storage()), *engine::File::ReadAllBytes(wide));

  const auto items = Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->rowId, 1);
  EXPECT_EQ(engine::ui::Rect(items[0]->gameObject())->sizeDelta, (engine::Vector2{300, 200}));
  EXPECT_EQ(engine::ui::Rect(items[1]->gameObject())->sizeDelta, (engine::Vector2{40, 60}));
  const auto* image = items[0]->gameObject()->GetComponent<engine::Image>();
  ASSERT_TRUE(image->sprite);
  EXPECT_EQ(image->sprite->texture()->width(), 300);
  EXPECT_EQ(image->sprite->pivot(), (engine::Vector2{0.5f, 0.5f}));
}

TEST_F(DbImageGalleryTest, ClickingAnItemDeletesItsPictureAndTheNextIdFollowsTheLargest) {
  for (const char* name : {"a.png", "b.png", "c.png"}) {
    input->SetText(Png(name, 8, 8));
    gallery->AddImage();
  }
  h.Step();
  // Items() is called afresh for each access, because a click changes the set of items and
  // pointers kept from before could be stale.
  Items()[0]->OnClick();
  h.Step();
  EXPECT_EQ(Ids(), "2;3;");
  ASSERT_EQ(Items().size(), 2u);
  EXPECT_EQ(Items()[0]->rowId, 2);

  // Rows 2 and 3 are left here, so index 1 is id 3. Once it is deleted the largest id is 2, and
  // SQLite gives the next row 2 + 1 = 3.
  Items()[1]->OnClick();  // the largest id goes
  input->SetText(Png("d.png", 8, 8));
  gallery->AddImage();
  EXPECT_EQ(Ids(), "2;3;") << "the next id after 2 is 3 again";
}

TEST_F(DbImageGalleryTest, AMissingFileIsLoggedAndShownAsTypedAndNothingIsStored) {
  const engine::Color normal = status->color;
  const std::string typed = "  " + (dir / "nothing here.png") + " ";
  input->SetText(typed);
  gallery->AddImage();
  // The message repeats the typed text with its outer spaces, although the path is trimmed before
  // use; comparing with the trimmed path would fail.
  EXPECT_EQ(h.log.Count(engine::LogLevel::Error, std::string(DbImageGallery::kMissingFile) + typed), 1) << h.log.Dump();
  EXPECT_EQ(status->text, std::string(DbImageGallery::kMissingFile) + typed);
  EXPECT_EQ(status->color, gallery->failureColor);
  EXPECT_EQ(Ids(), "");

  input->SetText(Png("found.png", 8, 8));
  gallery->AddImage();
  EXPECT_EQ(status->text, DbImageGallery::kAdded);
  EXPECT_EQ(status->color, normal);
  EXPECT_EQ(Ids(), "1;");
}

TEST_F(DbImageGalleryTest, AFileThatIsNoPictureIsStoredAndShownAsTheSmallTexture) {
  const std::string path = dir / "notes.txt";
  ASSERT_TRUE(engine::File::WriteAllText(path, "not a picture"));
  input->SetText(path);
  gallery->AddImage();
  h.Step();
  EXPECT_EQ(Ids(), "1;");
  EXPECT_EQ(status->text, DbImageGallery::kNotAPicture);
  ASSERT_EQ(Items().size(), 1u);
  EXPECT_EQ(engine::ui::Rect(Items()[0]->gameObject())->sizeDelta, (engine::Vector2{2, 2}));
}

}  // namespace
