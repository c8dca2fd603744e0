// The client's render surfaces, render targets and back-buffer records. The engine holds the
// client's own records (GfxClientRenderSurface); the worker makes the real record behind each
// when it replays the allocation and reaches it through the record in every later command.
// Not serialising, the same operations run on the real device with the real records at once.
// The questions about the bound targets are answered here, never by the worker.
// The worker's reads are in GfxDeviceWorkerSurfaces.cpp, beside the same command ids.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicScaleRegistry.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderPassSetup.h"
#include "Runtime/GfxDevice/threaded/GfxClientRenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandLayouts.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

// NewClientSurface passes this string to the allocator as the source of its allocations.
#define TRELM_LOG_SOURCE "Runtime/GfxDevice/threaded/GfxDeviceClient"

using namespace GfxCommandStream;

namespace
{
    // A record's real surface, which from now on resolves into its resolve record's.
    RenderSurfaceBase* RealSurfaceWithResolveLink(RenderSurfaceBase* record, RenderSurfaceBase* resolve)
    {
        // The resolve record is passed in, not read from the record, because the client may have
        // changed the record's link by the time the worker gets here. A record that is its own
        // real surface is left untouched.
        RenderSurfaceBase* real = RealSurfaceOf(record);
        if (real != nullptr && real != record)
            real->resolveSurface = RealSurfaceOf(resolve);
        return real;
    }

    RenderSurfaceBase* ResolveOf(const RenderSurfaceBase* record) { return record != nullptr ? record->resolveSurface : nullptr; }

    // Only a scalable surface asks the registry (which a query must not be the one to make).
    int RenderedWidth(const RenderSurfaceBase& surface)
    {
        return (surface.flags & kSurfaceDynamicallyScalable) != 0 ? GetDynamicScaleRegistry().ScaledWidth(surface) : surface.width;
    }

    int RenderedHeight(const RenderSurfaceBase& surface)
    {
        return (surface.flags & kSurfaceDynamicallyScalable) != 0 ? GetDynamicScaleRegistry().ScaledHeight(surface) : surface.height;
    }
}

// Takes down the resolve links as they are at the time of the call. Colours fill the first
// kMaxColorRenderTargets slots and depth has the last one. With a colorCount of 2, slots 0 and 1
// come from the set-up and the other colour slots are null.
void CollectResolveSurfaces(const RenderTargetSetup& setup, RenderSurfaceBase* (&resolves)[kMaxColorRenderTargets + 1])
{
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
        resolves[i] = uint32_t(i) < setup.colorCount ? ResolveOf(setup.color[i]) : nullptr;
    resolves[kMaxColorRenderTargets] = ResolveOf(setup.depth);
}

// Builds the set-up the real device understands: each record is replaced by its real surface, and
// a target with none becomes the real device's own back buffer. The caller's set-up is not
// changed.
RenderTargetSetup ConvertRenderTargetSetupForRealDevice(const RenderTargetSetup& setup, RenderSurfaceBase* const (&resolves)[kMaxColorRenderTargets + 1], GfxDevice& real)
{
    RenderTargetSetup converted = setup;
    // The count is limited to the size of the arrays, so a larger colorCount cannot index past
    // them.
    const uint32_t count = std::min<uint32_t>(setup.colorCount, kMaxColorRenderTargets);
    for (uint32_t i = 0; i < count; ++i)
    {
        RenderSurfaceBase* surface = RealSurfaceWithResolveLink(setup.color[i], resolves[i]);
        converted.color[i] = surface != nullptr ? surface : real.GetBackBufferColorSurface();
    }
    RenderSurfaceBase* depth = RealSurfaceWithResolveLink(setup.depth, resolves[kMaxColorRenderTargets]);
    converted.depth = depth != nullptr ? depth : real.GetBackBufferDepthSurface();
    return converted;
}

// Rewrites the attachments in place, so the caller must pass a copy it owns. The resolves array
// needs one entry per attachment in the same order. Unlike the render-target conversion, a missing
// real surface stays null here.
void ConvertRenderPassSetupForRealDevice(RenderPassSetup& setup, RenderSurfaceBase* const* resolves)
{
    for (size_t i = 0; i < setup.attachments.size(); ++i)
        setup.attachments[i].surface = RealSurfaceWithResolveLink(setup.attachments[i].surface, resolves[i]);
}

