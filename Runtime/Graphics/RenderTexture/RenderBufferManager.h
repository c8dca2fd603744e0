#pragma once
// RenderBufferManager: the process-wide pool of short-lived render textures and device buffers.
// A request of a shape that was handed back gets the same object again; what nobody asked for
// during the last ticks is destroyed by GarbageCollect. Buffers can be handed back with a delay
// of frames (four delay buckets). Main thread.
//
//   Textures ..... GetTempBuffer, GetTempBufferFromDesc, ReleaseTempBuffer, GarbageCollect
//   Buffers ...... GetTempBuffer, ReleaseTempBuffer, AdvanceDelayBuckets, GarbageCollect
//   Manager ...... EndOfFrame (buckets, then both halves' collection), Cleanup, stereo mode

#include "Runtime/Graphics/RenderTexture/RenderTextureDesc.h"

#include <cstdint>
#include <memory>
#include <vector>

class GfxBuffer;
class RenderTexture;

// Request bits of GetTempBuffer.
enum TempBufferRequestFlags : uint32_t
{
    kTempBufferCube = 0x1,
    kTempBufferCreatedFromScript = 0x2,
    kTempBufferDepthCreateFlag = 0x4,
    kTempBufferRandomWrite = 0x10,
    kTempBuffer2DArray = 0x20,
    kTempBufferDynamicallyScalable = 0x40,
    kTempBufferBindMS = 0x80,
    kTempBufferMipMap = 0x100,
    kTempBufferNoAutoMips = 0x200,
};

class RenderBufferManager
{
public:
    class Textures
    {
    public:
        Textures();
        ~Textures();
        Textures(const Textures&) = delete;
        Textures& operator=(const Textures&) = delete;

        // Null for a cube below 1 x 1, a relative size without a current camera, a non-square
        // or non-power-of-two cube, anti-aliasing below 1.
        RenderTexture* GetTempBufferFromDesc(RenderTextureDesc desc);
        // Null is ignored; a texture that did not come from the pool is refused with an error.
        void ReleaseTempBuffer(RenderTexture* rt);
        void GarbageCollect(int maxAge);
        void Cleanup();
        // Drops every entry without destroying its texture (the textures stop being temporary).
        void ForgetAll();
        // A temporary is being destroyed (scripts may): its entry goes.
        void ForgetDestroyed(RenderTexture& rt);

        uint32_t GetTick() const { return m_Tick; }
        int GetCreatedCount() const { return m_CreatedCount; }
        int GetFreeCount() const;
        int GetInUseCount() const;

    private:
        // Unlinks and frees every entry; the instance IDs of their textures.
        std::vector<int32_t> DropEntries();

        struct State;
        std::unique_ptr<State> m_State;
        uint32_t m_Tick = 0;
        int32_t m_CreatedCount = 0;
    };

    class Buffers
    {
    public:
        Buffers();
        ~Buffers();
        Buffers(const Buffers&) = delete;
        Buffers& operator=(const Buffers&) = delete;

        // A free buffer of the key, else a new one (null when the device refuses it).
        GfxBuffer* GetTempBuffer(uint64_t size, uint32_t targetBits, uint32_t stride);
        // Delay 0 or less: free at once; else after that many AdvanceDelayBuckets.
        void ReleaseTempBuffer(GfxBuffer* buffer, int delayTicks);
        void AdvanceDelayBuckets();
        void GarbageCollect(int maxAge);
        void Cleanup();

        int GetFreeCount() const;
        int GetQueuedCount() const;

    private:
        struct State;
        std::unique_ptr<State> m_State;
        uint32_t m_Tick = 0;
        int32_t m_BucketIndex = 0;
    };

    // Builds the descriptor (flags 0x82 plus sRGB for sRGB formats) and asks the textures half.
    RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, uint32_t requestFlags, int antiAliasing = 1,
                                 int memoryless = 0)
    {
        return GetTempBuffer(width, height, 1, depthFormat, colorFormat, requestFlags, antiAliasing, memoryless);
    }
    RenderTexture* GetTempBuffer(int width, int height, int volumeDepth, int depthFormat, int colorFormat, uint32_t requestFlags,
                                 int antiAliasing, int memoryless);
    RenderTexture* GetTempBufferFromDesc(const RenderTextureDesc& desc) { return m_Textures.GetTempBufferFromDesc(desc); }
    void ReleaseTempBuffer(RenderTexture* rt) { m_Textures.ReleaseTempBuffer(rt); }

    // One tick of both halves.
    void GarbageCollect(int maxAge);
    // The frame's step: buffers released with a delay move one bucket on, then both halves
    // collect what is older than 15 ticks.
    void EndOfFrame();
    void Cleanup();
    // The engine's clean-up, under the object registry's lock: the textures' entries are
    // dropped (the objects are deleted with all others), the buffers deleted.
    void ForgetTemporaries();

    Textures& GetTextures() { return m_Textures; }
    Buffers& GetBuffers() { return m_Buffers; }

    // 0 none, 1 multi-pass stereo, 2 single-pass stereo (cameras set it, render loops reset it).
    int GetStereoMode() const { return m_StereoMode; }
    void SetStereoMode(int mode) { m_StereoMode = mode; }

private:
    Textures m_Textures;
    Buffers m_Buffers;
    int32_t m_StereoMode = 0;
};

RenderBufferManager& GetRenderBufferManager();

// A temporary render texture's pool record (the texture points at it).
struct RenderBufferTextureEntry
{
    // The pool that filed it.
    RenderBufferManager::Textures* owner = nullptr;
    RenderBufferTextureEntry* prev = nullptr;
    RenderBufferTextureEntry* next = nullptr;
    int32_t lastReleaseTick = 0;
    int32_t instanceID = 0;
    bool inUse = true;
    // The descriptor it is filed under while free.
    RenderTextureDesc key;
};

