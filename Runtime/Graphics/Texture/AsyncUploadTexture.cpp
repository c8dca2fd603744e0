/*
 * Turns a texture's streamed pixels into a pooled request that the upload manager carries through
 * two callbacks. QueueTextureUpload takes a request from the shared free list, lets the texture
 * fill it and sizes its block. OnReadDone then picks at most one job to reshape the bytes or
 * prepare the device's record, and Upload creates the textures or asks to be called again. Both
 * callbacks share state through the request alone, so the jobs rewrite its size, format and mip
 * count for the upload to read. ReturnRequest ends each request's life, after which its pointer
 * must not be used.
 */
#include "Runtime/Graphics/Texture/AsyncUploadTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadManager.h"
#include "Runtime/Graphics/AsyncUpload/ConcurrentFreeList.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageBlit.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/TextureDecompression/CrunchDecompression.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Graphics/Texture/TextureUpload.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#define TRELM_LOG_SOURCE "Runtime/Graphics/AsyncUploadTexture"

namespace
{
    // Null outside the span between the two registered callbacks below; QueueTextureUpload tests
    // it and then queues nothing.
    ConcurrentFreeList<AsyncTextureUploadRequest>* s_Requests = nullptr;

    void CreateRequestList(void*)
    {
        s_Requests = TRELM_NEW(ConcurrentFreeList<AsyncTextureUploadRequest>, kMemManager)(kMemGfxDevice);
        s_Requests->Init(32);
    }

    void DestroyRequestList(void*)
    {
        TRELM_DELETE(s_Requests, kMemManager);
        // Reset so that a later QueueTextureUpload sees no list and returns the null handle
        // instead of using the deleted one.
        s_Requests = nullptr;
    }

    RegisterRuntimeInitializeAndCleanup s_RequestListNode(&CreateRequestList, &DestroyRequestList);

    // Frees the pixels the request owns, resets it and puts it back for reuse. Bytes in the ring
    // block are not freed here, because only ownedData belongs to the request.
    void ReturnRequest(AsyncTextureUploadRequest* request)
    {
        // Has to come before Clear, which nulls ownedData without freeing it and would lose the
        // allocation.
        if (request->ownedData != nullptr)
            TRELM_FREE(kMemTextureCache, request->ownedData);
        request->Clear();
        s_Requests->Return(request);
    }

    // Decompresses a Crunch stream into memory the request owns, then rewrites the request to
    // describe the result. The upload can then treat it like a texture that was stored uncrunched.
    void DoDeCruncherJob(void* userData)
    {
        AsyncTextureUploadRequest& request = *static_cast<AsyncTextureUploadRequest*>(userData);
        const int mipCount = AsyncTextureMipCount(request.settings);
        const int mipsToDrop = ComputeMipsToSkip(request.mipsToSkip, request.width, request.height, mipCount, false, GetGraphicsCaps().maxTextureSize);
        const int faces = AsyncTextureDimension(request.settings) == 2 ? 1 : 6;
        // The length is narrowed to 32 bits; a larger stream is passed as length 0 rather than as
        // a truncated length. The same variable holds the size of the decompressed data after the
        // call.
        uint32_t outSize = request.imageSize <= UINT32_MAX ? uint32_t(request.imageSize) : 0;
        int outFormat = request.format;
        void* out = DecompressCrunchTextureData(request.data, outSize, outFormat, mipCount, request.width, request.height, faces, kMemTextureCache, mipsToDrop);
        if (out == nullptr)
        {
            // The stream is no block data of the uncrunched format: nothing is uploaded.
            TRELM_ERROR("DoDeCruncherJob failed.");
            // Upload checks this flag, skips the device work and marks the waiting texture as
            // failed.
            request.failed = true;
            return;
        }
        request.ownedData = out;
        request.ownedSize = outSize;
        request.imageSize = outSize;
        // SettingsOf and Upload2D read the format later, so it must name the decompressed blocks
        // and no longer the Crunch format.
        request.format = outFormat;
        // The dropped top levels are absent from the output, so the sizes must shrink with them. A
        // 512 by 256 texture with 10 mips that drops 2 becomes 128 by 64 with 8 mips.
        if (mipsToDrop > 0)
        {
            request.width = std::max(request.width >> mipsToDrop, 1);
            request.height = std::max(request.height >> mipsToDrop, 1);
            request.dataWidth = std::max(request.dataWidth >> mipsToDrop, 1);
            request.dataHeight = std::max(request.dataHeight >> mipsToDrop, 1);
            // Only the low byte, the mip count, is replaced; filter, wrap, dimension and the other
            // packed settings stay as they were.
            request.settings = (request.settings & ~0xFFu) | uint32_t(std::max(mipCount - mipsToDrop, 1));
        }
    }