// Makes a client record that has no real surface yet. Setting clientRecord is what allows a base
// pointer to be cast back to GfxClientRenderSurface later, as CopyRenderSurfaceDesc does.
GfxClientRenderSurface* GfxDeviceClient::NewClientSurface(bool color)
{
    void* block = AllocateLabelled(sizeof(GfxClientRenderSurface), 16, kMemGfxThread, kAllocateOptionNone, TRELM_LOG_SOURCE, 2125);
    GfxClientRenderSurface* record = new (block) GfxClientRenderSurface();
    record->colorSurface = color;
    record->clientRecord = true;
    return record;
}

// The record was built with placement new, so it is destroyed by hand and its memory returned
// under the label it was allocated with. The real surface behind it is not released; the caller
// must have dealt with that. The record must not be null.
void FreeClientSurface(GfxClientRenderSurface* record)
{
    record->~GfxClientRenderSurface();
    FreeLabelled(record, kMemGfxThread);
}

// Writes the id and the record and leaves the rest to the caller, who appends any further
// arguments and decides whether to submit.
void GfxDeviceClient::WriteSurfaceCommand(uint32_t id, RenderSurfaceBase* surface)
{
    WriteCommand(id);
    WriteValue<RenderSurfaceBase*>(Stream(), surface);
}

// A bool travels as one byte holding 0 or 1, so its size in the stream does not depend on the
// type.
void GfxDeviceClient::WriteByteItem(bool value)
{
    *static_cast<uint8_t*>(ReserveBlock(Stream(), 1, false)) = value ? 1 : 0;
}

// ---------------------------------------------------------------- records
int GfxDeviceClient::GetRenderSurfaceRecordSize(bool) { return int(sizeof(GfxClientRenderSurface)); }

// The record is handed back immediately in both modes. When serialising, its realSurface is still
// empty at that point and is filled in when the worker replays the command, so client code must
// not count on it.
RenderSurfaceBase* GfxDeviceClient::AllocRenderSurface(bool color)
{
    GfxClientRenderSurface* record = NewClientSurface(color);
    if (!m_Serialize)
    {
        // The release store pairs with the acquire loads in DeallocRenderSurface and
        // DestroyRenderSurface, so whoever sees the pointer also sees the surface it points to.
        record->realSurface.store(m_RealDevice->AllocRenderSurface(color), std::memory_order_release);
        return record;
    }
    WriteSurfaceCommand(kGfxCmd_AllocRenderSurface, record);
    WriteByteItem(color);
    Stream().Submit();
    return record;
}

void GfxDeviceClient::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    if (!m_Serialize)
    {
        if (GfxClientRenderSurface* record = AsClientSurface(surface))
        {
            // The real surface goes first, as it can only be reached through the record. It may be
            // missing, and then only the record is freed.
            if (RenderSurfaceBase* real = record->realSurface.load(std::memory_order_acquire))
                m_RealDevice->DeallocRenderSurface(real);
            FreeClientSurface(record);
        }
        else
            m_RealDevice->DeallocRenderSurface(surface);
        return;
    }
    // The record is not freed here, because commands already in the stream may still point to it.
    // It goes with this command, and the caller must not use it afterwards.
    WriteSurfaceCommand(kGfxCmd_DeallocRenderSurface, surface);
    Stream().Submit();
}

// Shared by colour and depth; the command id alone tells them apart.
bool GfxDeviceClient::CreateSurface(uint32_t id, RenderSurfaceBase* surface, int format, uint32_t flags)
{
    const bool color = id == kGfxCmd_CreateColorSurface;
    // The texture ID has to be settled before the surface is copied into the command or matched to
    // the real record, or the other side would be given a description without it.
    m_RealDevice->AssignSurfaceTextureIDIfNeeded(surface);
    if (!m_Serialize)
    {
        RenderSurfaceBase* real = RealSurfaceOf(surface);
        // The engine fills in its own record, so the real one is brought into line with it before
        // the real device creates anything from it.
        if (real != surface && real != nullptr)
            MatchRealSurface(*real, *surface);
        return color ? m_RealDevice->CreateColorSurface(real, format, flags) : m_RealDevice->CreateDepthSurface(real, format, flags);
    }
    WriteCommand(id);
    // The command carries a copy of the description as well as the record, so the worker sees the
    // values of this moment even if the client changes the record before the replay.
    WriteValue(Stream(), GfxCreateSurfaceCommand{format, flags, AsClientSurface(surface), *surface});
    Stream().Submit();
    // When serialising, true means only that the command was queued. A creation that fails on the
    // worker is not reported here, whereas the direct path returns the real device's answer.
    return true;
}

