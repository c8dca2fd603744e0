#pragma once
// The platform's log: one line per call on standard error ("NSLog" appends the line break
// when the text has none). Any thread; lines are not interleaved.

#include <cstdarg>

void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void NSLogv(const char* format, va_list args);

// Tests capture the lines: while a sink is set, each finished line (without its break) goes to
// it instead of standard error. Null restores standard error.
typedef void (*NSLogSink)(const char* line, void* userData);
void NSLogSetSink(NSLogSink sink, void* userData);