    // A streamed cube map skipping its top mips: the faces' chains are read whole, and the kept
    // levels of each face (its last bytes) are copied face after face behind the file bytes.
    struct CubeCompaction
    {
        // Zero means that nothing is compacted, and callers test this field before they use the
        // others.
        int skip = 0;
        int width = 0;
        int height = 0;
        int mipCount = 0;
        uint64_t keptFace = 0;
    };

    // Works out which levels of a cube map stay and how many bytes they take per face. The sizing,
    // the choice of job and the job itself each call it and must get the same answer, so the
    // request's size, format and settings may not change before the job has run.
    CubeCompaction PlanCubeCompaction(const AsyncTextureUploadRequest& request)
    {
        CubeCompaction plan;
        // Crunch data is left out because its levels are not plain byte ranges that could be
        // copied; its own job drops the mips while decompressing.
        if (AsyncTextureDimension(request.settings) != 4 || request.mipsToSkip <= 0 || IsCrunchTextureFormat(request.format))
            return plan;
        const int mipCount = AsyncTextureMipCount(request.settings);
        plan.skip = ComputeMipsToSkip(request.mipsToSkip, request.width, request.height, mipCount, false, GetGraphicsCaps().maxTextureSize);
        plan.width = std::max(request.width >> plan.skip, 1);
        plan.height = std::max(request.height >> plan.skip, 1);
        plan.mipCount = std::max(mipCount - plan.skip, 1);
        plan.keptFace = SharedTextureData::GetImageSize(plan.width, plan.height, request.format, plan.mipCount);
        return plan;
    }

    // Packs the kept mips of the six faces together and points the request at them. It relies on
    // ComputeBufferSizes having reserved six kept faces behind the file bytes.
    void CompactCubemapFacesJob(void* userData)
    {
        AsyncTextureUploadRequest& request = *static_cast<AsyncTextureUploadRequest*>(userData);
        const CubeCompaction plan = PlanCubeCompaction(request);
        const uint64_t sourceFace = request.imageSize / 6;
        // A kept chain longer than a stored face would make the copy start before that face. The
        // request is then left as it is, with its full mip chains.
        if (plan.skip == 0 || plan.keptFace > sourceFace)
            return;
        const uint8_t* source = static_cast<const uint8_t*>(request.data);
        // The target lies behind the file bytes and their extra pixel, so source and target never
        // overlap and memcpy is allowed.
        uint8_t* target = static_cast<uint8_t*>(request.data) + request.readSize + SharedTextureData::GetExtraPixelBytes(request.format);
        // Mips are stored largest first, so the kept levels end each face. With 4 bytes a pixel, a
        // 256 by 256 face with all its mips takes 349524 bytes; skipping one level keeps the last
        // 87380, so face 0 is copied from offset 262144.
        for (int face = 0; face < 6; ++face)
            std::memcpy(target + face * plan.keptFace, source + (face + 1) * sourceFace - plan.keptFace, size_t(plan.keptFace));
        // From here the request describes the compacted copy. Planning again after this point
        // would start from the reduced size.
        request.data = target;
        request.width = request.dataWidth = plan.width;
        request.height = request.dataHeight = plan.height;
        request.settings = (request.settings & ~0xFFu) | uint32_t(plan.mipCount);
        request.imageSize = plan.keptFace * 6;
        request.faceSize = plan.keptFace;
    }

