// The particle renderer component: its mesh list (compaction, unusable meshes, strips in both
// index formats, destroyed meshes), its checks, the layout's staleness, and its stored form in
// every transfer kind with the upgrades of older versions; culling's visibility calls.
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Modules/ParticleSystem/System/ParticleSystemTestTypes.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace ParticleSystemRendererTestsDetail
{
    using Triangles = std::vector<uint32_t>;

    // Each default can be overridden by a designated initializer, so a test names only what
    // differs. Left alone, the description gives one readable mesh with a single triangle in one
    // submesh and 16-bit indices.
    struct MeshDesc
    {
        std::vector<uint32_t> indices = {0, 1, 2};
        int topology = kPrimitiveTriangles;
        int format = kIndexFormat16;
        bool readable = true;
        int subMeshes = 1;
        const char* name = "";
        Vector3f offset = Vector3f::zero;
    };

    // Builds a mesh from the description and leaves its destruction to the caller; Objects::Add
    // wraps it to take that over.
    Mesh& MakeMesh(const MeshDesc& desc)
    {
        Mesh& mesh = *CreateObjectFromCode<Mesh>();
        const Vector3f o = desc.offset;
        // The fourth vertex is used by no default triangle, yet it sets the far corner of the
        // bounds; the strip tests also need it for index 3.
        const Vector3f vertices[4] = {o + Vector3f(0, 0, 0), o + Vector3f(1, 0, 0), o + Vector3f(0, 1, 0), o + Vector3f(1, 1, 1)};
        EXPECT_TRUE(mesh.SetVertices(vertices, 4));
        mesh.SetIndexFormat(desc.format);
        mesh.SetSubMeshCount(size_t(desc.subMeshes), false);
        for (int k = 0; k < desc.subMeshes; ++k)
            EXPECT_TRUE(mesh.SetIndices(desc.indices.data(), uint32_t(desc.indices.size()), uint32_t(k), desc.topology, 0, 0));
        mesh.RecalculateBounds();
        mesh.SetIsReadable(desc.readable);
        mesh.SetName(desc.name);
        return mesh;
    }

    // Renderers and meshes made by a test, destroyed at its end.
    struct Objects
    {
        std::vector<int32_t> ids;
        ~Objects()
        {
            for (int32_t id : ids)
                Object::DestroyObject(Object::IDToPointer(id));
        }
        ParticleSystemRenderer& Renderer()
        {
            ParticleSystemRenderer& renderer = *CreateObjectFromCode<ParticleSystemRenderer>();
            ids.push_back(renderer.GetInstanceID());
            return renderer;
        }
        Mesh& Add(const MeshDesc& desc)
        {
            Mesh& mesh = MakeMesh(desc);
            ids.push_back(mesh.GetInstanceID());
            return mesh;
        }
    };

    // Copies the ids in front of the end marker. The index is tested before the entry is read, so
    // a list without a marker ends at the maximum count.
    std::vector<uint8_t> Streams(const ParticleRendererSettings& settings)
    {
        std::vector<uint8_t> ids;
        for (int i = 0; i < kMaxParticleVertexStreams && settings.vertexStreams[i] != kParticleStreamEndOfStreams; ++i)
            ids.push_back(settings.vertexStreams[i]);
        return ids;
    }

    // Looks only at the direct children. When no name matches, the result is a null iterator,
    // which callers must test before they use it.
    TypeTreeIterator ChildNamed(const TypeTreeIterator& parent, const char* name)
    {
        for (TypeTreeIterator child = parent.Children(); !child.IsNull(); child = child.Next())
            if (std::string(child.Name()) == name)
                return child;
        return TypeTreeIterator();
    }

    // Swaps one chosen ID for 4242 and hands others back unchanged, so a reference that reads 4242
    // must have gone through the functor and been stored back.
    struct Remap : GenerateIDFunctor
    {
        explicit Remap(int32_t from) : from(from) {}
        int32_t RemapInstanceID(int32_t id, uint32_t) override { return id == from ? 4242 : id; }
        int32_t from;
    };

    // The renderer's fields as an older version wrote them, without the renderer base.
    struct OldRenderer
    {
        int version = 3;
        uint16_t renderMode = kParticleRenderStretchedBillboard;
        Vector3f pivot = Vector3f(1, 2, 3);
        // When false, the field is missing from the stored data altogether, which is how the
        // reader's own fallback value gets tested.
        bool writeMask = false;
        // 27 is 0x1 + 0x2 + 0x8 + 0x10, which the reader turns into the ids 0, 1, 3, 4 and 5.
        int32_t mask = 27;

        static const char* GetTypeString() { return "ParticleSystemRenderer"; }
        // Fields it does not write, such as the sort mode or the stream list, are absent from the
        // stored tree, so the checked read must leave the new renderer's values in place.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(version);
            transfer.Transfer(renderMode, "m_RenderMode");
            transfer.Transfer(pivot, "m_Pivot");
            if (writeMask)
                transfer.Transfer(mask, "m_VertexStreamMask");
        }
    };
}
using namespace ParticleSystemRendererTestsDetail;

