// The worker's side of the surface, render-target and back-buffer commands: the reads in the
// order and layout of the client's writes (GfxDeviceClientSurfaces.cpp), each record followed to
// its real surface.
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderPassSetup.h"
#include "Runtime/GfxDevice/threaded/GfxClientRenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandLayouts.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <atomic>
#include <cstring>

using namespace GfxCommandStream;

namespace
{
    // Runs the surface, render-target, back-buffer and render-pass commands on the real device.
    // The client names a surface by its own record, and that record's realSurface links it to the
    // device's surface: the alloc command fills the link, the destroy command updates it and the
    // dealloc command frees both ends. Since the commands run in stream order, a surface's alloc
    // must precede its other commands and its dealloc must be the last. Target and pass setups
    // arrive with client pointers inside and are converted as a whole before the device gets them.
    bool ReadByteItem(ThreadedStreamBuffer& stream)
    {
        return *static_cast<const uint8_t*>(ObtainBlock(stream, 1, false)) != 0;
    }

    // Reads a client's surface pointer and follows it to the real one. The result can be null, for
    // example after a destroy has cleared the link.
    RenderSurfaceBase* ReadRealSurface(ThreadedStreamBuffer& stream)
    {
        return RealSurfaceOf(ReadValue<RenderSurfaceBase*>(stream));
    }

    // The real record made from the description the command carried; a failed creation marks
    // both records (the client's flags are read by the main thread meanwhile).
    void CreateSurface(GfxDevice& device, const GfxCreateSurfaceCommand& block, bool color)
    {
        RenderSurfaceBase* real = RealSurfaceOf(block.record);
        // With no real surface there is nothing to create, and the client's flags stay as they
        // are.
        if (real == nullptr)
            return;
        // The description travels in the command, so the real surface gets the values as they were
        // when the command was sent, even if the client's record has changed since.
        MatchRealSurface(*real, block.description);
        const bool created = color ? device.CreateColorSurface(real, block.format, block.flags) : device.CreateDepthSurface(real, block.format, block.flags);
        if (created)
            return;
        real->flags |= kSurfaceNoNativeStorage;
        // The other thread may use this word at the same moment, hence the atomic operation, which
        // sets one bit and keeps the others. Relaxed order is enough because no other data is
        // published through the flag.
        std::atomic_ref<uint32_t>(block.record->flags).fetch_or(kSurfaceNoNativeStorage, std::memory_order_relaxed);
    }
}

