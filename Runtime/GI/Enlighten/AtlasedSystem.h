#pragma once
// The engine's GI system: its outputs live in a rectangle of shared atlas textures. After the kit
// commits a new result it flags the atlas textures for upload; when the kit destroys it (from any
// of its threads) it gives back the two atlas bindings it took and releases its GPU textures.

#include "Platform/Enlighten/Systems.h"

#include "Runtime/GI/Enlighten/AtlasTextureRecord.h"

class TrelmGPUTexture;

class AtlasedSystem : public Enlighten::CpuSystem
{
public:
    AtlasedSystem() : Enlighten::CpuSystem(0) {}
    ~AtlasedSystem() override;

    void CommitOutput() override;

    AtlasTextureRecord* GetAtlasRecord() const { return m_AtlasRecord; }
    void SetAtlasRecord(AtlasTextureRecord* record) { m_AtlasRecord = record; }
    // The system owns the textures from here on (output 0 irradiance, 1 directionality).
    void SetGPUTexture(int output, TrelmGPUTexture* texture) { m_GPUTextures[output] = texture; }
    TrelmGPUTexture* GetGPUTexture(int output) const { return m_GPUTextures[output]; }

private:
    AtlasTextureRecord* m_AtlasRecord = nullptr;
    TrelmGPUTexture* m_GPUTextures[2] = {};
};
