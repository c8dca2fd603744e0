/*
 * Makes one system's image in two steps: CreateTexture sizes and builds the result and looks up
 * the atlas source with its lock, then FillTexture gathers pixels and writes them into that
 * result. Execute runs both and gives the texture away. Pixels take one of two routes, floats or
 * 32-bit texels, depending on the kind and the irradiance format. Output kinds are cut from the
 * atlas as one rectangle; the other 32-bit kinds come from GetSystemTexturePixels, once per chunk
 * for a terrain. The current scene mapping decides which systems exist and how chunks are laid
 * out.
 */
#include "Runtime/GI/EnlightenRuntimeTextureJob.h"

#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/KitData.h"
#include "Platform/Enlighten/Materials.h"
#include "Platform/Enlighten/Systems.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Lights/EnlightenSceneMapping.h"
#include "Runtime/Rendering/Lights/LightmapSettings.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/KitGuid.h"
#include "Runtime/GI/GIHelpers.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture2DPixelAccess.h"
#include "Runtime/Math/FloatConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    // Copies the system's input lighting on the kit's worker, which owns it.
    class CopyInputLightingCommand final : public Enlighten::Command
    {
    public:
        // Holds bare pointers, so the system and the output buffer must outlive the command and
        // its clones.
        CopyInputLightingCommand(const Enlighten::CpuSystem* system, float* out, size_t floats)
            : Enlighten::Command(sizeof(CopyInputLightingCommand)), m_System(system), m_Out(out), m_Floats(floats) {}
        void Execute(Enlighten::CpuUpdateManager&) override
        {
            // Without input lighting the buffer is left alone, so the caller has to set it
            // beforehand.
            if (const float* lighting = m_System->GetInputLighting())
                memcpy(m_Out, lighting, m_Floats * sizeof(float));
        }
        Enlighten::Command* CloneInto(void* memory) const override { return new (memory) CopyInputLightingCommand(*this); }

    private:
        const Enlighten::CpuSystem* m_System;
        float* m_Out;
        size_t m_Floats;
    };

    uint8_t ToByte(float value)
    {
        // Adding a half rounds to nearest: 0.5 becomes 127.5, then 128. The clamp keeps 1.0 at
        // 255.5, which truncates to 255.
        return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
    }

    const EnlightenSceneMapping* CurrentMapping()
    {
        LightmapSettings* settings = GetLightmapSettingsPtr();
        return settings != nullptr ? &settings->GetEnlightenSceneMapping() : nullptr;
    }

    // An all-zero hash means the manager knows no radiosity data for the GUID, so the registry is
    // not asked.
    RadiosityData* FindData(EnlightenRuntimeManager& manager, const Hash128& guid)
    {
        const Hash128 radiosityHash = manager.FindRadiosityHash(guid);
        return radiosityHash != Hash128() ? manager.GetRegistry().FindRadiosityData(radiosityHash) : nullptr;
    }

    // Sizes of zero or less count as failure, so callers can multiply and allocate without testing
    // again.
    bool GetSize(EnlightenRuntimeManager& manager, const Hash128& guid, int type, int32_t& width, int32_t& height)
    {
        RadiosityData* data = FindData(manager, guid);
        return data != nullptr && GetSystemTextureSize(*data, type, width, height) && width > 0 && height > 0;
    }

    // Output images of a terrain's chunks share their border texels; the others do not.
    void WidenForChunks(const EnlightenSceneMapping& mapping, const Hash128& guid, int type, int32_t& width, int32_t& height)
    {
        int nx = 0, ny = 0;
        if (!mapping.GetTerrainChunks(guid, nx, ny) || nx < 1 || ny < 1)
            return;
        if (type == kGITextureTypeIrradiance || type == kGITextureTypeRealtimeDirectionality)
        {
            // Neighbours overlap by one texel: two chunks 2 wide give (2 - 1) × 2 + 1 = 3. Without
            // sharing they give 4.
            width = (width - 1) * nx + 1;
            height = (height - 1) * ny + 1;
        }
        else
        {
            width *= nx;
            height *= ny;
        }
    }

    // Takes a private copy of the input lighting, then lets the kit light the workspace's points
    // from it one by one. False when the kit is not running, the system is not in it, there are no
    // points or the copy cannot be allocated; the texels are then untouched.
    bool InputLightingPixels(EnlightenRuntimeManager& manager, RadiosityData& data, const Hash128& guid, ColorRGBA32* texels, size_t count)
    {
        const Enlighten::InputWorkspace* workspace = data.m_InputWorkspace;
        // Reading pixels never starts the kit.
        HLRTManager* kit = manager.FindUpdateManager();
        const Enlighten::CpuSystem* system = kit != nullptr ? kit->FindSystem(HashToKitGuid(guid)) : nullptr;
        const int32_t points = workspace != nullptr ? Enlighten::GetNumberOfPointsInInputWorkspace(workspace) : 0;
        if (system == nullptr || points <= 0)
            return false;
        // The copy takes four floats per point, so 10 points need 40 floats or 160 bytes.
        const size_t floats = size_t(points) * 4;
        float* lighting = static_cast<float*>(GEO_ALIGNED_MALLOC(floats * sizeof(float), 16, "input lighting copy"));
        if (lighting == nullptr)
            return false;
        // Zeroed first because the command copies nothing when the system has no lighting yet.
        std::fill(lighting, lighting + floats, 0.0f);
        const CopyInputLightingCommand command(system, lighting, floats);
        if (kit->IsThreaded())
        {
            kit->EnqueueCommand(command);
            // The wait is needed: the worker writes into the buffer that is read and freed below.
            kit->FlushAndWait();
        }
        else
        {
            // Execute is not const, so the constant command is copied before it runs on this
            // thread.
            CopyInputLightingCommand copy(command);
            copy.Execute(*kit);
        }
        std::fill(texels, texels + count, ColorRGBA32(0, 0, 0, 0));
        // Stops at the smaller of the two counts, so an image with fewer texels than points is not
        // overrun.
        for (int32_t i = 0; i < points && size_t(i) < count; ++i)
        {
            Enlighten::DebugPoint point;
            Enlighten::Rgba lit;
            // A point the kit cannot light keeps its zero texel; alpha 255 marks the lit ones.
            if (Enlighten::GetInputWorkspaceLitDebugPoint(workspace, i, lighting, point, lit))
                texels[i] = ColorRGBA32(ToByte(lit.r), ToByte(lit.g), ToByte(lit.b), 255);
        }
        GEO_ALIGNED_FREE(lighting, "input lighting copy");
        return true;
    }
}

