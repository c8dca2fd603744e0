#pragma once
// The package's active transport layer (the network manager's transportLayer): the engine's
// layer over NetworkTransport unless one was put in. It is replaced only while nothing is
// started: no client running and no server listening, since each keeps host ids of the layer
// it opened them with. Main thread.
#include <cstdint>

namespace TrelmEngine
{
namespace Networking
{
class ITransportLayer;

namespace TransportLayerSlot
{
// Made on first use.
ITransportLayer* Get();
// False (and nothing changes) while something is started; null puts the engine's layer back.
bool Replace(ITransportLayer* layer);
// Clients and servers tell when they start and stop using the layer.
void NoteStarted();
void NoteStopped();
bool AnythingStarted();
} // namespace TransportLayerSlot
} // namespace Networking
} // namespace TrelmEngine
