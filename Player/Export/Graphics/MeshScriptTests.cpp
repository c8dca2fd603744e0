// TrelmEngine.Mesh and MeshFilter as script code uses them, over the real internal calls: a quad
// built and read back, the submesh and readability checks with their messages, lists handing
// over their storage with their count, the texture-coordinate set checks and refused counts.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/List.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Logging/LogCallbacks.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Scripts/Engine/Core/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using ExportTest::RaisedBy;
using ScriptMesh = TrelmEngine::Mesh;
using Channel = TrelmEngine::Rendering::VertexAttribute;
using Format = TrelmEngine::Mesh::InternalVertexChannelType;
namespace TE = TrelmEngine;

namespace
{
    // Native objects are tracked by instance ID, so a test that destroys one itself need not take
    // it off the list.
    class MeshScriptTests : public ExportTest::Fixture
    {
    protected:
        void TearDown() override
        {
            // An ID whose object is already gone resolves to null and is skipped, where a stored
            // pointer would be destroyed twice. This runs ahead of the base TearDown, while the
            // base fixture's own set-up still stands.
            for (int32_t id : m_Made)
                if (Object* object = Object::IDToPointer(id))
                    Object::DestroyObject(object);
            Fixture::TearDown();
        }

        ScriptMesh* NewMesh()
        {
            ScriptMesh* mesh = ScriptMesh::New();
            m_Made.push_back(Native(mesh).GetInstanceID());
            return mesh;
        }

