#pragma once
// The console: the process's standard output, or the platform layer's hooks in front of it.

#include "Runtime/Logging/ConsoleHooks.h"

#include <cstdarg>

// One print: through the hook when installed; else vfprintf to standard output and flush.
void PrintToConsoleV(int consoleType, const char* format, va_list args);
void PrintToConsole(int consoleType, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Plain formatted console print for diagnostics that are not log records (console type 5).
void printf_console(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints a long text line by line with printf_console("%s\n", ...): leading line breaks are
// skipped, and lines longer than maxLength (-1 or any value below 1: 1,023) are cut into chunks.
void PrintConsoleLines(const char* text, int maxLength);