bool GfxDeviceClient::CreateColorSurface(RenderSurfaceBase* surface, int format, uint32_t flags)
{
    // A null surface gives false and writes nothing.
    return surface != nullptr && CreateSurface(kGfxCmd_CreateColorSurface, surface, format, flags);
}

bool GfxDeviceClient::CreateDepthSurface(RenderSurfaceBase* surface, int depthFormat, uint32_t flags)
{
    return surface != nullptr && CreateSurface(kGfxCmd_CreateDepthSurface, surface, depthFormat, flags);
}

void GfxDeviceClient::AttachRenderSurfaceTexture(RenderSurfaceBase* surface, TextureID previous)
{
    if (surface == nullptr)
        return;
    if (!m_Serialize)
    {
        RenderSurfaceBase* real = RealSurfaceOf(surface);
        if (real != surface && real != nullptr)
            MatchRealSurface(*real, *surface);
        return m_RealDevice->AttachRenderSurfaceTexture(real, previous);
    }
    WriteCommand(kGfxCmd_AttachRenderSurfaceTexture);
    // As in CreateSurface, the description goes along by copy. This command is not submitted here
    // and reaches the worker with the next one that is.
    WriteValue(Stream(), GfxAttachSurfaceTextureCommand{AsClientSurface(surface), uint32_t(previous), *surface});
}

void GfxDeviceClient::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    // Copying a record onto itself is a no-op, as is a missing source or destination.
    if (destination == nullptr || source == nullptr || destination == source)
        return;
    // The description and the two values after the real-surface pointer; the destination keeps
    // its own real surface and stays what it is (a client record or not).
    CopySurfaceDescription(*destination, *source);
    GfxClientRenderSurface* to = AsClientSurface(destination);
    const GfxClientRenderSurface* from = source->clientRecord ? static_cast<const GfxClientRenderSurface*>(source) : nullptr;
    // These two members exist only in client records, so both sides must be client records before
    // they can be copied.
    if (to != nullptr && from != nullptr)
    {
        to->value = from->value;
        to->statsUsage = from->statsUsage;
    }
    RenderSurfaceBase* realSource = RealSurfaceOf(const_cast<RenderSurfaceBase*>(source));
    if (!m_Serialize)
        return m_RealDevice->CopyRenderSurfaceDesc(RealSurfaceOf(destination), realSource);
    WriteCommand(kGfxCmd_CopyRenderSurfaceDesc);
    // The records are sent, not their real surfaces, because those may not exist until the worker
    // has replayed the allocations queued ahead of this command.
    WriteValue<RenderSurfaceBase*>(Stream(), destination);
    WriteValue<const RenderSurfaceBase*>(Stream(), source);
    Stream().Submit();
}

void GfxDeviceClient::ConfigureColorSurface(RenderSurfaceBase* surface, bool value)
{
    if (!m_Serialize)
        return m_RealDevice->ConfigureColorSurface(RealSurfaceOf(surface), value);
    // The surface comes first and the flag follows as a single byte; ConfigureDepthSurface uses
    // the same layout under its own id.
    WriteSurfaceCommand(kGfxCmd_ConfigureColorSurface, surface);
    WriteByteItem(value);
}

void GfxDeviceClient::ConfigureDepthSurface(RenderSurfaceBase* surface, bool value)
{
    if (!m_Serialize)
        return m_RealDevice->ConfigureDepthSurface(RealSurfaceOf(surface), value);
    WriteSurfaceCommand(kGfxCmd_ConfigureDepthSurface, surface);
    WriteByteItem(value);
}