// Each row sets the four references, rebuilds the list once and compares the resolved slots, the
// count and the log. Usable meshes must come out packed from slot 0 in reference order.
TEST(ParticleSystemRendererTests, MeshListResolvesUsableMeshesInOrder)
{
    const struct Case
    {
        const char* what;
        std::vector<int> meshes;  // per reference: -1 none, else an index into descs
        std::vector<MeshDesc> descs;
        std::vector<int> resolved;  // the desc of each resolved slot, -1 empty
        // Not simply the number of filled slots. The two-submesh row fills one slot but expects 2,
        // while the unreadable row has three references and expects 2, since the dropped mesh no
        // longer counts.
        int meshCount;
        // Compared in full and in order, so an empty list also asserts that nothing was logged.
        std::vector<std::string> messages;
    } cases[] = {
        {"m_Mesh null, m_Mesh1 set: slot 0", {-1, 0, -1, -1}, {MeshDesc{}}, {0, -1, -1, -1}, 1, {}},
        {"m_Mesh2 alone counts one", {-1, -1, 0, -1}, {MeshDesc{}}, {0, -1, -1, -1}, 1, {}},
        {"an unreadable mesh is dropped, the next two fill slots 0 and 1",
         {0, 1, 2, -1},
         {MeshDesc{.readable = false, .name = "Rock"}, MeshDesc{}, MeshDesc{.offset = Vector3f(5, 5, 5)}},
         {1, 2, -1, -1},
         2,
         {"No mesh data available for mesh Rock on particle system ParticleSystemRenderer. Make sure Read/Write Enabled is set in the importer to work on the particle "
          "system renderer"}},
        {"two submeshes: skipped, the reference kept",
         {0, 1, -1, -1},
         {MeshDesc{.subMeshes = 2}, MeshDesc{}},
         {1, -1, -1, -1},
         2,
         {"Particle system meshes will only work with exactly one (1) sub mesh"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Objects objects;
        ParticleSystemRenderer& renderer = objects.Renderer();
        std::vector<Mesh*> made;
        for (const MeshDesc& desc : c.descs)
            made.push_back(&objects.Add(desc));
        for (int i = 0; i < kParticleRendererMeshCount; ++i)
            renderer.SetMeshReference(i, c.meshes[i] < 0 ? PPtr<Mesh>() : PPtr<Mesh>(made[size_t(c.meshes[i])]));
        // Opened after the meshes are made, so that only messages of the rebuild are compared.
        TestLogCapture log;
        renderer.UpdateMeshList();
        EXPECT_EQ(c.messages, log.Messages());
        for (int slot = 0; slot < kParticleRendererMeshCount; ++slot)
            EXPECT_EQ(c.resolved[slot] < 0 ? nullptr : made[size_t(c.resolved[slot])], renderer.GetResolvedMesh(slot)) << "slot " << slot;
        EXPECT_EQ(c.meshCount, renderer.GetMeshCount());
        // Each resolved mesh lists the renderer once.
        for (int slot = 0; slot < kParticleRendererMeshCount && renderer.GetResolvedMesh(slot) != nullptr; ++slot)
            EXPECT_EQ(1u, renderer.GetResolvedMesh(slot)->GetObjectUsers().GetCount());
    }
}

// The bounds must be the union of the resolved meshes alone: one spans 0 to 1 and the other 5 to
// 6, which gives 0 to 6.
TEST(ParticleSystemRendererTests, MeshBoundsCoverEveryResolvedMesh)
{
    Objects objects;
    ParticleSystemRenderer& renderer = objects.Renderer();
    // The empty box is held inverted, minimum above maximum; the test looks at x only.
    EXPECT_GT(renderer.GetSettings().meshBounds.m_Min.x, renderer.GetSettings().meshBounds.m_Max.x) << "empty without meshes";
    // Placed at -50 so that it would pull the minimum down if a refused mesh were joined in.
    Mesh& bad = objects.Add(MeshDesc{.subMeshes = 2, .offset = Vector3f(-50, -50, -50)});
    Mesh& a = objects.Add(MeshDesc{});
    Mesh& b = objects.Add(MeshDesc{.offset = Vector3f(5, 5, 5)});
    renderer.SetMeshReference(0, PPtr<Mesh>(&bad));
    renderer.SetMeshReference(1, PPtr<Mesh>(&a));
    renderer.SetMeshReference(2, PPtr<Mesh>(&b));
    TestLogCapture log;
    renderer.UpdateMeshList();
    const MinMaxAABB& bounds = renderer.GetSettings().meshBounds;
    EXPECT_EQ(Vector3f(0, 0, 0), bounds.m_Min);
    EXPECT_EQ(Vector3f(6, 6, 6), bounds.m_Max);
}

// Strip triangle n uses entries n to n + 2, with the first two swapped when n is odd to keep the
// winding. So 0 1 2 3 gives 0 1 2 and then 2 1 3. A triangle with a repeated index is dropped but
// still counts for the parity: 0 0 1 2 gives only 1 0 2. Two indices make no triangle.
TEST(ParticleSystemRendererTests, StripsBecomeTriangleListsInEitherIndexFormat)
{
    const struct Case
    {
        std::vector<uint32_t> strip;
        Triangles expected;
    } cases[] = {
        {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {{0, 0, 1, 2}, {1, 0, 2}},
        {{0, 1}, {}},
    };
    // The result is a 32-bit list whichever format the mesh stores, so both runs share the
    // expected values.
    for (int format : {kIndexFormat16, kIndexFormat32})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << "format " << format << ", strip of " << c.strip.size());
            Objects objects;
            ParticleSystemRenderer& renderer = objects.Renderer();
            Mesh& mesh = objects.Add(MeshDesc{.indices = c.strip, .topology = kPrimitiveTriangleStrip, .format = format});
            renderer.SetMeshReference(0, PPtr<Mesh>(&mesh));
            renderer.UpdateMeshList();
            const dynamic_array<uint32_t>& list = renderer.GetStripTriangles(0);
            EXPECT_EQ(c.expected, Triangles(list.begin(), list.end()));
        }
    }
    // A triangle list keeps no converted indices.
    Objects objects;
    ParticleSystemRenderer& renderer = objects.Renderer();
    renderer.SetMeshReference(0, PPtr<Mesh>(&objects.Add(MeshDesc{})));
    renderer.UpdateMeshList();
    EXPECT_TRUE(renderer.GetStripTriangles(0).empty());
}

