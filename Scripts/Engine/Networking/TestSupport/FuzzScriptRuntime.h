#pragma once
// The networking fuzz targets' start: the object model with the behaviour types, the script
// runtime as the player starts it, the engine's and the networking package's script images.
// Traps when the runtime cannot start (a fuzz run without it would test nothing).
void StartNetworkingScriptRuntime();
