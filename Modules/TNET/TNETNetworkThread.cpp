/*
 * Moves datagrams from the hosts' sockets to the client and runs the client's periodic work, on
 * one thread driven by Body. A pass collects the sockets, DrainAll gives the chosen ones to
 * DrainSocket, and WorkerPass follows once its time is due. Other threads steer the loop through
 * m_Active and m_Stop: they store the flag first and signal the semaphore after, so the woken
 * thread sees the change. m_TimeLeft carries the wait until the next worker pass from one
 * SelectPass to the next.
 */
#include "Modules/TNET/TNETNetworkThread.h"

#include "Modules/TNET/TNETBus.h"
#include "Modules/TNET/TNETClock.h"
#include "Modules/TNET/TNETTimer.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Network/Sockets.h"

#include <cerrno>
#include <poll.h>

namespace TNET
{
    namespace
    {
        // Datagrams of this many bytes or fewer hold no packet header.
        constexpr int kShortestDatagram = 5;

        // True ends only this drain and leaves the host alive. Any other errno, such as EBADF,
        // makes DrainSocket mark the host as failed.
        bool EndsDrainQuietly(int error)
        {
            switch (error)
            {
            case EAGAIN:
#if EWOULDBLOCK != EAGAIN
            // Where both names have one value, a second label for it would not compile.
            case EWOULDBLOCK:
#endif
            case EINPROGRESS:
            case EINTR:
            case EMSGSIZE:
            case ENETUNREACH:
            case ENETRESET:
            case ECONNRESET:
            case EHOSTDOWN:
            case EHOSTUNREACH:
                return true;
            default:
                return false;
            }
        }
    }

    void ReceiveStatistics::Zero(uint32_t now)
    {
        // Totals and their snapshots go to zero together, so the next differences cannot mix old
        // and new counts.
        received = 0;
        dropped = 0;
        receivedThen = 0;
        droppedThen = 0;
        overflowDropPercent = 0;
        evaluatedAt = now;
    }

    void ReceiveStatistics::Evaluate(uint32_t now)
    {
        if (!IsLater(now, evaluatedAt + 1000))
            return;
        // Unsigned differences stay right even when a counter has wrapped since the snapshot.
        const uint32_t receivedSince = received - receivedThen;
        const uint32_t droppedSince = dropped - droppedThen;
        // 200 received and 30 dropped give 15; 10 received and 25 dropped give 250, capped at 100.
        // Nothing received gives 0 without dividing, and the 64-bit product cannot overflow.
        overflowDropPercent = receivedSince == 0 ? 0 : uint8_t(uint64_t(droppedSince) * 100 / receivedSince > 100 ? 100 : uint64_t(droppedSince) * 100 / receivedSince);
        receivedThen = received;
        droppedThen = dropped;
        evaluatedAt = now;
    }

    DrainResult DrainSocket(UdpSocket& socket, int hostId, PacketBus& bus, uint32_t maxPacketSize, ReceiveStatistics& statistics,
                            NetworkThreadClient& client)
    {
        int datagrams = 0;
        for (;;)
        {
            // The buffer comes before the read: with none to be had, waiting datagrams stay in the
            // socket for a later pass and the host is not failed.
            PacketBuffer* packet = bus.Take();
            if (packet == nullptr)
                return DrainResult::kDrained;
            // The receive call gets this by pointer and may change it, so each turn sets the full
            // size again.
            socklen_t addressLength = sizeof(packet->address);
            const int received = socket.ReceiveFrom(packet->Bytes(), maxPacketSize, reinterpret_cast<sockaddr*>(&packet->address), &addressLength);
            // Copied at once, because the calls below may overwrite errno.
            const int error = errno;
            if (received > 0)
            {
                ++datagrams;
                const uint32_t now = GetNetworkTime();
                packet->receivedTime = now;
                packet->hostId = hostId;
                packet->addressLength = uint32_t(addressLength);
                packet->length = uint16_t(received);
                if (received <= kShortestDatagram)
                {
                    printf_console("Warning: Received packet has size less than Packet header, possible hack attack\n");
                }
                else
                {
                    ++statistics.received;
                    client.Dispatch(hostId, packet);
                }
                // Runs only after a datagram, so on quiet sockets the last percentage stands until
                // the next one arrives or Zero is called.
                statistics.Evaluate(now);
                // Drops this function's reference; a client that keeps the packet after Dispatch
                // needs a reference of its own.
                PacketBus::Release(packet);
                continue;
            }
            PacketBus::Release(packet);
            // A result of 0 is tested first, since errno then says nothing about this read.
            if (received == 0 || EndsDrainQuietly(error))
                return DrainResult::kDrained;
            if (datagrams == 0)
                printf_console("io: socket error {%d}, host {%d} will be closed\n", error, hostId);
            else
                printf_console("io: socket error while bucket reading {%d}, host {%d} will be closed\n", error, hostId);
            client.MarkHostFailed(hostId);
            return DrainResult::kFailed;
        }
    }