// Destruction must empty the mesh's slot by itself, without a rebuild; packing the others together
// is left to the next UpdateMeshList.
TEST(ParticleSystemRendererTests, ADestroyedMeshIsForgottenAtOnce)
{
    Objects objects;
    ParticleSystemRenderer& renderer = objects.Renderer();
    // Made without Objects because the test destroys it itself; in the list, it would be up for
    // destruction again at the end.
    Mesh& first = MakeMesh(MeshDesc{});
    Mesh& second = objects.Add(MeshDesc{});
    renderer.SetMeshReference(0, PPtr<Mesh>(&first));
    renderer.SetMeshReference(1, PPtr<Mesh>(&second));
    renderer.UpdateMeshList();
    ASSERT_EQ(&first, renderer.GetResolvedMesh(0));
    Object::DestroyObject(&first);
    EXPECT_EQ(nullptr, renderer.GetResolvedMesh(0));
    EXPECT_EQ(&second, renderer.GetResolvedMesh(1)) << "no compaction until the list is rebuilt";
    // Reference 0 still names the destroyed mesh and now resolves to nothing, so the second mesh
    // moves from slot 1 to slot 0.
    renderer.UpdateMeshList();
    EXPECT_EQ(&second, renderer.GetResolvedMesh(0));
    EXPECT_EQ(nullptr, renderer.GetResolvedMesh(1));
    EXPECT_EQ(1, renderer.GetMeshCount());
}