        // A readable quad of four vertices in one submesh of two triangles.
        ScriptMesh* NewQuad()
        {
            ScriptMesh* mesh = NewMesh();
            // Positions go in before triangles: the indices reach up to 3, and the bounds
            // recalculated by SetTriangles come from these positions.
            mesh->SetVertices(Vectors3({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
            // Two triangles, 0-2-1 and 2-3-1, which share the edge between vertices 1 and 2.
            mesh->SetTriangles(Ints({0, 2, 1, 2, 3, 1}));
            return mesh;
        }

        // Dereferences without a test, so it is for meshes whose native side still lives. Tests
        // that outlive the native mesh take its ID first.
        static Mesh& Native(ScriptMesh* mesh) { return *static_cast<Mesh*>(mesh->GetNativePointer()); }

        // The managed array is made exactly as long as the list, so its length can serve as the
        // vertex count.
        static Tarnix::ArrayOf<TE::Vector3>* Vectors3(std::initializer_list<TE::Vector3> values)
        {
            auto* array = Tarnix::ArrayOf<TE::Vector3>::New(int32_t(values.size()));
            std::copy(values.begin(), values.end(), array->begin());
            return array;
        }
        static Tarnix::ArrayOf<int32_t>* Ints(std::initializer_list<int32_t> values)
        {
            auto* array = Tarnix::ArrayOf<int32_t>::New(int32_t(values.size()));
            std::copy(values.begin(), values.end(), array->begin());
            return array;
        }
        // Copies into a vector so that EXPECT_EQ compares contents rather than array addresses,
        // and prints them on failure. The array must not be null.
        static std::vector<int32_t> Read(Tarnix::ArrayOf<int32_t>* array) { return std::vector<int32_t>(array->begin(), array->end()); }

        std::vector<int32_t> m_Made;
    };
}

TEST_F(MeshScriptTests, AQuadFromItsChannelsAndTrianglesReadsBack)
{
    ScriptMesh* mesh = NewQuad();
    auto* colors = Tarnix::ArrayOf<TE::Color32>::New(4);
    // Red runs 0, 10, 20, 30, so each vertex differs and entry 3 must read back as 30. A shifted
    // or repeated element would show.
    for (int32_t i = 0; i < 4; ++i)
        (*colors)[i] = TE::Color32{uint8_t(10 * i), 20, 30, 255};
    mesh->SetColors32(colors);
    auto* uv = Tarnix::ArrayOf<TE::Vector2>::New(4);
    // The low bit gives x and the next bit y: (0,0), (1,0), (0,1), (1,1), the same corners as the
    // positions. Entry 2 is therefore (0,1), which also tells x from y.
    for (int32_t i = 0; i < 4; ++i)
        (*uv)[i] = TE::Vector2{float(i & 1), float(i >> 1)};
    mesh->SetUV(uv);

    EXPECT_EQ(4, mesh->GetVertexCount());
    EXPECT_EQ(1, mesh->GetSubMeshCount());
    Tarnix::ArrayOf<TE::Vector3>* vertices = mesh->GetVertices();
    // Asserted, not expected, because the following lines index up to element 3.
    ASSERT_EQ(4, vertices->GetLength());
    EXPECT_EQ(1.0f, (*vertices)[3].x);
    EXPECT_EQ(1.0f, (*vertices)[3].y);
    Tarnix::ArrayOf<TE::Color32>* colorsBack = mesh->GetColors32();
    ASSERT_EQ(4, colorsBack->GetLength());
    EXPECT_EQ(30, (*colorsBack)[3].r);
    EXPECT_EQ(255, (*colorsBack)[3].a);
    Tarnix::ArrayOf<TE::Vector2>* uvBack = mesh->GetUV();
    ASSERT_EQ(4, uvBack->GetLength());
    EXPECT_EQ(1.0f, (*uvBack)[2].y);
    EXPECT_EQ(0.0f, (*uvBack)[2].x);
    EXPECT_EQ((std::vector<int32_t>{0, 2, 1, 2, 3, 1}), Read(mesh->GetIndices(0)));
    // Setting triangles recalculates the bounds.
    EXPECT_EQ(0.5f, mesh->GetBounds().center.x);
    // Channels the mesh lacks read as empty arrays, not null.
    EXPECT_FALSE(mesh->HasChannel(Channel::Tangent));
    // The null check has to stop the test here, since the next line calls through the returned
    // array.
    ASSERT_NE(nullptr, mesh->GetTangents());
    EXPECT_EQ(0, mesh->GetTangents()->GetLength());
    EXPECT_EQ(0, mesh->GetUV4()->GetLength());
    // A null triangle array leaves the one submesh empty.
    mesh->SetTriangles(nullptr);
    EXPECT_EQ(0, mesh->GetIndices(0)->GetLength());
    EXPECT_EQ(1, mesh->GetSubMeshCount());
}

TEST_F(MeshScriptTests, ASubmeshTheMeshLacksLogsWithTheMeshAsContextAndChangesNothing)
{
    ScriptMesh* mesh = NewQuad();
    {
        // Each block has its own capture, so the count of one covers the error of that access
        // alone.
        TestLogCapture log;
        Tarnix::ArrayOf<int32_t>* indices = mesh->GetIndices(-1);
        ASSERT_NE(nullptr, indices);
        EXPECT_EQ(0, indices->GetLength());
        ASSERT_EQ(1u, log.Count());
        EXPECT_NE(std::string::npos, log.Messages()[0].find("indices")) << log.Messages()[0];
        // The record carries the mesh's instance ID, which is what ties the message to the object
        // it is about.
        EXPECT_EQ(Native(mesh).GetInstanceID(), log.InstanceIDs()[0]);
    }
    {
        TestLogCapture log;
        // The submesh count is the first index past the end, here 1. It must be refused and not
        // taken as a request to append a submesh.
        mesh->SetTriangles(Ints({0, 1, 2}), mesh->GetSubMeshCount());
        ASSERT_EQ(1u, log.Count());
        EXPECT_NE(std::string::npos, log.Messages()[0].find("triangles")) << log.Messages()[0];
        // Reading and writing word their errors differently: a refused write speaks of triangles
        // and must not borrow the text of the read.
        EXPECT_EQ(std::string::npos, log.Messages()[0].find("indices")) << log.Messages()[0];
    }
    // Neither refused access may have added a submesh or altered the first one's indices.
    EXPECT_EQ(1, mesh->GetSubMeshCount());
    EXPECT_EQ((std::vector<int32_t>{0, 2, 1, 2, 3, 1}), Read(mesh->GetIndices(0)));
    // A second submesh, once there, takes triangles with a base vertex.
    mesh->SetSubMeshCount(2);
    mesh->SetTriangles(Ints({0, 1, 2}), 1, false, 1);
    // By default the base vertex is added on reading: 0, 1, 2 with base 1 give 1, 2, 3. Passing
    // false returns the indices as they were given, without the base.
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), Read(mesh->GetIndices(1)));
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), Read(mesh->GetIndices(1, false)));
}