    // Every level of every image of the file bytes into the device-sized images (scaled,
    // unless the texture is padded) and the stored-size ones (unscaled, padded).
    void ConvertTextureImagesJob(void* userData)
    {
        AsyncTextureUploadRequest& request = *static_cast<AsyncTextureUploadRequest*>(userData);
        const int mipCount = AsyncTextureMipCount(request.settings);
        // Bits 18 to 21 hold the lightmap format, and the value 6 selects the padded layout.
        // Upload2D makes the same test, so both must agree on which image set gets filled.
        const bool padded = ((request.settings >> 18) & 0xF) == 6;
        SharedTextureData* source = SharedTextureData::CreateView(kMemTempJobAlloc, static_cast<uint8_t*>(request.data), request.imageSize * uint64_t(request.imageCount),
            request.width, request.height, request.format, request.imageSize, request.imageCount, mipCount);
        AsyncTextureImageSet& device = request.deviceSizeImages;
        AsyncTextureImageSet& stored = request.storedSizeImages;
        SharedTextureData* deviceStore = SharedTextureData::CreateView(kMemTempJobAlloc, device.data, device.bytesPerImage * uint64_t(device.imageCount),
            device.width, device.height, device.format, device.bytesPerImage, device.imageCount, mipCount);
        // PVRTC blocks depend on their neighbours: they cannot be placed in a larger image; Crunch
        // streams are no blocks until decompressed.
        bool ok = source != nullptr && deviceStore != nullptr && !IsPvrtcTextureFormat(request.format) && !IsCrunchTextureFormat(request.format);
        const bool compressed = SharedTextureData::IsBlockCompressed(request.format);
        // The ok flag is in both loop conditions, so the first level that fails ends the whole
        // conversion.
        for (int image = 0; ok && image < request.imageCount; ++image)
            for (int mip = 0; ok && mip < mipCount; ++mip)
            {
                // A padded texture is uploaded from the stored-size images alone, so the scaled
                // set is not filled for it.
                if (!padded)
                {
                    ImageReference level;
                    ok = deviceStore->GetImageReference(level, image, mip) && source->ExtractImage(level, kImageBlitBoxScale, true, image);
                }
                // Each side is halved per level but never drops below 1: a 64 by 4 image at mip 4
                // is 4 by 1, not 4 by 0.
                const int width = std::max(1, stored.width >> mip), height = std::max(1, stored.height >> mip);
                uint8_t* to = stored.data + uint64_t(image) * stored.bytesPerImage + SharedTextureData::GetMipOffset(stored.width, stored.height, stored.format, mip);
                // Compressed levels are copied as blocks without decoding. Other formats go
                // through ExtractImage, with blit flags 0 in place of the box scale used above.
                if (ok && compressed)
                {
                    // The source level is chosen by the target level's size, since the two chains
                    // can start at different sizes. The clamp keeps the index inside the file's
                    // own mip chain.
                    const int from = std::min(MipForSize(request.width, request.height, width, height), mipCount - 1);
                    const uint8_t* level = static_cast<uint8_t*>(request.data) + uint64_t(image) * request.imageSize
                        + SharedTextureData::GetMipOffset(request.width, request.height, request.format, from);
                    CopyCompressedImagePadded(request.format, level, std::max(1, request.width >> from), std::max(1, request.height >> from), to, width, height, true);
                }
                else if (ok)
                {
                    ImageReference level(width, height, int(GetRowBytesForTextureFormat(width, stored.format)), stored.format, to);
                    ok = source->ExtractImage(level, 0, true, image);
                }
            }
        // Either view may be null when its creation failed, so each is released on its own, on
        // success and failure alike.
        if (source != nullptr)
            source->Release();
        if (deviceStore != nullptr)
            deviceStore->Release();
        if (!ok)
        {
            TRELM_ERROR("AsyncResourceUpload failed.");
            request.failed = true;
        }
    }

    // The device that makes textures itself: the real device behind a threaded client.
    GfxDevice* CreatingDevice()
    {
        GfxDevice* device = GetBackendDeviceUnchecked();
        return device != nullptr ? device : GetUncheckedGfxDevice();
    }

    // Without a job worker the job runs here and the fence stays empty.
    void ScheduleJobOrRunInline(JobFence& fence, JobFunc* job, void* userData)
    {
        // An inline job has finished by the time this returns, so callers may treat an empty fence
        // as completed work. A scheduled job still uses userData, which must stay valid until the
        // fence is done.
        if (GetJobQueueThreadCount() > 0)
            ScheduleJob(fence, job, userData);
        else
            job(userData);
    }