    TNETNetworkThread::TNETNetworkThread(NetworkThreadClient& client, PacketBus& receiveBus, ReceiveStatistics& statistics, uint32_t maxPacketSize,
                                         uint8_t reactorModel, uint32_t awakeTimeout)
        : m_Client(client)
        , m_ReceiveBus(receiveBus)
        , m_MaxPacketSize(maxPacketSize)
        , m_ReactorModel(reactorModel > 2 ? 0 : reactorModel)
        , m_AwakeTimeout(awakeTimeout)
        , m_Statistics(statistics)
    {
        m_Thread.SetName("TNET");
        m_PassTime = GetNetworkTime();
        m_Statistics.Zero(m_PassTime);
    }

    TNETNetworkThread::~TNETNetworkThread()
    {
        // The running thread uses this object's members, so it must be joined before they are
        // destroyed.
        if (m_Thread.IsRunning())
            Stop();
    }

    bool TNETNetworkThread::Start()
    {
        // m_Active is left alone: a new thread sleeps first, unless Wake was called before Start.
        m_Stop.store(false, std::memory_order_release);
        return m_Thread.Run(&TNETNetworkThread::Run, this);
    }

    void TNETNetworkThread::Stop()
    {
        // Both flags precede the signal. A thread woken earlier could still read m_Stop as false,
        // go back to sleep and leave the join waiting for ever.
        m_Active.store(true, std::memory_order_seq_cst);
        m_Stop.store(true, std::memory_order_seq_cst);
        m_Semaphore.Signal();
        m_Thread.WaitForExit(true);
    }

    void TNETNetworkThread::Wake()
    {
        m_Active.store(true, std::memory_order_seq_cst);
        m_Semaphore.Signal();
    }

    void TNETNetworkThread::WakeIfNeeded()
    {
        // The host must be active before this call; otherwise nothing is signalled and the thread
        // sleeps on.
        if (m_Client.HasActiveHosts())
            Wake();
    }

    // Only clears the flag; the waiting itself happens in Body's next turn.
    void TNETNetworkThread::SleepIfIdle()
    {
        if (m_Client.HasActiveHosts())
            return;
        m_Active.store(false, std::memory_order_seq_cst);
        // A host added between the look and the store has woken the thread already, or is seen
        // now: it must not be left asleep.
        if (m_Client.HasActiveHosts())
            m_Active.store(true, std::memory_order_seq_cst);
    }

    void* TNETNetworkThread::Run(void* self)
    {
        static_cast<TNETNetworkThread*>(self)->Body();
        return nullptr;
    }

    void TNETNetworkThread::Body()
    {
        while (!m_Stop.load(std::memory_order_acquire))
        {
            if (m_Active.load(std::memory_order_acquire))
            {
                if (m_ReactorModel == 1)
                    FixedRatePass();
                else
                    SelectPass();
                m_Passes.fetch_add(1, std::memory_order_acq_rel);
                m_Client.AfterReactor(GetNetworkTime());
                SleepIfIdle();
                continue;
            }
            // Counted before the wait, so a new count means the thread is at the semaphore or
            // about to reach it.
            m_Sleeps.fetch_add(1, std::memory_order_acq_rel);
            m_Semaphore.WaitForSignal();
            // Checked before m_Active, which Stop sets too, so a thread stopped in its sleep runs
            // no worker pass.
            if (m_Stop.load(std::memory_order_acquire))
                break;
            // A signal left from a Wake made during a pass can end the wait with m_Active false;
            // the loop then sleeps again.
            if (m_Active.load(std::memory_order_acquire))
            {
                // Woken for work: the counts start again from here.
                m_Statistics.Zero(GetNetworkTime());
                WorkerPass(GetNetworkTime());
            }
        }
    }

