// libFuzzer target: a connected host pair driven by the input. Built with TRELM_FUZZ; run by
// tools/fuzz. A client host connects to a server host through a forwarder socket on 127.0.0.1,
// which is the server's peer address; the input then scripts the traffic: messages of every
// channel kind either way (large ones on the fragmented channels), the clock moved on (resends,
// acks, pings, timeouts), datagrams in flight cut, flipped, extended, dropped or doubled,
// datagrams of the input's bytes from the peer's address (with the header of the last real one,
// so they reach the connection's own reading, or as they are), disconnects and reconnects.
// The transport runs without its thread (reactor model 2) on a clock the input sets, so a run
// repeats exactly.
#include "Modules/TNET/TNETClock.h"
#include "Modules/TNET/TNETConfiguration.h"
#include "Modules/TNET/TNETNetLibraryManager.h"
#include "Modules/TNET/TNETNetworkThread.h"
#include "Modules/TNET/TNETUtility.h"
#include "Modules/TNET/TNETVirtualUserHost.h"
#include "Runtime/Network/Sockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace TNET;

namespace
{
    uint32_t s_Now = 1000;

    uint32_t FuzzClock(void*) { return s_Now; }

    class Input
    {
    public:
        Input(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
        bool Empty() const { return m_At >= m_Size; }
        uint8_t Byte() { return m_At < m_Size ? m_Data[m_At++] : 0; }
        uint16_t Word() { return uint16_t(Byte() << 8 | Byte()); }
        // Up to length bytes of the input (fewer at its end).
        std::vector<uint8_t> Bytes(size_t length)
        {
            length = std::min(length, m_Size - std::min(m_At, m_Size));
            std::vector<uint8_t> bytes(m_Data + m_At, m_Data + m_At + length);
            m_At += length;
            return bytes;
        }

    private:
        const uint8_t* m_Data;
        size_t m_Size;
        size_t m_At = 0;
    };