    // On a job: the device's record of the texture from the file's bytes, which must hold every
    // level it reads; unstaged, the device also makes and fills the texture here.
    void AsyncResourceUploadJob(void* userData)
    {
        AsyncTextureUploadRequest& request = *static_cast<AsyncTextureUploadRequest*>(userData);
        GfxDevice* device = CreatingDevice();
        const int mipCount = AsyncTextureMipCount(request.settings);
        const int colorSpace = request.flags & 0x3;
        GraphicsFormat graphics = GetGraphicsFormat(request.format, colorSpace == 1);
        // Some formats have no sRGB variant; the linear one is used then. FinishUpload repeats
        // this choice for the textures it uploads.
        if (graphics == kFormatNone)
            graphics = GetGraphicsFormat(request.format, false);
        // Checked before the record is made, so that the device does not read past the file's
        // bytes when the data is shorter than its size and mip count imply.
        const uint64_t needed = SharedTextureData::GetImageSize(request.width, request.height, request.format, mipCount);
        if (device != nullptr && request.data != nullptr && needed <= request.imageSize)
            request.deviceRecord = device->CreateTextureUploadRecord(request.textureID, 2, request.data, request.width, request.height, int(graphics), mipCount, colorSpace);
        // With staging the job ends at the record, and RunStagedCreation begins and fills the
        // texture later. Without a record it falls through to the error below.
        if (request.deviceRecord != nullptr && (request.flags & kAsyncTextureStagedCreation) != 0)
            return;
        void* handle = nullptr;
        if (request.deviceRecord != nullptr && device->CreateTextureForUploadRecord(request.deviceRecord, &handle))
        {
            device->FillTextureUpload(request.deviceRecord);
            device->FreeTextureUploadHandle(&handle);
            request.deviceCreated = true;
            return;
        }
        // The failed flag stays unset on purpose of control flow: Upload must still reach
        // FinishDeviceCreated, which finishes any record and then reports failure because
        // deviceCreated is false.
        TRELM_ERROR("AsyncResourceUpload failed.");
    }

    // Runs when the read has ended. It points the request at the block and starts the one job its
    // pixels need, whose fence it returns; an empty fence means that there is nothing to wait for.
    JobFence OnReadDone(int success, const AsyncUploadCallbackArgs* args)
    {
        AsyncTextureUploadRequest* request = static_cast<AsyncTextureUploadRequest*>(args->userData);
        AsyncUploadTexture::ComputeBufferSizes(*request);
        request->data = args->buffer;
        // The texture hears of both outcomes, and before ReturnRequest clears the pointer to it.
        if (request->notifyTexture != nullptr)
            request->notifyTexture->OnAsyncUploadComplete(success != 0);
        if (success == 0)
        {
            TRELM_ERROR("async texture load: failed to load %s from %s\n", request->name.c_str(), request->path.c_str());
            // The request ends here on a failed read, so neither a job nor the upload step may use
            // it afterwards.
            ReturnRequest(request);
            return JobFence();
        }
        JobFunc* job = nullptr;
        // The order of these tests matters: the first match wins, and conversion comes before cube
        // compaction just as in ComputeBufferSizes, so the job that runs is the one whose space
        // was reserved.
        if ((request->flags & kAsyncTextureDeviceCreates) != 0)
            job = &AsyncResourceUploadJob;
        else if ((request->flags & kAsyncTextureConvert) != 0)
        {
            uint8_t* block = static_cast<uint8_t*>(args->buffer);
            // The image sets can only get their addresses now that the block is known. The offsets
            // follow the layout of ComputeBufferSizes: file bytes, extra pixel, device-sized
            // images, extra pixel, stored-size images.
            request->deviceSizeImages.data = block + request->readSize + SharedTextureData::GetExtraPixelBytes(request->format);
            request->storedSizeImages.data = block + request->deviceImagesOffset;
            job = &ConvertTextureImagesJob;
        }
        else if (PlanCubeCompaction(*request).skip > 0)
            job = &CompactCubemapFacesJob;
        else if (IsCrunchTextureFormat(request->format))
            job = &DoDeCruncherJob;
        if (job == nullptr)
            return JobFence();
        JobFence fence;
        ScheduleJobOrRunInline(fence, job, request);
        return fence;
    }