TEST_F(MeshScriptTests, AnUnreadableMeshLogsOneErrorPerAccessReadsEmptyAndKeepsItsData)
{
    ScriptMesh* mesh = NewQuad();
    Native(mesh).SetName("Locked");
    // Locked only after the quad is filled, because the setters refuse an unreadable mesh. The
    // name is set so that messages can be matched on it.
    Native(mesh).SetIsReadable(false);
    EXPECT_FALSE(mesh->GetCanAccess());

    // One script access to the locked mesh, with the outcome expected of it.
    struct Row
    {
        const char* what;
        std::function<int32_t()> access; // the length read, -1 for a write
        const char* logged;              // a word the one error holds, null: silent
    };
    // All rows act on the same mesh, so the checks after the loop cover the writes together. The
    // lambdas hold it by reference and are used only while it is in scope.
    const Row rows[] = {
        {"vertices", [&] { return mesh->GetVertices()->GetLength(); }, "vertices"},
        {"colors32", [&] { return mesh->GetColors32()->GetLength(); }, "colors"},
        {"indices", [&] { return mesh->GetIndices(0)->GetLength(); }, "Locked"},
        {"set vertices", [&] { mesh->SetVertices(Vectors3({{5, 5, 5}})); return -1; }, "vertices"},
        {"set triangles", [&] { mesh->SetTriangles(Ints({0, 1, 2})); return -1; }, "Locked"},
        {"set triangles of a submesh", [&] { mesh->SetTriangles(Ints({0, 1, 2}), 0); return -1; }, "Locked"},
        {"recalculate bounds", [&] { mesh->RecalculateBounds(); return -1; }, "Locked"},
        {"recalculate normals", [&] { mesh->RecalculateNormals(); return -1; }, "Locked"},
        {"mark dynamic", [&] { mesh->MarkDynamic(); return -1; }, nullptr},
    };
    for (const Row& row : rows)
    {
        // A fresh capture for each row keeps the errors of earlier rows out of its count.
        TestLogCapture log;
        const int32_t length = row.access();
        // A write yields the constant -1 and a read its array length, so this fails only when a
        // read returned data.
        EXPECT_TRUE(length <= 0) << row.what;
        // MarkDynamic is the one row expected to stay silent: it does not need the mesh to be
        // readable.
        if (row.logged == nullptr)
        {
            EXPECT_EQ(0u, log.Count()) << row.what;
            continue;
        }
        // Must stop the test on failure, as the next check reads message 0.
        ASSERT_EQ(1u, log.Count()) << row.what;
        EXPECT_NE(std::string::npos, log.Messages()[0].find(row.logged)) << row.what << ": " << log.Messages()[0];
    }
    // Read from the native mesh, because the script getters would report empty arrays here. Four
    // vertices rather than one, six indices rather than three and no normals show that none of the
    // writes got through.
    EXPECT_EQ(4u, Native(mesh).GetVertexCount());
    EXPECT_EQ(6u, Native(mesh).GetSubMesh(0).indexCount);
    EXPECT_FALSE(Native(mesh).HasChannel(kShaderChannelNormal));
}