void GfxDeviceClient::ApplyColorSurfaceTextureSettings(RenderSurfaceBase* surface, int a, int b, bool c, float d)
{
    if (!m_Serialize)
        return m_RealDevice->ApplyColorSurfaceTextureSettings(RealSurfaceOf(surface), a, b, c, d);
    // Arguments go out in parameter order, the bool as one byte between the integers and the
    // float. The depth version below has a different order and one value more, so the two cannot
    // share a reader.
    WriteSurfaceCommand(kGfxCmd_ApplyColorSurfaceTextureSettings, surface);
    WriteValue<int32_t>(Stream(), a);
    WriteValue<int32_t>(Stream(), b);
    WriteByteItem(c);
    WriteValue<float>(Stream(), d);
}

void GfxDeviceClient::ApplyDepthSurfaceTextureSettings(RenderSurfaceBase* surface, bool a, int b, int c, bool d, float e)
{
    if (!m_Serialize)
        return m_RealDevice->ApplyDepthSurfaceTextureSettings(RealSurfaceOf(surface), a, b, c, d, e);
    WriteSurfaceCommand(kGfxCmd_ApplyDepthSurfaceTextureSettings, surface);
    WriteByteItem(a);
    WriteValue<int32_t>(Stream(), b);
    WriteValue<int32_t>(Stream(), c);
    WriteByteItem(d);
    WriteValue<float>(Stream(), e);
}

void GfxDeviceClient::SetSurfaceScale(RenderSurfaceBase* surface, float widthScale, float heightScale)
{
    if (!m_Serialize)
        return m_RealDevice->SetSurfaceScale(RealSurfaceOf(surface), widthScale, heightScale);
    // The scales are only passed on. The width and height in the client's record stay as they are.
    WriteSurfaceCommand(kGfxCmd_SetSurfaceScale, surface);
    WriteValue<float>(Stream(), widthScale);
    WriteValue<float>(Stream(), heightScale);
}

void GfxDeviceClient::DiscardContents(RenderSurfaceBase* surface, uint32_t flags)
{
    if (!m_Serialize)
        return m_RealDevice->DiscardContents(RealSurfaceOf(surface), flags);
    WriteCommand(kGfxCmd_DiscardContents);
    // The surface and flags travel as one structure, not as separate values like those of the
    // neighbouring commands.
    WriteValue(Stream(), GfxDiscardContentsCommand{surface, flags});
}

void GfxDeviceClient::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    if (!m_Serialize)
        return m_RealDevice->DestroyRenderSurfacePlatform(RealSurfaceOf(surface));
    WriteSurfaceCommand(kGfxCmd_DestroyRenderSurfacePlatform, surface);
    Stream().Submit();
}

// Releases what is behind a record while a client record itself survives, ready to be created
// again or given to DeallocRenderSurface.
void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceBase** surface)
{
    if (surface == nullptr || *surface == nullptr)
        return;
    RenderSurfaceBase* record = *surface;
    GfxClientRenderSurface* client = AsClientSurface(record);
    if (client != nullptr)
        client->statsUsage = 0;
    // Done on the client's record before the branch, so the old load action does not carry over to
    // whatever the record is used for next.
    record->loadAction = kLoadActionDontCare;
    if (!m_Serialize)
    {
        // A surface that is not a client record belongs to the real device, so the caller's own
        // pointer is passed on and the real device decides what is left in it.
        if (client == nullptr)
            return m_RealDevice->DestroyRenderSurface(surface);
        // The real device works on a local pointer, and whatever it leaves there is stored back,
        // so the record does not go on naming a surface that is gone.
        RenderSurfaceBase* real = client->realSurface.load(std::memory_order_acquire);
        m_RealDevice->DestroyRenderSurface(&real);
        client->realSurface.store(real, std::memory_order_release);
        return;
    }
    WriteSurfaceCommand(kGfxCmd_DestroyRenderSurface, record);
    Stream().Submit();
    // A display record is the real device's own and goes with the command; a client record
    // stays the caller's until DeallocRenderSurface.
    if (client == nullptr)
        *surface = nullptr;
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    if (!m_Serialize)
        return m_RealDevice->ResolveColorSurface(RealSurfaceOf(source), RealSurfaceOf(destination));
    // Here the two records are written one after the other, while ResolveDepthIntoTexture writes
    // them as one structure. A change to either must be matched in the worker's read of that
    // command.
    WriteSurfaceCommand(kGfxCmd_ResolveColorSurface, source);
    WriteValue<RenderSurfaceBase*>(Stream(), destination);
    Stream().Submit();
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    if (!m_Serialize)
        return m_RealDevice->ResolveDepthIntoTexture(RealSurfaceOf(source), RealSurfaceOf(destination));
    WriteCommand(kGfxCmd_ResolveDepthIntoTexture);
    WriteValue(Stream(), GfxSurfacePairCommand{source, destination});
    Stream().Submit();
}

