/*
 * Interns vertex layouts and turns them into the device's vertex declarations for the channels a
 * shader requires. The manager returns one shared format per distinct layout; GetVertexDeclaration
 * then sorts the required channels into a slot and builds that slot's declaration on first use. A
 * channel the layout lacks borrows a lower texture coordinate or points at a default stream
 * numbered after the real ones, in which case the caller also has to append the matching default
 * buffer to its stream list. Static records sit in a process-wide pointer table, gain their format
 * at graphics start and lose it at shut-down, when the cached declarations are dropped too.
 */
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelsInfo.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <cstring>
#include <map>

#define TRELM_LOG_SOURCE "Runtime/Graphics/Mesh/MeshVertexFormat"

namespace MeshVertexFormatDetail
{
    constexpr uint32_t Bit(int channel) { return 1u << channel; }
    constexpr uint32_t kNormalTangentColor = Bit(kShaderChannelNormal) | Bit(kShaderChannelTangent) | Bit(kShaderChannelColor);
    // Kept apart from the other groups because a slot records whether skinning is required, not
    // whether it is missing.
    constexpr uint32_t kSkin = Bit(kShaderChannelBlendWeights) | Bit(kShaderChannelBlendIndices);
    constexpr uint32_t kTexCoords01 = Bit(kShaderChannelTexCoord0) | Bit(kShaderChannelTexCoord1);
    constexpr uint32_t kTexCoords23 = Bit(kShaderChannelTexCoord2) | Bit(kShaderChannelTexCoord3);
    constexpr uint32_t kTexCoords47 = 0xFu << kShaderChannelTexCoord4;

    // Offsets of the channels in default stream kind 0 (20 bytes a vertex).
    uint8_t DefaultStreamOffset(int channel)
    {
        // Each channel reads four bytes, so the last offset, 16, ends exactly at 20. Weights and
        // indices share those final bytes, as positions and texture coordinates share the first
        // four.
        switch (channel)
        {
            case kShaderChannelColor: return 4;
            case kShaderChannelNormal: return 8;
            case kShaderChannelTangent: return 12;
            case kShaderChannelBlendWeights:
            case kShaderChannelBlendIndices: return 16;
            default: return 0; // positions and texture coordinates
        }
    }

    ChannelInfo DefaultStreamChannel(int channel, int stream)
    {
        ChannelInfo info;
        info.stream = uint8_t(stream);
        info.offset = DefaultStreamOffset(channel);
        // Blend indices are read as whole numbers; the other channels are scaled to the range 0 to
        // 1.
        info.format = channel == kShaderChannelBlendIndices ? uint8_t(kVertexFormatUInt8) : uint8_t(kVertexFormatUNorm8);
        info.dimension = 4;
        return info;
    }

    VertexChannelsInfo ToChannelsInfo(const ChannelInfo* channels)
    {
        // The assertion compares sizes only; the copy also relies on both structs keeping their
        // fields in the same order. The pointer has to reach a full channel array, since as many
        // entries are copied as info.channels holds.
        static_assert(sizeof(ChannelInfo) == sizeof(VertexChannelDesc), "one channel descriptor on both sides");
        VertexChannelsInfo info;
        std::memcpy(info.channels, channels, sizeof(info.channels));
        return info;
    }

    // Gives the highest stream number plus one, not the number of streams in use: valid channels
    // in streams 0 and 2 give 3. The result is therefore the first stream number free after them.
    int HighestStream(const ChannelInfo* channels, uint32_t mask)
    {
        int count = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
            if ((mask & Bit(c)) != 0 && channels[c].IsValid() && channels[c].stream + 1 > count)
                count = channels[c].stream + 1;
        return count;
    }

    uint32_t MaskOf(const ChannelInfo* channels)
    {
        uint32_t mask = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
            if (channels[c].IsValid())
                mask |= Bit(c);
        return mask;
    }
}

// ---------------------------------------------------------------- formats