    // On a job: the staged texture begun on the render thread gets the file's pixels.
    void AsyncTextureCopyStepJob(void* userData)
    {
        AsyncTextureUploadRequest& request = *static_cast<AsyncTextureUploadRequest*>(userData);
        if (GfxDevice* device = CreatingDevice())
            device->FillTextureUpload(request.deviceRecord);
    }

    // Render thread: the steps of a staged creation. Begins the texture and hands its fill to a
    // job; kAsyncUploadRetryLater while that job runs; kAsyncUploadDone once the texture is
    // filled and its handle freed, or when there is nothing to stage (no record, a declined
    // begin), which the finish then reports.
    int RunStagedCreation(GfxDevice& device, AsyncTextureUploadRequest& request)
    {
        if (request.deviceRecord == nullptr)
            return kAsyncUploadDone;
        // Upload may call this several times for one request; stageBegun makes sure that the
        // texture is begun and its fill scheduled only once.
        if (!request.stageBegun)
        {
            void* handle = nullptr;
            // A declined begin leaves deviceCreated false, so FinishDeviceCreated still finishes
            // the record and then returns false.
            if (!device.CreateTextureForUploadRecord(request.deviceRecord, &handle))
                return kAsyncUploadDone;
            // Success without a handle means that the texture is not ready yet. stageBegun stays
            // false, so the next call tries the begin again.
            if (handle == nullptr)
                return kAsyncUploadRetryLater;
            request.stageBegun = true;
            request.stageHandle = handle;
            ScheduleJobOrRunInline(request.fillFence, &AsyncTextureCopyStepJob, &request);
        }
        // Headless runs repeat: the texture is ready in the same update, whatever the workers do.
        if (AsyncUploadManager::IsDeterministic())
            SyncFence(request.fillFence);
        // Polls instead of waiting, so the render thread is not held up by a fill that is still
        // running.
        if (!request.fillFence.IsNull() && !IsFenceDone(request.fillFence))
            return kAsyncUploadRetryLater;
        SyncFence(request.fillFence);
        // The handle may go only after the fill has ended, because the job writes into the texture
        // begun with it.
        device.FreeTextureUploadHandle(&request.stageHandle);
        request.deviceCreated = true;
        return kAsyncUploadDone;
    }

    // Unpacks the sampler fields at the bit positions PackAsyncTextureSettings uses; the two must
    // change together. The filter is checked against the request's current format, which for
    // Crunch data is the decompressed one.
    TextureSettings SettingsOf(const AsyncTextureUploadRequest& request)
    {
        TextureSettings settings;
        settings.m_FilterMode = int((request.settings >> 22) & 0x7);
        settings.m_Aniso = int((request.settings >> 8) & 0x3F);
        settings.m_MipBias = request.mipBias;
        settings.m_WrapU = int((request.settings >> 25) & 0x3);
        settings.m_WrapV = int((request.settings >> 27) & 0x3);
        settings.m_WrapW = int((request.settings >> 29) & 0x3);
        settings.ValidateFilterForGraphicsFormat(GetGraphicsFormat(request.format, (request.flags & 0x3) == 1));
        return settings;
    }

    void DescribeImages(TextureUploadDesc& desc, const AsyncTextureImageSet& images)
    {
        desc.data = images.data;
        desc.dataSize = images.bytesPerImage * uint64_t(images.imageCount);
        desc.width = images.width;
        desc.height = images.height;
        desc.format = images.format;
    }

