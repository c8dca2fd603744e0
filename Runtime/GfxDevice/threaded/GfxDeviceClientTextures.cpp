// The client's texture uploads and texture lifetime commands: each upload's 32-bit values as one
// block, then its data inline, streamed in chunks or (flags bit 0) by the caller's pointer.
// While the main thread holds the device they go to it directly: the worker finished every
// earlier command before the hand-over, so the order is kept.
// The worker's reads are in GfxDeviceWorkerCommands.cpp, beside the same command ids.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandLayouts.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

using namespace GfxCommandStream;

namespace
{
    constexpr uint32_t kUploadByPointer = 1;
}

void GfxDeviceClient::WriteUploadData(const void* data, size_t size, uint32_t flags)
{
    m_CurrentContext->recordingInvalid = true;
    WriteBufferData(Stream(), data, size, (flags & kUploadByPointer) != 0);
    Stream().Submit();
}

void GfxDeviceClient::UploadTexture2D(TextureID texture, int dimension, const void* data, size_t size, int width, int height, int format, int mipCount, uint32_t flags, int colorSpace)
{
    if (!m_Serialize)
        return m_RealDevice->UploadTexture2D(texture, dimension, data, size, width, height, format, mipCount, flags, colorSpace);
    WriteCommand(kGfxCmd_UploadTexture2D);
    WriteValue(Stream(), GfxUploadTexture2DCommand{uint32_t(texture), dimension, uint32_t(size), width, height, format, mipCount, flags, colorSpace});
    WriteUploadData(data, size, flags);
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const void* data, size_t size, int mip, int x, int y, int width, int height, int format, uint32_t flags)
{
    if (!m_Serialize)
        return m_RealDevice->UploadTextureSubData2D(texture, data, size, mip, x, y, width, height, format, flags);
    WriteCommand(kGfxCmd_UploadTextureSubData2D);
    WriteValue(Stream(), GfxUploadTextureSubData2DCommand{uint32_t(texture), uint32_t(size), mip, x, y, width, height, format, flags});
    WriteUploadData(data, size, flags);
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const void* data, size_t size, size_t faceDataSize, int faceSize, int format, int mipCount, uint32_t flags)
{
    if (!m_Serialize)
        return m_RealDevice->UploadTextureCube(texture, data, size, faceDataSize, faceSize, format, mipCount, flags);
    WriteCommand(kGfxCmd_UploadTextureCube);
    WriteValue(Stream(), GfxUploadTextureCubeCommand{uint32_t(texture), uint32_t(size), uint32_t(faceDataSize), faceSize, format, mipCount, flags});
    WriteUploadData(data, size, flags);
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const void* data, size_t size, int width, int height, int depth, int format, int mipCount, uint32_t flags)
{
    if (!m_Serialize)
        return m_RealDevice->UploadTexture3D(texture, data, size, width, height, depth, format, mipCount, flags);
    WriteCommand(kGfxCmd_UploadTexture3D);
    WriteValue(Stream(), GfxUploadTexture3DCommand{uint32_t(texture), uint32_t(size), width, height, depth, format, mipCount, flags});
    WriteUploadData(data, size, flags);
}

void GfxDeviceClient::RegisterNativeTexture(TextureID texture, void* native, int value)
{
    if (!m_Serialize)
        return m_RealDevice->RegisterNativeTexture(texture, native, value);
    WriteCommand(kGfxCmd_RegisterNativeTexture);
    WriteValue(Stream(), GfxRegisterNativeTextureCommand{uint32_t(texture), native, value});
    Stream().Submit();
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID texture)
{
    if (!m_Serialize)
        return m_RealDevice->UnregisterNativeTexture(texture);
    WriteCommand(kGfxCmd_UnregisterNativeTexture);
    WriteValue<uint32_t>(Stream(), uint32_t(texture));
    Stream().Submit();
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    // No pending render job may still read the texture.
    SyncRenderJobs();
    if (!m_Serialize)
        return m_RealDevice->DeleteTexture(texture);
    WriteCommand(kGfxCmd_DeleteTexture);
    WriteValue<uint32_t>(Stream(), uint32_t(texture));
    Stream().Submit();
}
