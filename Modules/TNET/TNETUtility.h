#pragma once
// The transport's wire format: the bytes of system packets (connect, disconnect, ping), relay
// packets and discovery packets, the user packet header and its items (messages, combined
// messages, reliable blocks) with their one- or two-byte lengths, and the per-connection rate
// limiter. Writers fill a caller's buffer; readers take a datagram as hostile bytes and never
// read past its length, answering false (or a malformed status) instead. Multi-byte fields
// are big-endian unless a comment says host order (this platform's is little-endian). Any
// thread; no state except the rate limiter's.
//
//   Numbers ...... ReadBigEndian16/32, WriteBigEndian16/32, IsProtocolVersion
//   Lengths ...... WriteLength, GetLengthSize, ReadLength
//   System ....... SystemHeader, ConnectPacket, PingPacket, the Write*/Read* pairs
//   Relay ........ RelayRequest, RelayResponse, WriteRelayKeepAlive, ReadRelayDisconnect
//   Discovery .... DiscoveryCredentials, DiscoveryPacket, WriteDiscovery, ReadDiscovery
//   User ......... UserHeader, ReadUserHeader, PacketItem, ItemReader
//   Rate ......... RateLimiter

#include <cstddef>
#include <cstdint>
#include <sys/socket.h>

namespace TNET
{
    constexpr uint32_t kProtocolVersion = 0x30001;
    // Datagrams of this many bytes or fewer carry nothing and are dropped on arrival.
    constexpr uint32_t kMinDatagramSize = 6;
    constexpr uint8_t kCombinedMarker = 254;
    constexpr uint8_t kReliableBlockMarker = 255;
    constexpr uint16_t kMaxItemLength = 32767;

    enum SystemPacketType : uint8_t
    {
        kPacketConnect = 1,
        kPacketConnectThroughRelay = 2,
        kPacketDisconnect = 3,
        kPacketPing = 4,
        kPacketRelayConnect = 5,       // request to the relay, response from it
        kPacketRelayDisconnect = 6,    // from the relay
        kPacketRelayKeepAlive = 7,     // to the relay
        kPacketDiscovery = 9,
    };

    // Sizes of the fixed packets.
    constexpr size_t kSystemHeaderSize = 15;
    constexpr size_t kConnectSize = 19;
    constexpr size_t kConnectThroughRelaySize = 31;
    constexpr size_t kDisconnectSize = 16;
    constexpr size_t kPingSize = 27;
    constexpr size_t kRelayRequestSize = 27;
    constexpr size_t kRelayResponseSize = 10;
    constexpr size_t kRelayDisconnectSize = 11;
    constexpr size_t kRelayKeepAliveSize = 5;
    constexpr size_t kDiscoveryHeaderSize = 49;
    constexpr size_t kCredentialSize = 36;   // key and 32 zero bytes

    // Disconnect reasons (the error codes of the library front).
    enum DisconnectReason : uint8_t
    {
        kReasonNormal = 0,
        kReasonNoResources = 4,
        kReasonVersionMismatch = 9,
        kReasonChannelMismatch = 10,
    };

    // ---- Numbers -------------------------------------------------------------------------------

