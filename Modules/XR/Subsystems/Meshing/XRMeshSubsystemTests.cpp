/*
 * Drives the meshing kind through the registered C interface, as a plug-in would, and checks the
 * outcome on the allocator, list or subsystem behind it. The allocator tests work on local objects
 * and compare byte offsets and capacities with sums done by hand. The last two tests create a real
 * subsystem through the fixture, one to look at the operations it keeps and one to follow a
 * pending request through Stop and Shutdown.
 */
#include "Modules/XR/Subsystems/Meshing/XRMeshSubsystem.h"
#include "Modules/XR/Subsystems/XRKindTestFixture.h"
#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Runtime/PluginInterface/PluginInterface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace
{
    // The lookup result is dereferenced unchecked, so the kind's interface has to be registered
    // before a test calls this.
    const XRMeshInterface& MeshInterface()
    {
        return *static_cast<const XRMeshInterface*>(GetPluginInterfaceRegistry()->LookUpInterfaceByHalves(kXRMeshInterfaceGUID.high, kXRMeshInterfaceGUID.low));
    }

    // Meaningful only for a stream inside the allocator's buffer; streams expected to be absent
    // are compared with nullptr instead.
    ptrdiff_t OffsetOf(const TrelmXRMeshDataAllocator& allocator, const void* stream)
    {
        return static_cast<const uint8_t*>(stream) - allocator.GetBuffer();
    }

    // Answers something other than the default's 1, so a result tells which of the two was kept.
    int32_t AnswerTwo(XRSubsystemHandle, void*, void*) { return 2; }

    class XRMeshSubsystemTests : public XRKindTest::KindFixture
    {
    };
}

TEST_F(XRMeshSubsystemTests, StreamsAreLaidOutInOrderForTheAllowedAttributesOnly)
{
    // Only normals are allowed, so the colours requested below must take no bytes: a vertex costs
    // 12 + 12 = 24.
    TrelmXRMeshDataAllocator allocator(kMemVR, kXRMeshNormals);
    XRMeshDescriptor* mesh = MeshInterface().AllocateMesh(&allocator, 3, 3, kXRMeshIndex16, kXRMeshNormals | kXRMeshColors, 77);
    ASSERT_EQ(&allocator.GetPublished(), mesh);
    EXPECT_EQ(78u, allocator.GetCapacity()) << "3 x 24 + 3 x 2";
    EXPECT_EQ(kXRMeshNormals, allocator.GetAttributes());
    // Three vertices make each stream 3 x 12 = 36 bytes, so normals start at 36 and the indices at
    // 72.
    EXPECT_EQ(0, OffsetOf(allocator, mesh->positions));
    EXPECT_EQ(36, OffsetOf(allocator, mesh->normals));
    EXPECT_EQ(72, OffsetOf(allocator, mesh->indices));
    EXPECT_EQ(nullptr, mesh->colors);
    EXPECT_EQ(nullptr, mesh->tangents);
    EXPECT_EQ(3u, mesh->vertexCount);
    EXPECT_EQ(77u, mesh->extraValue);
    EXPECT_EQ(0, reinterpret_cast<uintptr_t>(allocator.GetBuffer()) % 16);
    EXPECT_TRUE(allocator.OwnsData());

    // Every attribute, 32-bit indices: positions, normals, tangents, uvs, colours, indices.
    allocator.allowedAttributes = ~0u;
    // 2 x 52 + 4 = 108 bytes exceed the 78 already held, so this call also takes the path that
    // grows the buffer.
    mesh = MeshInterface().AllocateMesh(&allocator, 2, 1, kXRMeshIndex32, kXRMeshNormals | kXRMeshTangents | kXRMeshTextureCoordinates | kXRMeshColors, 0);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(2 * 52u + 4u, allocator.GetCapacity());
    // With two vertices the streams take 24, 24, 32, 16 and 8 bytes, and each offset is the sum of
    // those before it: 24, 48, 80, 96 and 104.
    EXPECT_EQ(24, OffsetOf(allocator, mesh->normals));
    EXPECT_EQ(48, OffsetOf(allocator, mesh->tangents));
    EXPECT_EQ(80, OffsetOf(allocator, mesh->uvs));
    EXPECT_EQ(96, OffsetOf(allocator, mesh->colors));
    EXPECT_EQ(104, OffsetOf(allocator, mesh->indices));

    // Fewer bytes keep the larger buffer; index format 2 has no index stream.
    const uint8_t* buffer = allocator.GetBuffer();
    // One vertex without attributes needs 12 bytes, and the five indices add none because format 2
    // has a size of 0. The count is still recorded, so a reader has to test the index pointer and
    // not indexCount.
    mesh = MeshInterface().AllocateMesh(&allocator, 1, 5, 2, 0, 0);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(buffer, allocator.GetBuffer());
    EXPECT_EQ(108u, allocator.GetCapacity());
    EXPECT_EQ(nullptr, mesh->indices);
    EXPECT_EQ(5u, mesh->indexCount);
    EXPECT_EQ(nullptr, mesh->normals);
}

