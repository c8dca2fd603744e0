#pragma once
// The service recorder: the recording stand-ins of outside services (GameKit, and the ad, social
// and push stand-ins) write one record line per call they take, "<service> <call>[ <arguments>]",
// to the service log (the boot option service-log=<file>) and, when asked (tests), in process.
// A line break or a backslash inside a field is written "\n", "\r" or "\\", so a record is always
// one line. Any thread; records keep the order their calls took the recorder's lock.

#include <string>
#include <string_view>
#include <vector>

namespace ServiceKit
{
// Starts writing records to path (made anew, flushed after every record); false with the
// reason. A log already open is closed first.
bool StartServiceLog(const std::string& path, std::string& error);
// Closes the log; records are then kept in process only.
void StopServiceLog();
bool IsServiceLogOpen();

void RecordServiceCall(std::string_view service, std::string_view call, std::string_view arguments = {});

// Keeps every record in process from now (true) for TakeServiceRecords; off by default, so that
// a long run holds none. Turning it off forgets the kept ones.
void KeepServiceRecords(bool keep);
// The records kept since keeping began or the last take, in order, and forgets them.
std::vector<std::string> TakeServiceRecords();

// The field as a record writes it (line breaks and backslashes escaped).
std::string EscapeServiceField(std::string_view field);
} // namespace ServiceKit