    sockaddr_in Loopback(uint16_t port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    enum class Change : uint8_t
    {
        kNone,
        kCut,
        kFlip,
        kAppend,
        kDrop,
        kDouble,
    };

    // The pair, the forwarder between them and what the input asked of the next datagram.
    class Pair
    {
    public:
        Pair()
            : m_ReceiveBus("fuzz receive", 2000, 256), m_Library(MakeConfig())
        {
            ConnectionConfig config;
            for (uint8_t type = 0; type <= kMaxQosType; ++type)
                config.AddChannel(type);
            config.m_ProtocolRequired.m_DisconnectTimeout = 3000;
            config.m_ProtocolRequired.m_ConnectTimeout = 500;
            m_Channels = uint8_t(config.GetChannelCount());
            HostTopology topology(config, 3);
            m_Server = m_Library.AddHost(&topology, "127.0.0.1", 0);
            m_Client = m_Library.AddHost(&topology, "127.0.0.1", 0);
            m_Forwarder = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            sockaddr_in bound = Loopback(0);
            socklen_t length = sizeof(bound);
            if (m_Server < 0 || m_Client < 0 || m_Forwarder < 0 || ::bind(m_Forwarder, reinterpret_cast<sockaddr*>(&bound), sizeof(bound)) != 0 ||
                ::getsockname(m_Forwarder, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
                __builtin_trap();
            m_ForwarderPort = ntohs(bound.sin_port);
            m_ServerPort = m_Library.GetHostPort(m_Server);
            m_ClientPort = m_Library.GetHostPort(m_Client);
        }

        ~Pair()
        {
            ::close(m_Forwarder);
        }

        static GlobalConfig MakeConfig()
        {
            GlobalConfig global;
            global.m_ReactorModel = 2;
            global.m_ReactorMaximumReceivedMessages = 256;
            global.m_ReactorMaximumSentMessages = 256;
            return global;
        }

        void Connect()
        {
            if (m_ClientConnection != 0)
                return;
            uint8_t error = 0;
            m_ClientConnection = m_Library.Connect(m_Client, "127.0.0.1", m_ForwarderPort, 0, &error);
        }

        void Send(bool fromClient, uint8_t channel, uint16_t size, uint8_t fill)
        {
            const int connection = fromClient ? m_ClientConnection : m_ServerConnection;
            if (connection == 0)
                return;
            std::vector<uint8_t> message(size);
            for (size_t i = 0; i < message.size(); ++i)
                message[i] = uint8_t(fill + i);
            uint8_t error = 0;
            m_Library.Send(fromClient ? m_Client : m_Server, connection, channel % m_Channels, message.data(), int(message.size()), &error);
        }

        void Disconnect(bool fromClient)
        {
            const int connection = fromClient ? m_ClientConnection : m_ServerConnection;
            uint8_t error = 0;
            if (connection != 0)
                m_Library.Disconnect(fromClient ? m_Client : m_Server, connection, &error);
        }

        void SetChange(Change change, uint16_t at, std::vector<uint8_t> extra)
        {
            m_Change = change;
            m_ChangeAt = at;
            m_Extra = std::move(extra);
        }

        // Bytes from the forwarder (the peer's address for both hosts); with the header of the
        // last real datagram that went that way when asked.
        void Inject(bool toServer, bool withHeader, std::vector<uint8_t> bytes)
        {
            const std::vector<uint8_t>& last = toServer ? m_LastToServer : m_LastToClient;
            if (withHeader)
                for (size_t i = 0; i < 6 && i < last.size() && i < bytes.size(); ++i)
                    bytes[i] = last[i];
            const sockaddr_in to = Loopback(toServer ? m_ServerPort : m_ClientPort);
            ::sendto(m_Forwarder, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
        }

        // The forwarder's datagrams passed on, both hosts' sockets read, a worker pass, the
        // events taken; then the clock moves on.
        void Pump(uint32_t milliseconds)
        {
            Forward();
            UdpSocket* sockets[4];
            int hostIds[4];
            const size_t count = m_Library.CollectSockets(sockets, hostIds, 4);
            for (size_t i = 0; i < count; ++i)
                DrainSocket(*sockets[i], hostIds[i], m_ReceiveBus, 2000, m_Statistics, m_Library);
            m_Library.AfterReactor(s_Now);
            m_Library.RunWorkerPass(s_Now);
            TakeEvents();
            s_Now += milliseconds;
        }

    private:
        void Forward()
        {
            uint8_t bytes[2100];
            for (int i = 0; i < 64; ++i)
            {
                sockaddr_in from{};
                socklen_t length = sizeof(from);
                const ssize_t got = ::recvfrom(m_Forwarder, bytes, sizeof(bytes), 0, reinterpret_cast<sockaddr*>(&from), &length);
                if (got < 0)
                    return;
                const bool toServer = ntohs(from.sin_port) == m_ClientPort;
                if (!toServer && ntohs(from.sin_port) != m_ServerPort)
                    continue;
                std::vector<uint8_t> datagram(bytes, bytes + got);
                (toServer ? m_LastToServer : m_LastToClient) = datagram;
                const Change change = m_Change;
                m_Change = Change::kNone;
                switch (change)
                {
                case Change::kNone: break;
                case Change::kCut: datagram.resize(std::min<size_t>(datagram.size(), m_ChangeAt)); break;
                case Change::kFlip:
                    if (!datagram.empty())
                        datagram[m_ChangeAt % datagram.size()] ^= uint8_t(1u << (m_ChangeAt >> 13));
                    break;
                case Change::kAppend: datagram.insert(datagram.end(), m_Extra.begin(), m_Extra.end()); break;
                case Change::kDrop: continue;
                case Change::kDouble: Send(toServer, datagram); break;
                }
                Send(toServer, datagram);
            }
        }

        void Send(bool toServer, const std::vector<uint8_t>& datagram)
        {
            const sockaddr_in to = Loopback(toServer ? m_ServerPort : m_ClientPort);
            ::sendto(m_Forwarder, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
        }

        void TakeEvents()
        {
            static uint8_t buffer[70000];
            for (int i = 0; i < 256; ++i)
            {
                int host = -1, connection = 0, channel = 0, received = 0;
                uint8_t error = 0;
                const int type = m_Library.PopData(&host, &connection, &channel, buffer, int(sizeof(buffer)), &received, &error);
                if (type == kEventNothing)
                    return;
                if (received < 0 || received > int(sizeof(buffer)))
                    __builtin_trap();
                if (type == kEventConnect && host == m_Server)
                    m_ServerConnection = connection;
                if (type == kEventDisconnect && host == m_Server && connection == m_ServerConnection)
                    m_ServerConnection = 0;
                if (type == kEventDisconnect && host == m_Client && connection == m_ClientConnection)
                    m_ClientConnection = 0;
            }
        }

        // Before the library: its hosts hold packets of this bus (a fragment waiting for the
        // rest of its message) until their own end.
        PacketBus m_ReceiveBus;
        NetLibraryManager m_Library;
        ReceiveStatistics m_Statistics;
        int m_Server = -1;
        int m_Client = -1;
        int m_Forwarder = -1;
        uint16_t m_ForwarderPort = 0;
        uint16_t m_ServerPort = 0;
        uint16_t m_ClientPort = 0;
        uint8_t m_Channels = 0;
        int m_ClientConnection = 0;
        int m_ServerConnection = 0;
        Change m_Change = Change::kNone;
        uint16_t m_ChangeAt = 0;
        std::vector<uint8_t> m_Extra;
        std::vector<uint8_t> m_LastToServer;
        std::vector<uint8_t> m_LastToClient;
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Clock = (SetNetworkTimeSource(&FuzzClock, nullptr), true);
    (void)s_Clock;
    s_Now = 1000;
    Input input(data, size);
    Pair pair;
    pair.Connect();
    for (int i = 0; i < 8; ++i)
        pair.Pump(5);
    // At most 256 steps, so one input stays short.
    for (int step = 0; step < 256 && !input.Empty(); ++step)
    {
        const uint8_t op = input.Byte();
        switch (op % 9)
        {
        case 0: pair.Pump(input.Byte()); break;
        case 1:
        case 2:
        {
            const uint8_t channel = input.Byte();
            // Up to 4,095 bytes: several fragments on the fragmented channels.
            const uint16_t length = input.Word() & 0x0FFF;
            pair.Send(op % 9 == 1, channel, length, input.Byte());
            break;
        }
        case 3:
        {
            const auto change = Change(1 + input.Byte() % 5);
            const uint16_t at = input.Word();
            pair.SetChange(change, at, input.Bytes(input.Byte() % 64));
            break;
        }
        case 4:
        {
            const uint8_t how = input.Byte();
            pair.Inject((how & 1) != 0, (how & 2) != 0, input.Bytes(input.Word() % 2001));
            break;
        }
        case 5: pair.Disconnect((input.Byte() & 1) != 0); break;
        case 6: pair.Connect(); break;
        default: pair.Pump(1); break;
        }
    }
    // Whatever is in flight delivered, then both sides closed.
    for (int i = 0; i < 4; ++i)
        pair.Pump(50);
    pair.Disconnect(true);
    pair.Disconnect(false);
    for (int i = 0; i < 4; ++i)
        pair.Pump(50);
    return 0;
}