TEST_F(XRMeshSubsystemTests, CountsWhoseBytesOverflowOrPassTheLimitAreRefused)
{
    TrelmXRMeshDataAllocator allocator(kMemVR);
    // Gives the refusals a known state to preserve: 4 vertices of 12 bytes, 48 in all.
    ASSERT_NE(nullptr, MeshInterface().AllocateMesh(&allocator, 4, 0, kXRMeshIndex16, 0, 0));
    // Each row fails at a different check. 12 x 2^62 is 3 x 2^64 and would wrap to 0; 2 x (2^63 +
    // 1) would wrap to 2. In the third row both products fit, at 2^64 - 4 each, and only their sum
    // overflows. The last wraps nowhere: 89478486 x 12 = 1073741832, 8 bytes above the limit.
    const struct
    {
        uint64_t vertices;
        uint64_t indices;
        int32_t format;
        uint32_t attributes;
    } refused[] = {
        {uint64_t(1) << 62, 0, kXRMeshIndex16, 0},                                    // the vertex product wraps to a small value
        {0, (uint64_t(1) << 63) + 1, kXRMeshIndex16, 0},                              // the index product wraps
        {std::numeric_limits<uint64_t>::max() / 12, std::numeric_limits<uint64_t>::max() / 4, kXRMeshIndex32, 0}, // the sum wraps
        {(TrelmXRMeshDataAllocator::kMaxMeshBytes / 12) + 1, 0, 2, 0},                // just past 1 GiB
    };
    for (const auto& counts : refused)
    {
        EXPECT_EQ(nullptr, MeshInterface().AllocateMesh(&allocator, counts.vertices, counts.indices, counts.format, counts.attributes, 0)) << counts.vertices;
        EXPECT_EQ(48u, allocator.GetCapacity()) << "nothing allocated";
        EXPECT_EQ(4u, allocator.GetWorking().vertexCount) << "nothing changed";
    }
    EXPECT_EQ(nullptr, MeshInterface().AllocateMesh(nullptr, 1, 1, 0, 0, 0));
}

TEST_F(XRMeshSubsystemTests, AnAdoptedMeshKeepsOnlyTheAllowedStreamsForTheEngine)
{
    // Tangents and colours are not allowed. The mesh below supplies colours but no uvs, so it
    // covers both reasons for dropping an attribute: not allowed, and allowed but absent.
    TrelmXRMeshDataAllocator allocator(kMemVR, kXRMeshNormals | kXRMeshTextureCoordinates);
    float positions[9] = {};
    float normals[9] = {};
    uint32_t colors[3] = {};
    XRMeshDescriptor plugin = {};
    plugin.positions = positions;
    plugin.normals = normals;
    plugin.colors = colors;
    plugin.vertexCount = 3;
    // The local arrays are adopted by pointer, not copied. The allocator's destructor frees only
    // its own buffer, which is still null here, so it does not touch them.
    MeshInterface().SetMesh(&allocator, &plugin);
    EXPECT_FALSE(allocator.OwnsData());
    EXPECT_EQ(kXRMeshNormals, allocator.GetAttributes());
    EXPECT_EQ(normals, allocator.GetWorking().normals);
    EXPECT_EQ(nullptr, allocator.GetWorking().colors) << "colours are not allowed";
    EXPECT_EQ(colors, allocator.GetPublished().colors);
    EXPECT_EQ(positions, allocator.GetWorking().positions);
    // With either argument null the entry does nothing; these calls only have to return.
    MeshInterface().SetMesh(&allocator, nullptr);
    MeshInterface().SetMesh(nullptr, &plugin);
    // Wider than 32 bits, so a value cut short on the way would show. The null call after it must
    // not disturb it.
    MeshInterface().SetMeshUserValue(&allocator, 0x1234567890ull);
    MeshInterface().SetMeshUserValue(nullptr, 1);
    EXPECT_EQ(0x1234567890ull, allocator.GetUserValue());
}