    // Uploads a 2-D texture and, when flagged, its unscaled copy under a second texture ID.
    // Without conversion both get the same pixels; with it each takes its own image set.
    bool Upload2D(GfxDevice& device, const AsyncTextureUploadRequest& request, const TextureSettings& settings)
    {
        TextureUploadDesc desc;
        // Pixels from the Crunch job take precedence, since request.data still points at the
        // compressed stream.
        desc.data = request.ownedData != nullptr ? request.ownedData : request.data;
        desc.dataSize = request.imageSize;
        desc.width = request.width;
        desc.height = request.height;
        desc.mipCount = AsyncTextureMipCount(request.settings);
        desc.format = request.format;
        const bool convert = (request.flags & kAsyncTextureConvert) != 0;
        const bool paddedTexture = ((request.settings >> 18) & 0xF) == 6;
        desc.forcedFallbackFormat = request.fallbackFormat;
        desc.uploadFlags = 0;
        desc.lightmapFormat = int((request.settings >> 18) & 0xF);
        desc.colorSpace = request.flags & 0x3;
        desc.mipsToSkip = Texture::GetMasterTextureLimit();
        desc.downscaleFallback = (request.flags & kAsyncTextureDownscaleFallback) != 0;
        const bool hasMips = (request.flags & kAsyncTextureHasMips) != 0;
        const bool npot = !convert && (!IsPowerOfTwoSize(request.width) || !IsPowerOfTwoSize(request.height));
        const TextureID handles[2] = {request.textureID, request.unscaledTextureID};
        // A padded converted texture has no separate unscaled copy, so only the first ID is
        // uploaded even when the copy flag is set.
        const int count = (request.flags & kAsyncTextureUnscaledCopy) != 0 && !(convert && paddedTexture) ? 2 : 1;
        for (int i = 0; i < count; ++i)
        {
            desc.texture = handles[i];
            if (convert)
            {
                // Padded textures take the stored-size images alone; else the device-sized
                // ones, and the stored-size ones for the unscaled copy.
                const bool storedImages = paddedTexture || i == 1;
                DescribeImages(desc, storedImages ? request.storedSizeImages : request.deviceSizeImages);
                // Tells the upload that the image fills only part of the texture: 100 by 60 pixels
                // in a 128 by 64 image are padded, while 128 by 64 in 128 by 64 are not.
                desc.padded = storedImages && (request.width < request.storedSizeImages.width || request.height < request.storedSizeImages.height);
            }
            // Whatever the ID held before is dropped first, so the upload starts from a fresh
            // texture.
            device.DeleteTexture(desc.texture);
            if (!UploadTexture2DData(device, desc))
                return false;
            settings.Apply(device, desc.texture, 2, hasMips, desc.colorSpace, 2, npot);
        }
        return true;
    }

    // What the device made on the job: finished here, the sampler settings applied.
    bool FinishDeviceCreated(GfxDevice& device, AsyncTextureUploadRequest& request, const TextureSettings& settings)
    {
        if (request.deviceRecord == nullptr)
            return false;
        // The record is finished even when no texture was made, and the pointer is then cleared so
        // that it cannot be finished twice.
        device.FinishTextureUpload(request.deviceRecord);
        request.deviceRecord = nullptr;
        if (!request.deviceCreated)
            return false;
        const bool npot = !IsPowerOfTwoSize(request.width) || !IsPowerOfTwoSize(request.height);
        settings.Apply(device, request.textureID, 2, (request.flags & kAsyncTextureHasMips) != 0, request.flags & 0x3, 2, npot);
        return true;
    }