TEST_F(MeshScriptTests, ListsSendTheirCountNotTheirCapacity)
{
    ScriptMesh* mesh = NewMesh();
    // Room for 16 with 3 in use: if the whole backing storage were sent, the mesh would have 16
    // vertices.
    auto* positions = Tarnix::List<TE::Vector3>::New(16);
    for (int32_t i = 0; i < 3; ++i)
        positions->Add(TE::Vector3{float(i), 0, 0});
    mesh->SetVertices(positions);
    EXPECT_EQ(3, mesh->GetVertexCount());

    // Capacity 12 and count 3. Sending the capacity would read back as twelve indices instead of
    // these three.
    auto* triangles = Tarnix::List<int32_t>::New(12);
    for (int32_t index : {2, 1, 0})
        triangles->Add(index);
    mesh->SetTriangles(triangles, 0);
    EXPECT_EQ((std::vector<int32_t>{2, 1, 0}), Read(mesh->GetIndices(0)));

    auto* colors = Tarnix::List<TE::Color32>::New(8);
    for (int32_t i = 0; i < 3; ++i)
        colors->Add(TE::Color32{1, 2, uint8_t(i), 4});
    mesh->SetColors(colors);
    // Blue holds the loop index, so the last colour is (1, 2, 2, 4). Element 2 proves that the
    // list arrived in order up to its end.
    EXPECT_EQ(ColorRGBA32(1, 2, 2, 4), Native(mesh).GetColors32()[2]);

    auto* uv = Tarnix::List<TE::Vector4>::New(8);
    for (int32_t i = 0; i < 3; ++i)
        uv->Add(TE::Vector4{float(i), 0, 0, 1});
    // Sets are numbered from 0 here while the properties count from 1: set 2 is the channel
    // TexCoord2 and is read through GetUV3.
    mesh->SetUVs(2, uv);
    EXPECT_TRUE(mesh->HasChannel(Channel::TexCoord2));
    // The element type decides the width of the channel: a list of Vector4 stores four components
    // per vertex.
    EXPECT_EQ(4u, Native(mesh).GetVertexData().GetChannel(kShaderChannelTexCoord2).GetDimension());
    EXPECT_EQ(3, mesh->GetUV3()->GetLength());

    // A null list counts as 0 and does not raise. The type is spelled out because nullptr gives
    // the compiler nothing to deduce it from.
    EXPECT_EQ(0, TE::NoAllocHelpers::CountOrZero<int32_t>(nullptr));
    EXPECT_EQ(3, TE::NoAllocHelpers::CountOrZero(triangles));
}

TEST_F(MeshScriptTests, TextureCoordinateSetsOutside0To7AreRefused)
{
    ScriptMesh* mesh = NewQuad();
    auto* uv = Tarnix::List<TE::Vector2>::New(4);
    for (int32_t i = 0; i < 4; ++i)
        uv->Add(TE::Vector2{1, 1});
    // The nearest values on either side of the accepted range.
    for (int32_t set : {8, -1})
    {
        SCOPED_TRACE(set);
        TestLogCapture log;
        mesh->SetUVs(set, uv);
        // The same bad set is handled in two ways: SetUVs logs a single error and returns, while
        // UVChannel raises an exception.
        EXPECT_EQ(1u, log.Count());
        EXPECT_EQ("System.ArgumentException: A texture-coordinate set lies in 0 to 7.", RaisedBy([&] { ScriptMesh::UVChannel(set); }));
    }
    // The quad starts without texture coordinates, so a channel found here could only come from a
    // refused call. All eight are looked at in case a bad set was wrapped or clamped into the
    // range.
    for (int32_t channel = int32_t(Channel::TexCoord0); channel <= int32_t(Channel::TexCoord7); ++channel)
        EXPECT_FALSE(mesh->HasChannel(Channel(channel))) << channel;
    // The highest accepted set, with the same list, shows that the set number alone caused the
    // refusals.
    mesh->SetUVs(7, uv);
    EXPECT_TRUE(mesh->HasChannel(Channel::TexCoord7));

    EXPECT_EQ(Channel::TexCoord7, ScriptMesh::UVChannel(7));
    EXPECT_EQ(4, ScriptMesh::DefaultDimension(Channel::Color));
    EXPECT_EQ(2, ScriptMesh::DefaultDimension(Channel::TexCoord5));
    EXPECT_EQ(3, ScriptMesh::DefaultDimension(Channel::Normal));
    for (int32_t channel : {12, 13, 14, -1})
        EXPECT_EQ("System.ArgumentException: The channel has no default dimension.", RaisedBy([&] { ScriptMesh::DefaultDimension(Channel(channel)); }))
            << channel;
}

