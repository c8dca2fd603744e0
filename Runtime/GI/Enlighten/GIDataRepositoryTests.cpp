/*
 * Exercises the repository with small handmade records, then the buffers a record creates on
 * demand. The helpers build records whose contents are heap blocks, so a record must either be
 * handed to a repository or be destroyed by the test itself. Since a repository does not destroy
 * live data when it goes, the repository tests empty it before they return. Sizes are chosen so
 * that the results can be worked out by hand: 3 input points and an output of 8 × 6 texels.
 */
#include "Runtime/GI/Enlighten/GIDataRepository.h"

#include "Platform/Enlighten/BlockObjects.h"
#include "Platform/Enlighten/KitData.h"
#include "Platform/Enlighten/Materials.h"
#include "Runtime/GI/GIFilesTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace
{
    // Both halves depend on v, so different values differ in each half; ordering is decided by the
    // first half alone.
    Hash128 H(uint64_t v) { Hash128 h; h.first = v; h.second = ~v; return h; }

    // A record holding a workspace, a core and material data made in kit memory.
    RadiosityData MakeRecord(const Hash128& hash, bool withCore = true)
    {
        RadiosityData data;
        // Clear puts the members not set below, such as the on-demand buffers, in a known state.
        data.Clear();
        data.m_SystemHash = hash;
        data.m_InputWorkspace = static_cast<Enlighten::InputWorkspace*>(GEO_ALIGNED_MALLOC(sizeof(Enlighten::InputWorkspace), 8, "test"));
        // The zeroing must come before SetBlockData, which would otherwise have its result wiped.
        // The cast to void* tells the compiler that overwriting the object's bytes is intended.
        memset(static_cast<void*>(data.m_InputWorkspace), 0, sizeof(Enlighten::InputWorkspace));
        const Enlighten::InputPoint points[3] = {};
        Enlighten::SetBlockData(data.m_InputWorkspace->m_Points, points, sizeof(points));
        data.m_MaterialData = static_cast<Enlighten::ClusterAlbedoWorkspaceMaterialData*>(GEO_ALIGNED_MALLOC(sizeof(Enlighten::ClusterAlbedoWorkspaceMaterialData), 8, "test"));
        memset(static_cast<void*>(data.m_MaterialData), 0, sizeof(Enlighten::ClusterAlbedoWorkspaceMaterialData));
        // Without a core the record still has its workspace and material data, so a test can see
        // what the missing core alone prevents.
        if (withCore)
        {
            data.m_SystemCore = static_cast<Enlighten::RadSystemCore*>(GEO_ALIGNED_MALLOC(sizeof(Enlighten::RadSystemCore), 8, "test"));
            memset(static_cast<void*>(data.m_SystemCore), 0, sizeof(Enlighten::RadSystemCore));
            data.m_SystemCore->m_OutputWidth = 8;
            data.m_SystemCore->m_OutputHeight = 6;
            // One entry per output texel: 8 × 6 = 48. The two must change together.
            const Enlighten::TexelWeights weights[48] = {};
            Enlighten::SetBlockData(data.m_SystemCore->m_TexelWeights, weights, sizeof(weights));
        }
        return data;
    }

    ProbeSetData MakeProbeSet(const Hash128& hash)
    {
        ProbeSetData data;
        data.Clear();
        data.m_ProbeSetHash = hash;
        data.m_Positions = ProbeSetPositions::Create();
        return data;
    }
}

TEST(GIDataRepositoryTests, CommitMakesPendingDataLiveAndKeepsTheRecordAlreadyLive)
{
    GIDataRepository repository;
    // Added as 5 then 3, so the live map's order differs from the order of arrival.
    repository.AddPendingRadiosityData(1, MakeRecord(H(5)));
    repository.AddPendingRadiosityData(1, MakeRecord(H(3)));
    repository.AddPendingProbeSetData(1, MakeProbeSet(H(9)));
    repository.CommitPendingData(2);   // another scene: nothing
    EXPECT_EQ(0u, repository.GetRadiosityDataCount());
    repository.CommitPendingData(1);
    ASSERT_EQ(2u, repository.GetRadiosityDataCount());
    EXPECT_EQ(1u, repository.GetProbeSetDataCount());
    // The workspace's address identifies the record: if the later commit replaced it, the address
    // would differ.
    const Enlighten::InputWorkspace* first = repository.GetInputWorkspace(H(5));
    ASSERT_NE(nullptr, first);

    // The same hash again from another scene: the new record is destroyed (ASan would see a
    // leak otherwise), the old one stays.
    repository.AddPendingRadiosityData(2, MakeRecord(H(5)));
    repository.AddPendingProbeSetData(2, MakeProbeSet(H(9)));
    repository.CommitPendingData(2);
    EXPECT_EQ(first, repository.GetInputWorkspace(H(5)));
    EXPECT_EQ(2u, repository.GetRadiosityDataCount());
    // 4 was never added but sorts between the live 3 and 5, so the lookup must not settle for a
    // neighbour.
    EXPECT_EQ(nullptr, repository.GetInputWorkspace(H(4)));
    repository.CommitPendingData(2);   // its list is gone: nothing happens

    // Pending data never committed goes with the repository.
    repository.AddPendingRadiosityData(3, MakeRecord(H(11)));
    // A null query removes all live records, which the repository's destructor would not do. The
    // record of scene 3 is still pending: it is not counted below and is left to the destructor.
    repository.RemoveUnusedRadiosityData(nullptr, nullptr);
    repository.RemoveUnusedProbeSetData(nullptr, nullptr);
    EXPECT_EQ(0u, repository.GetRadiosityDataCount());
}