MeshVertexFormat::MeshVertexFormat(const ChannelInfo* channels)
{
    // The layout is copied, so the caller's array may go away afterwards. The mask has to be
    // computed before the stream count, which is taken over it.
    std::memcpy(m_Channels, channels, sizeof(m_Channels));
    std::memset(m_Declarations, 0, sizeof(m_Declarations));
    m_ChannelMask = MeshVertexFormatDetail::MaskOf(m_Channels);
    m_StreamCount = uint8_t(MeshVertexFormatDetail::HighestStream(m_Channels, m_ChannelMask));
}

void MeshVertexFormat::ClearDeclarations()
{
    // Only the pointers are dropped; the declarations themselves are not released here.
    std::memset(m_Declarations, 0, sizeof(m_Declarations));
}

int MeshVertexFormat::GetStreamCount(uint32_t mask) const
{
    return MeshVertexFormatDetail::HighestStream(m_Channels, mask);
}

// Reduces a required mask to one of the 16 cache slots. The highest missing group of texture
// coordinates decides bits 1-2, because GetSlotChannelMask adds the lower groups along with it.
// With colour and texture coordinate 5 missing and no skinning required, the slot is 1 + 6 = 7.
int MeshVertexFormat::GetDeclarationSlot(uint32_t required, uint32_t available)
{
    using namespace MeshVertexFormatDetail;
    const uint32_t missing = required & ~available;
    int slot = (missing & kNormalTangentColor) != 0 ? 1 : 0;
    if ((missing & kTexCoords47) != 0)
        slot |= 3 << 1;
    else if ((missing & kTexCoords23) != 0)
        slot |= 2 << 1;
    else if ((missing & kTexCoords01) != 0)
        slot |= 1 << 1;
    // Tests required rather than missing, so a layout with skin data gets separate slots for draws
    // that use it and draws that do not.
    if ((required & kSkin) != 0)
        slot |= 8;
    return slot;
}

// Expands a slot to whole channel groups instead of the exact channels requested, so that
// different requests landing in one slot can share its declaration. Slot 7 adds normal, tangent,
// colour and all texture coordinates to what is available, and removes skinning.
uint32_t MeshVertexFormat::GetSlotChannelMask(int slot, uint32_t available)
{
    using namespace MeshVertexFormatDetail;
    uint32_t mask = available;
    if ((slot & 1) != 0)
        mask |= kNormalTangentColor;
    const uint32_t groups[4] = { 0, kTexCoords01, kTexCoords01 | kTexCoords23, kShaderChannelsTexCoords };
    mask |= groups[(slot >> 1) & 3];
    if ((slot & 8) != 0)
        mask |= kSkin;
    else
        mask &= ~kSkin;
    return mask;
}

VertexDeclaration* MeshVertexFormat::GetVertexDeclaration(GfxDevice& device, uint32_t required, const MeshVertexFormat* extra)
{
    // The slots describe this format alone, while a joined declaration depends on both formats, so
    // it bypasses them.
    if (extra != nullptr)
        return CreateDeclaration(device, required, extra);
    const int slot = GetDeclarationSlot(required, m_ChannelMask);
    // The slot does not record which device made its declaration, so ClearDeclarations has to run
    // before another device is used. A null result is not remembered: the next call tries again.
    if (m_Declarations[slot] == nullptr)
        m_Declarations[slot] = CreateDeclaration(device, GetSlotChannelMask(slot, m_ChannelMask), nullptr);
    return m_Declarations[slot];
}

