#include "screens/editors/CategoryListItem.h"
#include "screens/editors/ChoiceRow.h"
#include "screens/editors/WordListItem.h"

namespace wp {

namespace {
std::string TextOf(const OptText& text) { return text ? *text : std::string(); }
}  // namespace

void WordListItem::Setup(const WordPtr& word, engine::ToggleGroup* group) {
  Bind(word, group, true);
  SetLabel(word ? TextOf(word->text) : std::string());
}

void CategoryListItem::Setup(const CategoryPtr& category, engine::ToggleGroup* group) {
  Bind(category, group, false);
  SetLabel(category ? TextOf(category->name) : std::string());
}

void CategoryListItem::Start() { Listen(); }

void ChoiceRow::Setup(const ItemGroupPtr& record, engine::ToggleGroup* group) {
  Bind(record, group, true);
  SetLabel(record ? TextOf(record->name) : std::string());
}

}  // namespace wp
