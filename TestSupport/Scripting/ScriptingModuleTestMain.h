#pragma once
// The body of a module's script-table test main: the object model with the scripting tests'
// native types, the script runtime started on the main thread over the scripting tests' core
// images, then registerImages(); their metadata must verify (what names them if it does not).
// registerTypes (may be null) registers the module's own native types beside the scripting ones.
int RunScriptingModuleTests(int argc, char** argv, void (*registerImages)(), const char* what, void (*registerTypes)() = nullptr);
