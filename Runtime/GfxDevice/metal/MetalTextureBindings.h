#pragma once
// Texture and sampler bindings of the Metal device, per stage (0 compute, 1 vertex, 2 fragment):
// what programs ask for is recorded in tables and applied to the encoder just before a draw or
// dispatch, only the slots marked since the last apply (or, on a new encoder, every slot marked
// since the last reset), in as few calls as ranges allow. Samplers are made once per distinct
// sampler key. An ID without texture binds a 4 x 4 transparent-black texture with point
// filtering and clamping. Device thread.

#include "Platform/Metal/MTLRef.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"

#include <cstdint>
#include <map>

class MTLCommandEncoder;
class MTLRenderCommandEncoder;
class MTLSamplerState;

// Two ranges of slot indices: A holds every slot marked since the last reset, B those marked
// since the last apply. Empty: first -1, last 0.
struct MetalDirtyRange
{
    int32_t firstA = -1, firstB = -1, lastA = 0, lastB = 0;

    void Mark(int32_t slot);
    bool Empty(bool full) const { return (full ? firstA : firstB) < 0; }
    int32_t First(bool full) const { return full ? firstA : firstB; }
    int32_t Last(bool full) const { return full ? lastA : lastB; }
    void ClearB() { firstB = -1, lastB = 0; }
    void Reset() { *this = MetalDirtyRange(); }
};

class MetalTextureBindings
{
public:
    enum Stage { kStageCompute = 0, kStageVertex = 1, kStageFragment = 2, kStageCount = 3 };
    // The slots a Metal stage has.
    static constexpr int kTextureSlots = 31;
    static constexpr int kSamplerSlots = 16;

    explicit MetalTextureBindings(MetalTextures& textures);
    ~MetalTextureBindings();
    MetalTextureBindings(const MetalTextureBindings&) = delete;
    MetalTextureBindings& operator=(const MetalTextureBindings&) = delete;

    // Records the ID's texture at textureSlot and its sampler at samplerSlot (either -1 for
    // none); mip >= 0 binds a one-level view of a writable texture. False for ID 0 (nothing
    // bound); a stage above 2 binds nothing.
    bool SetTexture(int stage, int textureSlot, int samplerSlot, int mip, TextureID id);
    // Stages 1 and 2 onto a render encoder; full on a new encoder.
    void ApplyRenderBindings(MTLRenderCommandEncoder& encoder, bool full);
    // kind: 0 a compute encoder, 1 the vertex stage of a render encoder, 2 its fragment stage.
    void ApplyBindings(int stage, int kind, MTLCommandEncoder& encoder, bool full);
    // Lets go of every texture and sampler bound in the stages and empties their ranges.
    void ResetBindings(int firstStage, int lastStage);

    MTLSamplerState* GetSampler(const MetalSamplerKey& key);
    const MetalTextureEntry& GetFallbackTextureEntry();
    size_t GetSamplerCount() const { return m_Samplers.size(); }
    MTLTexture* GetBoundTexture(int stage, int slot) const { return m_Textures[stage][slot].get(); }
    const MetalDirtyRange& GetTextureRange(int stage) const { return m_TextureDirty[stage]; }

private:
    MetalTextures& m_Entries;
    std::map<MetalSamplerKey, MTLRef<MTLSamplerState>> m_Samplers;
    MTLRef<MTLTexture> m_Textures[kStageCount][kTextureSlots];
    MetalDirtyRange m_TextureDirty[kStageCount];
    MTLRef<MTLSamplerState> m_BoundSamplers[kStageCount][kSamplerSlots];
    MetalSamplerKey m_BoundKeys[kStageCount][kSamplerSlots];
    MetalDirtyRange m_SamplerDirty[kStageCount];
    MTLRef<MTLTexture> m_FallbackTexture;
    MetalTextureEntry m_FallbackEntry {};
};
