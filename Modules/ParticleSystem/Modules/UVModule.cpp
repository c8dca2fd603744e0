/*
 * Stores the texture-sheet settings, keeps them in range and works out which texture and sprite
 * rectangles a renderer draws with. Transfer is one template for all the stream kinds, and the
 * limits are compiled in only for kinds that clamp. UpdateRendererTextureData rebuilds the sprite
 * table and records a texture ID; PrepareSprites calls it first and then derives the batching key
 * from that ID. The "_MainTex" name must be interned before a renderer outside sprite mode is
 * handled.
 */
#include "Modules/ParticleSystem/Modules/UVModule.h"

#include "Modules/ParticleSystem/Modules/ParticleSpeedRange.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace UVModuleStorage
{
    constexpr float kLargestRate = 100000.0f;
    // Constants of the frame curves stay below 1 because a sheet position keeps only its fraction:
    // 1.0 would wrap to 0 and show the first tile, while 0.9999 on four tiles is 3.9996, still the
    // last one.
    constexpr float kLastFrame = 0.9999f;

    // A NaN is inside no range and becomes the lower bound.
    float ClampRate(float value)
    {
        if (!(value >= 0.0001f))
            return 0.0001f;
        return std::min(value, kLargestRate);
    }

    // For the settings with the three values 0, 1 and 2, the time mode and the row mode: 7 becomes
    // 2 and -1 becomes 0.
    int32_t ClampMode3(int32_t value)
    {
        return std::clamp(value, 0, 2);
    }
}

namespace UVModuleTextureData
{
    FastPropertyName s_MainTex;

    bool IsFinite(const SpriteUVEntry& entry)
    {
        // Reads the entry as eight floats in a row, starting at its first member. The size
        // assertion in the header guards this; a new member would need a new count here.
        const float* values = &entry.uvMin.x;
        return std::all_of(values, values + 8, [](float value) { return std::isfinite(value); });
    }

    // Full size and centred, but with both corners at (0, 0), so the whole quad samples one point
    // of the texture.
    const SpriteUVEntry kDefaultSpriteEntry = {Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f)};
}

using namespace UVModuleTextureData;

void InternUVModulePropertyNames()
{
    s_MainTex.Init("_MainTex");
}

UVModule::UVModule(MemLabelId label)
    : frameOverTime(MakeModuleCurve(label)), startFrame(MakeModuleCurve(label)), sprites(label), spriteUVs(label)
{
    // Called from a constructor, this runs UVModule's own Reset even for a derived object.
    Reset();
}

void UVModule::Reset()
{
    enabled = false;
    mode = kUVModeGrid;
    timeMode = kUVTimeLifetime;
    fps = 30.0f;
    frameOverTime.Reset(kModeCurve, 0.9999f);
    startFrame.Reset(kModeScalar, 0.0f);
    speedRange = Vector2f(0.0f, 1.0f);
    tilesX = 1;
    tilesY = 1;
    animationType = kUVAnimationWholeSheet;
    rowIndex = 0;
    cycles = 1.0f;
    uvChannelMask = -1;
    rowMode = kUVRowRandom;
    // Cleared before it is resized, so the one entry is a new empty one and not the old first
    // sprite.
    sprites.clear();
    sprites.resize_initialized(1);
    flipU = 0.0f;
    flipV = 0.0f;
}

