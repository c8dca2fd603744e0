#pragma once
// The printer: writes one composed line per record to the console. Any thread; a third nested
// print on the same thread (logging from inside log handling) is dropped.

struct LogRecord;

void PrintLogRecordToConsole(const LogRecord& record);

// The calling thread's nesting depth of the printer (0 outside it).
int GetLogNestingDepth();
