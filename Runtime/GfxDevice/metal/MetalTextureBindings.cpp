/*
 * Keeps, for each shader stage, the textures and samplers that should be bound, and sends the
 * changed slots to an encoder later. SetTexture resolves an ID to an entry, or to a fallback,
 * stores its texture and sampler and marks the slots that changed. ApplyBindings then sends the
 * marked range in as few calls as it can. Samplers are made once per key and kept in m_Samplers,
 * while a reset forgets only what the stages have bound.
 */
#include "Runtime/GfxDevice/metal/MetalTextureBindings.h"

#include "Platform/Metal/MTLCommandBuffer.h"
#include "Platform/Metal/MTLDescriptors.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cstdio>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/metal/MetalTextureBindings"

namespace
{
    MTLSamplerAddressMode AddressMode(uint8_t wrap)
    {
        switch (wrap)
        {
            case 0: return MTLSamplerAddressModeRepeat;
            case 1: return MTLSamplerAddressModeClampToEdge;
            default: return MTLSamplerAddressModeMirrorRepeat; // mirror and mirror once
        }
    }

    NSUInteger SliceCount(const MTLTexture& texture)
    {
        if (texture.textureType() == MTLTextureTypeCube)
            return 6;
        return texture.textureType() == MTLTextureType2DArray ? texture.arrayLength() : 1;
    }

    // Packs the slots to the front of out, so out[0] is slot first and callers must pass first as
    // the start of their range. The pointers are borrowed from the table.
    template<typename T, size_t N>
    void Gather(const MTLRef<T> (&table)[N], int32_t first, int32_t last, T* (&out)[N])
    {
        for (int32_t slot = first; slot <= last; ++slot)
            out[slot - first] = table[slot].get();
    }
}

// Grows range B to take in the slot, then range A to take in B; a negative first means empty.
// Marking 5 and then 2 gives 2 to 5 in both. If B alone is then cleared, marking 7 gives 7 to 7 in
// B and 2 to 7 in A.
void MetalDirtyRange::Mark(int32_t slot)
{
    firstB = firstB < 0 ? slot : std::min(firstB, slot);
    lastB = std::max(lastB, slot);
    firstA = firstA < 0 ? firstB : std::min(firstA, firstB);
    lastA = std::max(lastA, lastB);
}

MetalTextureBindings::MetalTextureBindings(MetalTextures& textures) : m_Entries(textures)
{
    ResetBindings(kStageCompute, kStageFragment);
}

MetalTextureBindings::~MetalTextureBindings()
{
    ResetBindings(kStageCompute, kStageFragment);
}

// False is returned only for ID 0. An unknown stage or a slot past the limits returns true with
// nothing bound, and a negative slot skips just that half, texture or sampler.
bool MetalTextureBindings::SetTexture(int stage, int textureSlot, int samplerSlot, int mip, TextureID id)
{
    if (id == 0)
        return false;
    const MetalTextureEntry* found = m_Entries.Find(id);
    // An unknown ID, or an entry without a texture, takes both the texture and the sampler of the
    // fallback.
    const MetalTextureEntry& entry = found != nullptr && found->texture != nullptr ? *found : GetFallbackTextureEntry();
    if (stage < 0 || stage >= kStageCount)
        return true;
    TRELM_ERROR_FAIL_COND_V(textureSlot >= kTextureSlots || samplerSlot >= kSamplerSlots, true,
        "Metal: texture %u asks for slot %d and sampler %d, past the %d textures and %d samplers a stage has; not bound", id, textureSlot, samplerSlot,
        kTextureSlots, kSamplerSlots);
    if (textureSlot >= 0 && entry.texture != nullptr)
    {
        MTLRef<MTLTexture> texture(entry.texture);
        // A single level is bound only for a shader-writable texture that has that level;
        // otherwise the whole texture is bound. For mip 2 of a cube the view covers level 2 and
        // slices 0 to 5. The view is made anew on every call, so it differs from the one held and
        // marks the slot again.
        if (mip >= 0 && (entry.texture->usage() & MTLTextureUsageShaderWrite) != 0 && NSUInteger(mip) < entry.texture->mipmapLevelCount())
            texture = MTLRef<MTLTexture>::Adopt(entry.texture->newTextureViewWithPixelFormat(entry.texture->pixelFormat(), entry.texture->textureType(),
                MTLRange{NSUInteger(mip), 1}, MTLRange{0, SliceCount(*entry.texture)}));
        if (m_Textures[stage][textureSlot].get() != texture.get())
        {
            m_Textures[stage][textureSlot] = texture;
            m_TextureDirty[stage].Mark(textureSlot);
        }
    }
    if (samplerSlot >= 0)
    {
        // The key alone is not enough: after a reset the slot has a default key and no sampler,
        // and a texture with default settings would match it and stay without one.
        if (m_BoundKeys[stage][samplerSlot] == entry.sampler && m_BoundSamplers[stage][samplerSlot])
            return true;
        m_BoundKeys[stage][samplerSlot] = entry.sampler;
        m_BoundSamplers[stage][samplerSlot] = GetSampler(entry.sampler);
        m_SamplerDirty[stage].Mark(samplerSlot);
    }
    return true;
}