TEST_F(XRMeshSubsystemTests, MeshInfosAreZeroedAndBounded)
{
    XRMeshInfoList list;
    XRMeshInfo* infos = MeshInterface().AllocateMeshInfos(&list, 3);
    ASSERT_NE(nullptr, infos);
    // Marks a record so that the next call, with the same count, shows whether existing records
    // are cleared and not just newly added ones.
    infos[2].priorityHint = 9;
    infos = MeshInterface().AllocateMeshInfos(&list, 3);
    EXPECT_EQ(0, infos[2].priorityHint) << "all records zeroed again";
    // One above the limit is refused before the resize, hence the size of 3 checked next.
    EXPECT_EQ(nullptr, MeshInterface().AllocateMeshInfos(&list, XRMeshInfoList::kMaxCount + 1));
    EXPECT_EQ(3u, list.infos.size());
    EXPECT_EQ(nullptr, MeshInterface().AllocateMeshInfos(nullptr, 1));
}

TEST_F(XRMeshSubsystemTests, ARegistrationKeepsTheDefaultsOfTheNullOperations)
{
    xr::MeshSubsystem* meshing = Create<xr::MeshSubsystem>("meshing");
    ASSERT_NE(nullptr, meshing);
    int userData = 0;
    // The gap in the middle shows that operations are replaced one by one and that a null leaves
    // its neighbours alone.
    const XRMeshProvider provider = {&userData, &AnswerTwo, nullptr, &AnswerTwo};
    MeshInterface().RegisterMeshProvider(meshing->GetHandle(), &provider);
    // A null handle names no subsystem, so this must neither crash nor change what was just
    // registered.
    MeshInterface().RegisterMeshProvider(nullptr, &provider);
    const XRMeshProvider& kept = meshing->GetProvider();
    EXPECT_EQ(&userData, kept.userData);
    EXPECT_EQ(2, kept.operationA(meshing->GetHandle(), kept.userData, nullptr));
    EXPECT_EQ(1, kept.operationB(meshing->GetHandle(), kept.userData, nullptr)) << "the default answers 1";
    EXPECT_EQ(2, kept.operationC(meshing->GetHandle(), kept.userData, nullptr));
    // A null record takes away the earlier operations and user data, and calling operationA then
    // reaches the default.
    MeshInterface().RegisterMeshProvider(meshing->GetHandle(), nullptr);
    EXPECT_EQ(nullptr, meshing->GetProvider().userData);
    EXPECT_EQ(1, meshing->GetProvider().operationA(meshing->GetHandle(), nullptr, nullptr));
}

TEST_F(XRMeshSubsystemTests, StopAndShutdownCancelThePendingRequests)
{
    xr::MeshSubsystem* meshing = Create<xr::MeshSubsystem>("meshing");
    ASSERT_NE(nullptr, meshing);
    ASSERT_EQ(0, meshing->Start());
    // Nothing has been returned to the pool yet, so this is a new request. Status and result are
    // set to non-zero values to make the cancellation visible.
    xr::MeshGenerationRequest* request = meshing->TakeRequest();
    request->result = 5;
    request->status = 1;
    // Only requests in this map are cancelled; taking one from the pool does not enter it.
    meshing->GetPendingRequests()[XRMeshId{1, 2}] = request;
    meshing->Stop();
    EXPECT_EQ(3, request->status);
    EXPECT_EQ(0u, request->result);

    // Stop left the request in the map, so restoring its values is enough for Shutdown to cancel
    // it a second time. No job was ever attached to its fence.
    request->status = 1;
    request->result = 5;
    meshing->Shutdown();
    EXPECT_EQ(3, request->status);
    EXPECT_EQ(0u, request->result);
    // The destruction frees the request with the pool.
    Destroy(meshing);
}