    // Sends the request to the device by its route or dimension and applies the sampler settings.
    // False means that no usable texture was made, and Upload then reports it.
    bool FinishUpload(GfxDevice& device, AsyncTextureUploadRequest& request)
    {
        const TextureSettings settings = SettingsOf(request);
        if ((request.flags & kAsyncTextureDeviceCreates) != 0)
            return FinishDeviceCreated(device, request, settings);
        const int dimension = AsyncTextureDimension(request.settings);
        const int mipCount = AsyncTextureMipCount(request.settings);
        const bool hasMips = (request.flags & kAsyncTextureHasMips) != 0;
        const int colorSpace = request.flags & 0x3;
        GraphicsFormat graphics = GetGraphicsFormat(request.format, colorSpace == 1);
        if (graphics == kFormatNone)
            graphics = GetGraphicsFormat(request.format, false);
        switch (dimension)
        {
            case 2:
                return Upload2D(device, request, settings);
            case 3:
                // Without 3-D texture support the upload is skipped, yet the request still counts
                // as completed. Cube arrays below follow the same rule.
                if (GetGraphicsCaps().gles.has3DTextures)
                {
                    device.UploadTexture3D(request.textureID, request.data, size_t(request.imageSize), request.width, request.height, request.depth, int(graphics), mipCount, 0);
                    settings.Apply(device, request.textureID, 3, hasMips, colorSpace, 2, false);
                }
                return true;
            case 4:
                // Cube faces are square, so the width alone gives their size. faceSize is the step
                // from one face to the next, which the compaction job updates along with
                // imageSize.
                device.UploadTextureCube(request.textureID, request.data, size_t(request.imageSize), size_t(request.faceSize), request.width, int(graphics), mipCount, 0);
                settings.Apply(device, request.textureID, 4, hasMips, colorSpace, 2, false);
                return true;
            case 5:
                device.UploadTexture2DArray(request.textureID, request.data, size_t(request.sliceSize), request.width, request.height, request.depth, int(graphics), mipCount, 0);
                settings.Apply(device, request.textureID, 5, hasMips, colorSpace, 2, false);
                return true;
            case 6:
                if (GetGraphicsCaps().hasCubeArrayTextures)
                {
                    device.UploadTextureCubeArray(request.textureID, request.data, size_t(request.sliceSize), request.width, request.arrayLength, int(graphics), mipCount, 0);
                    settings.Apply(device, request.textureID, 6, hasMips, colorSpace, 2, false);
                }
                return true;
            default:
                return false;
        }
    }

    // The manager's upload step. A retry result leaves the request untouched for the next call;
    // each other path ends in ReturnRequest and reports done, failures included.
    int Upload(GfxDevice* device, const AsyncUploadCallbackArgs* args)
    {
        AsyncTextureUploadRequest* request = static_cast<AsyncTextureUploadRequest*>(args->userData);
        // A fill still running reads the record and the device: it ends before either goes.
        if (device == nullptr)
            SyncFence(request->fillFence);
        bool uploaded = false;
        constexpr uint8_t kStaged = kAsyncTextureDeviceCreates | kAsyncTextureStagedCreation;
        // Both bits are needed. A texture the device already created on the job goes straight to
        // FinishUpload.
        if (!request->failed && device != nullptr && (request->flags & kStaged) == kStaged)
        {
            const int step = RunStagedCreation(*device, *request);
            // Returning here keeps the request alive, because the fill job and the next call still
            // use it.
            if (step != kAsyncUploadDone)
                return step;
        }
        // No device: the texture is going away without one; nothing to upload into.
        if (!request->failed && device != nullptr)
        {
            uploaded = FinishUpload(*device, *request);
            if (!uploaded)
                TRELM_ERROR("AsyncResourceUpload failed.");
            else if (!request->name.empty())
                device->SetTextureName(request->textureID, request->name.c_str());
        }
        // The texture waits for this request in its clean-up, so it is still there.
        if (!uploaded && request->notifyTexture != nullptr)
            request->notifyTexture->MarkStreamedUploadFailed();
        // Comes last, since it clears notifyTexture and the name used above and lets the request
        // be taken again.
        ReturnRequest(request);
        return kAsyncUploadDone;
    }
}

// Brings a recycled request back to its starting values, such as one image and a depth of 1. It
// frees nothing, so owned pixels must be released beforehand.
void AsyncTextureUploadRequest::Clear()
{
    textureID = unscaledTextureID = 0;
    imageSize = faceSize = sliceSize = 0;
    imageCount = 1;
    arrayLength = 0;
    width = height = 0;
    depth = 1;
    dataWidth = dataHeight = 0;
    mipBias = 0.0f;
    format = 0;
    fallbackFormat = 4;
    settings = 0;
    flags = 0;
    data = ownedData = nullptr;
    ownedSize = 0;
    fileOffset = readSize = totalSize = 0;
    mipsToSkip = 0;
    path.assign("");
    name.assign("");
    notifyTexture = nullptr;
    failed = false;
    deviceRecord = nullptr;
    deviceCreated = false;
    stageHandle = nullptr;
    fillFence.Clear();
    stageBegun = false;
}

