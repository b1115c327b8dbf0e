#pragma once
// The scene of the encrypted notes sample.

#include <string_view>

namespace wp::samples {

class DbEncryptedNotesPanel;
class DbNotesTableReset;

inline constexpr std::string_view kEncryptedNotesScene = "Sample.EncryptedNotes";
// The notes database: this name plus the kit's extension, in the persistent data folder.
inline constexpr std::string_view kEncryptedNotesDatabase = "encrypted_notes";

// Builds the notes screen under a new root canvas: the database manager, a note input, the save,
// list, clear and empty-table buttons and the output. Returns the panel behaviour (its widgets are
// reachable through its fields; the buttons are named "Save button", "List button", "Clear
// button" and "Empty table button").
DbEncryptedNotesPanel* BuildEncryptedNotesScene();

// Registers BuildEncryptedNotesScene under kEncryptedNotesScene.
void RegisterCryptoSampleScenes();

}  // namespace wp::samples