VertexDeclaration* MeshVertexFormat::CreateDeclaration(GfxDevice& device, uint32_t mask, const MeshVertexFormat* extra) const
{
    using namespace MeshVertexFormatDetail;
    ChannelInfo channels[kShaderChannelCount] = {};
    // The extra streams start after those this format uses for the channels in mask, while the
    // default stream comes after the full stream counts of both formats. A base using streams 0
    // and 1, joined by an extra format that reaches stream 3, gives a shift of 2 and default
    // stream 2 + 4 = 6.
    const int extraShift = extra != nullptr ? GetStreamCount(mask) : 0;
    const int defaultStream = m_StreamCount + (extra != nullptr ? extra->m_StreamCount : 0);
    const ChannelInfo* lastTexCoord = nullptr;
    // Ends after the highest bit of mask; the entries beyond it stay zeroed, which leaves those
    // channels absent.
    for (int c = 0; c < kShaderChannelCount && Bit(c) <= mask; ++c)
    {
        ChannelInfo entry = m_Channels[c];
        // Only four streams exist: an extra channel pushed past them is dropped.
        if (extra != nullptr && extra->m_Channels[c].IsValid() && extra->m_Channels[c].stream + extraShift < kMaxVertexStreams)
        {
            // The extra format's channel replaces this format's own when both have it.
            entry = extra->m_Channels[c];
            entry.stream = uint8_t(entry.stream + extraShift);
        }
        const bool isTexCoord = c >= kShaderChannelTexCoord0 && c <= kShaderChannelTexCoord7;
        // Skipping here, before lastTexCoord can be set, keeps a texture coordinate outside mask
        // from being lent to a later one.
        if ((mask & Bit(c)) == 0)
            continue;
        // Channels are visited in ascending order, so a missing texture coordinate copies the
        // nearest lower one present, stream included. With 0 and 2 present, 1 reads 0 and 3 reads
        // 2.
        if (entry.IsValid())
        {
            channels[c] = entry;
            if (isTexCoord)
                lastTexCoord = &channels[c];
        }
        else if (isTexCoord && lastTexCoord != nullptr)
            channels[c] = *lastTexCoord;
        else
            channels[c] = DefaultStreamChannel(c, defaultStream);
    }
    return device.GetVertexDeclarationCached(ToChannelsInfo(channels), 0);
}

// ---------------------------------------------------------------- manager

struct MeshVertexFormatManager::Formats
{
    // The allocator's value type has to be the map's own pair type, whose key is const.
    typedef std::pair<const VertexChannelsInfo, MeshVertexFormat*> Entry;
    std::map<VertexChannelsInfo, MeshVertexFormat*, std::less<VertexChannelsInfo>, stl_allocator<Entry, kMemGeometryId>> map;
};

MeshVertexFormatManager::MeshVertexFormatManager() : m_Formats(TRELM_NEW(Formats, kMemGeometry)()) {}

MeshVertexFormatManager::~MeshVertexFormatManager()
{
    // The map holds plain pointers, so the formats are deleted one by one before the map that
    // lists them.
    for (auto& entry : m_Formats->map)
        TRELM_DELETE(entry.second, kMemGeometry);
    TRELM_DELETE(m_Formats, kMemGeometry);
}

MeshVertexFormat* MeshVertexFormatManager::GetVertexFormat(const ChannelInfo* channels)
{
    // The key is the complete layout: the same channels at different offsets make a separate
    // format.
    const VertexChannelsInfo key = MeshVertexFormatDetail::ToChannelsInfo(channels);
    auto found = m_Formats->map.find(key);
    if (found != m_Formats->map.end())
        return found->second;
    MeshVertexFormat* format = TRELM_NEW(MeshVertexFormat, kMemGeometry)(channels);
    m_Formats->map.emplace(key, format);
    return format;
}

void MeshVertexFormatManager::ClearDeclarations()
{
    for (auto& entry : m_Formats->map)
        entry.second->ClearDeclarations();
}

size_t MeshVertexFormatManager::GetFormatCount() const
{
    return m_Formats->map.size();
}

namespace MeshVertexFormatDetail
{
    RuntimeStatic<MeshVertexFormatManager> s_Manager(kMemManager, "Managers", "MeshVertexFormatManager");
}

MeshVertexFormatManager& GetMeshVertexFormatManager()
{
    return *MeshVertexFormatDetail::s_Manager.Get();
}

// ---------------------------------------------------------------- default streams

