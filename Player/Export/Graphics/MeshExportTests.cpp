// TrelmEngine.Mesh through its internal calls: creation bound to the script object, channels
// and indices to and from script arrays, counts outside their arrays refused with nothing
// changed, submesh counts and bounds, and the null-reference raise for a destroyed mesh.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Player/Export/ExportTestSupport.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/VectorTypes.h"

#include <gtest/gtest.h>

using ExportTest::RaisedBy;
using ExportTest::Resolve;
using Marshalling::ScriptingBool;

namespace
{
    using SetArray = void(ScriptingObjectPtr, int32_t, int32_t, int32_t, ScriptingArrayPtr, int32_t);
    using GetArray = ScriptingArrayPtr(ScriptingObjectPtr, int32_t, int32_t, int32_t);
    using SetIndices = void(ScriptingObjectPtr, int32_t, int32_t, ScriptingArrayPtr, int32_t, ScriptingBool, int32_t);
    using GetIndices = ScriptingArrayPtr(ScriptingObjectPtr, int32_t, ScriptingBool);

    // The binding is found by its signature text, and the function type given to Resolve has to
    // repeat the native parameter list, including the leading script object.
    void SetArrayForChannel(ScriptingObjectPtr self, int32_t channel, int32_t format, int32_t dimension, ScriptingArrayPtr values, int32_t count)
    {
        Resolve<SetArray>(
            "TrelmEngine.Mesh::SetArrayForChannelImpl(TrelmEngine.Rendering.VertexAttribute,TrelmEngine.Mesh/InternalVertexChannelType,System.Int32,System.Array,System.Int32)")(
            self, channel, format, dimension, values, count);
    }

    // Remembers the instance ids of the native objects its tests create and destroys the survivors
    // after each test.
    class MeshExportTests : public ExportTest::Fixture
    {
    protected:
        void TearDown() override
        {
            // A test may have destroyed its object already. Looking the id up again gives null in
            // that case, so nothing is destroyed twice.
            for (int32_t id : m_Meshes)
                if (Object* mesh = Object::IDToPointer(id))
                    Object::DestroyObject(mesh);
            // Runs last, so the native objects are gone before the base fixture takes down its own
            // state.
            Fixture::TearDown();
        }
        // A script mesh bound through Internal_Create as its constructor binds it.
        ScriptingObjectPtr NewScriptMesh()
        {
            ScriptingObjectPtr script = TrelmEngine::Mesh::StaticClass()->NewObject();
            Resolve<void(ScriptingObjectPtr)>("TrelmEngine.Mesh::Internal_Create(TrelmEngine.Mesh)")(script);
            m_Meshes.push_back(Native(script).GetInstanceID());
            return script;
        }
        // The cast is unchecked and the result is dereferenced, so the script object must be bound
        // to a live Mesh.
        static Mesh& Native(ScriptingObjectPtr script) { return *static_cast<Mesh*>(Scripting::GetNativePtrFromScriptWrapper(script)); }

        // Vertex i lies at (i, 1, 0), so the x value read back from an element tells which vertex
        // it came from.
        static Tarnix::ArrayOf<TrelmEngine::Vector3>* Positions(int32_t count)
        {
            auto* array = Tarnix::ArrayOf<TrelmEngine::Vector3>::New(count);
            for (int32_t i = 0; i < count; ++i)
                (*array)[i] = TrelmEngine::Vector3{ float(i), 1.0f, 0.0f };
            return array;
        }
        static Tarnix::ArrayOf<int32_t>* Ints(std::initializer_list<int32_t> values)
        {
            auto* array = Tarnix::ArrayOf<int32_t>::New(int32_t(values.size()));
            int32_t i = 0;
            for (int32_t value : values)
                (*array)[i++] = value;
            return array;
        }
        // Ids are kept instead of pointers because they can still be looked up after the object is
        // gone. A filter's id goes in here as well, since teardown handles plain Objects.
        std::vector<int32_t> m_Meshes;
    };
}

TEST_F(MeshExportTests, CreationBindsANewReadableMeshToTheScriptObject)
{
    ScriptingObjectPtr script = NewScriptMesh();
    Mesh& mesh = Native(script);
    // Checks the link from mesh to script object; Native above has already followed it the other
    // way.
    EXPECT_EQ(script, Scripting::ScriptingWrapperFor(&mesh));
    EXPECT_TRUE(Resolve<ScriptingBool(ScriptingObjectPtr)>("TrelmEngine.Mesh::get_canAccess()")(script));
    EXPECT_EQ(1, Resolve<int32_t(ScriptingObjectPtr)>("TrelmEngine.Mesh::get_subMeshCount()")(script));
    EXPECT_EQ(0, Resolve<int32_t(ScriptingObjectPtr)>("TrelmEngine.Mesh::get_vertexCount()")(script));
}

