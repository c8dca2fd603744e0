#pragma once
// TrelmEngine.Networking.ClientPeer: the client side. It opens a transport host of its own, dials
// a server by address text (the loopback literal "127.0.0.1", the name "localhost" and IPv6 texts
// without a lookup; any other name through an asynchronous lookup on a worker thread), by end
// point or through a room's relay, polls its host once a frame (at most 500 events) and hands
// each received packet to its PeerConnection. Every client of the process is in `instances`;
// `running` starts the transport layer on first use. A failure raised while a received packet is
// read or handled closes this client's connection; the other clients are still ticked. Main
// thread, except the lookup, whose result the main thread takes up in Tick.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"

#include <cstdint>

namespace Tarnix
{
class Class;
class Image;
class String;
template<class T> class ArrayOf;
template<class T> class List;
}

namespace TrelmEngine
{
namespace Networking
{
class ConnectionConfig;
class HostTopology;
class PackedIntReader;
class ScriptChannelsMessage;
class TransportEndPoint;
namespace Match
{
class JoinedMatch;
}

enum class DialState : int32_t
{
    Idle = 0,
    LookingUp = 1,
    LookedUp = 2,
    Dialing = 3,
    Online = 4,
    Offline = 5,
    Unreachable = 6,
};
TARNIX_ENUM(DialState)

class ClientPeer : public Tarnix::Object
{
    TARNIX_CLASS(ClientPeer, Tarnix::Object)
public:
    static constexpr const char* kLoopbackAddress = "127.0.0.1";
    static constexpr const char* kLocalHostName = "localhost";
    static constexpr int32_t kReceiveBufferSize = 65535;
    static constexpr int32_t kMaxPollsPerTick = 500;
    static constexpr int32_t kProtocolVersion = 1;
    // The failure a dial that cannot reach its server reports as kind 34.
    static constexpr int32_t kUnreachableFailure = 11;

    void Ctor();
    // Over an existing connection: running, online, the connection given the client's handlers.
    void Ctor(PeerConnection* connection);
    static ClientPeer* New();

    // The virtual operations, in their slot order.
    virtual void Leave();
    virtual void Tick();

    // The class of the connection the next dial makes: PeerConnection or a subclass.
    template<class T>
    void UseConnectionType() { connectionType = T::StaticClass(); }
    bool SetTopology(ConnectionConfig* config, int32_t maxConnections);
    bool SetTopology(HostTopology* value);
    void ShareHandlerTable(PeerConnection* connection) { connection->UseHandlerTable(handlerTable); }
    void Dial(Tarnix::String* address, int32_t port);
    void DialEndPoint(TransportEndPoint* endPoint);
    // Latency in milliseconds; the loss goes to the simulator unchanged.
    void DialSimulated(Tarnix::String* address, int32_t port, int32_t latency, float loss);
    void DialRoom(Match::JoinedMatch* room);
    void DialThroughRelay(Match::JoinedMatch* room);
    bool Redial(Tarnix::String* address, int32_t port);
    bool RedialEndPoint(TransportEndPoint* endPoint);
    void OpenHost() { OpenHost(false); }
    void OpenHost(bool platformProtocols);
    // Every character a digit, a colon or a letter A to F in either case (true for "").
    static bool LooksLikeIpv6(Tarnix::String* text);
    void Stop();
    bool Transmit(int16_t kind, MessageBody* body);
    bool TransmitUnreliable(int16_t kind, MessageBody* body);
    bool TransmitOnChannel(int16_t kind, MessageBody* body, int32_t channel);
    bool TransmitBytes(Tarnix::ArrayOf<uint8_t>* bytes, int32_t count, int32_t channel);
    bool TransmitWriter(PackedIntWriter* writer, int32_t channel);
    void SetFlushDelay(float seconds);
    void ReadOutgoingTotals(int32_t& messages, int32_t& bufferedMessages, int32_t& bytes, int32_t& bufferedLastSecond);
    void ReadIncomingTotals(int32_t& messages, int32_t& bytes);
    PeerConnection::KindStatistics* GetKindStatistics();
    void ClearKindStatistics() {}
    int32_t GetRoundTripTime();
    void AddHandler(int16_t kind, NetMessageHandler* handler) { handlerTable->Register(kind, handler); }
    void AddHandlerIfAbsent(int16_t kind, NetMessageHandler* handler) { handlerTable->RegisterIfAbsent(kind, handler); }
    void RemoveHandler(int16_t kind) { handlerTable->Unregister(kind); }
    void InstallBuiltInHandlers(bool local);
    void OnScriptChannelsMessage(ReceivedMessage* message);
    void RaiseConnectFailure(int32_t code);
    void RaiseDataFailure(int32_t code);
    void RaiseDisconnectFailure(int32_t code);
    // The kind-34 handler, when there is one, with a FaultCodeMessage of the code.
    void RaiseFailure(int32_t code);

    int32_t GetLocalPort() { return localPort; }
    // Outside 0 .. 65,535 raises ArgumentException; the old value stays.
    void SetLocalPort(int32_t port);
    DialState GetDialState() const;
    bool IsOnline() const { return GetDialState() == DialState::Online; }
    int32_t GetChannelCount();
    HandlerTable::Map* GetHandlerMap() { return handlerTable->GetMap(); }

    static Tarnix::List<ClientPeer*>* Instances();
    static bool IsRunning() { return s_Running; }
    static void Enlist(ClientPeer* client);
    static void Delist(ClientPeer* client);
    static void TickAll();
    static void StopAll();
    static void SetRunning(bool state);
    static PeerConnection::KindStatistics* CollectKindStatistics();

    Tarnix::Class* connectionType;
    HostTopology* topology;
    int32_t localPort;
    bool useSimulator;
    int32_t simulatedLatency;
    float simulatedLoss;
    Tarnix::String* serverAddress;
    int32_t serverPort;
    int32_t transportHostId;
    int32_t transportConnectionId;
    int32_t statSecond;
    TransportEndPoint* targetEndPoint;
    HandlerTable* handlerTable;
    PeerConnection* peerConnection;
    Tarnix::ArrayOf<uint8_t>* receiveBuffer;
    PackedIntReader* receiveReader;
    // A DialState; its stores are releases and its loads acquires.
    int32_t dialState;
    Tarnix::String* lookupName;

    static inline Tarnix::List<ClientPeer*>* s_Instances = nullptr;
    static inline bool s_Running = false;
    static inline ScriptChannelsMessage* s_ScriptChannelsBody = nullptr;

protected:
    void SetDialState(DialState state);

private:
    void CompleteDial();
    void MakeConnection(Tarnix::String* address);
    void StartLookup(Tarnix::String* name);
    // Takes up a finished lookup (LookingUp to LookedUp or Unreachable).
    void TakeLookupResult();
    bool DialEndPointChecked(TransportEndPoint* endPoint, bool redial);
    bool RedialStart(const char* infoText, Tarnix::String* address, int32_t port);
    void ReportSendRefused(const char* operation);
};

void RegisterClientPeer(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