    void TNETNetworkThread::WorkerPass(uint32_t now)
    {
        m_Client.RunWorkerPass(now);
        // Refilled after the client's work, so the time that work took does not shorten the next
        // wait.
        m_TimeLeft = int32_t(m_AwakeTimeout);
        m_PassTime = GetNetworkTime();
    }

    void TNETNetworkThread::DrainAll(UdpSocket** sockets, const int* hostIds, size_t count, const bool* readable)
    {
        // A null readable means every socket. The result is not needed here, as DrainSocket has
        // already told the client of a failure.
        for (size_t i = 0; i < count; ++i)
            if (readable == nullptr || readable[i])
                DrainSocket(*sockets[i], hostIds[i], m_ReceiveBus, m_MaxPacketSize, m_Statistics, m_Client);
    }

    void TNETNetworkThread::SelectPass()
    {
        if (!m_Client.HasUsedHostSlots())
            return;
        UdpSocket* sockets[kMaxSockets];
        int hostIds[kMaxSockets];
        const size_t count = m_Client.CollectSockets(sockets, hostIds, kMaxSockets);
        if (count == 0)
        {
            // Keeps Body from spinning while there is no socket to wait on.
            Thread::Sleep(m_AwakeTimeout / 1000.0);
            return;
        }
        const uint32_t start = GetNetworkTime();
        // Brings the starting value of 10000 down to the configured timeout.
        if (m_TimeLeft > int32_t(m_AwakeTimeout))
        {
            m_TimeLeft = int32_t(m_AwakeTimeout);
            m_PassTime = start;
        }
        // poll rather than select: descriptors past FD_SETSIZE cannot go in an fd_set.
        pollfd descriptors[kMaxSockets];
        for (size_t i = 0; i < count; ++i)
            descriptors[i] = pollfd{sockets[i]->GetDescriptor(), POLLIN, 0};
        // A negative timeout would make poll wait without limit, so it is raised to 0.
        const int ready = poll(descriptors, nfds_t(count), m_TimeLeft < 0 ? 0 : m_TimeLeft);
        if (ready > 0)
        {
            bool readable[kMaxSockets];
            // poll reports the error flags unasked. They count as readable so that the read meets
            // the error and the host can be failed.
            for (size_t i = 0; i < count; ++i)
                readable[i] = (descriptors[i].revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) != 0;
            DrainAll(sockets, hostIds, count, readable);
            // With a timeout of 10, datagrams read by 4 ms leave 6 for the next poll; at 11 ms the
            // rest is -1 and the worker pass runs now. Steady traffic thus cannot put it off.
            m_TimeLeft -= int32_t(GetNetworkTime() - start);
            if (m_TimeLeft >= 0)
                return;
        }
        WorkerPass(GetNetworkTime());
    }

    void TNETNetworkThread::FixedRatePass()
    {
        const uint32_t start = GetNetworkTime();
        UdpSocket* sockets[kMaxSockets];
        int hostIds[kMaxSockets];
        const size_t count = m_Client.CollectSockets(sockets, hostIds, kMaxSockets);
        DrainAll(sockets, hostIds, count, nullptr);
        WorkerPass(GetNetworkTime());
        const uint32_t spent = GetNetworkTime() - start;
        // With a timeout of 5, a pass of 2 ms sleeps 3 more. The test also keeps the unsigned
        // subtraction from wrapping.
        if (spent < m_AwakeTimeout)
            Thread::Sleep((m_AwakeTimeout - spent) / 1000.0);
    }
}