// The result is borrowed from m_Samplers, which keeps the reference.
MTLSamplerState* MetalTextureBindings::GetSampler(const MetalSamplerKey& key)
{
    auto found = m_Samplers.find(key);
    if (found != m_Samplers.end())
        return found->second.get();
    MTLRef<MTLSamplerDescriptor> descriptor = MTLRef<MTLSamplerDescriptor>::Adopt(MetalNewObject<MTLSamplerDescriptor>(kMetalSamplerDescriptor));
    MTLRef<MTLSamplerState> sampler;
    if (descriptor)
    {
        // Filter 0 is nearest throughout, 1 is linear within a level but picks the nearest level,
        // and 2 also blends between levels.
        const MTLSamplerMinMagFilter filter = key.filter == 0 ? MTLSamplerMinMagFilterNearest : MTLSamplerMinMagFilterLinear;
        descriptor->setMinFilter(filter);
        descriptor->setMagFilter(filter);
        descriptor->setMipFilter(key.filter == 2 ? MTLSamplerMipFilterLinear : MTLSamplerMipFilterNearest);
        // Metal accepts 1 to 16, so 0 leaves the descriptor's default in place and larger values
        // are cut to 16.
        if (key.anisotropy != 0)
            descriptor->setMaxAnisotropy(std::min<NSUInteger>(key.anisotropy, 16));
        descriptor->setSAddressMode(AddressMode(key.wrapU));
        descriptor->setTAddressMode(AddressMode(key.wrapV));
        descriptor->setRAddressMode(AddressMode(key.wrapW));
        if ((key.flags & kMetalSamplerCompare) != 0)
            descriptor->setCompareFunction(MTLCompareFunctionGreaterEqual);
        char label[64];
        std::snprintf(label, sizeof(label), "Sampler_flt%i_wrap%i%i%i%s", key.filter, key.wrapU, key.wrapV, key.wrapW,
            (key.flags & kMetalSamplerCompare) != 0 ? "_cmp" : "");
        descriptor->setLabel(label);
        sampler = MTLRef<MTLSamplerState>::Adopt(GetMetalGlobals().device->newSamplerStateWithDescriptor(descriptor.get()));
    }
    // A failed creation is kept too: the key binds nil from then on.
    return m_Samplers.emplace(key, sampler).first->second.get();
}

const MetalTextureEntry& MetalTextureBindings::GetFallbackTextureEntry()
{
    // Built on first use. If creation fails, the entry has a null texture, SetTexture leaves the
    // texture slot as it was, and the next call tries again.
    if (!m_FallbackTexture)
    {
        MTLRef<MTLTextureDescriptor> descriptor = MTLRef<MTLTextureDescriptor>::Adopt(
            MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 4, 4, false));
        m_FallbackTexture = MTLRef<MTLTexture>::Adopt(CreateMetalTexture(*descriptor));
        if (m_FallbackTexture)
        {
            // 4 by 4 texels of 4 bytes: 16 bytes a row, 64 in all.
            const uint8_t transparentBlack[64] = {};
            m_FallbackTexture->replaceRegion(MTLRegionMake2D(0, 0, 4, 4), 0, 0, transparentBlack, 16, 64);
        }
        m_FallbackEntry = MetalTextureEntry {};
        // A plain pointer; m_FallbackTexture holds the reference that keeps it valid.
        m_FallbackEntry.texture = m_FallbackTexture.get();
        m_FallbackEntry.sampler.wrapU = m_FallbackEntry.sampler.wrapV = m_FallbackEntry.sampler.wrapW = 1;
    }
    return m_FallbackEntry;
}

