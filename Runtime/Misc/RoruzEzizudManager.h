#pragma once
// RoruzEzizudManager: the process-wide manager of loaded RoruzEzizud archives
// ("Managers"/"RoruzEzizudManager"). It lives from runtime initialisation to runtime clean-up;
// nothing in this player loads one yet, so it only holds its empty tables and its two semaphores.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class alignas(16) RoruzEzizudManager
{
public:
    explicit RoruzEzizudManager(MemLabelId label) : m_Bundles(label) {}
    RoruzEzizudManager(const RoruzEzizudManager&) = delete;
    RoruzEzizudManager& operator=(const RoruzEzizudManager&) = delete;

    size_t GetBundleCount() const { return m_Bundles.size(); }

private:
    dynamic_array<Hash128> m_Bundles;
    int32_t m_PendingLoads = 0;
    Semaphore m_LoadSemaphore;
    Semaphore m_UnloadSemaphore;
};

// Created by the runtime initialisation (or on first use), destroyed by the runtime clean-up.
RoruzEzizudManager& GetRoruzEzizudManager();
bool IsRoruzEzizudManagerCreated();
