#pragma once
// The GPU textures a system's outputs go to. The engine implements both interfaces; the kit
// reaches the texels through the updater's data pointer and row pitch (CPU memory the engine
// uploads later), and writes only when the updater accepts the output's texture code.

#include <cstdint>

namespace Enlighten
{
    class IGpuTextureUpdater
    {
    public:
        // Destroys the updater.
        virtual void Release() = 0;
        virtual ~IGpuTextureUpdater() = default;
        virtual void* GetDataPointer() = 0;
        virtual int32_t GetRowPitch() = 0;
        // Array slice of the output inside the texture (this kit writes slice 0).
        virtual int32_t GetSliceIndex() = 0;
        // Whether the kit may write through the data pointer (it writes only then).
        virtual bool IsCpuWritable() = 0;
        // Brackets of a write; with no effect for CPU memory.
        virtual void BeginUpdate() = 0;
        virtual void EndUpdate() = 0;
        virtual void Flush() = 0;
        virtual void Invalidate() = 0;
        virtual bool IsFormat(int32_t textureCode) = 0;
    };

    class IGpuTexture
    {
    public:
        // Destroys the texture and its updater.
        virtual void Release() = 0;
        virtual ~IGpuTexture() = default;
        virtual IGpuTextureUpdater* GetTextureUpdater() = 0;
    };
}