bool NeedsDefaultVertexStream(uint32_t required, uint32_t available)
{
    const uint32_t missing = required & ~available;
    if ((missing & ~kShaderChannelsTexCoords) != 0)
        return true;
    const uint32_t missingTexCoords = missing & kShaderChannelsTexCoords;
    if (missingTexCoords == 0 || (available & (1u << kShaderChannelTexCoord0)) != 0)
        return false;
    const uint32_t availableTexCoords = available & kShaderChannelsTexCoords;
    // Nothing can stand in when no texture coordinate is available. Returning here also keeps zero
    // away from __builtin_ctz, whose result for zero is undefined.
    if (availableTexCoords == 0)
        return true;
    // Comparing the lowest bits is enough, since a missing coordinate can borrow only from below.
    // Requiring 1 with only 2 available needs the default stream; requiring 3 with only 2
    // available does not.
    return __builtin_ctz(missingTexCoords) < __builtin_ctz(availableTexCoords);
}

uint32_t GetMissingDefaultChannels(uint32_t required, uint32_t available)
{
    const uint32_t missing = required & ~available;
    uint32_t result = missing & MeshVertexFormatDetail::kNormalTangentColor;
    // Only texture coordinate 0 keeps this bit clear, a stricter test than in
    // NeedsDefaultVertexStream: with 3 required and only 1 available the bit is set, although that
    // function returns false.
    if ((missing & kShaderChannelsTexCoords) != 0 && (available & (1u << kShaderChannelTexCoord0)) == 0)
        result |= 1u << 4;
    return result;
}

bool VertexStreamList::Add(const VertexStreamSource& stream)
{
    // Only count is checked, so the caller's array needs room for kCapacity entries.
    if (count >= kCapacity || stream.buffer == nullptr)
        return false;
    streams[count++] = stream;
    return true;
}

namespace MeshVertexFormatDetail
{
    bool AddDefaultStream(GfxDevice& device, VertexStreamList& streams, int kind, int vertexCount)
    {
        int stride = 0;
        VertexStreamSource source;
        // The device reports the stride through the pointer. A null buffer is refused by Add,
        // which becomes the false result.
        source.buffer = device.GetDynamicBuffer(kind, vertexCount, &stride);
        source.stride = uint32_t(stride);
        return streams.Add(source);
    }
}

bool AddDefaultVertexStream(GfxDevice& device, VertexStreamList& streams, int vertexCount, uint32_t required, uint32_t available)
{
    if (!NeedsDefaultVertexStream(required, available))
        return true;
    return MeshVertexFormatDetail::AddDefaultStream(device, streams, 0, vertexCount);
}

bool AddDefaultVertexStreams(GfxDevice& device, VertexStreamList& streams, int vertexCount, uint32_t required, uint32_t available, bool floatNormals)
{
    using namespace MeshVertexFormatDetail;
    // No texture coordinate stands in for another here, unlike in AddDefaultVertexStream, so one
    // that is missing calls for kind 0 even when a lower one is available.
    const uint32_t missing = required & ~available;
    const uint32_t floatChannels = floatNormals ? (Bit(kShaderChannelNormal) | Bit(kShaderChannelTangent)) : 0;
    bool ok = true;
    // The call stands before ok in both expressions, so a failure of kind 1 does not keep kind 0
    // from being added. Kind 1 goes first, the order in which BuildVertexDeclarationWithDefaults
    // numbers the streams when a normal or tangent is the first missing channel.
    if ((missing & floatChannels) != 0)
        ok = AddDefaultStream(device, streams, 1, vertexCount) && ok;
    if ((missing & ~floatChannels) != 0)
        ok = AddDefaultStream(device, streams, 0, vertexCount) && ok;
    return ok;
}