// Values are written straight into the settings, past the setters, and CheckConsistency has to
// bring them into range. The second half uses layout.hash as the sign of staleness, where 0 means
// the layout must be built anew.
TEST(ParticleSystemRendererTests, ChecksAndStaleness)
{
    Objects objects;
    ParticleSystemRenderer& renderer = objects.Renderer();
    ParticleRendererSettings& s = renderer.GetWritableSettings();
    const struct
    {
        // The minimum is held at 0 or more and the maximum is raised to the minimum, so 0.2 and
        // 0.1 become 0.2 and 0.2. Normal direction 2 becomes 1, flip -3 becomes 0, and a NaN
        // becomes 0 in the three fields tested with it.
        float min, max, normal, flipX;
        float expectedMin, expectedMax, expectedNormal, expectedFlipX;
    } cases[] = {
        {0.2f, 0.1f, 1.0f, 0.0f, 0.2f, 0.2f, 1.0f, 0.0f},
        {-1.0f, 0.5f, 2.0f, -3.0f, 0.0f, 0.5f, 1.0f, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), 0.25f,
         0.0f, 0.0f, 0.0f, 0.25f},
    };
    for (const auto& c : cases)
    {
        s.minParticleSize = c.min;
        s.maxParticleSize = c.max;
        s.normalDirection = c.normal;
        s.flip.x = c.flipX;
        renderer.CheckConsistency();
        EXPECT_EQ(c.expectedMin, s.minParticleSize);
        EXPECT_EQ(c.expectedMax, s.maxParticleSize);
        EXPECT_EQ(c.expectedNormal, s.normalDirection);
        EXPECT_EQ(c.expectedFlipX, s.flip.x);
    }

    EXPECT_EQ(2, renderer.GetMaterialCount()) << "particles and trails";
    // Any value but 0 would do; it only has to be seen to survive or to vanish.
    s.layout.hash = 7;
    renderer.SetMaterial(PPtr<Material>(), 1);
    EXPECT_EQ(7u, s.layout.hash) << "the trail material";
    renderer.SetMaterial(PPtr<Material>(), 0);
    EXPECT_EQ(0u, s.layout.hash) << "the particle material";
}

