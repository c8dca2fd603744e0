#pragma once
// The service stand-ins' start from the boot options: service-log=<file> opens the service log,
// service-answers=<file> loads the scripted answers (and the GameKit stand-in's profile from
// their "gamekit" section), and the answers' pump drains on the main run loop. Main thread, after the boot configuration is read and before the application starts.

#include <string>

// False with the reason when the log cannot be written or the answers cannot be read; the
// player does not start then.
bool TrelmStartServiceKit(std::string& error);
// The player's end: GameKit's completion thread ends, answers not yet delivered are dropped and
// the log is closed.
void TrelmStopServiceKit();