void GfxDeviceClient::GenerateMips(RenderSurfaceBase* surface)
{
    if (!m_Serialize)
        return m_RealDevice->GenerateMips(RealSurfaceOf(surface));
    WriteSurfaceCommand(kGfxCmd_GenerateMips, surface);
    Stream().Submit();
}

void GfxDeviceClient::SetFrameTimingParameters(const void* entry)
{
    if (!m_Serialize)
        return m_RealDevice->SetFrameTimingParameters(entry);
    WriteCommand(kGfxCmd_SetFrameTimingParameters);
    // Only the address is sent, so the entry must stay valid until the worker has used it.
    WriteValue<const void*>(Stream(), entry);
}

// ---------------------------------------------------------------- render targets
void GfxDeviceClient::MarkSurfaceUsage(RenderSurfaceBase* surface, uint32_t usage)
{
    // Surfaces that are not client records have no usage mark and are passed over, which lets
    // callers hand in each bound slot without checking it.
    if (GfxClientRenderSurface* record = AsClientSurface(surface))
        record->statsUsage = usage;
}

// Records the new targets for the client's own queries, updates the usage marks of the old ones,
// and then sends the set-up on. The marks must be done first, because they compare the new set-up
// with the bindings about to be overwritten.
void GfxDeviceClient::SetRenderTargetsImpl(const RenderTargetSetup& setup)
{
    const uint32_t count = std::min<uint32_t>(setup.colorCount, kMaxColorRenderTargets);
    if (IsStatsTiming())
    {
        // Only a surface with a mark is changed, so one that was bound but never drawn to stays at
        // zero.
        auto switchedAway = [](RenderSurfaceBase* surface) {
            GfxClientRenderSurface* record = AsClientSurface(surface);
            if (record != nullptr && record->statsUsage != 0)
                record->statsUsage = kSurfaceUsageSwitchedAway;
        };
        // The comparison goes slot by slot. If A and B are bound and the new set-up has just A,
        // slot 0 is unchanged and slot 1 lies past the count, so B is marked. Swapping A and B
        // marks both.
        for (uint32_t i = 0; i < uint32_t(kMaxColorRenderTargets); ++i)
            if (m_BoundColor[i] != nullptr && (i >= count || m_BoundColor[i] != setup.color[i]))
                switchedAway(m_BoundColor[i]);
        if (m_BoundDepth != nullptr && m_BoundDepth != setup.depth)
            switchedAway(m_BoundDepth);
    }
    // Slots past the count are cleared, so a query cannot return a target left over from an
    // earlier, larger set-up.
    for (uint32_t i = 0; i < uint32_t(kMaxColorRenderTargets); ++i)
        m_BoundColor[i] = i < count ? setup.color[i] : nullptr;
    m_BoundDepth = setup.depth;
    m_BoundColorCount = int32_t(count);

    const RenderSurfaceBase* color = m_BoundColor[0];
    // Only colour slot 0 is compared with depth, and a back-buffer colour is exempt. A 1024 by
    // 1024 colour with a 1024 by 512 depth logs the error, but the targets are still bound.
    if (color != nullptr && !color->backBuffer && m_BoundDepth != nullptr && (color->width != m_BoundDepth->width || color->height != m_BoundDepth->height))
        TRELM_ERROR_AT_LINE(2558, 0, "Dimensions of color surface does not match dimensions of depth surface");

    // The links are collected now, on the client, because a record's resolveSurface may change
    // before the worker replays the command.
    RenderSurfaceBase* resolves[kMaxColorRenderTargets + 1];
    CollectResolveSurfaces(setup, resolves);
    if (!m_Serialize)
        return m_RealDevice->SetRenderTargets(ConvertRenderTargetSetupForRealDevice(setup, resolves, *m_RealDevice));
    WriteCommand(kGfxCmd_SetRenderTargetsImpl);
    WriteValue(Stream(), setup);
    // The block always holds kMaxColorRenderTargets + 1 pointers, whatever the colour count, so
    // the worker can read it at a fixed size.
    memcpy(ReserveBlock(Stream(), sizeof(resolves), true), resolves, sizeof(resolves));
    Stream().Submit();
}

