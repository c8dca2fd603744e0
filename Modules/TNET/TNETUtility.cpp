/*
 * Turns the transport's packets into bytes at fixed offsets and back, and limits a connection's
 * sending with a token bucket. Writers return the size they filled and leave the buffer's capacity
 * to the caller; readers check length, leading zero id and type before they touch later fields.
 * For user packets, ReadUserHeader yields the header size after which an ItemReader starts, and
 * Next then moves one shared cursor through messages and blocks. The rate limiter is set up by
 * Reset, spent by Take, corrected by Adjust and sped up or slowed down by AdjustFromPing.
 */
#include "Modules/TNET/TNETUtility.h"

#include "Runtime/Logging/LogTiers.h"

#include <cmath>
#include <cstring>
#include <netinet/in.h>

#define TRELM_LOG_SOURCE "Modules/TNET/TNETUtility"

namespace TNET
{
    uint16_t ReadHostOrder16(const uint8_t* p)
    {
        // The copy works at any alignment, which matters because such fields sit at odd offsets
        // such as 5, 7 and 23. The bytes are not swapped, so both ends see the same number only if
        // they share a byte order.
        uint16_t v;
        std::memcpy(&v, p, sizeof(v));
        return v;
    }

    uint64_t ReadHostOrder64(const uint8_t* p)
    {
        uint64_t v;
        std::memcpy(&v, p, sizeof(v));
        return v;
    }

