#pragma once
// The application's scene builders. Each builds a whole scene under fresh root objects; the
// persistent root (content/root) is built only by the boot scene.

namespace app {

// Build index 0: the persistent root with the data services, then straight on to the start scene.
void BuildBootScene();
// The start scene: the pack manager, the remote pack list and the language selector.
void BuildStartScene();
// The pack scene: the learning screens of the loaded pack.
void BuildPackScene();

// Registers every scene by name and build index, boot first.
void RegisterScenes();

}  // namespace app