template<class TransferFunction>
void UVModule::Transfer(TransferFunction& transfer)
{
    using namespace UVModuleStorage;
    // Each limit directly follows the transfer of its field. The order and names of the fields are
    // the stored layout, so they cannot be changed without affecting existing data.
    constexpr bool kClamp = kTransferClampsFields<TransferFunction>;
    transfer.SetVersion(2);
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(mode, "mode");
    // Any positive number means sprites; zero and negatives mean the grid. The animation type
    // below is handled the same way.
    if constexpr (kClamp)
        mode = mode > 0 ? kUVModeSprites : kUVModeGrid;
    transfer.Transfer(timeMode, "timeMode");
    if constexpr (kClamp)
        timeMode = ClampMode3(timeMode);
    transfer.Transfer(fps, "fps");
    if constexpr (kClamp)
        fps = ClampRate(fps);
    TransferMinMaxCurveField(frameOverTime, "frameOverTime", transfer);
    if constexpr (kClamp)
        ClampCurveConstants(frameOverTime, 0.0f, kLastFrame);
    TransferMinMaxCurveField(startFrame, "startFrame", transfer);
    if constexpr (kClamp)
        ClampCurveConstants(startFrame, 0.0f, kLastFrame);
    StoredSpeedRange stored{speedRange};
    transfer.Transfer(stored, "speedRange");
    if constexpr (kClamp)
        speedRange = ClampSpeedRange(speedRange);
    transfer.Transfer(tilesX, "tilesX");
    transfer.Transfer(tilesY, "tilesY");
    if constexpr (kClamp)
    {
        // The tile counts are divisors when frames are computed, so neither may be 0.
        tilesX = std::max(tilesX, 1);
        tilesY = std::max(tilesY, 1);
    }
    transfer.Transfer(animationType, "animationType");
    if constexpr (kClamp)
        animationType = animationType > 0 ? kUVAnimationSingleRow : kUVAnimationWholeSheet;
    // Taken as it is, even by kinds that clamp; its bound depends on tilesY and is applied in
    // CheckConsistency.
    transfer.Transfer(rowIndex, "rowIndex");
    transfer.Transfer(cycles, "cycles");
    if constexpr (kClamp)
        cycles = ClampRate(cycles);
    transfer.Transfer(uvChannelMask, "uvChannelMask");
    transfer.Transfer(rowMode, "rowMode");
    if constexpr (kClamp)
        rowMode = ClampMode3(rowMode);
    transfer.Transfer(sprites, "sprites");
    // The padding after the array is part of the stored layout and has to stay between it and the
    // flips.
    transfer.Align();
    transfer.Transfer(flipU, "flipU");
    transfer.Transfer(flipV, "flipV");
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Runs after rowMode was handled above and replaces that value, since version 1 data
        // describes the row by a bool.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            // Absent in the data: random rows, as the older versions drew them.
            bool randomRow = true;
            transfer.Transfer(randomRow, "randomRow");
            rowMode = randomRow ? kUVRowRandom : kUVRowCustom;
        }
    }
}

void UVModule::CheckConsistency()
{
    if (rowIndex < 0)
        rowIndex = 0;
    // In 64 bits: a scripted tilesY of INT32_MIN has no last row in 32.
    const int64_t last = int64_t(tilesY) - 1;
    // With tilesY 4 a row index of 9 becomes 3. The upper bound comes last and wins: with tilesY 0
    // the index ends as -1.
    if (rowIndex > last)
        rowIndex = int32_t(std::max<int64_t>(last, INT32_MIN));
}

