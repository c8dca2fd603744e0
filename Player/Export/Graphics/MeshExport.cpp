/*
 * Carries script calls on meshes and mesh filters over to the native objects. A binding resolves
 * its script object first, then checks or converts the raw arguments and forwards them to Mesh or
 * MeshFilter. Arrays coming in pass through one count check before the mesh is touched; arrays
 * going out are gathered in a temporary native buffer and turned into a script array. Bad counts
 * and missing script classes raise script exceptions, while some other bad arguments are logged or
 * ignored. The table at the end pairs script signatures with these functions, and GetMeshBindings
 * hands it out.
 */
#include "Player/Export/Graphics/MeshExport.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/ArrayArguments.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/dynamic_array.h"

#define TRELM_LOG_SOURCE "Runtime/Graphics/Mesh/MeshScriptBindings"

using Marshalling::CopyInjectedResult;
using Marshalling::ReadInjectedArgument;
using Marshalling::ScriptingBool;

namespace MeshCalls
{
    // The script side's colour format: 0 float colours, anything else 8-bit ones.
    constexpr int32_t kChannelFormatFloat = 0;

    // Dereferences without a test of its own: a script object whose mesh was destroyed raises
    // NullReferenceException here. Bindings call this first so that the raise comes before any
    // other work.
    Mesh& Self(ScriptingObjectPtr self) { return *ScriptingObjectOfType<Mesh>(self).GetPtr(); }

    // The elements of a managed array whose first count are used: a count below 0 or past
    // the array's end is refused before anything is read or changed.
    const void* CountedElements(ScriptingArrayPtr array, size_t elementSize, int32_t count)
    {
        // A null array counts as having no elements, so it passes with a count of 0 and is refused
        // with a count of 3.
        size_t length = 0;
        const void* elements = Marshalling::GetBlittableElements(array, elementSize, length);
        // For an array of 3 elements the counts 0 to 3 pass, while -1 and 4 raise. A count below
        // the length is fine; the elements after it are ignored.
        if (count < 0 || size_t(count) > length)
            Scripting::RaiseArgumentException("The count %d lies outside the array's %zu elements.", count, length);
        return elements;
    }

    // Gives the bytes one vertex takes in the script array, which CountedElements needs to measure
    // that array. The caller must have rejected unknown channels and bad texture coordinate
    // dimensions already, because a negative dimension would turn into a huge size in the last
    // line.
    size_t ChannelElementSize(int32_t channel, int32_t format, int32_t dimension)
    {
        // Positions and normals have a fixed size, so the dimension passed by the script has no
        // effect on them.
        if (channel == kShaderChannelVertex || channel == kShaderChannelNormal)
            return sizeof(Vector3f);
        if (channel == kShaderChannelTangent)
            return sizeof(Vector4f);
        if (channel == kShaderChannelColor)
            return format != kChannelFormatFloat ? sizeof(ColorRGBA32) : sizeof(ColorRGBAf);
        // Reached for texture coordinates: dimension 2 means two floats per vertex, dimension 4
        // means four.
        return sizeof(float) * size_t(dimension);
    }

    // Lets callers use the class without a null test, since a slot with no class ends in the
    // raise.
    ScriptingClassPtr ClassOrRaise(size_t slot)
    {
        ScriptingClassPtr klass = GetCoreScriptingClasses().GetClass(slot);
        if (klass == nullptr)
            Scripting::RaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
        return klass;
    }

    // --- Creation and queries -----------------------------------------------------------------

    void Bind_Mesh_Internal_Create(ScriptingObjectPtr mono)
    {
        // The mesh is made first and then tied to the script object that asked for it, so later
        // lookups from either side find the other.
        Mesh* mesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        // Without the class (a program that does not register it) the script object stays
        // unbound and compares equal to null.
        if (mesh != nullptr)
            Scripting::CreateAndBindScriptWrapper(mono, mesh);
    }

    ScriptingBool Bind_Mesh_get_canAccess(ScriptingObjectPtr self) { return Self(self).IsReadable(); }
    int32_t Bind_Mesh_get_vertexCount(ScriptingObjectPtr self) { return int32_t(Self(self).GetVertexCount()); }
    int32_t Bind_Mesh_get_subMeshCount(ScriptingObjectPtr self) { return int32_t(Self(self).GetSubMeshCount()); }