// Returns false without touching the stream for an id outside this group, and true after running
// one of its own.
bool GfxDeviceWorker::RunSurfaceCommand(uint32_t id, ThreadedStreamBuffer& stream)
{
    GfxDevice& device = *m_RealDevice;
    switch (id)
    {
        case kGfxCmd_AllocRenderSurface:
        {
            GfxClientRenderSurface* record = ReadValue<GfxClientRenderSurface*>(stream);
            const bool color = ReadByteItem(stream);
            // Stored with release order, so a thread that loads the pointer with acquire also sees
            // the surface behind it fully set up.
            record->realSurface.store(device.AllocRenderSurface(color), std::memory_order_release);
            return true;
        }
        case kGfxCmd_DeallocRenderSurface:
        {
            RenderSurfaceBase* surface = ReadValue<RenderSurfaceBase*>(stream);
            // The link is read before the record is freed below, because it lives in that record.
            // It is null if the surface was already destroyed, and then only the record is left to
            // free.
            if (RenderSurfaceBase* real = RealSurfaceOf(surface))
                device.DeallocRenderSurface(real);
            // Null for a surface that is not a client record, which leaves nothing further to free
            // here.
            if (GfxClientRenderSurface* record = AsClientSurface(surface))
                FreeClientSurface(record);
            return true;
        }
        case kGfxCmd_CreateColorSurface:
        case kGfxCmd_CreateDepthSurface:
            // Both commands carry the same block; the id alone decides between colour and depth.
            CreateSurface(device, ReadValue<GfxCreateSurfaceCommand>(stream), id == kGfxCmd_CreateColorSurface);
            return true;
        case kGfxCmd_AttachRenderSurfaceTexture:
        {
            const GfxAttachSurfaceTextureCommand block = ReadValue<GfxAttachSurfaceTextureCommand>(stream);
            RenderSurfaceBase* real = RealSurfaceOf(block.record);
            // Only the matching needs a real surface. The device call below is made in either case
            // and may receive null.
            if (real != nullptr)
                MatchRealSurface(*real, block.description);
            device.AttachRenderSurfaceTexture(real, TextureID(block.previous));
            return true;
        }
        case kGfxCmd_CopyRenderSurfaceDesc:
        {
            // The destination comes first here, while the colour resolve command sends its source
            // first. Both are plain surface pointers, so a mix-up would not show at compile time.
            RenderSurfaceBase* destination = ReadRealSurface(stream);
            RenderSurfaceBase* source = ReadRealSurface(stream);
            device.CopyRenderSurfaceDesc(destination, source);
            return true;
        }
        case kGfxCmd_ConfigureColorSurface:
        {
            RenderSurfaceBase* surface = ReadRealSurface(stream);
            // The surface was read in the statement before, so the only read left in the call is
            // the flag byte.
            device.ConfigureColorSurface(surface, ReadByteItem(stream));
            stream.Release();
            return true;
        }
        case kGfxCmd_ConfigureDepthSurface:
        {
            RenderSurfaceBase* surface = ReadRealSurface(stream);
            device.ConfigureDepthSurface(surface, ReadByteItem(stream));
            stream.Release();
            return true;
        }
        case kGfxCmd_ApplyColorSurfaceTextureSettings:
        {
            RenderSurfaceBase* surface = ReadRealSurface(stream);
            const int32_t a = ReadValue<int32_t>(stream);
            const int32_t b = ReadValue<int32_t>(stream);
            // A flag takes one byte in the stream, not four, so it has to be read with
            // ReadByteItem; ReadValue<int32_t> would swallow part of the float behind it.
            const bool c = ReadByteItem(stream);
            const float d = ReadValue<float>(stream);
            device.ApplyColorSurfaceTextureSettings(surface, a, b, c, d);
            stream.Release();
            return true;
        }
        case kGfxCmd_ApplyDepthSurfaceTextureSettings:
        {
            RenderSurfaceBase* surface = ReadRealSurface(stream);
            // The depth variant has a flag ahead of the two integers that the colour variant
            // lacks, so the two cases cannot share their reads.
            const bool a = ReadByteItem(stream);
            const int32_t b = ReadValue<int32_t>(stream);
            const int32_t c = ReadValue<int32_t>(stream);
            const bool d = ReadByteItem(stream);
            const float e = ReadValue<float>(stream);
            device.ApplyDepthSurfaceTextureSettings(surface, a, b, c, d, e);
            stream.Release();
            return true;
        }
        case kGfxCmd_SetSurfaceScale:
        {
            RenderSurfaceBase* surface = ReadRealSurface(stream);
            const float x = ReadValue<float>(stream);
            const float y = ReadValue<float>(stream);
            device.SetSurfaceScale(surface, x, y);
            stream.Release();
            return true;
        }
        case kGfxCmd_DiscardContents:
        {
            const GfxDiscardContentsCommand block = ReadValue<GfxDiscardContentsCommand>(stream);
            // The block holds the client's record, which is translated here; the flags go through
            // unchanged.
            device.DiscardContents(RealSurfaceOf(block.record), block.flags);
            return true;
        }
        case kGfxCmd_DestroyRenderSurfacePlatform:
            device.DestroyRenderSurfacePlatform(ReadRealSurface(stream));
            return true;
        case kGfxCmd_DestroyRenderSurface:
        {
            // The real device frees what it destroys and clears the pointer it is given: a client
            // record keeps the answer, so that its deallocation frees nothing twice.
            // A display record is the real device's own: it is gone after the call.
            RenderSurfaceBase* surface = ReadValue<RenderSurfaceBase*>(stream);
            // Record and real surface are both looked up before the destroy call, since the
            // incoming pointer may no longer be valid after it.
            GfxClientRenderSurface* record = AsClientSurface(surface);
            RenderSurfaceBase* real = RealSurfaceOf(surface);
            device.DestroyRenderSurface(&real);
            // Stores what the device left in the local pointer. When that is null, a later dealloc
            // finds no real surface and frees only the record.
            if (record != nullptr)
                record->realSurface.store(real, std::memory_order_release);
            return true;
        }
        case kGfxCmd_ResolveColorSurface:
        {
            RenderSurfaceBase* source = ReadRealSurface(stream);
            RenderSurfaceBase* destination = ReadRealSurface(stream);
            device.ResolveColorSurface(source, destination);
            return true;
        }
        case kGfxCmd_ResolveDepthIntoTexture:
        {
            // Both pointers come in one block here, and each is translated on its own.
            const GfxSurfacePairCommand block = ReadValue<GfxSurfacePairCommand>(stream);
            device.ResolveDepthIntoTexture(RealSurfaceOf(block.first), RealSurfaceOf(block.second));
            return true;
        }
        case kGfxCmd_GenerateMips:
            device.GenerateMips(ReadRealSurface(stream));
            return true;
        case kGfxCmd_SetFrameTimingParameters:
            device.SetFrameTimingParameters(ReadValue<const void*>(stream));
            stream.Release();
            return true;
        case kGfxCmd_SetRenderTargetsImpl:
        {
            const RenderTargetSetup setup = ReadValue<RenderTargetSetup>(stream);
            // The array is always sent at full length, whatever the number of targets in use, so
            // no count precedes it. If the maximum were 8, it would be 9 pointers, or 72 bytes
            // with 8-byte pointers.
            RenderSurfaceBase* resolves[kMaxColorRenderTargets + 1];
            memcpy(resolves, ObtainBlock(stream, sizeof(resolves), true), sizeof(resolves));
            // The setup and the resolve list still name client surfaces, so the conversion has to
            // happen before the device sees them.
            device.SetRenderTargets(ConvertRenderTargetSetupForRealDevice(setup, resolves, device));
            return true;
        }
        case kGfxCmd_SetBackBufferSurfaces:
        {
            RenderSurfaceBase* color = ReadRealSurface(stream);
            RenderSurfaceBase* depth = ReadRealSurface(stream);
            // The first two surfaces are translated because the device is to use them. These two
            // stay client pointers, since the proxies themselves are what gets re-pointed.
            RenderSurfaceBase* colorProxy = ReadValue<RenderSurfaceBase*>(stream);
            RenderSurfaceBase* depthProxy = ReadValue<RenderSurfaceBase*>(stream);
            device.SetBackBufferSurfaces(color, depth);
            // Follows the device call, so the proxies are matched to the back buffer that has just
            // been set.
            RepointBackBufferProxies(device, colorProxy, depthProxy);
            return true;
        }
        case kGfxCmd_BeginRenderPass:
        {
            RenderPassSetup setup;
            // The subpasses contain arrays of their own, so they must be properly constructed
            // before the loop resizes those. The lists inside hold plain integers that are
            // overwritten at once and can stay uninitialized.
            setup.subpasses.resize_initialized(size_t(ReadValue<uint64_t>(stream)));
            for (RenderSubPass& subpass : setup.subpasses)
            {
                // Inputs come before colours, each list with its own count. A subpass with no
                // inputs and two colours reads a count of 0, a count of 2, 8 bytes of indices and
                // then the flags byte.
                for (dynamic_array<int32_t>* list : {&subpass.inputs, &subpass.colors})
                {
                    const size_t count = size_t(ReadValue<uint64_t>(stream));
                    list->resize_uninitialized(count);
                    if (count != 0)
                        memcpy(list->data(), ObtainBlock(stream, count * sizeof(int32_t), false), count * sizeof(int32_t));
                }
                // Taken as a whole byte, because ReadByteItem would reduce it to true or false and
                // lose the separate bits.
                subpass.flags = *static_cast<const uint8_t*>(ObtainBlock(stream, 1, false));
            }
            const size_t attachments = size_t(ReadValue<uint64_t>(stream));
            setup.attachments.resize_uninitialized(attachments);
            // One entry per attachment, at the same index as the attachment it belongs to.
            dynamic_array<RenderSurfaceBase*> resolves(attachments, nullptr, kMemTempAlloc);
            // With no attachments neither block is read. Otherwise the two lie one after the
            // other, all attachments first and then all resolve surfaces, not in pairs.
            if (attachments != 0)
            {
                memcpy(setup.attachments.data(), ObtainBlock(stream, attachments * sizeof(RenderPassAttachment), true), attachments * sizeof(RenderPassAttachment));
                memcpy(resolves.data(), ObtainBlock(stream, attachments * sizeof(RenderSurfaceBase*), true), attachments * sizeof(RenderSurfaceBase*));
            }
            setup.depthIndex = ReadValue<int32_t>(stream);
            // Needs the attachments and the resolve list complete, and has to run before the pass
            // begins, as the setup still holds the client's surfaces until then.
            ConvertRenderPassSetupForRealDevice(setup, resolves.data());
            device.BeginRenderPassChecked(setup);
            // Released last: by now all parts of the setup have been copied into local arrays.
            stream.Release();
            return true;
        }
        case kGfxCmd_NextSubPass:
            device.NextSubPassChecked();
            stream.Release();
            return true;
        case kGfxCmd_EndRenderPass:
            device.EndRenderPassChecked();
            stream.Release();
            return true;
        default:
            return false;
    }
}
