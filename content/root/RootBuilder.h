#pragma once
// The persistent root object, as the scenes build it.

#include "content/root/PersistentRoot.h"

namespace wp {

// Makes the root object of the services that outlive scene loads: the persistent root, the
// database kit's manager with the data manager that uses it, the pack paths and the keyboard
// letter hub, all on one scene root. Call it from a scene builder (or inside a build scope), so
// that every component is in place before any of them wakes: the data manager takes the database
// manager of its own object when it wakes. In a scene that is loaded again the new object finds
// the first root alive and destroys itself, and the first root's services stay in charge.
PersistentRoot* BuildPersistentRoot();

}  // namespace wp
