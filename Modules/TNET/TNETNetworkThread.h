#pragma once
// The transport's network thread ("TNET"): while a host is active it runs passes of the
// reactor (reading every host socket), the worker pass (commands, timers, resends, sends) and
// the per-pass services (broadcast discovery, relay cycles, finishing host removals); with no
// active host it sleeps on a semaphore until woken. Model 0 waits in select on the hosts'
// sockets, at most until the next worker pass is due; model 1 reads, runs a worker pass and
// sleeps for the rest of its period. Stop joins the thread before the caller frees what it uses.
//
// The hosts are the library's: the thread reaches them through NetworkThreadClient.

#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class UdpSocket;

namespace TNET
{
    struct PacketBuffer;
    class PacketBus;

    // Counts of the socket reading, for the overflow share every ping reports. Network thread.
    struct ReceiveStatistics
    {
        uint32_t received = 0;
        uint32_t dropped = 0;           // no room in the receive bus
        uint32_t receivedThen = 0;
        uint32_t droppedThen = 0;
        uint8_t overflowDropPercent = 0;
        uint32_t evaluatedAt = 0;

        void Zero(uint32_t now);
        // Every second: the share of the packets received since then that were dropped.
        void Evaluate(uint32_t now);
    };

    // What the network thread needs of the library. Network thread.
    class NetworkThreadClient
    {
    public:
        virtual ~NetworkThreadClient() = default;
        // Whether any host slot was ever taken.
        virtual bool HasUsedHostSlots() = 0;
        virtual bool HasActiveHosts() = 0;
        // The active hosts' sockets: fills at most capacity entries, returns the count.
        virtual size_t CollectSockets(UdpSocket** sockets, int* hostIds, size_t capacity) = 0;
        // A datagram of more than 5 bytes from the host's socket; the caller keeps its reference.
        virtual void Dispatch(int hostId, PacketBuffer* packet) = 0;
        // The host's socket failed: its slot is to be removed by the next call naming it.
        virtual void MarkHostFailed(int hostId) = 0;
        virtual void RunWorkerPass(uint32_t now) = 0;
        // Broadcast discovery, relay cycles, finishing removals.
        virtual void AfterReactor(uint32_t now) = 0;
    };

    enum class DrainResult
    {
        kDrained,       // nothing more to read, or an error the transport reads past
        kFailed,        // the socket cannot go on
    };

    // Reads every waiting datagram of a host's socket into packets of bus (at most maxPacketSize
    // bytes each) and dispatches those longer than 5 bytes.
    DrainResult DrainSocket(UdpSocket& socket, int hostId, PacketBus& bus, uint32_t maxPacketSize, ReceiveStatistics& statistics,
                            NetworkThreadClient& client);

    class TNETNetworkThread
    {
    public:
        static constexpr size_t kMaxSockets = 256;

        // reactorModel: 0 select, 1 fixed rate (2 never reaches here: no thread is made).
        // statistics: the library's, which the thread's reading counts into.
        TNETNetworkThread(NetworkThreadClient& client, PacketBus& receiveBus, ReceiveStatistics& statistics, uint32_t maxPacketSize,
                          uint8_t reactorModel, uint32_t awakeTimeout);
        // Joins the thread if it still runs.
        ~TNETNetworkThread();
        TNETNetworkThread(const TNETNetworkThread&) = delete;
        TNETNetworkThread& operator=(const TNETNetworkThread&) = delete;

        // False (logged by the thread layer) when the host refuses the thread.
        bool Start();
        // Wakes the thread, tells it to quit and joins it.
        void Stop();

        // Any thread: run passes again (statistics zeroed).
        void Wake();
        // When at least one host is active.
        void WakeIfNeeded();
        // Network thread: sleep when no host is active.
        void SleepIfIdle();

        bool IsActive() const { return m_Active.load(std::memory_order_acquire); }
        // Whether the caller runs on this thread (inside a callback it made).
        bool IsCurrentThread() const { return m_Thread.IsCurrentThread(); }
        bool IsRunning() const { return m_Thread.IsRunning(); }
        const ReceiveStatistics& GetStatistics() const { return m_Statistics; }
        // How many times the thread went to sleep and how many reactor passes it ran.
        uint32_t GetSleepCount() const { return m_Sleeps.load(std::memory_order_acquire); }
        uint32_t GetPassCount() const { return m_Passes.load(std::memory_order_acquire); }

    private:
        static void* Run(void* self);
        void Body();
        void SelectPass();
        void FixedRatePass();
        void WorkerPass(uint32_t now);
        void DrainAll(UdpSocket** sockets, const int* hostIds, size_t count, const bool* readable);

        NetworkThreadClient& m_Client;
        PacketBus& m_ReceiveBus;
        uint32_t m_MaxPacketSize;
        uint8_t m_ReactorModel;
        uint32_t m_AwakeTimeout;
        Thread m_Thread;
        Semaphore m_Semaphore;
        std::atomic<bool> m_Active{false};
        std::atomic<bool> m_Stop{false};
        std::atomic<uint32_t> m_Sleeps{0};
        std::atomic<uint32_t> m_Passes{0};
        int32_t m_TimeLeft = 10000;        // until the next worker pass, milliseconds
        uint32_t m_PassTime = 0;
        ReceiveStatistics& m_Statistics;
    };
}
