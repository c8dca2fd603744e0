/*
 * Keeps the process's single transport manager behind an atomic pointer, from its first start to
 * its clean-up. A start constructs the manager, publishes the pointer, and then hands it to the
 * engine's network interface and hooks the pause callback. Clean-up takes those links away before
 * it deletes the object, so a caller finds null rather than freed memory. A bounds-checked table
 * of packet counts lives in the manager as well.
 */
#include "Modules/TNET/TNETManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogTiers.h"

#include <atomic>
#include <cstdlib>

#define TRELM_LOG_SOURCE "Modules/TNET/TNETManager"

namespace
{
    // Callbacks on the transport's thread may ask for the manager while the main thread ends it.
    std::atomic<TNETManager*> s_Manager{nullptr};
    bool s_ExitHookRegistered = false;

    void CleanupAtExit() { TNETManager::Cleanup(); }
}

TNETManager::TNETManager(const TNET::GlobalConfig& config)
    : NetLibraryManager(config)
{
}

TNETManager::~TNETManager()
{
    // Stopped here while the object is still whole. The base destructor stops the thread too, but
    // by then this class's part is gone; its call then finds no thread and returns.
    StopNetworkThread();
}

void TNETManager::InitializeClass()
{
    InitializeClassWithConfig(TNET::GlobalConfig());
}

void TNETManager::InitializeClassWithConfig(const TNET::GlobalConfig& config)
{
    if (s_Manager.load(std::memory_order_acquire) != nullptr)
        return;
    TNETManager* manager = TRELM_NEW(TNETManager, kMemTNET)(config);
    s_Manager.store(manager, std::memory_order_release);
    SetINetwork(manager);
    GlobalCallbacks::Get().Pause().Register(&TNETManager::OnPause);
    RegisterExitCleanup();
}

void TNETManager::RegisterExitCleanup()
{
    if (s_ExitHookRegistered)
        return;
    // The flag is not reset by Cleanup, so a manager started again later still has the one exit
    // hook and atexit holds no duplicates.
    s_ExitHookRegistered = true;
    std::atexit(CleanupAtExit);
}

void TNETManager::Cleanup()
{
    TNETManager* manager = s_Manager.load(std::memory_order_acquire);
    if (manager == nullptr)
        return;
    // From a callback on the transport's own thread the thread would have to join itself.
    if (manager->IsOnNetworkThread())
    {
        TRELM_ERROR("The network library cannot be shut down from its own thread; call Shutdown from the main thread");
        return;
    }
    SetINetwork(nullptr);
    GlobalCallbacks::Get().Pause().Unregister(&TNETManager::OnPause);
    // Cleared before the delete, which waits for the thread: a callback still running there gets
    // null from Get instead of a manager being destroyed.
    s_Manager.store(nullptr, std::memory_order_release);
    TRELM_DELETE(manager, kMemTNET);
}

bool TNETManager::IsStarted()
{
    TNETManager* manager = s_Manager.load(std::memory_order_acquire);
    return manager != nullptr && manager->IsInitialised();
}

TNETManager* TNETManager::Get() { return s_Manager.load(std::memory_order_acquire); }

void TNETManager::OnPause(bool paused)
{
    if (paused && IsStarted())
        TRELM_LOG("Network layer will still work after application suspends");
}

void TNETManager::SetPacketStat(int direction, int packetStatId, int numMessages, int)
{
    if (direction < 0 || direction > 1 || packetStatId < 0 || packetStatId >= kPacketStatCount)
        return;
    // Replaces the stored count and does not add to it: 9 followed by 4 leaves 4.
    m_PacketStats[direction][packetStatId] = uint32_t(numMessages);
}

uint32_t TNETManager::GetPacketStat(int direction, int packetStatId) const
{
    if (direction < 0 || direction > 1 || packetStatId < 0 || packetStatId >= kPacketStatCount)
        return 0;
    return m_PacketStats[direction][packetStatId];
}