TEST(ParticleSystemRendererTests, StoredFormRoundTripsInEveryKind)
{
    Objects objects;
    ParticleSystemRenderer& written = objects.Renderer();
    Mesh& mesh = objects.Add(MeshDesc{});
    ParticleRendererSettings& s = written.GetWritableSettings();
    written.SetRenderMode(kParticleRenderMesh);
    s.sortMode = kParticleSortByDistance;
    s.minParticleSize = 0.1f;
    s.maxParticleSize = 0.75f;
    s.cameraVelocityScale = 0.5f;
    s.velocityScale = 1.5f;
    s.lengthScale = 3.0f;
    s.sortingFudge = -2.0f;
    s.normalDirection = 0.25f;
    s.shadowBias = 0.125f;
    s.renderAlignment = kParticleAlignFacing;
    s.pivot = Vector3f(1, 2, 3);
    s.flip = Vector3f(0.5f, 0, 1);
    s.useCustomVertexStreams = true;
    s.enableGPUInstancing = false;
    s.applyActiveColorSpace = false;
    s.allowRoll = false;
    // 45 is the highest id below the end marker, and five bytes leave the stream unaligned, so the
    // mesh references after the list arrive intact only if the read aligns as the write did.
    const uint8_t ids[] = {0, 3, 4, 10, 45};
    written.SetVertexStreams(ids, 5);
    // Only slot 2 is set, so a reference that lands in the wrong slot shows.
    written.SetMeshReference(2, PPtr<Mesh>(&mesh));
    written.SetMaskInteraction(kParticleMaskOutside);
    Stored stored = StoreObject(written);

    // The checked read finds fields through the stored type tree; the stream read takes the bytes
    // in order and relies on an identical layout.
    for (int kind = 0; kind < 2; ++kind)
    {
        SCOPED_TRACE(kind == 0 ? "checked read" : "stream read");
        ParticleSystemRenderer& read = objects.Renderer();
        read.GetWritableSettings().layout.hash = 9;
        if (kind == 0)
            CheckedReadInto(read, stored);
        else
        {
            MemoryCacheReader source(stored.bytes);
            BinaryStreamRead reader(0, kMemDefault);
            reader.InitRead(source, 0, stored.bytes.size());
            read.TransferStreamRead(reader);
            EXPECT_FALSE(reader.GetCachedReader().HasFailed());
            reader.GetCachedReader().End();
        }
        const ParticleRendererSettings& r = read.GetSettings();
        EXPECT_EQ(kParticleRenderMesh, r.renderMode);
        EXPECT_EQ(kParticleSortByDistance, r.sortMode);
        EXPECT_EQ(0.1f, r.minParticleSize);
        EXPECT_EQ(0.75f, r.maxParticleSize);
        EXPECT_EQ(0.5f, r.cameraVelocityScale);
        EXPECT_EQ(1.5f, r.velocityScale);
        EXPECT_EQ(3.0f, r.lengthScale);
        EXPECT_EQ(-2.0f, r.sortingFudge);
        EXPECT_EQ(0.25f, r.normalDirection);
        EXPECT_EQ(0.125f, r.shadowBias);
        EXPECT_EQ(kParticleAlignFacing, r.renderAlignment);
        EXPECT_EQ(Vector3f(1, 2, 3), r.pivot);
        EXPECT_EQ(Vector3f(0.5f, 0, 1), r.flip);
        EXPECT_TRUE(r.useCustomVertexStreams);
        EXPECT_FALSE(r.enableGPUInstancing);
        EXPECT_FALSE(r.applyActiveColorSpace);
        EXPECT_FALSE(r.allowRoll);
        EXPECT_EQ(std::vector<uint8_t>(ids, ids + 5), Streams(r));
        EXPECT_EQ(mesh.GetInstanceID(), read.GetMeshReference(2).GetInstanceID());
        EXPECT_EQ(0, read.GetMeshReference(0).GetInstanceID());
        EXPECT_EQ(kParticleMaskOutside, read.GetMaskInteraction());
        EXPECT_EQ(0u, r.layout.hash) << "a read leaves the layout stale";
    }

    // The type tree: version, widths and meta flags.
    const TypeTreeIterator root = stored.tree.Root();
    EXPECT_EQ(6, root.GetNode().m_Version);
    const struct
    {
        const char* name;
        const char* type;
        int32_t size;
        // Compared under the mask 0xFFFF0000, so flags in the lower half do not take part.
        uint32_t metaFlags;
    } nodes[] = {
        {"m_RenderMode", "UInt16", 2, 0},           {"m_MinParticleSize", "float", 4, 0},     {"m_RenderAlignment", "int", 4, 0x800000},
        {"m_Pivot", "Vector3f", 12, 0x200000},      {"m_AllowRoll", "bool", 1, 0x800000},     {"m_VertexStreams", "vector", -1, 0},
        {"m_Mesh3", "PPtr<Mesh>", 12, 0},          {"m_MaskInteraction", "int", 4, 0},
    };
    for (const auto& n : nodes)
    {
        SCOPED_TRACE(n.name);
        const TypeTreeIterator node = ChildNamed(root, n.name);
        ASSERT_FALSE(node.IsNull());
        EXPECT_STREQ(n.type, node.Type());
        EXPECT_EQ(n.size, node.GetNode().m_ByteSize);
        EXPECT_EQ(n.metaFlags, node.GetNode().m_MetaFlag & 0xFFFF0000u);
    }

    // The remap: each reference goes through the remapper, stored back when it asks.
    for (bool writeBack : {false, true})
    {
        ParticleSystemRenderer& remapped = objects.Renderer();
        remapped.SetMeshReference(1, PPtr<Mesh>(&mesh));
        Remap remap{mesh.GetInstanceID()};
        // Without write-back the functor is still asked, but the reference must keep the mesh's
        // own ID.
        PPtrRemapper remapper(0, writeBack);
        remapper.SetGenerateIDFunctor(&remap);
        remapped.TransferRemap(remapper);
        EXPECT_EQ(writeBack ? 4242 : mesh.GetInstanceID(), remapped.GetMeshReference(1).GetInstanceID());
    }
}

