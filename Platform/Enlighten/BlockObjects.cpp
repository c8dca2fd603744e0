/*
 * Reads, writes and frees four kinds of object that share one stored form: magic, version, a fixed
 * part copied as raw bytes, then a number of data blocks, each with ids, a length and its bytes.
 * One table entry per kind describes its sizes, blocks and load masks, and the typed functions
 * pass their entry to the same generic reader, writer and free. Each loaded block is an allocation
 * of its own that its object owns, so an object must be freed by the function of its kind.
 * Visibility data is stored differently, as a length and a single piece of memory that begins with
 * its own header.
 */
#include "Platform/Enlighten/BlockObjects.h"

#include "Platform/Enlighten/KitData.h"

#include <cstddef>
#include <cstring>

namespace Enlighten
{
    namespace
    {
        // These offsets are both the byte count stored in the file and the place where the block
        // records begin, so moving a member would break existing files as well as BlocksOf.
        static_assert(offsetof(InputWorkspace, m_Points) == 16, "fixed part");
        static_assert(offsetof(RadSystemCore, m_TexelWeights) == 48, "fixed part");
        static_assert(offsetof(RadProbeSetCore, m_Entries) == 192, "fixed part");
        static_assert(offsetof(ClusterAlbedoWorkspaceMaterialData, m_PointMaterials) == 16, "fixed part");
        // BlocksOf treats the records as an array with 16-byte steps: block 2 of a RadSystemCore
        // lies at 48 + 2 * 16 = 80.
        static_assert(sizeof(DataBlock) == 16, "block record");

        // What the generic functions need to know of a type. Only the first blockCount masks
        // count; the rest stay zero and are not looked at.
        struct ObjectKind
        {
            const char* reader;
            uint32_t version;
            size_t objectSize;
            size_t fixedSize;
            int blockCount;
            int32_t masks[5];   // 0: always read
            size_t alignment;
        };

        // With a loadMask of 8, block 0 (mask 0) and block 2 (mask 8) are loaded, while blocks 1
        // and 3 (masks 2 and 16) are skipped.
        const ObjectKind kInputWorkspaceKind = {"ReadInputWorkspace", kInputWorkspaceVersion, sizeof(InputWorkspace), 16, 4, {0, 2, 8, 16}, 8};
        const ObjectKind kSystemCoreKind = {"ReadRadSystemCore", kRadSystemCoreVersion, sizeof(RadSystemCore), 48, 4, {0, 8, 4, 1}, 8};
        // No mask here is 0, so a loadMask of 0 loads the fixed part and the block ids alone.
        const ObjectKind kProbeSetCoreKind = {"ReadRadProbeSetCore", kRadProbeSetCoreVersion, sizeof(RadProbeSetCore), 192, 5, {1, 8, 2, 4, 16}, 16};
        const ObjectKind kMaterialDataKind = {"ReadClusterAlbedoWorkspaceMaterialData", kClusterAlbedoWorkspaceMaterialDataVersion,
                                              sizeof(ClusterAlbedoWorkspaceMaterialData), 16, 2, {0, 0}, 8};

        DataBlock* BlocksOf(void* object, const ObjectKind& kind)
        {
            return reinterpret_cast<DataBlock*>(static_cast<uint8_t*>(object) + kind.fixedSize);
        }

        void FreeObject(void* object, const ObjectKind& kind)
        {
            if (!object)
                return;
            // The records lie inside the object, so their data has to go before the object does.
            DataBlock* blocks = BlocksOf(object, kind);
            for (int i = 0; i < kind.blockCount; ++i)
                FreeBlock(blocks[i]);
            GEO_ALIGNED_FREE(object, kind.reader);
        }

        // Ends a read that failed midway: frees the object with the blocks loaded so far and
        // returns null, so the reader can return its result directly.
        void* Fail(void* object, const ObjectKind& kind)
        {
            Geo::Report(Geo::Severity::Error, "%s failed : corrupt data\n", kind.reader);
            FreeObject(object, kind);
            return nullptr;
        }