TEST_F(MeshScriptTests, CountsOutsideTheirArraysAreRefusedAndChangeNothing)
{
    ScriptMesh* mesh = NewQuad();
    // Both arrays below hold four elements, so -1 lies under the valid counts and 5 is one past
    // the array's end.
    for (int32_t count : {-1, 5})
    {
        SCOPED_TRACE(count);
        // A find result of 0 means the text begins with the exception's type name. The message
        // after it is left open.
        EXPECT_EQ(0u, RaisedBy([&] { mesh->SetSizedArrayForChannel(Channel::Position, Format::Float, 3, Vectors3({{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}}), count); })
                          .find("System.ArgumentException"));
        EXPECT_EQ(0u, RaisedBy([&] { mesh->SetTrianglesImpl(0, Ints({3, 2, 1, 0}), count, true, 0); }).find("System.ArgumentException"));
    }
    EXPECT_EQ(4, mesh->GetVertexCount());
    // The refused positions were all 9, so a 0 in the first vertex shows that the old data stayed.
    EXPECT_EQ(0.0f, (*mesh->GetVertices())[0].x);
    EXPECT_EQ((std::vector<int32_t>{0, 2, 1, 2, 3, 1}), Read(mesh->GetIndices(0)));
    // A destroyed mesh raises instead of reading.
    Object::DestroyObject(&Native(mesh));
    // The script object outlives its native mesh, and a call through it must end in a script
    // exception, not in a read of freed memory.
    EXPECT_EQ(0u, RaisedBy([&] { mesh->GetVertices(); }).find("System.NullReferenceException"));
    EXPECT_EQ(0u, RaisedBy([&] { mesh->GetIndices(0); }).find("System.NullReferenceException"));
}

// The script images' own start-up check (VerifyInternalCallSites) passes names that resolve to the
// not-implemented placeholder; here every mesh and filter site reaches its real function.
TEST_F(MeshScriptTests, EveryMeshCallSiteReachesItsNativeFunction)
{
    int32_t sites = 0;
    for (Tarnix::InternalCallSiteBase* site = Tarnix::InternalCallSiteBase::GetFirst(); site != nullptr; site = site->GetNext())
    {
        const std::string signature = site->GetSignature();
        // rfind with position 0 matches only at the start of the text. The trailing colons matter:
        // they keep out other classes whose names merely begin with Mesh.
        if (signature.rfind("TrelmEngine.Mesh::", 0) != 0 && signature.rfind("TrelmEngine.MeshFilter::", 0) != 0)
            continue;
        ++sites;
        const void* function = Tarnix::ResolveInternalCall(site->GetSignature());
        EXPECT_NE(nullptr, function) << signature;
        // The placeholder is itself a valid function pointer, so the null check alone would let a
        // call without an implementation pass.
        EXPECT_NE(Tarnix::GetNotImplementedInternalCall(), function) << signature;
    }
    // An exact count keeps the loop from passing because it matched nothing. Adding or removing a
    // mesh or filter call site means changing this number too.
    EXPECT_EQ(21, sites);
}