// Inside a render pass the current subpass's attachments are bound.
const RenderSubPass* GfxDeviceClient::CurrentSubPass() const
{
    // Null means that no pass is running or that the index is past the last subpass; the queries
    // below then fall back to the targets set by SetRenderTargetsImpl.
    const int current = GetCurrentSubPass();
    return current >= 0 && size_t(current) < GetRenderPass().subpasses.size() ? &GetRenderPass().subpasses[current] : nullptr;
}

RenderSurfaceBase* GfxDeviceClient::GetActiveRenderColorSurface(int index)
{
    // The index selects an entry in the subpass's colour list, and that entry selects the
    // attachment. With colours {2, 0}, index 0 gives attachment 2 and index 1 gives attachment 0.
    // An index outside the list gives null.
    if (const RenderSubPass* subpass = CurrentSubPass())
        return index >= 0 && size_t(index) < subpass->colors.size() ? GetRenderPass().attachments[subpass->colors[index]].surface : nullptr;
    return index >= 0 && index < kMaxColorRenderTargets ? m_BoundColor[index] : nullptr;
}

RenderSurfaceBase* GfxDeviceClient::GetActiveRenderDepthSurface()
{
    // Depth belongs to the pass as a whole, so each subpass gives the same answer, and a
    // depthIndex of -1 means there is none.
    if (CurrentSubPass() != nullptr)
        return GetRenderPass().depthIndex != -1 ? GetRenderPass().attachments[GetRenderPass().depthIndex].surface : nullptr;
    return m_BoundDepth;
}

int GfxDeviceClient::GetActiveRenderTargetCount()
{
    if (const RenderSubPass* subpass = CurrentSubPass())
        return int(subpass->colors.size());
    return m_BoundColorCount;
}

// A dynamically scaled surface answers the size it renders at (the registry's factors).
int GfxDeviceClient::GetActiveRenderTargetWidth()
{
    RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    if (surface == nullptr)
        return 0;
    // A width of zero means the client's record has no size of its own, so the real surface is
    // asked instead. Without a colour target or a real surface the answer is 0.
    if (surface->width != 0)
        return RenderedWidth(*surface);
    const RenderSurfaceBase* real = RealSurfaceOf(surface);
    return real != nullptr ? RenderedWidth(*real) : 0;
}

int GfxDeviceClient::GetActiveRenderTargetHeight()
{
    RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    if (surface == nullptr)
        return 0;
    // Height is tested on its own, so each dimension falls back to the real surface independently
    // of the other.
    if (surface->height != 0)
        return RenderedHeight(*surface);
    const RenderSurfaceBase* real = RealSurfaceOf(surface);
    return real != nullptr ? RenderedHeight(*real) : 0;
}

bool GfxDeviceClient::IsActiveRenderTargetBackBuffer()
{
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr && surface->backBuffer;
}

bool GfxDeviceClient::HasRandomWriteTargets()
{
    return GetGraphicsCaps().hasRandomWrite && m_RandomWriteTargets;
}

// ---------------------------------------------------------------- statistics usage marks
void GfxDeviceClient::ClearActiveSurfaceUsage()
{
    for (RenderSurfaceBase* surface : m_BoundColor)
        MarkSurfaceUsage(surface, 0);
    MarkSurfaceUsage(m_BoundDepth, 0);
}

void GfxDeviceClient::ClearSurfaceUsage(RenderSurfaceBase* surface) { MarkSurfaceUsage(surface, 0); }

// Draws give the bound surfaces the mark that SetRenderTargetsImpl later turns into switched-away.
// Without statistics timing the marks are left alone.
void GfxDeviceClient::BeforeDrawCall()
{
    if (!IsStatsTiming())
        return;
    for (RenderSurfaceBase* surface : m_BoundColor)
        MarkSurfaceUsage(surface, kSurfaceUsagePrepared);
    MarkSurfaceUsage(m_BoundDepth, kSurfaceUsagePrepared);
}

