#pragma once
// The body of a module's script-table test main: the object model with the scripting tests'
// native types, the script runtime started on the main thread over the scripting tests' core
// images, then registerImages(); their metadata must verify (what names them if it does not).
int RunScriptingModuleTests(int argc, char** argv, void (*registerImages)(), const char* what);
