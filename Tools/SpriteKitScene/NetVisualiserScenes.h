#pragma once
// The networked visualiser scenes (NetVisualiserScenes.cpp): "net-visualiser-host" and
// "net-visualiser-client", one side each of a session over 127.0.0.1 (Game.NetVisualiserSession),
// the host listening on the port its writer is given (WritePlayerData --net-port), the client
// joining it.

#include <cstdint>

// The port both scenes are written with (the writer refuses them without one).
void SetNetVisualiserHostPort(int32_t port);
