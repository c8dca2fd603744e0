/*
 * Forwards UDP datagrams between a client and a server while damaging, reordering or losing some
 * of them by schedule. Run, on its own thread, waits for input, a due delayed datagram or the wake
 * pipe, and passes each datagram it receives to Handle, which picks one fate, records it and calls
 * Forward now, later or not at all. Arrays indexed by RelayDirection keep the two directions'
 * schedules, draws and held datagrams apart. Run holds m_Mutex around Handle, Forward and Draw, so
 * these must not lock it themselves.
 */
#include "TestSupport/Network/LossyUdpRelay.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestNetwork
{
    namespace
    {
        // The steady clock doesn't jump when the system time is changed, so due times stay
        // comparable with later readings.
        uint64_t NowMilliseconds()
        {
            return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
        }

        sockaddr_in Loopback(uint16_t port)
        {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            return address;
        }
    }

    LossyUdpRelay::LossyUdpRelay(uint16_t serverPort, const RelaySchedule& toServer, const RelaySchedule& toClient, uint32_t seed)
        : m_ServerPort(serverPort)
    {
        m_Schedules[0] = toServer;
        m_Schedules[1] = toClient;
        // Different constants give the two directions different draws from one seed. The seed is
        // widened before the shift so that its top bit isn't lost.
        m_Random[0] = 0x9E3779B97F4A7C15ull ^ seed;
        m_Random[1] = 0xD1B54A32D192ED03ull ^ (uint64_t(seed) << 1);
        m_Socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = Loopback(0);
        if (m_Socket >= 0 && bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
        {
            socklen_t length = sizeof(address);
            getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length);
            m_Port = ntohs(address.sin_port);
        }
        // Run may sleep in poll without a time limit, so the destructor needs this pipe to wake
        // it.
        if (pipe2(m_WakePipe, O_CLOEXEC) != 0)
            m_WakePipe[0] = m_WakePipe[1] = -1;
        m_Thread = std::thread([this] { Run(); });
    }

    LossyUdpRelay::~LossyUdpRelay()
    {
        // The byte wakes Run, and the descriptors are closed after the join because Run uses them
        // until it returns. Datagrams still held or delayed at that point are discarded.
        const char stop = 1;
        if (m_WakePipe[1] >= 0)
            (void)write(m_WakePipe[1], &stop, 1);
        m_Thread.join();
        for (int descriptor : {m_Socket, m_WakePipe[0], m_WakePipe[1]})
            if (descriptor >= 0)
                close(descriptor);
    }

    void LossyUdpRelay::SetSchedule(RelayDirection direction, const RelaySchedule& schedule)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Schedules[int(direction)] = schedule;
        // Counting restarts so that a new burst is measured from this change, not from the relay's
        // start. The random state, held datagram and pending delays carry over.
        m_Seen[int(direction)] = 0;
    }

    std::vector<RelayEntry> LossyUdpRelay::GetRecord(RelayDirection direction) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Records[int(direction)];
    }

    size_t LossyUdpRelay::Count(RelayDirection direction, RelayFate fate) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        size_t count = 0;
        for (const RelayEntry& entry : m_Records[int(direction)])
            count += entry.fate == fate ? 1 : 0;
        return count;
    }

    uint32_t LossyUdpRelay::Draw(RelayDirection direction)
    {
        // SplitMix64: the same sequence for the same seed on every machine.
        uint64_t z = (m_Random[int(direction)] += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        // Keeps 32 bits from the middle of the mixed value. Each call advances that direction's
        // state once, so adding or skipping a draw changes the fates that follow.
        return uint32_t((z ^ (z >> 31)) >> 16);
    }

    // Both ways leave through m_Socket, so either end sees the relay's port as the sender. Server
    // datagrams that come before any client has sent are not forwarded, as there is no address for
    // them yet.
    void LossyUdpRelay::Forward(RelayDirection direction, const std::string& bytes)
    {
        if (direction == RelayDirection::kToServer)
        {
            const sockaddr_in server = Loopback(m_ServerPort);
            sendto(m_Socket, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&server), sizeof(server));
        }
        else if (m_HasClient)
        {
            sendto(m_Socket, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(m_ClientAddress.data()),
                   socklen_t(m_ClientAddress.size()));
        }
    }

    // Adds exactly one record per datagram, so record order is arrival order at the relay,
    // whatever order the datagrams leave in.
    void LossyUdpRelay::Handle(RelayDirection direction, std::string bytes, uint64_t now)
    {
        const int d = int(direction);
        const RelaySchedule schedule = m_Schedules[d];
        const int seen = ++m_Seen[d];
        const size_t size = bytes.size();
        auto record = [&](RelayFate fate) { m_Records[d].push_back(RelayEntry{size, fate}); };
        // At 20 percent, draws ending in 00 to 19 apply. A percentage of 0 makes no draw at all,
        // so the sequence of fates depends on which percentages are set as well as on the seed.
        auto chance = [&](int percent) { return percent > 0 && int(Draw(direction) % 100) < percent; };
        // The datagram held back by a swap goes right after this one.
        auto releaseHeld = [&] {
            if (m_HasHeld[d])
            {
                m_HasHeld[d] = false;
                Forward(direction, m_Held[d]);
            }
        };

        // With burstAfter 3 and burstCount 5, datagrams 4 to 8 are dropped. A negative burstAfter
        // turns bursts off. This comes before the first draw, so a burst uses up no random
        // numbers.
        if (schedule.burstAfter >= 0 && seen > schedule.burstAfter && seen <= schedule.burstAfter + schedule.burstCount)
        {
            record(RelayFate::kDropped);
            return;
        }
        if (chance(schedule.dropPercent))
        {
            record(RelayFate::kDropped);
            return;
        }
        if (chance(schedule.duplicatePercent))
        {
            record(RelayFate::kDuplicated);
            Forward(direction, bytes);
            Forward(direction, bytes);
            releaseHeld();
            return;
        }
        // One datagram at most is held per direction. At 100 percent the first is held, the second
        // passes and releases it, and the third is held again, giving 2, 1, 4, 3. A dropped
        // datagram does not release the held one.
        if (!m_HasHeld[d] && chance(schedule.swapPercent))
        {
            record(RelayFate::kSwapped);
            m_Held[d] = std::move(bytes);
            m_HasHeld[d] = true;
            return;
        }
        if (size > 0 && chance(schedule.corruptPercent))
        {
            record(RelayFate::kCorrupted);
            // The mask is 1 to 255, never 0, so the chosen byte is sure to change.
            bytes[Draw(direction) % size] ^= char(1 + Draw(direction) % 255);
            Forward(direction, bytes);
            releaseHeld();
            return;
        }
        if (size > 1 && chance(schedule.truncatePercent))
        {
            record(RelayFate::kTruncated);
            // The new length is 1 to size - 1, so a 10-byte datagram keeps 1 to 9 bytes. The size
            // check above also keeps the modulo from dividing by zero.
            bytes.resize(1 + Draw(direction) % (size - 1));
            Forward(direction, bytes);
            releaseHeld();
            return;
        }
        if (chance(schedule.delayPercent))
        {
            record(RelayFate::kDelayed);
            // Run sends this once the due time is reached. A held datagram is released at once, so
            // it overtakes the delayed one.
            m_Pending.push_back(Pending{std::move(bytes), direction, now + uint64_t(schedule.delayMilliseconds)});
            releaseHeld();
            return;
        }
        record(RelayFate::kPassed);
        Forward(direction, bytes);
        releaseHeld();
    }

    void LossyUdpRelay::Run()
    {
        // Larger than the biggest UDP payload, so recvfrom doesn't cut a datagram short.
        std::vector<char> buffer(65536);
        for (;;)
        {
            // -1 makes poll wait without limit. The loop below lowers it to the nearest due time:
            // with waits of 30 and 10 ms the timeout becomes 10, and an overdue datagram makes it
            // 0.
            int timeout = -1;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                const uint64_t now = NowMilliseconds();
                for (const Pending& pending : m_Pending)
                {
                    const int wait = pending.dueMilliseconds <= now ? 0 : int(pending.dueMilliseconds - now);
                    timeout = timeout < 0 || wait < timeout ? wait : timeout;
                }
            }
            pollfd descriptors[2] = {{m_Socket, POLLIN, 0}, {m_WakePipe[0], POLLIN, 0}};
            poll(descriptors, 2, timeout);
            if ((descriptors[1].revents & POLLIN) != 0 || m_Socket < 0)
                return;
            std::lock_guard<std::mutex> lock(m_Mutex);
            // Read again because poll may have slept for a while since the first reading.
            const uint64_t now = NowMilliseconds();
            // Scans in the order the delays were added, so datagrams with equal delays keep their
            // order. After an erase the next entry moves to index i, so i stays put.
            for (size_t i = 0; i < m_Pending.size();)
            {
                if (m_Pending[i].dueMilliseconds <= now)
                {
                    Forward(m_Pending[i].direction, m_Pending[i].bytes);
                    m_Pending.erase(m_Pending.begin() + ptrdiff_t(i));
                }
                else
                {
                    ++i;
                }
            }
            if ((descriptors[0].revents & POLLIN) == 0)
                continue;
            // Empties the socket before polling again. MSG_DONTWAIT makes recvfrom fail instead of
            // block when nothing is left, so the lock isn't held during a wait.
            for (;;)
            {
                sockaddr_storage from{};
                socklen_t fromLength = sizeof(from);
                const ssize_t received = recvfrom(m_Socket, buffer.data(), buffer.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
                if (received < 0)
                    break;
                const sockaddr_in* source = reinterpret_cast<const sockaddr_in*>(&from);
                // A datagram counts as the server's when both its port and loopback address match.
                // Any other sender is taken as the client, and the latest one receives the
                // replies.
                const bool fromServer = from.ss_family == AF_INET && ntohs(source->sin_port) == m_ServerPort &&
                                        source->sin_addr.s_addr == htonl(INADDR_LOOPBACK);
                if (!fromServer)
                {
                    m_ClientAddress.assign(reinterpret_cast<const char*>(&from), fromLength);
                    m_HasClient = true;
                }
                Handle(fromServer ? RelayDirection::kToClient : RelayDirection::kToServer, std::string(buffer.data(), size_t(received)), now);
            }
        }
    }
}
