#pragma once
// The two in-process connections of a host: LoopbackToClient, the server's connection to its
// own client, queues every message into that client (a copy of the framed bytes: writers are
// reused before the client's next tick), and LoopbackToServer, the client's connection, hands
// every message to the server hub, which dispatches it before the send returns. Neither has a
// transport host or channel buffers; their totals are all 0. Main thread only.
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
namespace Networking
{
class LocalClientPeer;
class ServerHub;

class LoopbackToClient : public PeerConnection
{
    TARNIX_CLASS(LoopbackToClient, PeerConnection)
public:
    static constexpr const char* kAddress = "local client";
    static LoopbackToClient* New(LocalClientPeer* client);

    bool Transmit(int16_t kind, MessageBody* body) override;
    bool TransmitUnreliable(int16_t kind, MessageBody* body) override;
    bool TransmitOnChannel(int16_t kind, MessageBody* body, int32_t channel) override;
    // The whole first framed message of the bytes; the count does not shorten it.
    bool TransmitBytes(Bytes* bytes, int32_t count, int32_t channel) override;
    bool TransmitWriter(PackedIntWriter* writer, int32_t channel) override;
    void ReadOutgoingTotals(int32_t& messages, int32_t& bufferedMessages, int32_t& bytes, int32_t& bufferedLastSecond) override;
    void ReadIncomingTotals(int32_t& messages, int32_t& bytes) override;

    LocalClientPeer* localClient;
};

class LoopbackToServer : public PeerConnection
{
    TARNIX_CLASS(LoopbackToServer, PeerConnection)
public:
    static constexpr const char* kAddress = "local server";
    static LoopbackToServer* New(ServerHub* server);

    bool Transmit(int16_t kind, MessageBody* body) override;
    bool TransmitUnreliable(int16_t kind, MessageBody* body) override;
    bool TransmitOnChannel(int16_t kind, MessageBody* body, int32_t channel) override;
    bool TransmitBytes(Bytes* bytes, int32_t count, int32_t channel) override;
    bool TransmitWriter(PackedIntWriter* writer, int32_t channel) override;
    void ReadOutgoingTotals(int32_t& messages, int32_t& bufferedMessages, int32_t& bytes, int32_t& bufferedLastSecond) override;
    void ReadIncomingTotals(int32_t& messages, int32_t& bytes) override;

    ServerHub* localServer;
};

void RegisterLoopbackConnectionClasses(Tarnix::Image* image);
void RegisterLoopbackConnections(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