        void* ReadObject(Geo::IGeoStream& stream, const ObjectKind& kind, int32_t loadMask)
        {
            uint32_t magic = 0, version = 0;
            stream.Read(&magic, 4, 1);
            stream.Read(&version, 4, 1);
            if (magic != kBlockObjectMagic)
            {
                Geo::Report(Geo::Severity::Error, "%s failed : invalid data format\n", kind.reader);
                return nullptr;
            }
            // Another version gives null without a report, unlike a wrong magic. Nothing is
            // converted, since the fixed part is taken byte for byte.
            if (version != kind.version)
                return nullptr;
            void* object = GEO_ALIGNED_MALLOC(kind.objectSize, kind.alignment, kind.reader);
            if (!object)
                return nullptr;
            // The blocks not reached yet must hold null pointers, because Fail runs FreeBlock over
            // all of them wherever the read stopped.
            memset(object, 0, kind.objectSize);
            if (!stream.ReadAll(object, kind.fixedSize, 1))
                return Fail(object, kind);
            DataBlock* blocks = BlocksOf(object, kind);
            for (int i = 0; i < kind.blockCount; ++i)
            {
                DataBlock& block = blocks[i];
                int16_t ids[2];
                int32_t length = 0;
                if (!stream.ReadAll(ids, 2, 2) || !stream.ReadAll(&length, 4, 1))
                    return Fail(object, kind);
                block.m_Id = ids[0];
                block.m_Flags = ids[1];
                // A stored length beyond the bytes left is a corrupt file, found before allocating.
                if (length > 0 && uint64_t(length) > stream.BytesLeft())
                    return Fail(object, kind);
                // A block is kept when it shares at least one bit with loadMask, or when its own
                // mask is 0.
                const bool keep = kind.masks[i] == 0 || (kind.masks[i] & loadMask) != 0;
                if (!keep)
                {
                    // The data is stepped over to reach the next record. The block keeps its id
                    // and flags but has no data and length 0, so the caller must expect a null
                    // pointer for what it did not ask for.
                    if (length > 0)
                        stream.Seek(stream.Tell() + uint64_t(length));
                    continue;
                }
                // A stored length of zero or less means an empty block, not an error.
                if (length <= 0)
                    continue;
                block.m_DataStart = GEO_ALIGNED_MALLOC(size_t(length), 16, kind.reader);
                if (!block.m_DataStart)
                    return Fail(object, kind);
                block.m_Length = length;
                if (!stream.ReadAll(block.m_DataStart, 1, size_t(length)))
                    return Fail(object, kind);
            }
            // The result of Seek is not looked at above, so the stream's state is asked once more
            // before the object is handed out.
            if (!stream.IsOk())
                return Fail(object, kind);
            return object;
        }

        bool WriteObject(Geo::IGeoStream& stream, const void* object, const ObjectKind& kind)
        {
            // The same order as ReadObject takes it. An InputWorkspace with four empty blocks
            // comes to 8 + 16 + 4 * 8 = 56 bytes.
            const uint32_t header[2] = {kBlockObjectMagic, kind.version};
            if (stream.Write(header, 4, 2) != 2 || stream.Write(object, kind.fixedSize, 1) != 1)
                return false;
            const DataBlock* blocks = reinterpret_cast<const DataBlock*>(static_cast<const uint8_t*>(object) + kind.fixedSize);
            for (int i = 0; i < kind.blockCount; ++i)
            {
                const DataBlock& block = blocks[i];
                const int16_t ids[2] = {block.m_Id, block.m_Flags};
                // A block without data is written with length 0, whatever its m_Length says. An
                // object loaded with a partial mask is therefore written with its skipped blocks
                // empty.
                const int32_t length = block.m_DataStart && block.m_Length > 0 ? block.m_Length : 0;
                if (stream.Write(ids, 2, 2) != 2 || stream.Write(&length, 4, 1) != 1)
                    return false;
                if (length > 0 && stream.Write(block.m_DataStart, 1, size_t(length)) != size_t(length))
                    return false;
            }
            return true;
        }
    }

    // The caller owns the result and gives it back through FreeInputWorkspace; null means nothing
    // was loaded and nothing is left to free. The other readers pair with their free functions in
    // the same way.
    InputWorkspace* ReadInputWorkspace(Geo::IGeoStream& stream, int32_t loadMask)
    {
        return static_cast<InputWorkspace*>(ReadObject(stream, kInputWorkspaceKind, loadMask));
    }

    RadSystemCore* ReadRadSystemCore(Geo::IGeoStream& stream, int32_t loadMask)
    {
        return static_cast<RadSystemCore*>(ReadObject(stream, kSystemCoreKind, loadMask));
    }

    RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoStream& stream, int32_t loadMask)
    {
        return static_cast<RadProbeSetCore*>(ReadObject(stream, kProbeSetCoreKind, loadMask));
    }

    ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream)
    {
        // Both masks of this kind are 0, so both blocks are read in any case and the reader takes
        // no mask.
        return static_cast<ClusterAlbedoWorkspaceMaterialData*>(ReadObject(stream, kMaterialDataKind, kLoadAll));
    }

    void* ReadVisibilityData(Geo::IGeoStream& stream)
    {
        int32_t length = 0;
        // The lower bound comes first: it rules out negative lengths before the cast to unsigned,
        // and makes sure that the header read below lies within the allocation.
        if (!stream.ReadAll(&length, 4, 1) || length < int32_t(sizeof(VisibilityHeader)) || uint64_t(length) > stream.BytesLeft())
            return nullptr;
        void* data = GEO_ALIGNED_MALLOC(size_t(length), 16, "VisibilityData");
        if (!data)
            return nullptr;
        // The length is stored twice, before the data and in its header, and the two must agree.
        // Later code can then rely on byteSize for the size of the allocation.
        if (!stream.ReadAll(data, 1, size_t(length)) || !stream.IsOk() || static_cast<const VisibilityHeader*>(data)->byteSize != uint32_t(length))
        {
            GEO_ALIGNED_FREE(data, "VisibilityData");
            return nullptr;
        }
        return data;
    }

    bool WriteInputWorkspace(Geo::IGeoStream& stream, const InputWorkspace& object) { return WriteObject(stream, &object, kInputWorkspaceKind); }
    bool WriteRadSystemCore(Geo::IGeoStream& stream, const RadSystemCore& object) { return WriteObject(stream, &object, kSystemCoreKind); }
    bool WriteRadProbeSetCore(Geo::IGeoStream& stream, const RadProbeSetCore& object) { return WriteObject(stream, &object, kProbeSetCoreKind); }
    bool WriteClusterAlbedoWorkspaceMaterialData(Geo::IGeoStream& stream, const ClusterAlbedoWorkspaceMaterialData& object)
    {
        return WriteObject(stream, &object, kMaterialDataKind);
    }

    // The length comes from the data's own header, so data must not be null and byteSize must
    // cover the whole piece. This also gives the reader the two equal lengths it checks for.
    bool WriteVisibilityData(Geo::IGeoStream& stream, const void* data)
    {
        const int32_t length = int32_t(static_cast<const VisibilityHeader*>(data)->byteSize);
        return stream.Write(&length, 4, 1) == 1 && stream.Write(data, 1, size_t(length)) == size_t(length);
    }

    // A null object is accepted. The kind tells how many blocks to free and where they start, so
    // the function has to match the object's type.
    void FreeInputWorkspace(InputWorkspace* object) { FreeObject(object, kInputWorkspaceKind); }
    void FreeRadSystemCore(RadSystemCore* object) { FreeObject(object, kSystemCoreKind); }
    void FreeRadProbeSetCore(RadProbeSetCore* object) { FreeObject(object, kProbeSetCoreKind); }
    void FreeClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* object) { FreeObject(object, kMaterialDataKind); }
    void FreeVisibilityData(void* data) { GEO_ALIGNED_FREE(data, "VisibilityData"); }

    // Replaces the block's data with a copy and leaves its id and flags alone. The old data is
    // freed first, so data must not point into this block, and a failed allocation leaves the
    // block empty. A size of zero or less just empties it and counts as success.
    bool SetBlockData(DataBlock& block, const void* data, int32_t size)
    {
        FreeBlock(block);
        if (size <= 0)
            return true;
        block.m_DataStart = GEO_ALIGNED_MALLOC(size_t(size), 16, "DataBlock");
        if (!block.m_DataStart)
            return false;
        memcpy(block.m_DataStart, data, size_t(size));
        block.m_Length = size;
        return true;
    }

    void FreeBlock(DataBlock& block)
    {
        GEO_ALIGNED_FREE(block.m_DataStart, "DataBlock");
        // Cleared so that the block can be freed again, filled again or written as empty.
        block.m_DataStart = nullptr;
        block.m_Length = 0;
    }
}
