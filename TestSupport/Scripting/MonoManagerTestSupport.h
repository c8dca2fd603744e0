#pragma once
// Test support: the script manager the script test programs start, over the engine's two
// images and the game's image, as a player's build lists them.

class MonoManager;

namespace MonoTest
{
    // Made and given its assemblies; the caller awakes it (AwakeFromLoad) and owns it.
    MonoManager* NewManagerOverEngineAndGameAssemblies();
}
