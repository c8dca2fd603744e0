#pragma once
// What the console asks of the platform layer (or a test) in front of standard output: each
// print first. Installed during start-up; {} removes it. Threads may print while it changes.

#include <cstdarg>

struct ConsoleHooks
{
    // Console types: 0 error, 1 assert, 2 warning, 3 log, 5 printf_console. Answers 0 to
    // suppress the default output of this print.
    int (*print)(int consoleType, const char* format, va_list args) = nullptr;
};

void SetConsoleHooks(const ConsoleHooks& hooks);
ConsoleHooks GetConsoleHooks();
