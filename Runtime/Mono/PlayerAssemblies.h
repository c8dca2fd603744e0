#pragma once
// The assembly list a player's build gives its script manager: "TrelmEngine.dll" (its classes in
// the module assemblies, kind 2), the core module, the immediate-mode GUI module (whose skin
// class the built-in skin's script asset names), the game's image, the canvas UI components' and
// the networking image (kind 2, engine modules; skipped where they are not registered). The data writer stores
// it; programs that start scripting without game data (tests, benchmarks) set it directly.
class MonoManager;

void SetPlayerAssemblies(MonoManager& manager);
