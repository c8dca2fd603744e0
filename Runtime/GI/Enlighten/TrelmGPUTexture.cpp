/*
 * Builds the adapter by placement new in 16-byte-aligned kit memory, so Release must run the
 * destructor itself, and reads the updater pointer before that.
 */
#include "Runtime/GI/Enlighten/TrelmGPUTexture.h"

#include "Platform/Enlighten/GeoCore.h"

#include <new>

TrelmGPUTexture* TrelmGPUTexture::Create(Enlighten::IGpuTextureUpdater* updater)
{
    if (!updater)
        return nullptr;
    void* memory = GEO_ALIGNED_MALLOC(sizeof(TrelmGPUTexture), 16, "TrelmGPUTexture");
    return memory ? new (memory) TrelmGPUTexture(updater) : nullptr;
}

void TrelmGPUTexture::Release()
{
    m_Updater->Release();
    this->~TrelmGPUTexture();
    GEO_ALIGNED_FREE(this, "TrelmGPUTexture");
}
