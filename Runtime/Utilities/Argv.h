#pragma once
// The process's command-line arguments, kept for every subsystem to query.
// Stored once at start-up on the main thread; read from any thread afterwards.

// Keeps argc/argv (argv[0] included in every search). The texts must live to process exit.
void InitializeArguments(int argc, const char* const* argv);

// True when some argument equals "-" + name, ASCII case-insensitively.
bool HasArgument(const char* name);
// The first value after the first "-" + name, or "" when there is none. A value ends the list
// when it is empty or starts with '-' and a non-digit ("-5" and "-" are values).
const char* GetFirstArgumentValue(const char* name);