// Packs eight small values into 31 bits, each masked so that a large value cannot spill into its
// neighbour. Mip count 9, anisotropy 1 and dimension 2, with the rest 0, give 0x8109; from that,
// the low byte returns 9 and a shift by 14 returns 2.
uint32_t PackAsyncTextureSettings(int mipCount, int aniso, int dimension, int lightmapFormat, int filter, int wrapU, int wrapV, int wrapW)
{
    return uint32_t(mipCount & 0xFF) | uint32_t(aniso & 0x3F) << 8 | uint32_t(dimension & 0xF) << 14 | uint32_t(lightmapFormat & 0xF) << 18
        | uint32_t(filter & 0x7) << 22 | uint32_t(wrapU & 0x3) << 25 | uint32_t(wrapV & 0x3) << 27 | uint32_t(wrapW & 0x3) << 29;
}

int AsyncTextureMipCount(uint32_t settings)
{
    return int(settings & 0xFF);
}

int AsyncTextureDimension(uint32_t settings)
{
    return int((settings >> 14) & 0xF);
}

// Lays out the request's block and stores its sizes. It runs before queueing and again in
// OnReadDone, and depends only on inputs that stay the same between the two calls.
void AsyncUploadTexture::ComputeBufferSizes(AsyncTextureUploadRequest& request)
{
    // A negative image count is treated as 0, as the cast to unsigned would otherwise turn it into
    // a huge size.
    const uint64_t read = request.imageSize * uint64_t(std::max(request.imageCount, 0));
    uint64_t total = read + uint64_t(SharedTextureData::GetExtraPixelBytes(request.format));
    if ((request.flags & kAsyncTextureConvert) != 0)
    {
        const AsyncTextureImageSet& device = request.deviceSizeImages;
        const AsyncTextureImageSet& stored = request.storedSizeImages;
        // With 1000 file bytes, 2000 bytes in each image set and extra pixels of 4 bytes, the
        // device-sized images start at 1004, the stored-size ones at 3008, and the total is 5012.
        request.deviceImagesOffset = total + device.bytesPerImage * uint64_t(device.imageCount) + uint64_t(SharedTextureData::GetExtraPixelBytes(device.format));
        total = request.deviceImagesOffset + stored.bytesPerImage * uint64_t(stored.imageCount) + uint64_t(SharedTextureData::GetExtraPixelBytes(stored.format));
    }
    else if (const CubeCompaction plan = PlanCubeCompaction(request); plan.skip > 0)
        total += plan.keptFace * 6;
    // Rounds up to a multiple of 4, so 13 becomes 16 and 12 stays 12.
    total = (total + 3) & ~uint64_t(3);
    // Sizes that do not fit in 32 bits become 0, which QueueTextureUpload takes as a refusal. The
    // total is tested separately because it can overflow while the read still fits.
    request.readSize = read <= UINT32_MAX ? uint32_t(read) : 0;
    request.totalSize = total <= UINT32_MAX ? uint32_t(total) : 0;
}

AsyncUploadHandle AsyncUploadTexture::QueueTextureUpload(Texture& texture, int mipsToSkip, bool notifyTexture)
{
    AsyncUploadManager* manager = GetAsyncUploadManager();
    if (manager == nullptr || s_Requests == nullptr)
        return AsyncUploadHandle();
    AsyncTextureUploadRequest* request = s_Requests->Take();
    // Cleared before the texture fills it in, so that nothing from an earlier use carries over.
    request->Clear();
    texture.FillUploadRequestCommon(*request, mipsToSkip, notifyTexture);
    ComputeBufferSizes(*request);
    // Covers both an empty read and one too large for 32 bits. The request goes straight back, as
    // no callback will run to return it.
    if (request->totalSize == 0 || request->readSize == 0)
    {
        ReturnRequest(request);
        return AsyncUploadHandle();
    }
    AsyncUploadCallbacks callbacks;
    callbacks.readDone = &OnReadDone;
    callbacks.upload = &Upload;
    callbacks.userData = request;
    // Only readSize bytes come from the file. The remainder is requested as extra space behind
    // them, where the conversion and compaction jobs write their results.
    return manager->QueueUploadRequest(request->path.c_str(), request->fileOffset, request->readSize, request->totalSize - request->readSize, callbacks);
}
