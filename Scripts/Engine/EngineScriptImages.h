#pragma once
// The engine's script assemblies, compiled in: "TrelmEngine.dll", whose classes live in the
// module assemblies (the game data gives those the kind word that makes lookups asked of
// "TrelmEngine.dll" fall back to them), and the core module "TrelmEngine.CoreModule.dll".
// After the runtime initialised, before the assemblies are opened; main thread, once.
void RegisterEngineScriptImages();