    void Bind_Mesh_set_subMeshCount(ScriptingObjectPtr self, int32_t count)
    {
        Mesh& mesh = Self(self);
        // Must come before the cast below, where -1 would become an enormous unsigned count. The
        // refusal is logged, not raised, and the submeshes stay as they were.
        TRELM_ERROR_FAIL_COND(count < 0, "subMeshCount can't be set to negative value");
        mesh.SetSubMeshCount(size_t(count), true);
    }

    ScriptingBool Bind_Mesh_HasChannel(ScriptingObjectPtr self, int32_t channel)
    {
        Mesh& mesh = Self(self);
        // The range tests run first and cut the expression short, so a channel of -1 answers false
        // and never reaches the mesh.
        return channel >= 0 && channel < kShaderChannelCount && mesh.HasChannel(channel);
    }

    void Bind_Mesh_PrintErrorCantAccessChannel(ScriptingObjectPtr self, int32_t channel)
    {
        Mesh& mesh = Self(self);
        // The range test keeps an out-of-range channel away from the name lookup; the error below
        // is logged in either case.
        const char* name = channel >= 0 && channel < kShaderChannelCount ? GetShaderChannelName(channel) : "";
        TRELM_ERROR(
                                "Not allowed to access %s on mesh '%s' (isReadable is false; Read/Write must be enabled in import settings)", name, mesh.GetName());
    }

    // Bounds cross by address instead of by value: the getter writes into storage the caller
    // provides, and the setter reads its AABB from the pointer it is given.
    void Bind_Mesh_get_bounds_Injected(ScriptingObjectPtr self, void* result) { CopyInjectedResult(Self(self).GetBounds(), result); }
    void Bind_Mesh_set_bounds_Injected(ScriptingObjectPtr self, const void* value) { Self(self).SetBounds(ReadInjectedArgument<AABB>(value)); }
    void Bind_Mesh_ClearImpl(ScriptingObjectPtr self, ScriptingBool keepVertexLayout) { Self(self).Clear(Marshalling::BoolArgument(keepVertexLayout)); }
    void Bind_Mesh_RecalculateBoundsImpl(ScriptingObjectPtr self) { Self(self).RecalculateBounds(); }
    void Bind_Mesh_RecalculateNormalsImpl(ScriptingObjectPtr self) { Self(self).RecalculateNormals(); }
    void Bind_Mesh_MarkDynamicImpl(ScriptingObjectPtr self) { Self(self).MarkDynamic(); }

    // --- Indices --------------------------------------------------------------------------------

    ScriptingArrayPtr Bind_Mesh_GetIndicesImpl(ScriptingObjectPtr self, int32_t subMesh, ScriptingBool applyBaseVertex)
    {
        Mesh& mesh = Self(self);
        // GetIndices decides how many entries this receives. A negative submesh is passed on as
        // the submesh count, so with 3 submeshes -1 becomes 3, one past the last index.
        dynamic_array<int32_t> indices(kMemTempAlloc);
        // A negative submesh is out of range like any other.
        mesh.GetIndices(indices, subMesh < 0 ? mesh.GetSubMeshCount() : size_t(subMesh), Marshalling::BoolArgument(applyBaseVertex));
        ScriptingManager* manager = GetMonoManagerPtr();
        // The int class comes from the manager's common classes, not from a core class slot, so
        // ClassOrRaise can't fetch it. A missing manager and a missing class end in the same
        // raise.
        ScriptingClassPtr intClass = manager != nullptr ? manager->GetCommonClasses().int32 : nullptr;
        if (intClass == nullptr)
            Scripting::RaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
        // The native buffer is released on return, so the script array has to hold its own
        // elements by then.
        return Marshalling::BlittableArrayResult(intClass, indices.data(), sizeof(int32_t), indices.size());
    }