TEST_F(MeshScriptTests, AFilterHandsItsMeshesToScripts)
{
    MeshFilter* native = CreateObjectFromCode<MeshFilter>();
    m_Made.push_back(native->GetInstanceID());
    auto* filter = static_cast<TE::MeshFilter*>(WrapperOf(native));
    // The static_cast above checks nothing at run time, so the class is confirmed before the
    // wrapper is used as a filter.
    ASSERT_TRUE(TE::MeshFilter::StaticClass()->IsAssignableFrom(filter->GetClass()));
    EXPECT_EQ(nullptr, filter->GetSharedMesh());
    ScriptMesh* mesh = NewQuad();
    filter->SetSharedMesh(mesh);
    // Pointer equality: the getter returns the very script object that was set, not a second
    // wrapper for the same mesh.
    EXPECT_EQ(mesh, filter->GetSharedMesh());
    // The filter's own mesh is an instance of the shared one, made once.
    ScriptMesh* own = filter->GetMesh();
    ASSERT_NE(nullptr, own);
    // The instance was made by the filter and not by NewMesh, so it has to be recorded by hand for
    // TearDown to destroy it.
    m_Made.push_back(Native(own).GetInstanceID());
    EXPECT_EQ(own, filter->GetMesh());
    EXPECT_EQ(4, own->GetVertexCount());
    filter->SetMesh(nullptr);
    // Clearing the filter's own mesh clears what the shared getter returns as well.
    EXPECT_EQ(nullptr, filter->GetSharedMesh());
    Object::DestroyObject(native);
    EXPECT_EQ(0u, RaisedBy([&] { filter->GetSharedMesh(); }).find("System.NullReferenceException"));
}

// A log receiver may destroy the mesh the error is about: every checked access returns what it
// would have without touching the mesh again.
TEST_F(MeshScriptTests, AMeshDestroyedWhileItsErrorIsLoggedIsNotTouchedAgain)
{
    struct Destroyer
    {
        static void OnLog(const void* userData, const LogRecord&, LogType, bool)
        {
            // The user data is the address of the mesh's ID, not of the mesh. If a second message
            // arrives after the mesh is gone, the lookup gives null and nothing is destroyed
            // twice.
            if (Object* mesh = Object::IDToPointer(*static_cast<const int32_t*>(userData)))
                Object::DestroyObject(mesh);
        }
    };
    // Each entry runs into one logged error: a bad submesh on read and on write, a bad
    // texture-coordinate set, and three accesses to an unreadable mesh. Reads return their array's
    // length and writes 0, so 0 is the right answer throughout.
    const std::function<int32_t(ScriptMesh*)> accesses[] = {
        [](ScriptMesh* mesh) { return mesh->GetIndices(-1)->GetLength(); },
        [](ScriptMesh* mesh) { mesh->SetTriangles(Ints({0, 1, 2}), 3); return 0; },
        [](ScriptMesh* mesh) { mesh->SetUVs(8, Tarnix::List<TE::Vector2>::New(0)); return 0; },
        [](ScriptMesh* mesh) { Native(mesh).SetIsReadable(false); return mesh->GetVertices()->GetLength(); },
        [](ScriptMesh* mesh) { Native(mesh).SetIsReadable(false); return mesh->GetIndices(0)->GetLength(); },
        [](ScriptMesh* mesh) { Native(mesh).SetIsReadable(false); mesh->SetColors32(nullptr); return 0; },
    };
    for (size_t i = 0; i < sizeof(accesses) / sizeof(accesses[0]); ++i)
    {
        SCOPED_TRACE(i);
        // Every round needs its own quad, since the log callback destroys the one before it.
        ScriptMesh* mesh = NewQuad();
        const int32_t id = Native(mesh).GetInstanceID();
        TestLogCapture quiet;
        // The callback and the address of id together identify the registration, so the same pair
        // is passed to unregister. That must happen before the round ends, because id goes out of
        // scope with it.
        RegisterLogCallback(&Destroyer::OnLog, &id);
        const int32_t length = accesses[i](mesh);
        UnregisterLogCallback(&Destroyer::OnLog, &id);
        EXPECT_EQ(0, length);
        // Shows that the callback really ran. Without this check, a round whose error never
        // reached the receiver would pass with the mesh still alive.
        EXPECT_FALSE(ScriptMesh::op_Implicit(mesh));
    }
}
