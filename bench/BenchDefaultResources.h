#pragma once
// The engine's default resources as the data builder writes them (the built-in "Arial.ttf"
// among them), in a temporary folder removed when the process ends, opened through the built-in
// resource table as the player opens them. Needs the file system and the persistent manager.
class PathNamePersistentManager;

// Null once open, else what failed.
const char* OpenBenchDefaultResources(PathNamePersistentManager& files);