    void Bind_Mesh_SetIndicesImpl(ScriptingObjectPtr self, int32_t subMesh, int32_t topology, ScriptingArrayPtr indices, int32_t count,
                                  ScriptingBool calculateBounds, int32_t baseVertex)
    {
        Mesh& mesh = Self(self);
        // Checked before the submesh count can change below, so a refused count leaves the mesh
        // with its submeshes and indices intact.
        const void* elements = CountedElements(indices, sizeof(int32_t), count);
        // A submesh of -1 means the whole mesh: it is reduced to a single submesh, which then
        // receives the indices as submesh 0.
        if (subMesh == -1)
        {
            // The id is read while the mesh is known to be alive. After the submesh change, the id
            // and address are looked up together without reading the mesh, and the function leaves
            // if that pair is no longer registered.
            const int32_t id = mesh.GetInstanceID();
            mesh.SetSubMeshCount(1, true);
            if (!Object::IsRegistered(id, &mesh))
                return;
            subMesh = 0;
        }
        // Collision data is invalidated in both cases; the script's flag only decides whether the
        // bounds are left alone.
        const uint32_t flags = Marshalling::BoolArgument(calculateBounds) ? Mesh::kInvalidateCollision : Mesh::kInvalidateCollision | Mesh::kDontRecalculateBounds;
        // -1 has become 0 by now, so a negative submesh here is -2 or lower. It is passed as the
        // submesh count, which is no valid index.
        mesh.SetIndices(elements, uint32_t(count), subMesh < 0 ? uint32_t(mesh.GetSubMeshCount()) : uint32_t(subMesh), topology, flags, uint32_t(baseVertex));
    }

    // --- Channels -------------------------------------------------------------------------------

    void Bind_Mesh_SetArrayForChannelImpl(ScriptingObjectPtr self, int32_t channel, int32_t format, int32_t dimension, ScriptingArrayPtr values, int32_t count)
    {
        Mesh& mesh = Self(self);
        const bool uv = channel >= kShaderChannelTexCoord0 && channel <= kShaderChannelTexCoord7;
        // A texture coordinate dimension outside 2 to 4 is dropped silently, before the array is
        // looked at, so even a bad count raises nothing in that case.
        if (uv && (dimension < 2 || dimension > 4))
            return;
        // Other channels are logged and refused here, which leaves the size lookup and the switch
        // below with known channels.
        TRELM_ERROR_FAIL_COND(channel < kShaderChannelVertex || channel > kShaderChannelTexCoord7, "Mesh component setting not implemented");
        // The element size chosen here must agree with the pointer types in the switch, or the
        // count check would measure a different amount of memory than the setters read. A null
        // array with count 0 goes through and removes the channel.
        const void* elements = CountedElements(values, ChannelElementSize(channel, format, dimension), count);
        switch (channel)
        {
        case kShaderChannelVertex:
            mesh.SetVertices(static_cast<const Vector3f*>(elements), size_t(count));
            break;
        case kShaderChannelNormal:
            mesh.SetNormals(static_cast<const Vector3f*>(elements), size_t(count));
            break;
        case kShaderChannelTangent:
            mesh.SetTangents(static_cast<const Vector4f*>(elements), size_t(count));
            break;
        case kShaderChannelColor:
            // The same test as in ChannelElementSize; the two have to change together.
            if (format != kChannelFormatFloat)
                mesh.SetColors32(static_cast<const ColorRGBA32*>(elements), size_t(count));
            else
                mesh.SetColors(static_cast<const ColorRGBAf*>(elements), size_t(count));
            break;
        // The guards above leave just the texture coordinates for this case. Subtracting the first
        // one turns the channel into a set number, so kShaderChannelTexCoord0 itself gives set 0.
        default:
            mesh.SetUVs(uint32_t(channel - kShaderChannelTexCoord0), static_cast<const float*>(elements), uint32_t(dimension),
                        elements != nullptr ? size_t(count) : 0);
            break;
        }
    }

