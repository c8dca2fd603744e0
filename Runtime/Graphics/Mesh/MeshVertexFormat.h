#pragma once
// Every distinct vertex layout drawn is interned once as a MeshVertexFormat, owned by the
// process-wide MeshVertexFormatManager; at draw time a format hands out the device's vertex
// declaration for the channels a shader asks for, feeding channels the layout lacks from the
// device's default streams. Main thread (the thread that prepares draws); no lock.

#include "Runtime/Graphics/Mesh/VertexFormat.h"

#include <cstddef>
#include <cstdint>

class GfxDevice;
class VertexDeclaration;
struct VertexStreamSource;

// The declaration slots: bit 0 a normal, tangent or colour is missing; bits 1-2 the group of
// missing texture coordinates (1: among 0-1, 2: among 2-3, 3: among 4-7); bit 3 skinning.
constexpr int kVertexDeclarationSlotCount = 16;

class MeshVertexFormat
{
public:
    explicit MeshVertexFormat(const ChannelInfo* channels);

    // The declaration for the required channels, cached per slot; with an extra format its
    // channels join in the streams after this format's (not cached).
    VertexDeclaration* GetVertexDeclaration(GfxDevice& device, uint32_t requiredChannels, const MeshVertexFormat* extra = nullptr);
    // Highest stream index + 1 among this format's channels in mask; 0 when none.
    int GetStreamCount(uint32_t mask) const;

    const ChannelInfo* GetChannels() const { return m_Channels; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    int GetStreamCount() const { return m_StreamCount; }
    // Forgets the cached declarations: the device that made them is going.
    void ClearDeclarations();

    static int GetDeclarationSlot(uint32_t requiredChannels, uint32_t availableChannels);
    // The channels a slot's declaration holds.
    static uint32_t GetSlotChannelMask(int slot, uint32_t availableChannels);

private:
    VertexDeclaration* CreateDeclaration(GfxDevice& device, uint32_t mask, const MeshVertexFormat* extra) const;

    ChannelInfo m_Channels[kShaderChannelCount];
    VertexDeclaration* m_Declarations[kVertexDeclarationSlotCount];
    uint32_t m_ChannelMask;
    uint8_t m_StreamCount;
};

class MeshVertexFormatManager
{
public:
    // Finds or adds the format of the layout; the pointer stays valid until shut-down.
    MeshVertexFormat* GetVertexFormat(const ChannelInfo* channels);
    size_t GetFormatCount() const;
    // Every format's cached declarations (graphics shut-down, before the device goes).
    void ClearDeclarations();

    MeshVertexFormatManager();
    ~MeshVertexFormatManager();
    MeshVertexFormatManager(const MeshVertexFormatManager&) = delete;
    MeshVertexFormatManager& operator=(const MeshVertexFormatManager&) = delete;

private:
    struct Formats;
    Formats* m_Formats;
};

// Created on first use ("Managers" / "MeshVertexFormatManager"), destroyed at shut-down.
MeshVertexFormatManager& GetMeshVertexFormatManager();

// ---------------------------------------------------------------- default streams

// Channels of required that available lacks force a default stream: any but texture
// coordinates, or a texture coordinate with no lower one available to stand in.
bool NeedsDefaultVertexStream(uint32_t required, uint32_t available);
// The missing normal, tangent and colour bits, plus bit 4 when a texture coordinate is
// missing and texture coordinate 0 is not available.
uint32_t GetMissingDefaultChannels(uint32_t required, uint32_t available);

// A draw's stream list (up to the four of a layout plus the two default kinds).
struct VertexStreamList
{
    static constexpr int kCapacity = 6;
    VertexStreamSource* streams;
    int count;
    // False when full or without a buffer (nothing is added).
    bool Add(const VertexStreamSource& stream);
};
// Appends the device's default stream kind 0 for vertexCount vertices when needed; false when
// it was needed and the device has none.
bool AddDefaultVertexStream(GfxDevice& device, VertexStreamList& streams, int vertexCount, uint32_t required, uint32_t available);
// One stream per default kind the missing channels use (kind 1 for normals and tangents with
// floatNormals, kind 0 otherwise), each once.
bool AddDefaultVertexStreams(GfxDevice& device, VertexStreamList& streams, int vertexCount, uint32_t required, uint32_t available, bool floatNormals);
// The declaration, from the device's cache 2, of a layout whose missing required channels come
// from default streams numbered from firstFreeStream.
VertexDeclaration* BuildVertexDeclarationWithDefaults(const ChannelInfo* channels, GfxDevice& device, uint32_t required, int firstFreeStream, bool floatNormals);

// ---------------------------------------------------------------- static formats

// A fixed layout a subsystem keeps in static storage, resolved when graphics start.
struct StaticVertexFormat
{
    uint8_t explicitLayout = 0;
    uint32_t channelMask = 0;
    MeshVertexFormat* format = nullptr;
    ChannelInfo channels[kShaderChannelCount] = {};
};
constexpr int kMaxStaticVertexFormats = 20;

// The layout of the mask's channels with the default formats in one stream. False, with an
// error naming the count, when the table of 20 is full.
bool RegisterStaticVertexFormat(StaticVertexFormat& record, uint32_t channelMask);
bool RegisterStaticVertexFormat(StaticVertexFormat& record, const ChannelInfo* channels);
// Graphics start-up: every record's format. Graphics shut-down: every format back to null, and
// the formats' declarations forgotten (a later device makes its own).
void ResolveStaticVertexFormats();
// One record's format, for a user that draws before (or without) the start-up's resolution.
void ResolveStaticVertexFormat(StaticVertexFormat& record);
void ClearStaticVertexFormats();
// Forgets every registration (tests).
void UnregisterAllStaticVertexFormats();