    void WriteHostOrder16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, sizeof(v)); }
    void WriteHostOrder64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, sizeof(v)); }

    // Connect packets carry the version in host order, yet ReadSystemHeader reads it big-endian.
    // From a little-endian sender 0x00030001 arrives as 0x01000300, and the swap restores it.
    bool IsProtocolVersion(uint32_t field) { return field == kProtocolVersion || __builtin_bswap32(field) == kProtocolVersion; }

    // Compares family, port and address field by field, so leftover bytes elsewhere in the storage
    // cannot make equal endpoints differ. An IPv4 address and its IPv6-mapped form count as
    // different, since their families differ.
    bool IsSameEndpoint(const sockaddr_storage& a, const sockaddr_storage& b)
    {
        if (a.ss_family != b.ss_family)
            return false;
        if (a.ss_family == AF_INET)
        {
            const sockaddr_in& x = reinterpret_cast<const sockaddr_in&>(a);
            const sockaddr_in& y = reinterpret_cast<const sockaddr_in&>(b);
            return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
        }
        if (a.ss_family == AF_INET6)
        {
            const sockaddr_in6& x = reinterpret_cast<const sockaddr_in6&>(a);
            const sockaddr_in6& y = reinterpret_cast<const sockaddr_in6&>(b);
            return x.sin6_port == y.sin6_port && std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof(x.sin6_addr)) == 0;
        }
        // Any other family never matches, not even against itself.
        return false;
    }

    size_t WriteLength(uint8_t* out, uint16_t length)
    {
        if (length < 128)
        {
            out[0] = uint8_t(length);
            return 1;
        }
        // The top bit marks the two-byte form, and the other 15 bits hold the length, high part
        // first. 300 is 0x012C and becomes 0x81, 0x2C. A length above 32767 would collide with the
        // mark, so callers must stay within it.
        out[0] = uint8_t(0x80 | (length >> 8));
        out[1] = uint8_t(length);
        return 2;
    }

    // The cursor and the output change only on success, so a failed read leaves the caller where
    // it was.
    bool ReadLength(const uint8_t*& cursor, const uint8_t* end, uint16_t* length)
    {
        if (cursor >= end)
            return false;
        const uint8_t first = cursor[0];
        if ((first & 0x80) == 0)
        {
            *length = first;
            cursor += 1;
            return true;
        }
        // The first byte promises a second one, which may lie past the end. A small value in the
        // long form is accepted too: 0x80, 0x05 reads as 5.
        if (end - cursor < 2)
            return false;
        *length = uint16_t(((first & 0x7F) << 8) | cursor[1]);
        cursor += 2;
        return true;
    }

    // ---- System packets ------------------------------------------------------------------------

    void WriteSystemHeader(uint8_t* out, const SystemHeader& header, bool versionInHostOrder)
    {
        // These two bytes are where a user packet has its connection id, so an id of 0 is what
        // marks a system packet.
        WriteBigEndian16(out, 0);
        out[2] = header.type;
        WriteBigEndian16(out + 3, header.sequence);
        WriteHostOrder16(out + 5, header.senderSession);
        WriteBigEndian16(out + 7, header.senderConnection);
        WriteBigEndian16(out + 9, header.receiverConnection);
        if (versionInHostOrder)
            std::memcpy(out + 11, &header.version, 4);
        else
            WriteBigEndian32(out + 11, header.version);
    }

    bool ReadSystemHeader(const uint8_t* bytes, size_t length, SystemHeader* header)
    {
        // The length is tested first, so the id is never read from a datagram that is too short to
        // hold it.
        if (length < kSystemHeaderSize || ReadBigEndian16(bytes) != 0)
            return false;
        header->type = bytes[2];
        header->sequence = ReadBigEndian16(bytes + 3);
        header->senderSession = ReadHostOrder16(bytes + 5);
        header->senderConnection = ReadBigEndian16(bytes + 7);
        header->receiverConnection = ReadBigEndian16(bytes + 9);
        // Read big-endian whatever order the writer used; IsProtocolVersion accepts both results.
        header->version = ReadBigEndian32(bytes + 11);
        return true;
    }

    size_t WriteConnect(uint8_t* out, const ConnectPacket& packet)
    {
        WriteSystemHeader(out, packet.header, true);
        std::memcpy(out + 15, packet.checksum, 4);
        // The type is taken from the caller's header as it is, and anything but the relay type
        // gives the short 19-byte form.
        if (packet.header.type != kPacketConnectThroughRelay)
            return kConnectSize;
        WriteBigEndian16(out + 19, packet.relayIdA);
        WriteBigEndian16(out + 21, packet.relayIdB);
        WriteHostOrder64(out + 23, packet.networkId);
        return kConnectThroughRelaySize;
    }

    bool ReadConnect(const uint8_t* bytes, size_t length, ConnectPacket* packet)
    {
        // The header may already be filled in when this fails, so the packet's contents count only
        // after a true result. Extra bytes behind the expected size are tolerated here, unlike in
        // ReadPing.
        if (!ReadSystemHeader(bytes, length, &packet->header) || length < kConnectSize)
            return false;
        std::memcpy(packet->checksum, bytes + 15, 4);
        if (packet->header.type != kPacketConnectThroughRelay)
            return packet->header.type == kPacketConnect;
        if (length < kConnectThroughRelaySize)
            return false;
        packet->relayIdA = ReadBigEndian16(bytes + 19);
        packet->relayIdB = ReadBigEndian16(bytes + 21);
        packet->networkId = ReadHostOrder64(bytes + 23);
        return true;
    }

    size_t WriteDisconnect(uint8_t* out, const SystemHeader& header, uint8_t reason)
    {
        // Works on a copy, so the caller's header keeps its own type and sequence while the packet
        // gets the disconnect type and sequence 0.
        SystemHeader disconnect = header;
        disconnect.type = kPacketDisconnect;
        disconnect.sequence = 0;
        WriteSystemHeader(out, disconnect, false);
        out[15] = reason;
        return kDisconnectSize;
    }

    bool ReadDisconnect(const uint8_t* bytes, size_t length, SystemHeader* header, uint8_t* reason)
    {
        // The reason byte sits right behind the 15-byte header, so 16 bytes are the least that can
        // hold it.
        if (!ReadSystemHeader(bytes, length, header) || length < kDisconnectSize || header->type != kPacketDisconnect)
            return false;
        *reason = bytes[15];
        return true;
    }

    size_t WritePing(uint8_t* out, const PingPacket& packet)
    {
        SystemHeader header = packet.header;
        header.type = kPacketPing;
        // A ping has no version: the four bytes at offset 11 carry the sender's clock instead.
        // ReadPing takes it back out of the same header field, so the header must be written
        // big-endian to match.
        header.version = packet.sentTime;
        WriteSystemHeader(out, header, false);
        WriteBigEndian32(out + 15, packet.echoedTime);
        WriteBigEndian32(out + 19, packet.echoDelay);
        out[23] = packet.overflowDropPercent;
        out[24] = packet.lossPercent;
        WriteBigEndian16(out + 25, packet.receiverSession);
        return kPingSize;
    }

    bool ReadPing(const uint8_t* bytes, size_t length, PingPacket* packet)
    {
        if (length != kPingSize || !ReadSystemHeader(bytes, length, &packet->header) || packet->header.type != kPacketPing)
            return false;
        packet->sentTime = packet->header.version;
        packet->echoedTime = ReadBigEndian32(bytes + 15);
        packet->echoDelay = ReadBigEndian32(bytes + 19);
        packet->overflowDropPercent = bytes[23];
        packet->lossPercent = bytes[24];
        // Big-endian, while the sender's session in the header is in host order; the two fields
        // must not be read alike.
        packet->receiverSession = ReadBigEndian16(bytes + 25);
        return true;
    }

    // ---- Relay packets -------------------------------------------------------------------------

    size_t WriteRelayRequest(uint8_t* out, const RelayRequest& request)
    {
        WriteBigEndian16(out, 0);
        out[2] = kPacketRelayConnect;
        out[3] = 0;
        out[4] = 1;
        WriteBigEndian16(out + 5, 0);
        WriteHostOrder64(out + 7, request.networkId);
        WriteHostOrder64(out + 15, request.sourceId);
        WriteBigEndian16(out + 23, request.nodeId);
        WriteBigEndian16(out + 25, request.connectionId);
        return kRelayRequestSize;
    }

    bool ReadRelayRequest(const uint8_t* bytes, size_t length, RelayRequest* request)
    {
        // Requests and responses share one type byte, so the exact size, 27 against 10 bytes,
        // tells them apart. Bytes 3 to 6 are not checked.
        if (length != kRelayRequestSize || ReadBigEndian16(bytes) != 0 || bytes[2] != kPacketRelayConnect)
            return false;
        request->networkId = ReadHostOrder64(bytes + 7);
        request->sourceId = ReadHostOrder64(bytes + 15);
        request->nodeId = ReadBigEndian16(bytes + 23);
        request->connectionId = ReadBigEndian16(bytes + 25);
        return true;
    }

    size_t WriteRelayResponse(uint8_t* out, const RelayResponse& response)
    {
        // The result takes the byte right after the type, so the ids start at offset 4 and end at
        // 10, the full size.
        WriteBigEndian16(out, 0);
        out[2] = kPacketRelayConnect;
        out[3] = response.result;
        WriteBigEndian16(out + 4, response.connectionId);
        WriteBigEndian16(out + 6, response.idX);
        WriteBigEndian16(out + 8, response.idY);
        return kRelayResponseSize;
    }

    bool ReadRelayResponse(const uint8_t* bytes, size_t length, RelayResponse* response)
    {
        if (length != kRelayResponseSize || ReadBigEndian16(bytes) != 0 || bytes[2] != kPacketRelayConnect)
            return false;
        response->result = bytes[3];
        response->connectionId = ReadBigEndian16(bytes + 4);
        response->idX = ReadBigEndian16(bytes + 6);
        response->idY = ReadBigEndian16(bytes + 8);
        return true;
    }

    size_t WriteRelayDisconnect(uint8_t* out, uint64_t networkId)
    {
        WriteBigEndian16(out, 0);
        out[2] = kPacketRelayDisconnect;
        // The id starts right after the type byte, at an unaligned offset; 3 + 8 gives the 11
        // bytes the reader insists on.
        WriteHostOrder64(out + 3, networkId);
        return kRelayDisconnectSize;
    }

    bool ReadRelayDisconnect(const uint8_t* bytes, size_t length, uint64_t* networkId)
    {
        if (length != kRelayDisconnectSize || ReadBigEndian16(bytes) != 0 || bytes[2] != kPacketRelayDisconnect)
            return false;
        *networkId = ReadHostOrder64(bytes + 3);
        return true;
    }

    size_t WriteRelayKeepAlive(uint8_t* out, uint16_t nodeId)
    {
        WriteBigEndian16(out, 0);
        out[2] = kPacketRelayKeepAlive;
        WriteBigEndian16(out + 3, nodeId);
        return kRelayKeepAliveSize;
    }

    bool ReadRelayKeepAlive(const uint8_t* bytes, size_t length, uint16_t* nodeId)
    {
        // The exact size is 2 bytes of zero id, 1 of type and 2 of node id.
        if (length != kRelayKeepAliveSize || ReadBigEndian16(bytes) != 0 || bytes[2] != kPacketRelayKeepAlive)
            return false;
        *nodeId = ReadBigEndian16(bytes + 3);
        return true;
    }

    // ---- Discovery -----------------------------------------------------------------------------

    void DiscoveryCredentials::Set(uint32_t key, uint32_t versionValue, uint32_t subversionValue)
    {
        // Clearing first keeps the bytes behind the key at zero even when Set is called again, and
        // MatchesCredentials compares all 36 of them.
        std::memset(block, 0, sizeof(block));
        WriteBigEndian32(block, key);
        WriteBigEndian32(version, versionValue);
        WriteBigEndian32(subversion, subversionValue);
    }

    size_t WriteDiscovery(uint8_t* out, uint16_t port, const DiscoveryCredentials& credentials, const void* data, size_t dataLength)
    {
        WriteBigEndian16(out, 0);
        out[2] = kPacketDiscovery;
        WriteBigEndian16(out + 3, port);
        // The credentials are already in wire order and are copied unchanged: 5 + 36 = 41 for the
        // version, 45 for the subversion, 49 for the data.
        std::memcpy(out + 5, credentials.block, kCredentialSize);
        std::memcpy(out + 41, credentials.version, 4);
        std::memcpy(out + 45, credentials.subversion, 4);
        // With no data the copy is skipped, so the data pointer may then be null.
        if (dataLength != 0)
            std::memcpy(out + kDiscoveryHeaderSize, data, dataLength);
        return kDiscoveryHeaderSize + dataLength;
    }

    bool ReadDiscovery(const uint8_t* bytes, size_t length, DiscoveryPacket* packet)
    {
        if (length < kDiscoveryHeaderSize || ReadBigEndian16(bytes) != 0 || bytes[2] != kPacketDiscovery)
            return false;
        packet->port = ReadBigEndian16(bytes + 3);
        // Points into the datagram, so it is valid only as long as those bytes are. The
        // credentials are not checked here; that is left to MatchesCredentials.
        packet->data = bytes + kDiscoveryHeaderSize;
        packet->dataLength = length - kDiscoveryHeaderSize;
        return true;
    }

    bool MatchesCredentials(const uint8_t* bytes, const DiscoveryCredentials& credentials)
    {
        // Does no length check of its own, so it belongs after a successful ReadDiscovery. Stored
        // and received bytes have the same order and need no conversion.
        return std::memcmp(bytes + 5, credentials.block, kCredentialSize) == 0 && std::memcmp(bytes + 41, credentials.version, 4) == 0 &&
               std::memcmp(bytes + 45, credentials.subversion, 4) == 0;
    }

    // ---- User packets --------------------------------------------------------------------------

    bool ReadUserHeader(const uint8_t* bytes, size_t length, uint8_t acksType, UserHeader* header)
    {
        // The packet does not say how large its ack field is, so the caller must pass the
        // connection's own setting; a wrong one would shift the start of the items. Type 0 gives 6
        // bytes, type 1 gives 12 and type 4 gives 24.
        const size_t size = GetUserHeaderSize(acksType);
        if (length < size)
            return false;
        header->connectionId = ReadBigEndian16(bytes);
        header->sequence = ReadBigEndian16(bytes + 2);
        header->session = ReadHostOrder16(bytes + 4);
        header->headerSize = size;
        if (acksType != 0)
        {
            header->ackBase = ReadBigEndian16(bytes + 6);
            header->ackBits = bytes + 8;
        }
        else
        {
            header->ackBase = 0;
            header->ackBits = nullptr;
        }
        return true;
    }

    ItemStatus ItemReader::ReadMessage(PacketItem* item)
    {
        if (m_End - m_Cursor < 2)
            return ItemStatus::kTooShortForMessage;
        // Stored before the test below, so that on an unknown channel the caller can still name
        // it.
        item->channel = m_Cursor[0];
        if (item->channel > m_HighestChannel)
            return ItemStatus::kNoSuchChannel;
        const uint8_t* cursor = m_Cursor + 1;
        uint16_t length = 0;
        // The length is compared with the bytes left, which avoids forming a pointer past the end.
        // A length of 0 passes and gives an empty message.
        if (!ReadLength(cursor, m_End, &length) || length > m_End - cursor)
            return ItemStatus::kNotWellFormed;
        item->data = cursor;
        item->length = length;
        // The reader moves on only once the whole message has been accepted.
        m_Cursor = cursor + length;
        return ItemStatus::kMessage;
    }

    ItemStatus ItemReader::Next(PacketItem* item)
    {
        *item = PacketItem();
        const ptrdiff_t left = m_End - m_Cursor;
        if (left <= 0)
            return ItemStatus::kEnd;
        // An item needs at least a channel or marker byte and a length byte, so a lone byte cannot
        // start one.
        if (left == 1)
            return ItemStatus::kNotWellFormed;
        const uint8_t first = m_Cursor[0];
        // Markers share the byte that otherwise names the channel, so a channel numbered 254 or
        // 255 could not be addressed.
        if (first == kReliableBlockMarker)
        {
            const uint8_t* cursor = m_Cursor + 1;
            uint16_t length = 0;
            // The block's number and its items must lie inside the packet.
            if (!ReadLength(cursor, m_End, &length) || length < 2 || length > m_End - cursor)
                return ItemStatus::kNotWellFormed;
            item->reliableSequence = ReadBigEndian16(cursor);
            item->blockEnd = cursor + length;
            // The cursor stops behind the number, so the following calls return the inner items.
            // For 255, 5, 0, 1, 1, 1, 'r' the number is 1, the cursor goes to offset 4 and
            // blockEnd is offset 7.
            m_Cursor = cursor + 2;
            return ItemStatus::kReliableBlock;
        }
        if (first == kCombinedMarker)
        {
            // After the marker a plain message follows. If only one byte is left there,
            // ReadMessage answers kTooShortForMessage, not kNotWellFormed.
            ++m_Cursor;
            const ItemStatus status = ReadMessage(item);
            item->combined = true;
            return status;
        }
        return ReadMessage(item);
    }

    // ---- Rate limiter --------------------------------------------------------------------------

    namespace
    {
        // 2^28 - 1, the largest value below the limit that Reset tests against.
        constexpr uint32_t kHighestBandwidth = 0xFFFFFFF;
    }

    void RateLimiter::Reset(uint32_t bandwidth, float peakFactor, uint32_t now, bool newConnection)
    {
        // NaN or below 1 is no peak allowance at all.
        m_PeakFactor = peakFactor >= 1.0f ? peakFactor : 1.0f;
        if (double(bandwidth) / double(m_PeakFactor) >= double(1u << 28))
        {
            if (newConnection)
                TRELM_WARNING("initial bandwidth is to high {%d} and will be set to 0xFFFFFFF bytes per sec", int(bandwidth));
            bandwidth = kHighestBandwidth;
        }
        m_MaximumRate = bandwidth;
        m_Rate = bandwidth;
        // Computed as a double and capped before the conversion, because converting a value
        // outside the range of uint32_t is undefined.
        const double bucket = double(m_PeakFactor) * double(bandwidth);
        m_BucketSize = bucket >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(bucket);
        // Relies on m_Rate being the new bandwidth already. With 1800 tokens saved and a new
        // bandwidth of 500, 500 tokens remain; a new connection at peak factor 2 would start with
        // 1000.
        m_Tokens = newConnection ? m_BucketSize : (m_Tokens < m_Rate ? m_Tokens : m_Rate);
        m_LastTime = now;
    }

    uint32_t RateLimiter::Take(uint32_t bytes, uint32_t now)
    {
        // The signed difference survives the wrap of the millisecond clock: from 0xFFFFFFFB to 5
        // is 10 ms. A time that goes backwards gives nothing and leaves m_LastTime alone.
        const int32_t elapsed = int32_t(now - m_LastTime);
        if (elapsed > 0)
        {
            // 64-bit arithmetic, since elapsed times rate soon exceeds 32 bits.
            const uint64_t tokens = uint64_t(m_Tokens) + uint64_t(elapsed) * m_Rate / 1000;
            m_Tokens = tokens > m_BucketSize ? m_BucketSize : uint32_t(tokens);
            m_LastTime = now;
        }
        if (m_Tokens >= bytes)
        {
            m_Tokens -= bytes;
            return 0;
        }
        // A rate of zero never refills: the caller gives the connection up.
        if (m_Rate == 0)
            return 0xFFFFFFFFu;
        // Rounds up so the caller does not return too early: 500 missing bytes at 3000 per second
        // give 167 ms, not 166. The rate cannot be zero here, and nothing has been spent.
        const uint64_t wait = (uint64_t(bytes - m_Tokens) * 1000 + m_Rate - 1) / m_Rate;
        return wait > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(wait == 0 ? 1 : wait);
    }

    void RateLimiter::Adjust(int32_t bytes)
    {
        // The wider type keeps the sum from wrapping before it is limited to 0 and the bucket
        // size. With 100 tokens, -150 leaves 0, and the missing 50 are not carried over.
        const int64_t tokens = int64_t(m_Tokens) + bytes;
        m_Tokens = tokens < 0 ? 0 : (tokens > int64_t(m_BucketSize) ? m_BucketSize : uint32_t(tokens));
    }

    bool RateLimiter::AdjustFromPing(uint8_t peerOverflowDropPercent, uint8_t threshold)
    {
        if (peerOverflowDropPercent < threshold)
        {
            uint64_t rate = uint64_t(double(m_Rate) * 1.125);
            // Below 8 the eighth is lost in truncation, 7 * 1.125 giving 7 again, so the rate is
            // doubled to get it moving.
            if (rate == m_Rate)
                rate = uint64_t(m_Rate) * 2;
            m_Rate = rate > m_MaximumRate ? m_MaximumRate : uint32_t(rate);
        }
        else
        {
            // Truncation lets a rate of 1 fall to 0. From there neither branch can raise it again,
            // since doubling zero is zero; only Reset can.
            m_Rate = uint32_t(double(m_Rate) * 0.875);
        }
        return m_Rate != 0;
    }
}
