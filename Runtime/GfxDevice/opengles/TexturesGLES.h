#pragma once
// Texture creation and uploads of the OpenGL ES device: the format GL actually receives (the
// first sampleable format on the format's fallback chain), conversion of every level into it
// when it differs, GL storage, and the upload of every face, slice and level.
//
// Conversion (decompression of formats the device cannot sample, or a change of layout) goes
// through the texture layer's hooks (GfxDeviceTextureHooks.h). Without one, only data in its
// own upload format is uploaded. Thread of the device.

#include <cstddef>
#include <cstdint>

class GfxDeviceGLES;
struct TextureGLES;

// The first format on format's fallback chain the device samples (format itself when it can);
// 0 when the chain ends.
uint32_t GetUploadFormatGLES(uint32_t format);

// Uploads every face and level of data (dataSize bytes, faces sliceSize bytes apart) into
// entry's texture. Returns the bytes given to GL; -1 when nothing is uploaded: no upload format
// exists ("No supported upload format found for format %s (%d)" on the console) or the data is
// short of the levels (logged), nothing allocated either way.
int64_t CreateAndUploadTexture(GfxDeviceGLES& device, TextureGLES& entry, uint32_t format, const void* data, size_t dataSize, size_t sliceSize,
    int width, int height, int depthOrSlices, int mipCount);
// faceCount x mipCount levels from data in sourceFormat, converted through scratch (one top
// level in uploadFormat) when the formats differ. Returns the bytes given to GL.
int64_t UploadTextureLevels(GfxDeviceGLES& device, uint32_t glName, uint32_t target, int faceCount, uint32_t sourceFormat, const void* data,
    size_t sliceSize, uint32_t uploadFormat, int width, int height, int depth, int mipCount, void* scratch);
// A region of one level of a 2-D texture from dataSize bytes (data short of the region is
// refused, logged).
void UploadTextureRegion2D(GfxDeviceGLES& device, const TextureGLES& entry, uint32_t format, const void* data, size_t dataSize, int mip, int x, int y,
    int width, int height);
