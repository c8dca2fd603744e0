// The datagram transport beside two plain non-blocking UDP sockets on 127.0.0.1 exchanging the
// same payloads: round trips of 64-byte reliable messages and the throughput of 1 KiB
// unreliable ones. The difference is the transport's cost over the bare socket (its thread's
// pass, acknowledgements, sequencing, the copy into and out of its buffers).
#include "Modules/TNET/TNETConfiguration.h"
#include "Modules/TNET/TNETNetLibraryManager.h"
#include "Modules/TNET/TNETVirtualUserHost.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
    // Runs during static initialization, before main and so before a benchmark body can create a
    // TransportPair. The comma expression calls the function and yields true, which lets a
    // constant's initializer carry the call.
    const bool s_MemoryInitialized = (InitializeMainThreadMemory(), true);

    using namespace TNET;

    // Two connected hosts: a reliable channel 0 and an unreliable channel 1.
    struct TransportPair
    {
        // Adds both hosts to one library, connects the client to the server and then pumps events
        // until each end has reported its connection. The constructor returns only after both
        // reports, so a benchmark can send from either side at once and the handshake stays
        // outside its timed loop.
        TransportPair()
        {
            GlobalConfig global;
            global.m_ThreadAwakeTimeout = 1;
            library = std::make_unique<NetLibraryManager>(global);
            ConnectionConfig config;
            // The order of these two calls fixes the channel numbers that the benchmarks pass to
            // Send: 0 in the round trip, 1 in the throughput run. Swapping them would swap the
            // delivery each one measures.
            config.AddChannel(3);
            config.AddChannel(0);
            config.m_ProtocolOptional.m_SendDelay = 0;
            config.m_ProtocolOptional.m_InitialBandwidth = 100000000;
            HostTopology topology(config, 2);
            // Both hosts ask for port 0, which leaves the choice of a free port to the system.
            // That is why Connect below has to ask the library for the server's port.
            server = library->AddHost(&topology, "127.0.0.1", 0);
            client = library->AddHost(&topology, "127.0.0.1", 0);
            uint8_t error = 0;
            clientSide = library->Connect(client, "127.0.0.1", library->GetHostPort(server), 0, &error);
            int connected = 0;
            // PopData takes events from either host, and one connection yields two connect events,
            // one per end. Other events are dropped here.
            while (connected < 2)
            {
                int host = 0, connection = 0, channel = 0, received = 0;
                uint8_t buffer[16];
                if (library->PopData(&host, &connection, &channel, buffer, 16, &received, &error) == kEventConnect)
                {
                    ++connected;
                    // Connect already returned the client's id for the connection. The server's id
                    // is learned only from its own connect event, so only that one is stored.
                    if (host == server)
                        serverSide = connection;
                }
            }
        }

        // Waits for the next data event of host; its size.
        int Receive(int host, uint8_t* buffer, int size)
        {
            // Spins without sleeping, so no wake-up delay of the calling thread enters the
            // measured time. Events of other kinds are discarded, and the loop ends only when data
            // has come.
            for (;;)
            {
                int connection = 0, channel = 0, received = 0;
                uint8_t error = 0;
                if (library->PopDataFromHost(host, &connection, &channel, buffer, size, &received, &error) == kEventData)
                    return received;
            }
        }

        // The host and connection ids below mean something only to this library, which the pair
        // owns and destroys with itself.
        std::unique_ptr<NetLibraryManager> library;
        int server = -1;
        int client = -1;
        // The two ends number the connection separately: clientSide goes with client and
        // serverSide with server in every Send.
        int clientSide = 0;
        int serverSide = 0;
    };

    // Two bound non-blocking sockets that know each other's address.
    struct SocketPair
    {
        // Binds each socket to loopback and then records the address it really got, so that Send
        // can look up the other one's.
        SocketPair()
        {
            for (int i = 0; i < 2; ++i)
            {
                // Non-blocking mode makes recv return -1 at once when nothing is queued. Receive
                // and the drain loop in RawUdpThroughput1K both rely on this to notice an empty
                // queue.
                descriptors[i] = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
                // Value initialization leaves sin_port at zero, so bind picks a free port.
                addresses[i] = sockaddr_in{};
                addresses[i].sin_family = AF_INET;
                addresses[i].sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                bind(descriptors[i], reinterpret_cast<sockaddr*>(&addresses[i]), sizeof(addresses[i]));
                // The length goes in as the buffer's size and comes back as the address's size.
                // The call overwrites the entry with the port that was chosen; without it Send
                // would aim at port 0.
                socklen_t length = sizeof(addresses[i]);
                getsockname(descriptors[i], reinterpret_cast<sockaddr*>(&addresses[i]), &length);
            }
        }
        ~SocketPair()
        {
            close(descriptors[0]);
            close(descriptors[1]);
        }

        void Send(int from, const uint8_t* bytes, size_t size)
        {
            // The index 1 - from names the other socket: from 0 the datagram goes to addresses[1],
            // from 1 to addresses[0].
            sendto(descriptors[from], bytes, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&addresses[1 - from]), sizeof(addresses[0]));
        }

        // Polls until a datagram is there, as the transport's reactor does.
        ssize_t Receive(int at, uint8_t* buffer, size_t size)
        {
            // Tries recv first and polls only when the queue was empty, so a datagram that is
            // already there costs a single system call. Each wait is at most 100 ms, after which
            // recv is tried again.
            for (;;)
            {
                const ssize_t received = recv(descriptors[at], buffer, size, 0);
                if (received >= 0)
                    return received;
                pollfd readable{descriptors[at], POLLIN, 0};
                poll(&readable, 1, 100);
            }
        }

        int descriptors[2];
        sockaddr_in addresses[2];
    };

    // One message is under way at a time: the client sends 64 bytes, the server echoes as many as
    // it received, and the client waits for the echo. An iteration is therefore a full round trip,
    // not one direction.
    void TransportReliableRoundTrip64(benchmark::State& state)
    {
        TransportPair pair;
        uint8_t message[64] = {1, 2, 3};
        uint8_t buffer[2048];
        for (auto _ : state)
        {
            uint8_t error = 0;
            pair.library->Send(pair.client, pair.clientSide, 0, message, sizeof(message), &error);
            const int size = pair.Receive(pair.server, buffer, sizeof(buffer));
            pair.library->Send(pair.server, pair.serverSide, 0, buffer, size, &error);
            benchmark::DoNotOptimize(pair.Receive(pair.client, buffer, sizeof(buffer)));
        }
    }
    // Real time is the measure because part of the work happens on the transport's own thread,
    // which the CPU time of the benchmark's thread would not show.
    BENCHMARK(TransportReliableRoundTrip64)->Name("ReliableRoundTrip64/project")->UseRealTime();

    void RawUdpRoundTrip64(benchmark::State& state)
    {
        SocketPair pair;
        uint8_t message[64] = {1, 2, 3};
        uint8_t buffer[2048];
        for (auto _ : state)
        {
            pair.Send(0, message, sizeof(message));
            const ssize_t size = pair.Receive(1, buffer, sizeof(buffer));
            pair.Send(1, buffer, size_t(size));
            benchmark::DoNotOptimize(pair.Receive(0, buffer, sizeof(buffer)));
        }
    }
    BENCHMARK(RawUdpRoundTrip64)->Name("ReliableRoundTrip64/peer-socket")->UseRealTime();

    // Each iteration sends one 1 KiB message and, with 64 on their way, takes what has
    // arrived (a message not there within 100 ms counts as lost); bytes are counted on arrival.
    constexpr int kInFlight = 64;

    void TransportUnreliableThroughput1K(benchmark::State& state)
    {
        TransportPair pair;
        uint8_t message[1024] = {};
        uint8_t buffer[2048];
        int64_t bytes = 0;
        int outstanding = 0;
        for (auto _ : state)
        {
            uint8_t error = 0;
            if (pair.library->Send(pair.client, pair.clientSide, 1, message, sizeof(message), &error))
                ++outstanding;
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
            // The body runs at least once, so arrivals are taken in every iteration even when few
            // are outstanding. It repeats only at the limit: with 63 under way, a send makes 64
            // and the loop goes on until one arrives or the deadline passes.
            do
            {
                int connection = 0, channel = 0, received = 0;
                error = 0;
                while (pair.library->PopDataFromHost(pair.server, &connection, &channel, buffer, sizeof(buffer), &received, &error) == kEventData)
                {
                    bytes += received;
                    --outstanding;
                }
            } while (outstanding >= kInFlight && std::chrono::steady_clock::now() < giveUp);
            // Still at the limit after the deadline, so the outstanding messages are written off.
            // Otherwise each later iteration could wait its full 100 ms for messages that never
            // come.
            if (outstanding >= kInFlight)
                outstanding = 0;
        }
        state.SetBytesProcessed(bytes);
    }
    BENCHMARK(TransportUnreliableThroughput1K)->Name("UnreliableThroughput1K/project")->UseRealTime();

    void RawUdpThroughput1K(benchmark::State& state)
    {
        SocketPair pair;
        uint8_t message[1024] = {};
        uint8_t buffer[2048];
        int64_t bytes = 0;
        int outstanding = 0;
        for (auto _ : state)
        {
            pair.Send(0, message, sizeof(message));
            ++outstanding;
            ssize_t received = 0;
            // Drains the queue until recv returns -1. Every payload is 1024 bytes, so a result of
            // zero does not come up.
            while ((received = recv(pair.descriptors[1], buffer, sizeof(buffer), 0)) > 0)
            {
                bytes += received;
                --outstanding;
            }
            // Waits at most once and reads nothing here: a datagram that ends the poll is taken by
            // the next iteration's drain. With 64 outstanding, that iteration first sends a 65th
            // and then reads. A timeout writes off all of them.
            if (outstanding >= kInFlight)
            {
                pollfd readable{pair.descriptors[1], POLLIN, 0};
                if (poll(&readable, 1, 100) != 1)
                    outstanding = 0;
            }
        }
        state.SetBytesProcessed(bytes);
    }
    BENCHMARK(RawUdpThroughput1K)->Name("UnreliableThroughput1K/peer-socket")->UseRealTime();
}
