#pragma once
// Every key that the screens look up in the pack's text table (DataManager::GetText, TextKeyLabel),
// with where its text shows. A pack defines each of them in its manifest's "texts"; a key that
// the pack lacks shows as the raw key. docs/pack-texts.md lists them for pack authors, and a test
// fails when a demo manifest misses one.
//
// Adding a key is one row here. Code names a key through PackText("key"), which does not compile
// for a key that is not in this list.

#include <string_view>

namespace wp {

struct PackTextKey {
  const char* key;
  const char* shownAt;
};

inline constexpr PackTextKey kPackTextKeys[] = {
    {"title", "pack scene: the pack's title"},
    {"noWord", "look-up: message when no word matches the typed letter or text"},
    {"noCategory", "filters pop-up: message when no category is chosen"},
    {"noLetter", "filters pop-up: message when no letter is chosen"},
    {"defaultTitle", "item groups: the browser's title before a group is chosen"},
    {"wrongAnswer1", "practise: feedback after a wrong letter (one of three, at random)"},
    {"wrongAnswer2", "practise: feedback after a wrong letter"},
    {"wrongAnswer3", "practise: feedback after a wrong letter"},
    {"rightAnswer1", "practise: feedback after the right letter (one of three, at random)"},
    {"rightAnswer2", "practise: feedback after the right letter"},
    {"rightAnswer3", "practise: feedback after the right letter"},
    {"solution", "practise: text before the word when it is shown"},
    {"pictureDialogTitle", "file dialog: title when choosing a picture"},
    {"videoDialogTitle", "file dialog: title when choosing a video"},
    {"secondVideoDialogTitle", "file dialog: title when choosing a second video"},
    {"loadButton", "file dialog: the button that takes the chosen file"},
    {"categoryAdded", "category editor: notice after a new category was saved"},
    {"itemAdded", "media-item editor: notice after a new media item was saved"},
    {"wordAdded", "word editor: notice after a new word was saved"},
    {"invalidLetter", "new-word pop-up: message when the word's first letter is not in the pack"},
    {"pictureChanged", "word and category editors: notice after a picture was changed"},
    {"videoChanged", "word and media-item editors: notice after a video was changed"},
    {"secondVideoChanged", "word editor: notice after the second video was changed"},
    {"tabHome", "tab bar: the home tab"},
    {"tabLookup", "tab bar: the look-up tab"},
    {"tabBrowse", "tab bar: the word browser tab"},
    {"tabGroups", "tab bar: the item groups tab"},
    {"tabEdit", "tab bar: the editors tab"},
    {"modeVideo", "look-up: media-mode bar, the video"},
    {"modeSecondVideo", "look-up: media-mode bar, the second video"},
    {"modeSpelling", "look-up: media-mode bar, the spelling"},
    {"modePicture", "look-up: media-mode bar, the picture"},
    {"practiseButton", "look-up: opens the missing-letter exercise"},
    {"stopButton", "look-up: stops the video or spelling"},
    {"lettersPaused", "look-up: note over the stage while typed letters are paused"},
    {"searchHint", "look-up: placeholder of the search field"},
    {"randomButton", "look-up: shows a word at random"},
    {"filtersButton", "look-up: opens the filters pop-up"},
    {"relatedButton", "look-up: opens the word's related media items"},
    {"letterHint", "look-up: hint under the controls"},
    {"lookupPaused", "look-up: note while the look-up is paused"},
    {"relatedTitle", "related media items pop-up: title"},
    {"previousButton", "related items pop-up and item groups: previous"},
    {"nextButton", "related items pop-up and item groups: next"},
    {"closeButton", "related items pop-up and practise card: close"},
    {"filtersTitle", "filters pop-up: title"},
    {"byCategory", "filters pop-up and word browser: by category"},
    {"byLetter", "filters pop-up and word browser: by letter"},
    {"allButton", "filters pop-up: choose all of a section"},
    {"noneButton", "filters pop-up: choose none of a section"},
    {"doneButton", "filters pop-up: closes it"},
    {"wordsHeading", "word browser: heading of the word list"},
    {"groupsHeading", "item groups: heading of the group list"},
    {"homeTitle", "home: the welcome heading"},
    {"homeIntro", "home: the text under the welcome heading"},
    {"homeHint", "home: hint at the bottom"},
    {"noMorePictures", "home: note when the pack has no more pictures"},
    {"browseHint", "word browser: hint above the tiles"},
    {"groupsHint", "item groups: hint above the list"},
    {"backButton", "item groups and home: back"},
    {"morePictures", "home: shows more pictures"},
    {"closePackButton", "home: closes the pack and returns to the start scene"},
    {"exerciseTitle", "practise card: title"},
    {"exerciseFirstLetter", "practise card: mode, the first letter is missing"},
    {"exerciseAnyLetter", "practise card: mode, any letter is missing"},
    {"exerciseInOrder", "practise card: mode, the letters in order"},
    {"exerciseReveal", "practise card: mode, letters revealed one by one"},
    {"revealButton", "practise card: reveals the next letter"},
    {"editorWords", "editors: the words segment"},
    {"editorCategories", "editors: the categories segment"},
    {"editorMediaItems", "editors: the media items segment"},
    {"deleteButton", "editors: deletes the chosen record (and confirms it)"},
    {"keepButton", "editors: the delete confirmation's refusal"},
    {"editButton", "editors: renames the chosen record"},
    {"saveButton", "editors and pop-ups: saves"},
    {"cancelButton", "editors and pop-ups: cancels"},
    {"letterHeading", "word editor: heading of the letter drop-down"},
    {"newWordButton", "word editor: opens the new-word pop-up"},
    {"wordHeading", "word editor: heading of the chosen word"},
    {"chooseWordHint", "word editor: placeholder of the name field"},
    {"pictureHeading", "word editor and new-word pop-up: picture heading"},
    {"changePicture", "word and category editors: changes the picture"},
    {"firstVideoHeading", "word editor and new-word pop-up: first video heading"},
    {"changeVideo", "word and media-item editors: changes the video"},
    {"secondVideoHeading", "word editor: second video heading"},
    {"changeSecondVideo", "word editor: changes the second video"},
    {"deleteWordQuestion", "word editor: delete confirmation"},
    {"categoriesHeading", "category editor: heading of the category list"},
    {"newCategoryButton", "category editor: opens the new-category pop-up"},
    {"categoryHeading", "category editor: heading of the chosen category"},
    {"chooseCategoryHint", "category editor: placeholder of the name field"},
    {"categoryWordsHeading", "category editor: heading of the category's words"},
    {"removeWordButton", "category editor: removes the chosen word from the category"},
    {"deleteCategoryQuestion", "category editor: delete confirmation"},
    {"letterWordsHeading", "category and media-item editors, pop-ups: words of a letter"},
    {"addToCategoryButton", "category editor: adds the chosen word"},
    {"mediaItemHeading", "media-item editor: heading of the chosen item"},
    {"newMediaItemButton", "media-item editor: opens the new media-item pop-up"},
    {"chooseMediaItemHint", "media-item editor: placeholder of the name field"},
    {"linkedWordsHeading", "media-item editor: heading of the linked words"},
    {"unlinkWordButton", "media-item editor: unlinks the chosen word"},
    {"deleteMediaItemQuestion", "media-item editor: delete confirmation"},
    {"linkWordButton", "media-item editor: links the chosen word"},
    {"addButton", "new category and media-item pop-ups: adds the chosen word"},
    {"chosenWordsHeading", "new category and media-item pop-ups: chosen words"},
    {"removeButton", "new category and media-item pop-ups: removes the chosen word"},
    {"newWordTitle", "new-word pop-up: title"},
    {"newWordHint", "new-word pop-up: placeholder of the word field"},
    {"choosePicture", "new-word and new-category pop-ups: chooses a picture"},
    {"chooseVideo", "new-word and new media-item pop-ups: chooses a video"},
    {"optionalSecondVideoHeading", "new-word pop-up: second video heading"},
    {"chooseSecondVideo", "new-word pop-up: chooses a second video"},
    {"newCategoryTitle", "new-category pop-up: title"},
    {"categoryNameHint", "new-category pop-up: placeholder of the name field"},
    {"newMediaItemTitle", "new media-item pop-up: title"},
    {"mediaItemNameHint", "new media-item pop-up: placeholder of the name field"},
};

// The key itself, checked against the list at compile time.
consteval const char* PackText(std::string_view key) {
  for (const PackTextKey& k : kPackTextKeys) {
    if (std::string_view(k.key) == key) return k.key;
  }
  throw "not a pack text key: add it to kPackTextKeys";
}

}  // namespace wp