bool GetSystemTexturePixels(EnlightenRuntimeManager& manager, const Hash128& guid, int type, ColorRGBA32* texels, size_t count)
{
    RadiosityData* data = FindData(manager, guid);
    if (data == nullptr || texels == nullptr)
        return false;
    switch (type)
    {
        case kGITextureTypeAlbedo:
        {
            int32_t width = 0, height = 0;
            const uint8_t* albedo = data->GetAlbedoTextureData();
            // The size is tested against the caller's buffer before the copy, since the albedo
            // data has its own size.
            if (albedo == nullptr || !data->GetAlbedoTextureSize(width, height) || size_t(width) * size_t(height) > count)
                return false;
            memcpy(texels, albedo, size_t(width) * size_t(height) * sizeof(ColorRGBA32));
            return true;
        }
        case kGITextureTypeInputWorkspace:
            return InputLightingPixels(manager, *data, guid, texels, count);
        default:
            return false;
    }
}

CreateEnlightenRuntimeTextureJob::CreateEnlightenRuntimeTextureJob(EnlightenRuntimeManager& owner, int textureType, const Hash128& requestKey, const Hash128& systemGuid)
    : manager(owner), type(textureType), key(requestKey), guid(systemGuid)
{
}

CreateEnlightenRuntimeTextureJob::~CreateEnlightenRuntimeTextureJob()
{
    // Reached with a texture only when Execute did not hand it over, as after a failed fill.
    if (result != nullptr)
        Object::DestroyObject(result);
}

