#pragma once
// The headless host's game controllers: input-file pad lines connect, press and move fake
// extended controllers (wired, vendor "Fake Pad <index>"). Installing makes the controller
// framework present. Main thread.

struct HostInputEvent;

void InstallHostFakeControllers();
// Disconnects every fake controller and removes the back end.
void RemoveHostFakeControllers();
// A pad event; false (nothing done) for a pad that is not connected, or connected twice.
bool DeliverHostPadEvent(const HostInputEvent& event);
