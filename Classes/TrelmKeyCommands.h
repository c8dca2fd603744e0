#pragma once
// The hardware keyboard as key commands on the root view: the list the view offers, the engine
// key a firing command stands for, and the host's key lines turned into the same commands.
// Main thread.

#include <cstdint>
#include <vector>

struct UIKeyCommand;

// The 126 commands in their fixed order (73 plain, 17 numeric pad, 26 shifted letters, 5 special
// inputs, 5 modifiers alone), every one with the action "handleCommand:".
std::vector<UIKeyCommand> TrelmBuildKeyCommands();
// The engine key code for a firing command (0 when it stands for none).
int32_t TrelmKeyCodeForCommand(const UIKeyCommand& command);
// The command a host key name ("a", "A", "space", "[5]", "up", "left shift", ...) fires; false
// for a name no command stands for.
bool TrelmKeyCommandForName(const char* name, UIKeyCommand& command);
// Sends the host's key lines to the key window's root view (when it is a TrelmView): down fires the name's command, up releases the
// held key. Names without a command are dropped.
void TrelmInstallHostKeyReceiver();