// A row stores OldRenderer at its version and reads it into a new renderer. From version 3 on, no
// stream list is in the data, so 0 1 3 4 is what the new renderer already held; up to version 2
// the list comes from the mask.
TEST(ParticleSystemRendererTests, OlderVersionsUpgrade)
{
    const struct Case
    {
        const char* what;
        OldRenderer old;
        uint16_t mode;
        // Halved only up to version 3 and only in the stretched mode: 1 2 3 becomes 0.5 1 1.5,
        // while version 3 mesh and version 4 stretched keep theirs.
        Vector3f pivot;
        int32_t alignment;
        // Mask 0x2021 is 0x1, 0x20 and 0x2000, which yield 0, then 5 8 9, then 25 27.
        std::vector<uint8_t> streams;
        // True in one row: version 1 with a mask other than 27.
        bool custom;
        bool instancing;
        bool colorSpace;
    } cases[] = {
        {"v3 stretched: pivot halved", OldRenderer{}, kParticleRenderStretchedBillboard, Vector3f(0.5f, 1, 1.5f), kParticleAlignView, {0, 1, 3, 4}, false,
         false, false},
        {"v3 mesh: local alignment", OldRenderer{.renderMode = kParticleRenderMesh}, kParticleRenderMesh, Vector3f(1, 2, 3), kParticleAlignLocal,
         {0, 1, 3, 4}, false, false, false},
        {"v4 stretched keeps its pivot", OldRenderer{.version = 4}, kParticleRenderStretchedBillboard, Vector3f(1, 2, 3), kParticleAlignView,
         {0, 1, 3, 4}, false, false, false},
        {"v5 keeps instancing", OldRenderer{.version = 5}, kParticleRenderStretchedBillboard, Vector3f(1, 2, 3), kParticleAlignView, {0, 1, 3, 4},
         false, true, false},
        {"v2 mask 27", OldRenderer{.version = 2, .renderMode = 0, .writeMask = true}, 0, Vector3f(1, 2, 3), kParticleAlignView, {0, 1, 3, 4, 5}, false,
         false, false},
        {"v2 without a mask reads 27", OldRenderer{.version = 2, .renderMode = 0}, 0, Vector3f(1, 2, 3), kParticleAlignView, {0, 1, 3, 4, 5}, false,
         false, false},
        {"v2 mask 0x2021", OldRenderer{.version = 2, .renderMode = 0, .writeMask = true, .mask = 0x2021}, 0, Vector3f(1, 2, 3), kParticleAlignView,
         {0, 5, 8, 9, 25, 27}, false, false, false},
        {"v1 mask other than 27: custom streams", OldRenderer{.version = 1, .renderMode = 0, .writeMask = true, .mask = 0x9}, 0, Vector3f(1, 2, 3),
         kParticleAlignView, {0, 3}, true, false, false},
        {"v1 mask 27: built-in streams", OldRenderer{.version = 1, .renderMode = 0, .writeMask = true}, 0, Vector3f(1, 2, 3), kParticleAlignView,
         {0, 1, 3, 4, 5}, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Objects objects;
        ParticleSystemRenderer& renderer = objects.Renderer();
        // Storing runs the non-const Transfer, so the const row is copied first.
        OldRenderer old = c.old;
        Stored stored = Store(old);
        CheckedReadInto(renderer, stored);
        const ParticleRendererSettings& s = renderer.GetSettings();
        EXPECT_EQ(c.mode, s.renderMode);
        EXPECT_EQ(c.pivot, s.pivot);
        EXPECT_EQ(c.alignment, s.renderAlignment);
        EXPECT_EQ(c.streams, Streams(s));
        EXPECT_EQ(c.custom, s.useCustomVertexStreams);
        EXPECT_EQ(c.instancing, s.enableGPUInstancing);
        EXPECT_EQ(c.colorSpace, s.applyActiveColorSpace);
    }
}

// Both ways a long list can arrive are covered: through the setter and through stored bytes whose
// count is above the limit.
TEST(ParticleSystemRendererTests, AStoredListKeepsAtMost46Ids)
{
    Objects objects;
    ParticleSystemRenderer& written = objects.Renderer();
    ParticleSystemRenderer& read = objects.Renderer();
    // The remainder of 40 keeps each id below the end marker, which would otherwise end the list
    // early.
    std::vector<uint8_t> sixty(60);
    for (size_t i = 0; i < sixty.size(); ++i)
        sixty[i] = uint8_t(i % 40);
    // The setter cuts as the read does, so write the bytes of a longer list by hand.
    written.SetVertexStreams(sixty.data(), sixty.size());
    EXPECT_EQ(46u, Streams(written.GetSettings()).size());
    Stored stored = StoreObject(written);
    // Rewrite the stored list's count and bytes: the 46 that were written and 14 more.
    const std::vector<uint8_t> kept(sixty.begin(), sixty.begin() + 46);
    // The 46 ids in a row locate the list; the four bytes in front of them hold its count.
    auto at = std::search(stored.bytes.begin(), stored.bytes.end(), kept.begin(), kept.end());
    ASSERT_NE(stored.bytes.end(), at);
    const size_t countAt = size_t(at - stored.bytes.begin()) - 4;
    // The count is little-endian and both 46 and 60 fit in one byte, so only the lowest needs
    // changing.
    stored.bytes[countAt] = 60;
    stored.bytes.insert(stored.bytes.begin() + std::ptrdiff_t(countAt + 4 + 46), sixty.data() + 46, sixty.data() + 60);
    // 60 bytes of ids realign the stream to 4 as 46 did (48 and 60): two padding bytes go.
    stored.bytes.erase(stored.bytes.begin() + std::ptrdiff_t(countAt + 4 + 60), stored.bytes.begin() + std::ptrdiff_t(countAt + 4 + 62));
    CheckedReadInto(read, stored);
    EXPECT_EQ(kept, Streams(read.GetSettings()));
    // The marker stands right behind the 46 ids, so the array has one entry more than the limit.
    EXPECT_EQ(kParticleStreamEndOfStreams, read.GetSettings().vertexStreams[46]);
}

// A culled system leaves the manager's list, and one that becomes visible is no longer culled.
// Invisibility counts only under the two pausing modes and only while the renderer is in the
// scene.
TEST(ParticleSystemRendererTests, CullingVisibilityPausesAndResumesTheSystem)
{
    const struct Case
    {
        const char* what;
        int32_t cullingMode;
        bool enabled;
        bool pausedWhenInvisible;
    } cases[] = {
        {"pause", kCullingPause, true, true},
        {"pause and catch up", kCullingPauseAndCatchup, true, true},
        {"always simulate", kCullingAlwaysSimulate, true, false},
        {"a renderer out of the scene", kCullingPause, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParticleTestScene scene;
        ParticleSystem& system = scene.Add();
        system.GetReadOnlyState().cullingMode = c.cullingMode;
        // Play puts the system on the manager's list, without which the check of IsListed would
        // say nothing.
        system.Play(false);
        auto& renderer = *static_cast<ParticleSystemRenderer*>(system.GetGameObject().FindComponentByTypeIndex(ParticleSystemRenderer::GetTypeStatic()));
        renderer.SetEnabled(c.enabled);
        ASSERT_EQ(c.enabled, renderer.IsInScene());
        renderer.RendererBecameInvisible();
        EXPECT_EQ(c.pausedWhenInvisible, system.GetState().isCulled);
        EXPECT_EQ(!c.pausedWhenInvisible, system.IsListed());
        renderer.RendererBecameVisible();
        EXPECT_FALSE(system.GetState().isCulled);
    }
}

// The renderer's place in the scene and the system's transform interest must switch together; Stop
// and Play reach both through SetVisibleToRenderer.
TEST(ParticleSystemRendererTests, TheSystemShowsItsRendererWhilePlayingOrHoldingParticles)
{
    ParticleTestScene scene;
    ParticleSystem& system = scene.Add();
    auto& renderer = *static_cast<ParticleSystemRenderer*>(system.GetGameObject().FindComponentByTypeIndex(ParticleSystemRenderer::GetTypeStatic()));
    system.Stop(false);
    EXPECT_FALSE(renderer.IsInScene()) << "stopped without particles";
    EXPECT_FALSE(system.HasTransformInterest());
    system.Play(false);
    EXPECT_TRUE(renderer.IsInScene());
    EXPECT_TRUE(system.HasTransformInterest());
    // A stop that keeps its particles keeps them drawn.
    system.Emit(3);
    // Three particles are left, so StopEmitting neither resets nor hides; the same call with false
    // then does both.
    system.Stop(true);
    EXPECT_TRUE(renderer.IsInScene());
    system.Stop(false);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_FALSE(system.HasTransformInterest());
    // Emission into a stopped system, from script or a parent system, is drawn.
    system.Emit(2);
    EXPECT_TRUE(renderer.IsInScene());
    EXPECT_TRUE(system.HasTransformInterest());
}
