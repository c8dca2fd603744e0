/*
 * Builds small GI data files in memory and writes them to disk under names derived from a hash.
 * Most builders fill a kit structure, run the kit's own writer into a memory stream and return a
 * copy of the bytes; the chart mask and the positions are laid out by hand. WriteSystemFiles and
 * WriteProbeSetFiles combine the builders into matching sets. The sizes have to agree across them:
 * two points and a 4 × 2 output for a system, one probe for a probe set.
 */
#include "Runtime/GI/GIFilesTestSupport.h"

#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/GeoRGBXTexture.h"
#include "Platform/Enlighten/KitData.h"

#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace GIFilesTest
{
    namespace
    {
        // Copies the bytes out, because the stream and its buffer end with the calling function.
        std::vector<uint8_t> Bytes(const Geo::MemoryStream& stream) { return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize()); }
        // The id stored inside a file comes from the same hash that names the file, so the two
        // agree when both are given one hash.
        Geo::GeoGuid Guid(const Hash128& hash) { return Geo::GeoGuid::Make(hash.first, hash.second); }
    }

    // Bytes 2 to 15 are fixed at 0x12 to 0x1f, so two hashes differ exactly when one of the two
    // arguments does.
    Hash128 MakeHash(uint8_t firstByte, uint8_t secondByte)
    {
        uint8_t bytes[16];
        for (int i = 0; i < 16; ++i)
            bytes[i] = uint8_t(0x10 + i);
        bytes[0] = firstByte;
        bytes[1] = secondByte;
        Hash128 hash;
        memcpy(&hash, bytes, 16);
        return hash;
    }

    std::string Hex(const Hash128& hash) { return hash.ToString().c_str(); }

    std::vector<uint8_t> InputWorkspaceFile(const Hash128& hash)
    {
        Enlighten::InputWorkspace workspace = {};
        workspace.m_SystemId = Guid(hash);
        // Two points one unit apart on y, with opposite directions. Their number must equal
        // m_PointCount in SystemCoreFile.
        const Enlighten::InputPoint points[2] = {{{0, 0, 0}, {0, 1, 0}, 1, 0}, {{0, 1, 0}, {0, -1, 0}, 1, 1}};
        Enlighten::SetBlockData(workspace.m_Points, points, sizeof(points));
        Geo::MemoryStream out;
        Enlighten::WriteInputWorkspace(out, workspace);
        // Freed after the writer has read the block; the returned bytes come from the stream.
        Enlighten::FreeBlock(workspace.m_Points);
        return Bytes(out);
    }

    std::vector<uint8_t> VisibilityFile()
    {
        struct
        {
            Enlighten::VisibilityHeader header;
            // Running offsets into pairs, one more than there are points: point 0 has the pair
            // from 0 up to 1, point 1 the pair from 1 up to 2. Each pair names the other point,
            // with 0.2.
            uint32_t offsets[3];
            Enlighten::FormFactorPair pairs[2];
        } data = {{0, 2, 2, 0}, {0, 1, 2}, {{1, 0.2f}, {0, 0.2f}}};
        // Covers the header, offsets and pairs together. The writer receives just a pointer, so
        // the size has to be in the header before the call.
        data.header.byteSize = sizeof(data);
        Geo::MemoryStream out;
        Enlighten::WriteVisibilityData(out, &data);
        return Bytes(out);
    }

    std::vector<uint8_t> SystemCoreFile(const Hash128& hash, uint32_t version)
    {
        Enlighten::RadSystemCore core = {};
        core.m_SystemId = Guid(hash);
        core.m_OutputWidth = 4;
        core.m_OutputHeight = 2;
        core.m_PointCount = 2;
        // One entry for each texel of the 4 × 2 output; a change to the output size must change
        // this count too.
        Enlighten::TexelWeights texels[8];
        for (int i = 0; i < 8; ++i)
            texels[i] = Enlighten::TexelWeights {{i % 2, -1, -1, -1}, {1, 0, 0, 0}};
        Enlighten::SetBlockData(core.m_TexelWeights, texels, sizeof(texels));
        const uint32_t unused[2] = {7, 7};
        const uint32_t albedoTexels[2] = {0, 1};
        Enlighten::SetBlockData(core.m_Unused8, unused, sizeof(unused));
        Enlighten::SetBlockData(core.m_AlbedoTexels, albedoTexels, sizeof(albedoTexels));
        Enlighten::SetBlockData(core.m_Unused1, unused, sizeof(unused));
        Geo::MemoryStream out;
        Enlighten::WriteRadSystemCore(out, core);
        for (Enlighten::DataBlock* block : {&core.m_TexelWeights, &core.m_Unused8, &core.m_AlbedoTexels, &core.m_Unused1})
            Enlighten::FreeBlock(*block);
        std::vector<uint8_t> bytes = Bytes(out);
        // Replaces bytes 4 to 7 of the finished file, so a test can ask for a version other than
        // the one the writer stores.
        memcpy(bytes.data() + 4, &version, 4);
        return bytes;
    }

    std::vector<uint8_t> RGBXFile()
    {
        Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
        texture->SetSize(4, 2);
        Geo::MemoryStream out;
        texture->Write(out);
        // The stream already holds the written bytes, so the texture can go before they are
        // copied.
        texture->Release();
        return Bytes(out);
    }

    std::vector<uint8_t> ChartMaskFile(int32_t width, int32_t height, size_t idsWritten)
    {
        // An 8-byte header, then 4 bytes for each id, all filled with 1 so that an id reads as
        // 0x01010101. The id count is independent of width × height, which lets a test make a file
        // too short or too long for its header. For (4, 2, 8) the file has 40 bytes.
        std::vector<uint8_t> bytes(8 + idsWritten * 4, 1);
        memcpy(bytes.data(), &width, 4);
        memcpy(bytes.data() + 4, &height, 4);
        return bytes;
    }

    std::vector<uint8_t> MaterialDataFile(const Hash128& hash)
    {
        Enlighten::ClusterAlbedoWorkspaceMaterialData materials = {};
        materials.m_SystemId = Guid(hash);
        // Both points use index 0, the single key below.
        const uint32_t ids[2] = {0, 0};
        Enlighten::SetBlockData(materials.m_PointMaterials, ids, sizeof(ids));
        const Enlighten::MaterialKey key = {Geo::GeoGuid::Make(1, 1), Geo::GeoGuid::Make(2, 2), Geo::GeoGuid::Make(3, 3)};
        Enlighten::SetBlockData(materials.m_MaterialKeys, &key, sizeof(key));
        Geo::MemoryStream out;
        Enlighten::WriteClusterAlbedoWorkspaceMaterialData(out, materials);
        Enlighten::FreeBlock(materials.m_PointMaterials);
        Enlighten::FreeBlock(materials.m_MaterialKeys);
        return Bytes(out);
    }

    std::vector<uint8_t> ProbeSetCoreFile(const Hash128& hash)
    {
        Enlighten::RadProbeSetCore core = {};
        core.m_ProbeSetId = Guid(hash);
        core.m_ProbeCount = 1;
        const uint32_t offsets[4] = {0, 0, 0, 0};
        Enlighten::SetBlockData(core.m_Entries, offsets, sizeof(offsets));
        Geo::MemoryStream out;
        Enlighten::WriteRadProbeSetCore(out, core);
        Enlighten::FreeBlock(core.m_Entries);
        return Bytes(out);
    }

    std::vector<uint8_t> PositionsFile(uint32_t declared, uint32_t written)
    {
        // A 4-byte count followed by 16 zero bytes for each position. The count stored is the
        // declared one, whatever was written: (1, 1) gives 20 bytes, while (5, 1) gives the same
        // length but claims five.
        std::vector<uint8_t> bytes(4 + size_t(written) * 16, 0);
        memcpy(bytes.data(), &declared, 4);
        return bytes;
    }

    void WriteHashFile(const std::string& folder, const Hash128& hash, const std::string& extension, const std::vector<uint8_t>& bytes)
    {
        const std::string hex = Hex(hash);
        const std::string directory = folder + "/" + hex.substr(0, 2);
        // Results are ignored because the folders usually exist from an earlier call. Just the
        // last component of folder is made, so its parent must be there already.
        mkdir(folder.c_str(), 0755);
        mkdir(directory.c_str(), 0755);
        // Truncation makes a second call with the same hash and extension replace the file.
        std::ofstream file(directory + "/" + hex + "." + extension, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    void WriteSystemFiles(const std::string& folder, const Hash128& hash)
    {
        WriteHashFile(folder, hash, "iws.neo", InputWorkspaceFile(hash));
        WriteHashFile(folder, hash, "vis", VisibilityFile());
        WriteHashFile(folder, hash, "rsc.neo", SystemCoreFile(hash));
        WriteHashFile(folder, hash, "rgb", RGBXFile());
        // 4 × 2 with 8 ids matches the output size stored by SystemCoreFile.
        WriteHashFile(folder, hash, "ecm", ChartMaskFile(4, 2, 8));
        WriteHashFile(folder, hash, "caw", MaterialDataFile(hash));
    }

    void WriteProbeSetFiles(const std::string& folder, const Hash128& hash)
    {
        WriteHashFile(folder, hash, "rpc.neo", ProbeSetCoreFile(hash));
        // One position for the one probe in the core file.
        WriteHashFile(folder, hash, "pos", PositionsFile(1, 1));
    }
}