    ScriptingArrayPtr Bind_Mesh_GetAllocArrayFromChannelImpl(ScriptingObjectPtr self, int32_t channel, int32_t format, int32_t dimension)
    {
        Mesh& mesh = Self(self);
        const size_t count = mesh.GetVertexCount();
        // Handled ahead of the dimension check, so the dimension is ignored for colours.
        if (channel == kShaderChannelColor)
        {
            if (format != kChannelFormatFloat)
            {
                // Starts as zeros in every component, so an entry the mesh does not write reaches
                // the script as transparent black.
                dynamic_array<ColorRGBA32> colors(count, ColorRGBA32(0, 0, 0, 0), kMemTempAlloc);
                mesh.ExtractColors32(colors.data());
                return Marshalling::BlittableArrayResult(ClassOrRaise(CoreScriptingClassSlot::kColor32), colors.data(), sizeof(ColorRGBA32), count);
            }
            dynamic_array<ColorRGBAf> colors(count, ColorRGBAf(0, 0, 0, 0), kMemTempAlloc);
            mesh.ExtractColors(colors.data());
            return Marshalling::BlittableArrayResult(ClassOrRaise(CoreScriptingClassSlot::kColor), colors.data(), sizeof(ColorRGBAf), count);
        }
        // Unlike a bad count, a bad channel or dimension gives a null array with no raise and no
        // log.
        if (channel < 0 || channel >= kShaderChannelCount || dimension < 2 || dimension > 4)
            return nullptr;
        // Indexed by dimension minus 2: dimension 2 picks entry 0, Vector2, and dimension 4 picks
        // entry 2, Vector4. The check above keeps the index within the three entries.
        static const size_t kVectorClasses[3] = { CoreScriptingClassSlot::kVector2, CoreScriptingClassSlot::kVector3, CoreScriptingClassSlot::kVector4 };
        // Tightly packed: 4 vertices at dimension 3 take 12 floats, which go out below as 4
        // elements of three floats.
        dynamic_array<float> floats(count * size_t(dimension), 0.0f, kMemTempAlloc);
        mesh.ExtractChannelAsFloats(channel, floats.data(), uint32_t(dimension));
        return Marshalling::BlittableArrayResult(ClassOrRaise(kVectorClasses[dimension - 2]), floats.data(), sizeof(float) * size_t(dimension), count);
    }

    // --- MeshFilter -----------------------------------------------------------------------------

    MeshFilter& Filter(ScriptingObjectPtr self) { return *ScriptingObjectOfType<MeshFilter>(self).GetPtr(); }

    ScriptingObjectPtr Bind_MeshFilter_get_sharedMesh(ScriptingObjectPtr self)
    {
        Mesh* mesh = Filter(self).GetSharedMesh();
        return mesh != nullptr ? Scripting::ScriptingWrapperFor(mesh) : nullptr;
    }

    void Bind_MeshFilter_set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
    {
        MeshFilter& filter = Filter(self);
        // The shared mesh is handed over by instance id, with 0 standing for no mesh, whereas
        // set_mesh passes a native pointer.
        filter.SetSharedMesh(mesh != nullptr ? Scripting::GetInstanceIDFromScriptWrapper(mesh) : 0);
    }

    ScriptingObjectPtr Bind_MeshFilter_get_mesh(ScriptingObjectPtr self)
    {
        // More than a read: a shared mesh without vertex data in memory becomes the filter's own
        // mesh through this call.
        Mesh* mesh = Filter(self).GetInstantiatedMesh();
        return mesh != nullptr ? Scripting::ScriptingWrapperFor(mesh) : nullptr;
    }

    void Bind_MeshFilter_set_mesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
    {
        MeshFilter& filter = Filter(self);
        ::Object* native = Scripting::GetNativePtrFromScriptWrapper(mesh);
        // A null script mesh, or a native object of another type, arrives as null. Setting null
        // also leaves the filter without a shared mesh.
        filter.SetInstantiatedMesh(native != nullptr ? dynamic_cast<Mesh*>(native) : nullptr);
    }