void MetalTextureBindings::ApplyRenderBindings(MTLRenderCommandEncoder& encoder, bool full)
{
    ApplyBindings(kStageVertex, 1, encoder, full);
    ApplyBindings(kStageFragment, 2, encoder, full);
}

// The kind says what the encoder is: 0 for compute, 1 for the vertex and 2 for the fragment side
// of a render encoder. The casts below are unchecked, so kind and encoder must agree.
void MetalTextureBindings::ApplyBindings(int stage, int kind, MTLCommandEncoder& encoder, bool full)
{
    MetalDirtyRange& textures = m_TextureDirty[stage];
    MetalDirtyRange& samplers = m_SamplerDirty[stage];
    if (textures.Empty(full) && samplers.Empty(full))
        return;
    MTLComputeCommandEncoder* compute = kind == 0 ? static_cast<MTLComputeCommandEncoder*>(&encoder) : nullptr;
    MTLRenderCommandEncoder* render = kind != 0 ? static_cast<MTLRenderCommandEncoder*>(&encoder) : nullptr;
    if (!textures.Empty(full))
    {
        const int32_t first = textures.First(full), last = textures.Last(full);
        if (first == last)
        {
            MTLTexture* texture = m_Textures[stage][first].get();
            if (compute != nullptr)
                compute->setTexture(texture, NSUInteger(first));
            else if (kind == 1)
                render->setVertexTexture(texture, NSUInteger(first));
            else
                render->setFragmentTexture(texture, NSUInteger(first));
        }
        else
        {
            MTLTexture* gathered[kTextureSlots] = {};
            Gather(m_Textures[stage], first, last, gathered);
            // Clean slots inside the range are sent again with what they hold: changes in slots 2
            // and 5 send four textures starting at slot 2.
            const MTLRange range{NSUInteger(first), NSUInteger(last - first + 1)};
            if (compute != nullptr)
                compute->setTextures(gathered, range);
            else if (kind == 1)
                render->setVertexTextures(gathered, range);
            else
                render->setFragmentTextures(gathered, range);
        }
    }
    if (!samplers.Empty(full))
    {
        const int32_t first = samplers.First(full), last = samplers.Last(full);
        // On NVIDIA the samplers are set one by one even for a longer range; textures have no such
        // case.
        if (first == last || GetGraphicsCaps().metal.vendorNVIDIA)
        {
            for (int32_t slot = first; slot <= last; ++slot)
            {
                MTLSamplerState* sampler = m_BoundSamplers[stage][slot].get();
                if (compute != nullptr)
                    compute->setSamplerState(sampler, NSUInteger(slot));
                else if (kind == 1)
                    render->setVertexSamplerState(sampler, NSUInteger(slot));
                else
                    render->setFragmentSamplerState(sampler, NSUInteger(slot));
            }
        }
        else
        {
            MTLSamplerState* gathered[kSamplerSlots] = {};
            Gather(m_BoundSamplers[stage], first, last, gathered);
            const MTLRange range{NSUInteger(first), NSUInteger(last - first + 1)};
            if (compute != nullptr)
                compute->setSamplerStates(gathered, range);
            else if (kind == 1)
                render->setVertexSamplerStates(gathered, range);
            else
                render->setFragmentSamplerStates(gathered, range);
        }
    }
    // Cleared only after both tables were sent, and only when the stage number equals the kind.
    // Range A is not cleared here, so it goes on covering what was marked earlier.
    if (kind == stage)
    {
        textures.ClearB();
        samplers.ClearB();
    }
}

// Stage numbers outside the table are clamped away. Nothing is sent to an encoder: the slots are
// dropped and their ranges emptied, so a slot is not sent again until SetTexture marks it.
void MetalTextureBindings::ResetBindings(int firstStage, int lastStage)
{
    for (int stage = std::max(firstStage, 0); stage <= std::min(lastStage, kStageCount - 1); ++stage)
    {
        for (MTLRef<MTLTexture>& texture : m_Textures[stage])
            texture.reset();
        for (MTLRef<MTLSamplerState>& sampler : m_BoundSamplers[stage])
            sampler.reset();
        // Reset along with the samplers, so no slot keeps the key of a sampler it no longer holds.
        for (MetalSamplerKey& key : m_BoundKeys[stage])
            key = MetalSamplerKey();
        m_TextureDirty[stage].Reset();
        m_SamplerDirty[stage].Reset();
    }
}