TEST_F(MeshExportTests, ChannelsTravelToAndFromScriptArrays)
{
    ScriptingObjectPtr script = NewScriptMesh();
    // Positions come first and give the mesh its 4 vertices, which the colours below match one for
    // one.
    SetArrayForChannel(script, kShaderChannelVertex, 0, 3, Positions(4), 4);
    EXPECT_EQ(4u, Native(script).GetVertexCount());
    auto* colors = Tarnix::ArrayOf<TrelmEngine::Color32>::New(4);
    (*colors)[2] = TrelmEngine::Color32{ 10, 20, 30, 40 };
    // Format 1 selects the 8-bit colour path, so the script's Color32 elements are read directly
    // as ColorRGBA32.
    SetArrayForChannel(script, kShaderChannelColor, 1, 4, colors, 4);
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), Native(script).GetColors32()[2]);

    auto* getArray = Resolve<GetArray>("TrelmEngine.Mesh::GetAllocArrayFromChannelImpl(TrelmEngine.Rendering.VertexAttribute,TrelmEngine.Mesh/InternalVertexChannelType,System.Int32)");
    auto* positions = static_cast<Tarnix::ArrayOf<TrelmEngine::Vector3>*>(getArray(script, kShaderChannelVertex, 0, 3));
    ASSERT_NE(nullptr, positions);
    ASSERT_EQ(4, positions->GetLength());
    // Positions put x = 3 in the last of the 4 vertices, so the value shows that order and spacing
    // survived both trips.
    EXPECT_EQ(3.0f, (*positions)[3].x);
    auto* back = static_cast<Tarnix::ArrayOf<TrelmEngine::Color32>*>(getArray(script, kShaderChannelColor, 1, 4));
    EXPECT_EQ(30, (*back)[2].b);
    // Dimension 5 is outside 2 to 4, so the answer is a null array, not an exception.
    EXPECT_EQ(nullptr, getArray(script, kShaderChannelTexCoord0, 0, 5));

    auto* hasChannel = Resolve<ScriptingBool(ScriptingObjectPtr, int32_t)>("TrelmEngine.Mesh::HasChannel(TrelmEngine.Rendering.VertexAttribute)");
    EXPECT_TRUE(hasChannel(script, kShaderChannelColor));
    EXPECT_FALSE(hasChannel(script, -1));
    // A null array removes the channel.
    SetArrayForChannel(script, kShaderChannelColor, 1, 4, nullptr, 0);
    EXPECT_FALSE(hasChannel(script, kShaderChannelColor));
}

TEST_F(MeshExportTests, CountsOutsideTheirArraysAreRefusedAndChangeNothing)
{
    ScriptingObjectPtr script = NewScriptMesh();
    SetArrayForChannel(script, kShaderChannelVertex, 0, 3, Positions(3), 3);
    auto* setIndices = Resolve<SetIndices>(
        "TrelmEngine.Mesh::SetIndicesImpl(System.Int32,TrelmEngine.MeshTopology,System.Array,System.Int32,System.Boolean,System.Int32)");
    // The accepted state that the refused calls below must leave in place: one triangle with
    // indices 0, 1, 2.
    setIndices(script, 0, kPrimitiveTriangles, Ints({ 0, 1, 2 }), 3, 1, 0);
    ASSERT_EQ(3u, Native(script).GetSubMesh(0).indexCount);

    // The arrays hold 3 elements: -1 is below the range, 4 is the first count past it, and 6 is
    // twice the length.
    for (int32_t count : { -1, 4, 6 })
    {
        SCOPED_TRACE(count);
        // The indices are offered in reverse, so a write that slipped through would show up as 2
        // in the first entry read back below. The 24 characters compared are just the exception's
        // type name, which leaves the message free to vary with the count.
        EXPECT_EQ("System.ArgumentException", RaisedBy([&] { setIndices(script, 0, kPrimitiveTriangles, Ints({ 2, 1, 0 }), count, 1, 0); }).substr(0, 24));
        EXPECT_EQ("System.ArgumentException", RaisedBy([&] { SetArrayForChannel(script, kShaderChannelVertex, 0, 3, Positions(3), count); }).substr(0, 24));
        // A null array has length 0, so both -1 and 3 are refused. A count of 0 would be accepted.
        EXPECT_EQ("System.ArgumentException", RaisedBy([&] { SetArrayForChannel(script, kShaderChannelNormal, 0, 3, nullptr, count == -1 ? -1 : 3); }).substr(0, 24));
    }
    EXPECT_EQ(3u, Native(script).GetSubMesh(0).indexCount);
    EXPECT_EQ(3u, Native(script).GetVertexCount());
    EXPECT_FALSE(Native(script).HasChannel(kShaderChannelNormal));
    // Base vertex 0 was set above, so applying it here returns the indices as they were stored.
    auto* indices = static_cast<Tarnix::ArrayOf<int32_t>*>(Resolve<GetIndices>("TrelmEngine.Mesh::GetIndicesImpl(System.Int32,System.Boolean)")(script, 0, 1));
    ASSERT_EQ(3, indices->GetLength());
    EXPECT_EQ(0, (*indices)[0]);
    EXPECT_EQ(2, (*indices)[2]);

    // A count below the array's length uses the first elements only.
    setIndices(script, 0, kPrimitiveLines, Ints({ 1, 2, 0, 0 }), 2, 1, 0);
    EXPECT_EQ(2u, Native(script).GetSubMesh(0).indexCount);
}