// ---------------------------------------------------------------- back buffer
void GfxDeviceClient::CreateBackBufferProxies()
{
    // Index 0 is the colour record and index 1 the depth record; the other back-buffer functions
    // rely on this order.
    for (int i = 0; i < 2; ++i)
    {
        m_BackBufferProxies[i] = NewClientSurface(i == 0);
        m_BackBufferProxies[i]->backBuffer = true;
    }
    SetBackBufferSurfacePointers(m_BackBufferProxies[0], m_BackBufferProxies[1]);
}

void GfxDeviceClient::DestroyBackBufferProxies()
{
    // The base class must let go of the records before they are freed, or it would hold dangling
    // pointers. Only the records go; the real back buffer is not touched.
    SetBackBufferSurfacePointers(nullptr, nullptr);
    for (GfxClientRenderSurface*& proxy : m_BackBufferProxies)
    {
        FreeClientSurface(proxy);
        proxy = nullptr;
    }
}

void RepointBackBufferProxies(GfxDevice& real, RenderSurfaceBase* colorProxy, RenderSurfaceBase* depthProxy)
{
    // The real device is asked for its current surfaces, so this must run after it has switched to
    // the new ones. The release store publishes them to threads that read through the proxies.
    RenderSurfaceBase* reals[2] = {real.GetBackBufferColorSurface(), real.GetBackBufferDepthSurface()};
    RenderSurfaceBase* proxies[2] = {colorProxy, depthProxy};
    for (int i = 0; i < 2; ++i)
        if (GfxClientRenderSurface* proxy = AsClientSurface(proxies[i]))
            proxy->realSurface.store(reals[i], std::memory_order_release);
}

void GfxDeviceClient::SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetBackBufferSurfaces(RealSurfaceOf(color), RealSurfaceOf(depth));
        RepointBackBufferProxies(*m_RealDevice, m_BackBufferProxies[0], m_BackBufferProxies[1]);
    }
    else
    {
        WriteCommand(kGfxCmd_SetBackBufferSurfaces);
        WriteValue<RenderSurfaceBase*>(Stream(), color);
        WriteValue<RenderSurfaceBase*>(Stream(), depth);
        // The proxies go with the command because the real back buffer changes only at replay, and
        // they cannot be pointed at the new surfaces before that.
        WriteValue<RenderSurfaceBase*>(Stream(), m_BackBufferProxies[0]);
        WriteValue<RenderSurfaceBase*>(Stream(), m_BackBufferProxies[1]);
        Stream().Submit();
    }
    // The proxies describe the new buffers and go on standing for the real back buffer.
    RenderSurfaceBase* sources[2] = {color, depth};
    for (int i = 0; i < 2; ++i)
    {
        // A null source leaves the proxy with the default description, so nothing of the previous
        // buffer remains.
        CopySurfaceDescription(*m_BackBufferProxies[i], sources[i] != nullptr ? *sources[i] : RenderSurfaceBase{});
        // Both flags are set again after the copy, because the source may describe an ordinary
        // surface and the proxy must still answer as a back buffer.
        m_BackBufferProxies[i]->colorSurface = i == 0;
        m_BackBufferProxies[i]->backBuffer = true;
    }
}
// ---------------------------------------------------------------- render passes
// Without native passes the client runs the emulation itself: its render-target set-ups, clears
// and resolves write their own commands. With them, the pass travels whole and the real device's
// checked entries run it on the worker.
void GfxDeviceClient::BeginRenderPass(const RenderPassSetup& setup)
{
    if (!GetGraphicsCaps().hasNativeRenderPass)
        return GfxDevice::BeginRenderPass(setup);
    if (!m_Serialize)
    {
        // The conversion overwrites the surface pointers, so it works on a copy and the engine's
        // set-up keeps its client records.
        RenderPassSetup real = setup;
        dynamic_array<RenderSurfaceBase*> resolves(kMemTempAlloc);
        for (const RenderPassAttachment& attachment : setup.attachments)
            resolves.push_back(ResolveOf(attachment.surface));
        ConvertRenderPassSetupForRealDevice(real, resolves.data());
        return m_RealDevice->BeginRenderPassChecked(real);
    }
    WriteCommand(kGfxCmd_BeginRenderPass);
    // The pass is flattened into counts followed by data: the subpasses, then the attachments with
    // their resolve links, then the depth index. One subpass with no inputs and the colour list
    // {0} gives the values 1, 0, 1, 0 and then its flags byte.
    WriteValue<uint64_t>(Stream(), setup.subpasses.size());
    for (const RenderSubPass& subpass : setup.subpasses)
    {
        for (const dynamic_array<int32_t>* list : {&subpass.inputs, &subpass.colors})
        {
            // The length is written even when it is zero, so that the reader knows to skip the
            // data; inputs always come before colours.
            WriteValue<uint64_t>(Stream(), list->size());
            if (!list->empty())
                memcpy(ReserveBlock(Stream(), list->size() * sizeof(int32_t), false), list->data(), list->size() * sizeof(int32_t));
        }
        *static_cast<uint8_t*>(ReserveBlock(Stream(), 1, false)) = subpass.flags;
    }
    WriteValue<uint64_t>(Stream(), setup.attachments.size());
    if (!setup.attachments.empty())
    {
        // The attachments still name client records here. Their real surfaces are looked up at
        // replay, when the allocations queued earlier have been carried out.
        memcpy(ReserveBlock(Stream(), setup.attachments.size() * sizeof(RenderPassAttachment), true), setup.attachments.data(), setup.attachments.size() * sizeof(RenderPassAttachment));
        RenderSurfaceBase** resolves = static_cast<RenderSurfaceBase**>(ReserveBlock(Stream(), setup.attachments.size() * sizeof(RenderSurfaceBase*), true));
        // The links run parallel to the attachments, as ConvertRenderPassSetupForRealDevice
        // expects, and must be filled in before the Submit below.
        for (size_t i = 0; i < setup.attachments.size(); ++i)
            resolves[i] = ResolveOf(setup.attachments[i].surface);
    }
    WriteValue<int32_t>(Stream(), setup.depthIndex);
    Stream().Submit();
}

