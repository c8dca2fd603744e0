#pragma once
// Test helper: a UDP forwarder on 127.0.0.1 between a client and a server. The client sends to
// the relay's port (GetPort); what it sends goes on to the server's port, and what the server
// sends back goes to the client's address. Each direction follows a schedule drawn from its
// own seeded generator, so a run repeats exactly: drop, duplicate, delay by some milliseconds,
// swap with the next datagram, corrupt one byte, truncate, or drop a burst. Every datagram's
// fate is recorded. The relay runs its own thread from construction until destruction.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TestNetwork
{
    // Percentages (0 .. 100) of the datagrams a direction does each thing to; drawn in this order,
    // the first that applies wins (a duplicate may still be delayed).
    struct RelaySchedule
    {
        int dropPercent = 0;
        int duplicatePercent = 0;
        int swapPercent = 0;          // held back and sent after the next one
        int corruptPercent = 0;       // one byte at a drawn offset flipped
        int truncatePercent = 0;      // cut to a drawn shorter length (at least 1 byte)
        int delayPercent = 0;
        int delayMilliseconds = 0;
        // Drops the burstCount datagrams that follow the first burstAfter ones.
        int burstAfter = -1;
        int burstCount = 0;
    };

    enum class RelayFate
    {
        kPassed,
        kDropped,
        kDuplicated,
        kSwapped,
        kCorrupted,
        kTruncated,
        kDelayed,
    };

    struct RelayEntry
    {
        size_t size;        // as it came in
        RelayFate fate;
    };

    enum class RelayDirection
    {
        kToServer = 0,
        kToClient = 1,
    };

    class LossyUdpRelay
    {
    public:
        LossyUdpRelay(uint16_t serverPort, const RelaySchedule& toServer, const RelaySchedule& toClient, uint32_t seed);
        ~LossyUdpRelay();
        LossyUdpRelay(const LossyUdpRelay&) = delete;
        LossyUdpRelay& operator=(const LossyUdpRelay&) = delete;

        // Where the client sends.
        uint16_t GetPort() const { return m_Port; }
        // Changes a direction's schedule from the next datagram on.
        void SetSchedule(RelayDirection direction, const RelaySchedule& schedule);
        std::vector<RelayEntry> GetRecord(RelayDirection direction) const;
        size_t Count(RelayDirection direction, RelayFate fate) const;

    private:
        struct Pending
        {
            std::string bytes;
            RelayDirection direction;
            uint64_t dueMilliseconds;
        };

        void Run();
        void Handle(RelayDirection direction, std::string bytes, uint64_t now);
        void Forward(RelayDirection direction, const std::string& bytes);
        uint32_t Draw(RelayDirection direction);

        int m_Socket = -1;
        uint16_t m_Port = 0;
        uint16_t m_ServerPort;
        bool m_HasClient = false;
        std::string m_ClientAddress;     // the client's sockaddr bytes
        mutable std::mutex m_Mutex;
        RelaySchedule m_Schedules[2];
        uint64_t m_Random[2];
        int m_Seen[2] = {0, 0};
        std::vector<RelayEntry> m_Records[2];
        std::vector<Pending> m_Pending;
        bool m_HasHeld[2] = {false, false};
        std::string m_Held[2];
        int m_WakePipe[2] = {-1, -1};
        std::thread m_Thread;            // last: starts once the members it uses exist
    };
}
