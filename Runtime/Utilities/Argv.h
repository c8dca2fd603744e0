#pragma once
// The process's command-line arguments, kept for every subsystem to query, and the start-up
// flags and stack-trace settings derived from them.
// Stored once at start-up on the main thread; read from any thread afterwards.

#include "Runtime/Core/Containers/String.h"

template<typename T> class dynamic_array;

// Keeps argc/argv (argv[0] included in every search; the texts must live to process exit),
// then derives, in this order: batch mode ("batchmode"), headless ("headless"), no graphics
// ("nographics"), running tests ("runTests", "runEditorTests" or "runNativeTests"), automated
// ("automated"); the stack-trace setting of every log type from the first value of
// "stackTraceLogType" ("None", "ScriptOnly" or "Full", exactly; anything else changes nothing);
// and, for each value of "forceFullStacktrace" that names a log type exactly ("Error",
// "Assert", "Warning", "Log", "Exception", "Debug"), forces that type to full traces.
void InitializeArguments(int argc, const char* const* argv);

// True when some argument equals "-" + name, ASCII case-insensitively.
bool HasArgument(const char* name);
// The first value after the first "-" + name, or "" when there is none. A value ends the list
// when it is empty or starts with '-' and a non-digit ("-5" and "-" are values).
const char* GetFirstArgumentValue(const char* name);
// The number of values after the first "-" + name, and the index-th of them (null past the end).
int GetArgumentValueCount(const char* name);
const char* GetArgumentValue(const char* name, int index);

// The same queries for engine strings; new strings carry the "String" label.
bool HasArgument(const core::string& name);
dynamic_array<core::string> GetArgumentValues(const core::string& name);
core::string GetFirstArgumentValue(const core::string& name);

bool IsBatchMode();
// The player's frame step clears it before every frame.
void SetBatchMode(bool enabled);
bool IsHeadless();
bool IsNoGraphics();
bool IsRunningTests();
bool IsAutomated();
// None of batch mode, automated and running tests.
bool IsInteractiveRun();
// Graphics and audio start-up ask whether to run without a device; on this platform they
// always get a device, whatever "nographics" and "headless" say.
bool IsNoGraphicsDeviceRequested();
bool IsNoAudioDeviceRequested();