TEST_F(MeshExportTests, SubMeshMinusOneMakesOneSubMeshAndNegativeCountsAreRefused)
{
    ScriptingObjectPtr script = NewScriptMesh();
    SetArrayForChannel(script, kShaderChannelVertex, 0, 3, Positions(3), 3);
    auto* setCount = Resolve<void(ScriptingObjectPtr, int32_t)>("TrelmEngine.Mesh::set_subMeshCount(System.Int32)");
    // Three submeshes are needed so that both the refused -1 and the later reduction to one are
    // visible in the count.
    setCount(script, 3);
    EXPECT_EQ(3u, Native(script).GetSubMeshCount());
    {
        // The refusal is a log message and not an exception, so the test captures the log and
        // expects exactly one entry.
        TestLogCapture log;
        setCount(script, -1);
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("subMeshCount can't be set to negative value", log.Messages()[0]);
    }
    EXPECT_EQ(3u, Native(script).GetSubMeshCount());
    // Submesh -1 cuts the three submeshes down to one and puts the 3 indices into it.
    Resolve<SetIndices>("TrelmEngine.Mesh::SetIndicesImpl(System.Int32,TrelmEngine.MeshTopology,System.Array,System.Int32,System.Boolean,System.Int32)")(
        script, -1, kPrimitiveTriangles, Ints({ 0, 1, 2 }), 3, 1, 0);
    EXPECT_EQ(1u, Native(script).GetSubMeshCount());
    EXPECT_EQ(3u, Native(script).GetSubMesh(0).indexCount);
}

TEST_F(MeshExportTests, BoundsAndADestroyedMesh)
{
    ScriptingObjectPtr script = NewScriptMesh();
    // The second vector is the extent, which is the part read back and compared below.
    const AABB box(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    Resolve<void(ScriptingObjectPtr, const void*)>("TrelmEngine.Mesh::set_bounds_Injected(TrelmEngine.Bounds&)")(script, &box);
    AABB read;
    Resolve<void(ScriptingObjectPtr, void*)>("TrelmEngine.Mesh::get_bounds_Injected(TrelmEngine.Bounds&)")(script, &read);
    EXPECT_EQ(Vector3f(4, 5, 6), read.GetExtent());
    // Only the native mesh goes; the script object remains and is used for the next call, which
    // must raise because it no longer leads to a mesh.
    Object::DestroyObject(&Native(script));
    EXPECT_EQ("System.NullReferenceException", RaisedBy([&] { Resolve<void(ScriptingObjectPtr)>("TrelmEngine.Mesh::RecalculateBoundsImpl()")(script); }).substr(0, 29));
}

TEST_F(MeshExportTests, FiltersHandTheirMeshesToScripts)
{
    MeshFilter* filter = CreateObjectFromCode<MeshFilter>();
    // Registered for teardown like a mesh. The test destroys the filter itself at the end, and
    // teardown then finds nothing under this id.
    m_Meshes.push_back(filter->GetInstanceID());
    ScriptingObjectPtr scriptFilter = WrapperOf(filter);
    ASSERT_TRUE(TrelmEngine::MeshFilter::StaticClass()->IsAssignableFrom(scriptFilter->GetClass()));
    ScriptingObjectPtr script = NewScriptMesh();
    auto* getShared = Resolve<ScriptingObjectPtr(ScriptingObjectPtr)>("TrelmEngine.MeshFilter::get_sharedMesh()");
    EXPECT_EQ(nullptr, getShared(scriptFilter));
    Resolve<void(ScriptingObjectPtr, ScriptingObjectPtr)>("TrelmEngine.MeshFilter::set_sharedMesh(TrelmEngine.Mesh)")(scriptFilter, script);
    EXPECT_EQ(script, getShared(scriptFilter));
    // A mesh without vertex data in memory becomes the filter's own, not a copy.
    EXPECT_EQ(script, Resolve<ScriptingObjectPtr(ScriptingObjectPtr)>("TrelmEngine.MeshFilter::get_mesh()")(scriptFilter));
    // After get_mesh the mesh records the filter's instance id as its owner, which shows it was
    // taken over and not just shared.
    EXPECT_EQ(filter->GetInstanceID(), Native(script).GetOwner());
    // Setting the own mesh to null clears the shared mesh too, as the next check shows.
    Resolve<void(ScriptingObjectPtr, ScriptingObjectPtr)>("TrelmEngine.MeshFilter::set_mesh(TrelmEngine.Mesh)")(scriptFilter, nullptr);
    EXPECT_EQ(nullptr, getShared(scriptFilter));
    Object::DestroyObject(filter);
    // The script filter outlives its native filter, and even a plain getter raises for it. The 29
    // characters are the exception's type name.
    EXPECT_EQ("System.NullReferenceException", RaisedBy([&] { getShared(scriptFilter); }).substr(0, 29));
}
