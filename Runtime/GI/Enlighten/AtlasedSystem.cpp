/*
 * Commits a solved result into the shared atlas images under the record's lock and then raises the
 * flags that the main thread reads. Destruction gives back one binding per output, whether or not
 * that output has a GPU texture.
 */
#include "Runtime/GI/Enlighten/AtlasedSystem.h"

#include "Runtime/GI/Enlighten/TrelmGPUTexture.h"

AtlasedSystem::~AtlasedSystem()
{
    for (TrelmGPUTexture*& texture : m_GPUTextures)
    {
        if (m_AtlasRecord)
            m_AtlasRecord->bindingCount.fetch_sub(1, std::memory_order_acq_rel);
        if (texture)
            texture->Release();
        texture = nullptr;
    }
}

void AtlasedSystem::CommitOutput()
{
    Enlighten::SolutionSpace* space = GetSolutionSpace(0);
    if (!space || !space->HasNewResult())
        return;
    if (!m_AtlasRecord)
    {
        space->Commit();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_AtlasRecord->imageLock);
        space->Commit();
    }
    for (int output = 0; output < 2; ++output)
    {
        m_AtlasRecord->hasContent[output].store(space->IsOutputValid(output == 1) ? 1 : 0, std::memory_order_relaxed);
        // Stored last and with release order, so a reader that acquires this flag also sees the
        // texels and the content flag.
        m_AtlasRecord->needsUpload[output].store(1, std::memory_order_release);
    }
}