void GfxDeviceClient::NextSubPass()
{
    // All three pass functions test the same capability, so a pass that began in the emulation
    // also advances and ends there.
    if (!GetGraphicsCaps().hasNativeRenderPass)
        return GfxDevice::NextSubPass();
    if (!m_Serialize)
        return m_RealDevice->NextSubPassChecked();
    WriteCommand(kGfxCmd_NextSubPass);
    Stream().Submit();
}

void GfxDeviceClient::EndRenderPass()
{
    if (!GetGraphicsCaps().hasNativeRenderPass)
        return GfxDevice::EndRenderPass();
    if (!m_Serialize)
        return m_RealDevice->EndRenderPassChecked();
    WriteCommand(kGfxCmd_EndRenderPass);
    Stream().Submit();
}

// ---------------------------------------------------------------- wrappers
// A client record standing for a real record another part of the engine made; no command.
RenderSurfaceBase* GfxDeviceClient::CreateSurfaceWrapper()
{
    // The record starts as a depth record with no real surface; InitSurfaceWrapper supplies both
    // the true kind and the surface.
    GfxClientRenderSurface* record = NewClientSurface(false);
    record->samples = 1;
    record->dimension = 2;
    return record;
}

void GfxDeviceClient::InitSurfaceWrapper(RenderSurfaceBase*& wrapper, RenderSurfaceBase* real, int value)
{
    GfxClientRenderSurface* record = AsClientSurface(wrapper);
    // If the wrapper is not a client record or there is no real surface, the wrapper is left
    // exactly as it was.
    if (record == nullptr || real == nullptr)
        return;
    CopySurfaceDescription(*record, *real);
    record->colorSurface = real->colorSurface;
    // The wrapper only refers to the real surface and does not take ownership of it.
    record->realSurface.store(real, std::memory_order_release);
    record->value = value;
    record->statsUsage = 0;
}

void GfxDeviceClient::ReleaseSurfaceWrapper(RenderSurfaceBase*& wrapper)
{
    // Only the record is freed, at once and without a command, so nothing still queued may refer
    // to it. The real surface stays with whoever made it.
    if (GfxClientRenderSurface* record = AsClientSurface(wrapper))
        FreeClientSurface(record);
    // The caller's pointer is cleared even if it was not a client record.
    wrapper = nullptr;
}
