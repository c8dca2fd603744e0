#pragma once
// TNETManager: the one transport library of the process, published as the engine's network
// interface. InitializeClass or InitializeClassWithConfig makes it (once), Cleanup joins its
// thread and frees it (also at process exit). While the application is paused the transport
// keeps running, and says so. Script thread.

#include "Modules/TNET/TNETNetLibraryManager.h"
#include "Runtime/Interfaces/INetwork.h"

#include <cstdint>

class TNETManager : public INetwork, public TNET::NetLibraryManager
{
public:
    static constexpr int kPacketStatCount = 255;

    // With the default configuration; nothing when the manager exists.
    static void InitializeClass();
    static void InitializeClassWithConfig(const TNET::GlobalConfig& config);
    // Refused (logged) from the transport's own thread, where its callbacks run.
    static void Cleanup();
    // Cleanup at process exit, registered once (the module's load, or the first start).
    static void RegisterExitCleanup();
    static bool IsStarted();
    // The manager, or null before InitializeClass (the script API raises its exception then).
    static TNETManager* Get();
    // No multicast lock exists on this platform.
    static void SetMulticastLock(bool) {}

    uint16_t GetMaxPacketSize() const { return GetConfig().m_MaxPacketSize; }
    // direction 0 incoming, 1 outgoing; ids 0 .. 254. Other values change nothing; numBytes is
    // not kept.
    void SetPacketStat(int direction, int packetStatId, int numMessages, int numBytes);
    uint32_t GetPacketStat(int direction, int packetStatId) const;

    explicit TNETManager(const TNET::GlobalConfig& config);
    ~TNETManager() override;

private:
    static void OnPause(bool paused);

    uint32_t m_PacketStats[2][kPacketStatCount] = {};
};