    // The text is the lookup key and must match the script signature exactly. Instance methods
    // receive their object as an extra first parameter that the text does not list;
    // Internal_Create lists its mesh, so that is its one parameter. Enums arrive as int32_t, and
    // Bounds& as a pointer.
    const InternalCallBinding kMeshBindings[] = {
        {"TrelmEngine.MeshFilter::get_sharedMesh()", BindingFunction(&Bind_MeshFilter_get_sharedMesh)},
        {"TrelmEngine.MeshFilter::set_sharedMesh(TrelmEngine.Mesh)", BindingFunction(&Bind_MeshFilter_set_sharedMesh)},
        {"TrelmEngine.MeshFilter::get_mesh()", BindingFunction(&Bind_MeshFilter_get_mesh)},
        {"TrelmEngine.MeshFilter::set_mesh(TrelmEngine.Mesh)", BindingFunction(&Bind_MeshFilter_set_mesh)},
        {"TrelmEngine.Mesh::Internal_Create(TrelmEngine.Mesh)", BindingFunction(&Bind_Mesh_Internal_Create)},
        {"TrelmEngine.Mesh::GetIndicesImpl(System.Int32,System.Boolean)", BindingFunction(&Bind_Mesh_GetIndicesImpl)},
        {"TrelmEngine.Mesh::SetIndicesImpl(System.Int32,TrelmEngine.MeshTopology,System.Array,System.Int32,System.Boolean,System.Int32)",
         BindingFunction(&Bind_Mesh_SetIndicesImpl)},
        {"TrelmEngine.Mesh::PrintErrorCantAccessChannel(TrelmEngine.Rendering.VertexAttribute)", BindingFunction(&Bind_Mesh_PrintErrorCantAccessChannel)},
        {"TrelmEngine.Mesh::HasChannel(TrelmEngine.Rendering.VertexAttribute)", BindingFunction(&Bind_Mesh_HasChannel)},
        {"TrelmEngine.Mesh::SetArrayForChannelImpl(TrelmEngine.Rendering.VertexAttribute,TrelmEngine.Mesh/InternalVertexChannelType,System.Int32,System.Array,System.Int32)",
         BindingFunction(&Bind_Mesh_SetArrayForChannelImpl)},
        {"TrelmEngine.Mesh::GetAllocArrayFromChannelImpl(TrelmEngine.Rendering.VertexAttribute,TrelmEngine.Mesh/InternalVertexChannelType,System.Int32)",
         BindingFunction(&Bind_Mesh_GetAllocArrayFromChannelImpl)},
        {"TrelmEngine.Mesh::get_canAccess()", BindingFunction(&Bind_Mesh_get_canAccess)},
        {"TrelmEngine.Mesh::get_vertexCount()", BindingFunction(&Bind_Mesh_get_vertexCount)},
        {"TrelmEngine.Mesh::get_subMeshCount()", BindingFunction(&Bind_Mesh_get_subMeshCount)},
        {"TrelmEngine.Mesh::set_subMeshCount(System.Int32)", BindingFunction(&Bind_Mesh_set_subMeshCount)},
        {"TrelmEngine.Mesh::get_bounds_Injected(TrelmEngine.Bounds&)", BindingFunction(&Bind_Mesh_get_bounds_Injected)},
        {"TrelmEngine.Mesh::set_bounds_Injected(TrelmEngine.Bounds&)", BindingFunction(&Bind_Mesh_set_bounds_Injected)},
        {"TrelmEngine.Mesh::ClearImpl(System.Boolean)", BindingFunction(&Bind_Mesh_ClearImpl)},
        {"TrelmEngine.Mesh::RecalculateBoundsImpl()", BindingFunction(&Bind_Mesh_RecalculateBoundsImpl)},
        {"TrelmEngine.Mesh::RecalculateNormalsImpl()", BindingFunction(&Bind_Mesh_RecalculateNormalsImpl)},
        {"TrelmEngine.Mesh::MarkDynamicImpl()", BindingFunction(&Bind_Mesh_MarkDynamicImpl)},
    };

    // The entry count is computed from the array, so a new row above needs no change here.
    const InternalCallBindingTable kMeshTable = {"Runtime/Export/Graphics/MeshExport", kMeshBindings, sizeof(kMeshBindings) / sizeof(kMeshBindings[0])};
}

const InternalCallBindingTable& GetMeshBindings()
{
    return MeshCalls::kMeshTable;
}