VertexDeclaration* BuildVertexDeclarationWithDefaults(const ChannelInfo* channels, GfxDevice& device, uint32_t required, int firstFreeStream, bool floatNormals)
{
    using namespace MeshVertexFormatDetail;
    ChannelInfo layout[kShaderChannelCount] = {};
    // The stream number of each default kind, or -1 until a channel needs it, so an unused kind
    // takes no number.
    int kindStreams[2] = { -1, -1 };
    int nextStream = firstFreeStream;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((required & Bit(c)) == 0)
            continue;
        if (channels[c].IsValid())
        {
            layout[c] = channels[c];
            continue;
        }
        const int kind = floatNormals && (c == kShaderChannelNormal || c == kShaderChannelTangent) ? 1 : 0;
        if (kindStreams[kind] < 0)
            kindStreams[kind] = nextStream++;
        if (kind == 0)
            layout[c] = DefaultStreamChannel(c, kindStreams[kind]);
        else
        {
            layout[c].stream = uint8_t(kindStreams[kind]);
            // A vertex of kind 1 is three floats of normal, 12 bytes, followed by four floats of
            // tangent, 28 bytes in total.
            layout[c].offset = c == kShaderChannelNormal ? 0 : 12;
            layout[c].format = kVertexFormatFloat;
            layout[c].dimension = c == kShaderChannelNormal ? 3 : 4;
        }
    }
    return device.GetVertexDeclarationCached(ToChannelsInfo(layout), 2);
}

// ---------------------------------------------------------------- static formats

namespace MeshVertexFormatDetail
{
    StaticVertexFormat* s_StaticFormats[kMaxStaticVertexFormats] = {};
    int s_StaticFormatCount = 0;

    bool AddStaticFormat(StaticVertexFormat& record)
    {
        TRELM_ERROR_FAIL_COND_V(s_StaticFormatCount >= kMaxStaticVertexFormats, false, "Too many static vertex formats: %d are registered, the table holds %d; this one stays unresolved", s_StaticFormatCount + 1,
                                kMaxStaticVertexFormats);
        // The table keeps the address, so the record has to stay alive and in place while it is
        // registered. Registering one record twice takes two entries.
        s_StaticFormats[s_StaticFormatCount++] = &record;
        return true;
    }
}

bool RegisterStaticVertexFormat(StaticVertexFormat& record, uint32_t channelMask)
{
    record.explicitLayout = 0;
    record.channelMask = channelMask;
    record.format = nullptr;
    // The layout is not built yet; ResolveStaticVertexFormat derives it from the mask.
    std::memset(record.channels, 0, sizeof(record.channels));
    return MeshVertexFormatDetail::AddStaticFormat(record);
}

bool RegisterStaticVertexFormat(StaticVertexFormat& record, const ChannelInfo* channels)
{
    record.explicitLayout = 1;
    record.channelMask = MeshVertexFormatDetail::MaskOf(channels);
    record.format = nullptr;
    std::memcpy(record.channels, channels, sizeof(record.channels));
    return MeshVertexFormatDetail::AddStaticFormat(record);
}

void ResolveStaticVertexFormat(StaticVertexFormat& record)
{
    ChannelInfo channels[kShaderChannelCount] = {};
    if (record.explicitLayout != 0)
        std::memcpy(channels, record.channels, sizeof(channels));
    else
        BuildChannelLayout(channels, record.channelMask, 0);
    // Records with equal layouts receive the same pointer, whether they were given by mask or
    // explicitly, and resolving a record again finds the same format.
    record.format = GetMeshVertexFormatManager().GetVertexFormat(channels);
}

void ResolveStaticVertexFormats()
{
    using namespace MeshVertexFormatDetail;
    for (int i = 0; i < s_StaticFormatCount; ++i)
        ResolveStaticVertexFormat(*s_StaticFormats[i]);
}

void ClearStaticVertexFormats()
{
    using namespace MeshVertexFormatDetail;
    // A record resolved directly but never registered is not reached and keeps its pointer, which
    // still refers to a live format. The manager is touched below only if it exists, so shut-down
    // does not create one.
    for (int i = 0; i < s_StaticFormatCount; ++i)
        s_StaticFormats[i]->format = nullptr;
    // The formats outlive the device; their declarations do not.
    if (s_Manager.IsCreated())
        s_Manager->ClearDeclarations();
}

void UnregisterAllStaticVertexFormats()
{
    // Only the count is reset. Old entries lie past it and are ignored, and the records keep
    // whatever format pointer they had.
    MeshVertexFormatDetail::s_StaticFormatCount = 0;
}
