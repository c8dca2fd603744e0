/*
 * Fills a plain record in kit memory: the values are stored as given, and the data pointer is
 * neither checked here nor freed in Release.
 */
#include "Runtime/GI/Enlighten/TrelmGPUTextureUpdater.h"

#include "Platform/Enlighten/GeoCore.h"

#include <cstring>
#include <new>

TrelmGPUTextureUpdater* TrelmGPUTextureUpdater::Create(int32_t textureCode, int32_t rowPitch, const uint8_t coreWord[8],
    void* dataPointer, int32_t colorSpace, int32_t outputIndex)
{
    void* memory = GEO_ALIGNED_MALLOC(sizeof(TrelmGPUTextureUpdater), 16, "TrelmGPUTextureUpdater");
    if (!memory)
        return nullptr;
    TrelmGPUTextureUpdater* updater = new (memory) TrelmGPUTextureUpdater();
    updater->m_TextureCode = textureCode;
    updater->m_RowPitch = rowPitch;
    // Without a core word the eight bytes keep the zeros of their member initialiser.
    if (coreWord)
        memcpy(updater->m_CoreWord, coreWord, sizeof(updater->m_CoreWord));
    updater->m_DataPointer = dataPointer;
    updater->m_ColorSpace = colorSpace;
    updater->m_OutputIndex = outputIndex;
    return updater;
}

void TrelmGPUTextureUpdater::Release()
{
    // Placement new needs this explicit destructor call before the storage goes back.
    this->~TrelmGPUTextureUpdater();
    GEO_ALIGNED_FREE(this, "TrelmGPUTextureUpdater this");
}