    inline uint16_t ReadBigEndian16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
    inline uint32_t ReadBigEndian32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
    inline void WriteBigEndian16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v >> 8); p[1] = uint8_t(v); }
    inline void WriteBigEndian32(uint8_t* p, uint32_t v) { p[0] = uint8_t(v >> 24); p[1] = uint8_t(v >> 16); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v); }
    // Fields in host order (session ids, relay network and source ids) as their bytes.
    uint16_t ReadHostOrder16(const uint8_t* p);
    uint64_t ReadHostOrder64(const uint8_t* p);
    void WriteHostOrder16(uint8_t* p, uint16_t v);
    void WriteHostOrder64(uint8_t* p, uint64_t v);

    // The version field read big-endian: the protocol version in either byte order.
    bool IsProtocolVersion(uint32_t field);
    // The same IPv4 or IPv6 host and port.
    bool IsSameEndpoint(const sockaddr_storage& a, const sockaddr_storage& b);

    // ---- Lengths -------------------------------------------------------------------------------

    // 1 byte for 0 .. 127, else 2 (bit 7 of the first set), up to 32,767.
    inline size_t GetLengthSize(uint16_t length) { return length < 128 ? 1 : 2; }
    // Writes length (at most kMaxItemLength) and returns the bytes written.
    size_t WriteLength(uint8_t* out, uint16_t length);
    // Reads a length at cursor and moves past it; false when it runs past end.
    bool ReadLength(const uint8_t*& cursor, const uint8_t* end, uint16_t* length);

    // ---- System packets ------------------------------------------------------------------------

    struct SystemHeader
    {
        uint8_t type = 0;
        uint16_t sequence = 0;
        uint16_t senderSession = 0;          // host order on the wire
        uint16_t senderConnection = 0;
        uint16_t receiverConnection = 0;
        uint32_t version = 0;                // as read big-endian (may be byte-swapped)
    };

    struct ConnectPacket
    {
        SystemHeader header;
        uint8_t checksum[4] = {};            // the sender's stored checksum bytes
        uint16_t relayIdA = 0;               // type 2 only
        uint16_t relayIdB = 0;
        uint64_t networkId = 0;              // host order on the wire
    };

    struct PingPacket
    {
        SystemHeader header;                 // version unused: offset 11 is the sender's clock
        uint32_t sentTime = 0;
        uint32_t echoedTime = 0;             // the sender time of the last ping the sender received
        uint32_t echoDelay = 0;              // between that ping's arrival and this send
        uint8_t overflowDropPercent = 0;
        uint8_t lossPercent = 0;
        uint16_t receiverSession = 0;        // network order on the wire
    };

    // The 15-byte header; the version goes in host order for connect packets and in network
    // order for disconnect packets.
    void WriteSystemHeader(uint8_t* out, const SystemHeader& header, bool versionInHostOrder);
    // False when shorter than the header or not a system packet.
    bool ReadSystemHeader(const uint8_t* bytes, size_t length, SystemHeader* header);

    // 19 bytes, or 31 with the relay fields when header.type is 2.
    size_t WriteConnect(uint8_t* out, const ConnectPacket& packet);
    bool ReadConnect(const uint8_t* bytes, size_t length, ConnectPacket* packet);
    size_t WriteDisconnect(uint8_t* out, const SystemHeader& header, uint8_t reason);
    bool ReadDisconnect(const uint8_t* bytes, size_t length, SystemHeader* header, uint8_t* reason);
    size_t WritePing(uint8_t* out, const PingPacket& packet);
    // False unless exactly 27 bytes.
    bool ReadPing(const uint8_t* bytes, size_t length, PingPacket* packet);

    // ---- Relay packets -------------------------------------------------------------------------

    struct RelayRequest
    {
        uint64_t networkId = 0;              // host order on the wire
        uint64_t sourceId = 0;               // host order on the wire
        uint16_t nodeId = 0;
        uint16_t connectionId = 0;           // 0 for the host itself
    };

    struct RelayResponse
    {
        uint8_t result = 0;                  // 0 success
        uint16_t connectionId = 0;
        uint16_t idX = 0;
        uint16_t idY = 0;
    };

    size_t WriteRelayRequest(uint8_t* out, const RelayRequest& request);
    bool ReadRelayRequest(const uint8_t* bytes, size_t length, RelayRequest* request);
    size_t WriteRelayResponse(uint8_t* out, const RelayResponse& response);
    // False unless exactly 10 bytes of type 5.
    bool ReadRelayResponse(const uint8_t* bytes, size_t length, RelayResponse* response);
    size_t WriteRelayDisconnect(uint8_t* out, uint64_t networkId);
    // False unless exactly 11 bytes of type 6.
    bool ReadRelayDisconnect(const uint8_t* bytes, size_t length, uint64_t* networkId);
    size_t WriteRelayKeepAlive(uint8_t* out, uint16_t nodeId);
    bool ReadRelayKeepAlive(const uint8_t* bytes, size_t length, uint16_t* nodeId);

    // ---- Discovery -----------------------------------------------------------------------------

    // What a discovery packet must match: the key in network order and 32 zero bytes, the
    // version and subversion in network order; all zero until set.
    struct DiscoveryCredentials
    {
        uint8_t block[kCredentialSize] = {};
        uint8_t version[4] = {};
        uint8_t subversion[4] = {};

        void Set(uint32_t key, uint32_t versionValue, uint32_t subversionValue);
    };

    struct DiscoveryPacket
    {
        uint16_t port = 0;                   // where the broadcasting host listens
        const uint8_t* data = nullptr;       // inside the datagram
        size_t dataLength = 0;
    };

    // 49 bytes and the data.
    size_t WriteDiscovery(uint8_t* out, uint16_t port, const DiscoveryCredentials& credentials, const void* data, size_t dataLength);
    // False when shorter than 49 bytes or not type 9.
    bool ReadDiscovery(const uint8_t* bytes, size_t length, DiscoveryPacket* packet);
    // Bytes 5 .. 48 against the credentials; the packet holds at least 49 bytes.
    bool MatchesCredentials(const uint8_t* bytes, const DiscoveryCredentials& credentials);

    // ---- User packets --------------------------------------------------------------------------

    struct UserHeader
    {
        uint16_t connectionId = 0;
        uint16_t sequence = 0;
        uint16_t session = 0;                // host order on the wire
        uint16_t ackBase = 0;                // with acks
        const uint8_t* ackBits = nullptr;    // 4 * acksType bytes inside the datagram, oldest first
        size_t headerSize = 0;               // 6, or 8 + 4 * acksType
    };

    // The header for a connection with acksType 0 .. 4; false when the datagram is shorter.
    bool ReadUserHeader(const uint8_t* bytes, size_t length, uint8_t acksType, UserHeader* header);
    inline size_t GetUserHeaderSize(uint8_t acksType) { return acksType == 0 ? 6 : 8 + 4 * size_t(acksType); }

    enum class ItemStatus
    {
        kEnd,                    // nothing left
        kMessage,                // a message or combined message in item
        kReliableBlock,          // a block header: its number; its items follow unless skipped
        kNotWellFormed,          // a length past the end, a lone byte: "... closed. \n"
        kTooShortForMessage,     // under 2 bytes where a message starts: "... closed.\n"
        kNoSuchChannel,          // item.channel names no channel
    };

    struct PacketItem
    {
        uint8_t channel = 0;
        bool combined = false;
        const uint8_t* data = nullptr;       // the channel header and payload
        uint16_t length = 0;
        uint16_t reliableSequence = 0;       // of a block
        const uint8_t* blockEnd = nullptr;   // of a block
    };

    // Walks the items of a user packet after its header. Every item lies inside the datagram;
    // a reliable block's inner items are the next ones read (SkipBlock passes them over).
    class ItemReader
    {
    public:
        ItemReader(const uint8_t* begin, const uint8_t* end, uint8_t highestChannel)
            : m_Cursor(begin), m_End(end), m_HighestChannel(highestChannel) {}

        ItemStatus Next(PacketItem* item);
        void SkipBlock(const PacketItem& block) { m_Cursor = block.blockEnd; }

    private:
        ItemStatus ReadMessage(PacketItem* item);

        const uint8_t* m_Cursor;
        const uint8_t* m_End;
        uint8_t m_HighestChannel;
    };

    // ---- Rate limiter --------------------------------------------------------------------------

    // A token bucket in bytes: rate bytes per second, at most maximum, a bucket of peak factor
    // seconds of the rate. Network thread.
    class RateLimiter
    {
    public:
        // For a new connection (full bucket; a too high bandwidth is lowered with a warning),
        // or again with another bandwidth (tokens kept up to the rate, no warning).
        void Reset(uint32_t bandwidth, float peakFactor, uint32_t now, bool newConnection);
        // 0 when the bytes are spent, else the milliseconds until they would be there.
        uint32_t Take(uint32_t bytes, uint32_t now);
        // Corrects the tokens by a size difference (more sent than taken: negative); not below 0.
        void Adjust(int32_t bytes);
        // After a ping: the peer's overflow drops below the threshold speed up, else slow down.
        // False when the rate fell to zero.
        bool AdjustFromPing(uint8_t peerOverflowDropPercent, uint8_t threshold);

        uint32_t GetRate() const { return m_Rate; }
        uint32_t GetMaximumRate() const { return m_MaximumRate; }
        uint32_t GetBucketSize() const { return m_BucketSize; }
        uint32_t GetTokens() const { return m_Tokens; }

    private:
        uint32_t m_Rate = 0;
        uint32_t m_MaximumRate = 0;
        uint32_t m_BucketSize = 0;
        uint32_t m_Tokens = 0;
        uint32_t m_LastTime = 0;
        float m_PeakFactor = 1.0f;
    };
}