void UVModule::UpdateRendererTextureData(ParticleSystemRenderer& renderer)
{
    uint32_t& textureID = renderer.GetWritableDrawData().textureID;
    // Set first, so that each path that finds no texture leaves 0 and not the ID of the last
    // frame.
    textureID = 0;
    if (enabled && mode == kUVModeSprites)
    {
        spriteUVs.clear();
        spriteUVs.reserve(sprites.size());
        // Two different firsts: reference is the first real sprite, usable or not, and gives the
        // texture ID; first is the texture of the first usable sprite, and its width sets the
        // scale of the table.
        Sprite* reference = nullptr;
        Texture2D* first = nullptr;
        float firstWidth = 0.0f;
        bool mixed = false;
        for (const SpriteData& entry : sprites)
        {
            Object* object = entry.sprite;
            Sprite* sprite = object != nullptr && object->IsDerivedFrom(Sprite::GetTypeStatic()) ? static_cast<Sprite*>(object) : nullptr;
            if (sprite == nullptr)
                continue;
            if (reference == nullptr)
                reference = sprite;
            const SpriteRenderData& data = sprite->GetRenderData();
            // The rectangle is scaled before it is divided by the size of the texture's data, so
            // both are in the same units.
            const float scale = data.downscaleMultiplier;
            const Rectf rect(data.textureRect.x * scale, data.textureRect.y * scale, data.textureRect.width * scale, data.textureRect.height * scale);
            Texture2D* texture = data.GetTexture();
            const float W = texture != nullptr ? float(texture->GetDataWidth()) : 0.0f;
            const float H = texture != nullptr ? float(texture->GetDataHeight()) : 0.0f;
            // Stored sprite data may hold an empty rectangle or texture: such a sprite would put
            // infinities into the vertices, so it counts as one without a texture.
            if (texture == nullptr || !(W > 0.0f && H > 0.0f) || !(rect.width > 0.0f && rect.height > 0.0f))
            {
                mixed = true;
                continue;
            }
            // Width and height are both divided by the first usable width, which keeps the
            // proportions: after a first sprite of 64 x 32, stored as (1, 0.5), one of 32 x 32
            // becomes (0.5, 0.5).
            const float w0 = first != nullptr ? firstWidth : rect.width;
            const Vector2f& pivot = sprite->GetPivot();
            SpriteUVEntry uv;
            uv.uvMin = Vector2f(rect.x / W, rect.y / H);
            uv.uvMax = Vector2f((rect.x + rect.width) / W, (rect.y + rect.height) / H);
            // A centred pivot gives (0, 0), a pivot at the lower left corner (0.5, 0.5).
            uv.pivotOffset = Vector2f(0.5f - pivot.x, 0.5f - pivot.y);
            uv.size = Vector2f(rect.width / w0, rect.height / w0);
            if (!IsFinite(uv))
            {
                mixed = true;
                continue;
            }
            // Only reached by an entry that passed all tests, so a rejected sprite cannot set the
            // reference width.
            if (first == nullptr)
            {
                first = texture;
                firstWidth = rect.width;
            }
            else if (texture != first)
                mixed = true;
            spriteUVs.push_back(uv);
        }
        // One texture ID serves the whole renderer, so rectangles on other textures would sample
        // the wrong image. Once mixed is set, every entry repeats entry 0 and the table keeps its
        // length.
        if (spriteUVs.empty())
            spriteUVs.push_back(kDefaultSpriteEntry);
        else if (mixed)
            std::fill(spriteUVs.begin() + 1, spriteUVs.end(), spriteUVs[0]);
        if (reference != nullptr && reference->GetTexture() != nullptr)
            textureID = reference->GetTexture()->GetTextureID();
        return;
    }
    Material* material = renderer.GetMaterialCount() > 0 ? static_cast<Material*>(renderer.GetMaterial(0)) : nullptr;
    if (material == nullptr)
        return;
    Texture* main = material->HasProperty(s_MainTex.index) ? static_cast<Texture*>(material->GetTexture(s_MainTex.index)) : nullptr;
    if (main != nullptr)
        textureID = main->GetTextureID();
    else if (Texture2D* white = GetWhiteTexture())
        textureID = white->GetTextureID();
}

void UVModule::PrepareSprites(ParticleSystemRenderer& renderer)
{
    UpdateRendererTextureData(renderer);
    ParticleRendererDrawData& draw = renderer.GetWritableDrawData();
    // Zeroed before the early return, so a module switched out of sprite mode leaves no old key
    // behind.
    draw.spriteTexture = 0;
    draw.spriteKey = 0;
    if (!enabled || mode != kUVModeSprites)
        return;
    for (const SpriteData& entry : sprites)
    {
        Object* object = entry.sprite;
        if (object == nullptr || !object->IsDerivedFrom(Sprite::GetTypeStatic()))
            continue;
        // Uses the same test as the reference sprite in UpdateRendererTextureData, so the texture
        // and the key belong to the same sprite. Without a texture the key is 0 as well.
        draw.spriteTexture = draw.textureID;
        draw.spriteKey = draw.textureID != 0 ? object->GetInstanceID() : 0;
        return;
    }
}

// The body of Transfer is in this file, so a further transfer kind needs its line here and its
// extern line in the header.
template void UVModule::Transfer(SafeBinaryRead&);
template void UVModule::Transfer(BinaryStreamRead&);
template void UVModule::Transfer(BinaryStreamWrite&);
template void UVModule::Transfer(TypeTreeBuilder&);
template void UVModule::Transfer(PPtrRemapper&);