TEST(GIDataRepositoryTests, RemovalByWantedSetsAndByTheManagersQuery)
{
    GIDataRepository repository;
    for (uint64_t v = 1; v <= 5; ++v)
        repository.AddPendingRadiosityData(1, MakeRecord(H(v)));
    repository.CommitPendingData(1);

    SortedHashArray<> wanted;
    for (uint64_t v = 1; v <= 5; ++v)
        wanted.Add(H(v));
    // Equal sets take the early return, so nothing is removed and the content hashes still match.
    EXPECT_EQ(0u, repository.RemoveRadiosityDataNotIn(wanted));
    EXPECT_EQ(wanted.GetContentHash(), repository.GetRadiosityHashes().GetContentHash());

    SortedHashArray<> fewer;
    fewer.Add(H(2));
    fewer.Add(H(4));
    fewer.Add(H(77));   // wanted but absent: ignored
    // Live 1 to 5 less the wanted 2 and 4 leaves 1, 3 and 5 to remove.
    EXPECT_EQ(3u, repository.RemoveRadiosityDataNotIn(fewer));
    EXPECT_EQ(2u, repository.GetRadiosityDataCount());
    EXPECT_NE(nullptr, repository.FindRadiosityData(H(4)));
    EXPECT_EQ(nullptr, repository.FindRadiosityData(H(1)));

    // Records which hashes the query is asked about. InUseQuery is a plain function pointer, so
    // the set travels through the user argument.
    std::set<uint64_t> asked;
    struct Query
    {
        static bool InUse(const Hash128& hash, void* user)
        {
            static_cast<std::set<uint64_t>*>(user)->insert(hash.first);
            return hash.first == 4;
        }
    };
    repository.RemoveUnusedRadiosityData(&Query::InUse, &asked);
    // Only the two survivors were asked about. The query kept 4, so 2 went and one record is left.
    EXPECT_EQ((std::set<uint64_t> {2, 4}), asked);
    EXPECT_EQ(1u, repository.GetRadiosityDataCount());
    repository.RemoveRadiosityData(H(4));
    // Removing an absent hash is allowed: the second call finds no record, and neither the map nor
    // the hash set changes.
    repository.RemoveRadiosityData(H(4));
    EXPECT_EQ(0u, repository.GetRadiosityDataCount());
    EXPECT_EQ(0u, repository.GetRadiosityHashes().size());
}

TEST(GIDataRepositoryTests, LazyMembersNeedTheCoreAndComeAllAtOnce)
{
    RadiosityData without = MakeRecord(H(1), false);
    {
        // Watches allocations during the call in this scope; largest staying 0 shows the getter
        // gave up before allocating.
        GIFilesTest::LargestAllocation allocator;
        EXPECT_EQ(nullptr, without.GetAlbedoBuffer());
        EXPECT_EQ(0u, allocator.largest);
    }
    int32_t width, height;
    EXPECT_FALSE(without.GetAlbedoTextureSize(width, height));
    // This record was never given to a repository, so the test has to free it.
    without.Destroy();

    RadiosityData data = MakeRecord(H(2));
    ASSERT_TRUE(data.GetAlbedoTextureSize(width, height));
    // The albedo texture has half the core's output size on each axis: 8 × 6 becomes 4 × 3.
    EXPECT_EQ(4, width);
    EXPECT_EQ(3, height);
    // One request for the emissive buffer is enough to create the albedo buffer, the dynamic
    // workspace and the texture data checked below.
    Enlighten::EmissiveBuffer* emissive = data.GetEmissiveBuffer();
    ASSERT_NE(nullptr, emissive);
    EXPECT_EQ(3u, emissive->header.pointCount);
    EXPECT_NE(nullptr, data.m_AlbedoBuffer);
    EXPECT_NE(nullptr, data.m_DynamicMaterialWorkspace);
    ASSERT_NE(nullptr, data.m_EmissionTextureData);
    // The index is that of the last byte, 4 × 3 × 8 - 1 = 95, so the check also reaches the end of
    // the buffer.
    EXPECT_EQ(0, data.GetEmissionTextureData()[4 * 3 * 8 - 1]);   // zero-filled, 8 bytes a texel
    EXPECT_EQ(data.m_AlbedoTextureData, data.GetAlbedoTextureData());
    data.Destroy();
    // Destroy also resets the pointers, so a destroyed record does not keep stale addresses.
    EXPECT_EQ(nullptr, data.m_AlbedoBuffer);
    EXPECT_EQ(nullptr, data.m_InputWorkspace);
}