bool CreateEnlightenRuntimeTextureJob::CreateTexture()
{
    const EnlightenSceneMapping* mapping = CurrentMapping();
    int32_t width = 0, height = 0;
    const EnlightenSystemInformation* system = mapping != nullptr ? mapping->FindSystem(guid) : nullptr;
    // A system found here also proves the mapping is not null, which the widening below relies on.
    if (system == nullptr || !GetSize(manager, guid, type, width, height))
        return false;
    if (type == kGITextureTypeIrradiance || type == kGITextureTypeRealtimeDirectionality)
    {
        // Output 0 is irradiance and 1 directionality. Other kinds leave the source and its lock
        // as they were, null in a new job.
        source = manager.GetSystemOutputTexture(system->radiositySystemHash, type == kGITextureTypeIrradiance ? 0 : 1);
        sourceLock = manager.GetSystems().GetSystemOutputLock(system->radiositySystemHash);
    }
    WidenForChunks(*mapping, guid, type, width, height);
    // A repeated call replaces the earlier texture, which the job still owns.
    if (result != nullptr)
        Object::DestroyObject(result);
    result = BuildSystemTexture(width, height, type);
    return result != nullptr;
}

// Relies on CreateTexture for the source, the lock and the result. The checks run in order and the
// first that fails gives the status, so missing pixels are reported before a missing result.
CreateEnlightenRuntimeTextureJob::Status CreateEnlightenRuntimeTextureJob::FillTexture(const Hash128& systemGuid, int textureType)
{
    int32_t width = 0, height = 0;
    if (!GetSize(manager, systemGuid, textureType, width, height))
        return kNoSize;
    const EnlightenSceneMapping* mapping = CurrentMapping();
    const int systemIndex = mapping != nullptr ? mapping->FindSystemIndex(systemGuid) : -1;
    if (systemIndex < 0)
        return kNotInSceneMapping;
    const EnlightenSystemInformation& system = mapping->m_Systems[systemIndex];

    // These kinds hold values that may exceed 1, which 32-bit texels would cut off.
    const bool floatPath = textureType == kGITextureTypeEmissive || (textureType == kGITextureTypeIrradiance && manager.UsesRGB9e5Irradiance());
    if (floatPath)
    {
        std::vector<ColorRGBAf> colors;
        if (textureType == kGITextureTypeIrradiance)
        {
            if (source == nullptr)
                return kNoSourceTexture;
            // Widened before the read, so one rectangle from this system's atlas offset takes in
            // the neighbouring chunks too.
            WidenForChunks(*mapping, systemGuid, textureType, width, height);
            colors.resize(size_t(width) * size_t(height));
            // An empty lock owns nothing, which covers outputs without a mutex. It is released at
            // the end of this block, before the result is written.
            std::unique_lock<std::mutex> lock;
            if (sourceLock != nullptr)
                lock = std::unique_lock<std::mutex>(*sourceLock);
            if (!GetPixels(*source, system.atlasOffsetX, system.atlasOffsetY, width, height, 0, colors.data(), 0))
                return kNoSourceTexture;
        }
        else
        {
            RadiosityData* data = FindData(manager, systemGuid);
            const uint8_t* emission = data != nullptr && data->m_SystemCore != nullptr ? data->GetEmissionTextureData() : nullptr;
            if (emission == nullptr)
                return kNoPixelSource;
            colors.resize(size_t(width) * size_t(height));
            for (size_t i = 0; i < colors.size(); ++i)
            {
                // Each emission texel is four 16-bit halves, so texel 3 starts at byte 24. Copying
                // them out asks no alignment of the byte pointer.
                uint16_t half[4];
                memcpy(half, emission + i * 8, sizeof(half));
                colors[i] = ColorRGBAf(HalfToFloat(half[0]), HalfToFloat(half[1]), HalfToFloat(half[2]), HalfToFloat(half[3]));
            }
        }
        if (result == nullptr)
            return kNoResultTexture;
        SetPixels(*result, 0, 0, width, height, int(colors.size()), colors.data(), 0, 0);
        return kSuccess;
    }

    std::vector<ColorRGBA32> texels;
    int nx = 0, ny = 0;
    const bool chunks = mapping->GetTerrainChunks(systemGuid, nx, ny) && nx >= 1 && ny >= 1;
    if (textureType == kGITextureTypeIrradiance || textureType == kGITextureTypeRealtimeDirectionality)
    {
        if (source == nullptr)
            return kNoSourceTexture;
        WidenForChunks(*mapping, systemGuid, textureType, width, height);
        texels.resize(size_t(width) * size_t(height));
        std::unique_lock<std::mutex> lock;
        if (sourceLock != nullptr)
            lock = std::unique_lock<std::mutex>(*sourceLock);
        if (!GetPixels32Rect(*source, system.atlasOffsetX, system.atlasOffsetY, width, height, 0, texels.data(), 0))
            return kNoSourceTexture;
    }
    else if (chunks)
    {
        // The size of one chunk is kept before widening, because the copy below needs both sizes.
        const int32_t chunkWidth = width, chunkHeight = height;
        width *= nx;
        height *= ny;
        texels.assign(size_t(width) * size_t(height), ColorRGBA32(0, 0, 0, 0));
        const EnlightenRendererInformation* terrain = mapping->GetRenderersOfSystem(systemIndex);
        // The chunks are taken as consecutive systems from this one on: index 3 with 2 × 2 chunks
        // needs at least 7 systems in the mapping.
        if (terrain == nullptr || size_t(systemIndex) + size_t(nx) * size_t(ny) > mapping->m_Systems.size())
            return kNoPixelSource;
        std::vector<ColorRGBA32> chunk(size_t(chunkWidth) * size_t(chunkHeight));
        for (int j = 0; j < nx * ny; ++j)
        {
            const Hash128& chunkGuid = mapping->m_Systems[systemIndex + j].inputSystemHash;
            Vector4f st;
            // The order matters: st is filled by the lookup before it is tested, and a zero scale
            // would divide by zero below.
            if (!GetSystemTexturePixels(manager, chunkGuid, textureType, chunk.data(), chunk.size())
                || !mapping->GetTerrainChunkST(terrain->renderer.GetInstanceID(), chunkGuid, st) || st.x == 0.0f || st.y == 0.0f)
                return kNoPixelSource;
            // Offset over scale gives the chunk's place in the grid: 0.5 / 0.5 = 1 puts it one
            // chunk width in. Rounding absorbs float error in scales such as 1/3.
            const int64_t column = std::lround(st.z / st.x) * chunkWidth;
            const int64_t row = std::lround(st.w / st.y) * chunkHeight;
            // Keeps the row copies inside the image when a chunk's place does not fit the grid.
            if (column < 0 || row < 0 || column + chunkWidth > width || row + chunkHeight > height)
                return kNoPixelSource;
            for (int32_t y = 0; y < chunkHeight; ++y)
                std::copy_n(&chunk[size_t(y) * chunkWidth], chunkWidth, &texels[size_t(row + y) * width + size_t(column)]);
        }
    }
    else
    {
        texels.resize(size_t(width) * size_t(height));
        if (!GetSystemTexturePixels(manager, systemGuid, textureType, texels.data(), texels.size()))
            return kNoPixelSource;
    }
    if (result == nullptr)
        return kNoResultTexture;
    SetPixels32(*result, 0, texels.data(), int(texels.size()));
    return kSuccess;
}

Texture2D* CreateEnlightenRuntimeTextureJob::Execute()
{
    // The return value can be ignored, since FillTexture finds the same gaps and reports them in
    // its status.
    CreateTexture();
    if (FillTexture(guid, type) != kSuccess || result == nullptr)
        return nullptr;
    result->Apply(false, false);
    Texture2D* filled = result;
    // Cleared so that the job's destructor does not destroy the texture the caller now owns.
    result = nullptr;
    return filled;
}
