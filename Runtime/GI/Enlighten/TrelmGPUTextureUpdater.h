#pragma once
// A system output's view into the CPU image of its atlas texture: the kit writes the system's
// rectangle straight through the data pointer, one row every row pitch; the frame update uploads
// the image afterwards. No device call happens here. Made and freed through the kit allocator.

#include "Platform/Enlighten/GpuTexture.h"

#include <cstdint>

class TrelmGPUTextureUpdater : public Enlighten::IGpuTextureUpdater
{
public:
    enum { kOutputIrradiance = 0, kOutputDirectionality = 1 };

    // textureCode: 11 for RGB9e5 irradiance, 3 for RGBM irradiance and for directionality.
    // coreWord: the 8 bytes after the GUID of the system core. Null when the allocator refuses.
    static TrelmGPUTextureUpdater* Create(int32_t textureCode, int32_t rowPitch, const uint8_t coreWord[8],
        void* dataPointer, int32_t colorSpace, int32_t outputIndex);

    void Release() override;
    void* GetDataPointer() override { return m_DataPointer; }
    int32_t GetRowPitch() override { return m_RowPitch; }
    int32_t GetSliceIndex() override { return 0; }
    bool IsCpuWritable() override { return true; }
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void Flush() override {}
    void Invalidate() override {}
    bool IsFormat(int32_t textureCode) override { return textureCode == m_TextureCode; }

    int32_t GetTextureCode() const { return m_TextureCode; }
    int32_t GetColorSpace() const { return m_ColorSpace; }
    int32_t GetOutputIndex() const { return m_OutputIndex; }
    const uint8_t* GetCoreWord() const { return m_CoreWord; }

private:
    TrelmGPUTextureUpdater() = default;
    ~TrelmGPUTextureUpdater() override = default;

    int32_t m_TextureCode = 0;
    int32_t m_RowPitch = 0;
    uint8_t m_CoreWord[8] = {};
    void* m_DataPointer = nullptr;
    int32_t m_ColorSpace = 0;
    int32_t m_OutputIndex = 0;
};
