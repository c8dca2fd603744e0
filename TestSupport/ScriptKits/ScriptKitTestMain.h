#pragma once
// The main of a script kit's or the game's test program: the tests run inside the object model
// with the script runtime started as the player starts it (every binding bound first, then
// MonoManager::InitializeScriptingRuntime), the engine's script images, the canvas UI's, the game image the
// program fills, and a script manager over both, so engine objects get the engine's own wrappers
// and the kits' components their script assets.

namespace ScriptKitTest
{
struct TestProgram
{
    // Who the images are in the metadata check's failure ("the game's").
    const char* owner;
    // Fills "Game.dll" after the engine's images: the kits' classes, the program's own, the tests'.
    void (*registerGameImage)();
    // After the script manager went, before the last collection (script roots the program holds).
    void (*afterManager)() = nullptr;
    // Before the script runtime starts, after every binding: internal calls of the program's own
    // (test answers for calls whose bindings are not built yet).
    void (*bindInternalCalls)() = nullptr;
};

int RunScriptKitTests(int argc, char** argv, const TestProgram& program);

// The two steps of that start for a program without tests (a fuzz target): the engine's and the
// kits' native types, for StartObjectModel; then, in the started object model, the script
// runtime, the images and a script manager that stays.
void RegisterScriptKitTypes();
void StartScriptKitRuntime(const TestProgram& program);
} // namespace ScriptKitTest
