#pragma once
// TrelmEngine.Networking.NetworkDiscovery: finds hosts on the local network without a room
// service. An announcer has the transport broadcast a short text (UTF-16, low byte first) at an
// interval; a listener opens a host on the announce port with the same credentials and keeps
// the latest announcement of each sender address. With fromManager the text carries the
// manager's address and port, and the panel's button for a heard host starts a client towards
// it. Announcements are outside bytes: one of odd length is ignored, at most kMaxHeardHosts
// senders are kept, and a port that is not a decimal number from 1 to 65,535 starts nothing.
// Main thread only.
#include "Scripts/Engine/Core/EngineObjects.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
template<class T> class ArrayOf;
template<class K, class V> class Dictionary;
}

namespace TrelmEngine
{
namespace Networking
{
class HostTopology;

// The latest announcement of one sender: a copy of exactly the bytes received.
class HeardBroadcast : public Tarnix::Object
{
    TARNIX_CLASS(HeardBroadcast, Tarnix::Object)
public:
    Tarnix::String* senderAddress;
    Tarnix::ArrayOf<uint8_t>* payload;
};

class NetworkDiscovery : public MonoBehaviour
{
    TARNIX_CLASS(NetworkDiscovery, MonoBehaviour)
public:
    typedef Tarnix::Dictionary<Tarnix::String*, HeardBroadcast*> HeardHosts;
    static constexpr int32_t kDefaultPort = 47777;
    static constexpr int32_t kBufferSize = 1024;
    // Senders kept until StopDiscovery; a new one beyond them is ignored.
    static constexpr int32_t kMaxHeardHosts = 256;
    static constexpr int32_t kUnsupportedPlatform = 17;

    void Ctor();

    bool Prepare();
    bool StartAnnouncing();
    bool StartListening();
    void StopDiscovery();
    void Update();
    void OnDestroy();
    void OnGUI();
    void SetAnnounceText(Tarnix::String* text);
    // One announcement the transport handed over: stored and told, or ignored with a reason.
    void TakeAnnouncement(Tarnix::String* sender, Tarnix::ArrayOf<uint8_t>* bytes, int32_t count);
    // A heard host's payload as the manager's "marker:address:port": the client started towards
    // it, or nothing (a malformed port with one warning).
    void JoinHeardHost(HeardBroadcast* heard);

    // A payload as the manager's "marker:address:port": false for anything else (an odd byte
    // count, other parts, another marker); a port that is no decimal number from 1 to 65,535
    // gives port 0.
    static bool ReadManagerAnnouncement(Tarnix::ArrayOf<uint8_t>* payload, Tarnix::String*& address, int32_t& port);
    static Tarnix::ArrayOf<uint8_t>* TextToBytes(Tarnix::String* text);
    // ArgumentException for an odd count.
    static Tarnix::String* BytesToText(Tarnix::ArrayOf<uint8_t>* bytes);

    virtual void OnHostHeard(Tarnix::String* /*senderAddress*/, Tarnix::String* /*text*/) {}

    int32_t announcePort;
    int32_t announceKey;
    int32_t announceVersion;
    int32_t announceSubVersion;
    int32_t announceIntervalMs;
    bool fromManager;
    Tarnix::String* announceText;
    bool panelVisible;
    int32_t panelOffsetX;
    int32_t panelOffsetY;
    int32_t discoveryHostId;
    bool isStarted;
    bool isAnnouncer;
    bool isListener;
    Tarnix::ArrayOf<uint8_t>* outBytes;
    Tarnix::ArrayOf<uint8_t>* inBytes;
    HostTopology* discoveryTopology;
    HeardHosts* heardHosts;
};

void RegisterNetworkDiscovery(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
