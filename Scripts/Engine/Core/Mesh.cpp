/*
 * Implements the script API's mesh as a thin layer over the engine's native one: the public
 * methods test access and arguments, then go through an Impl method to a call site in MeshCalls.
 * Vertex data travels as a channel with a format, a dimension and a count; index data travels by
 * submesh. On an unreadable mesh the guarded methods return without raising, in most cases after
 * logging an error, while a bad argument to the channel table raises ArgumentException. MeshFilter
 * forwards in the same way, and RegisterMesh publishes everything to the script runtime by name.
 */
#include "Scripts/Engine/Core/Mesh.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <string>

namespace TrelmEngine
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace MeshCalls
{
using Tarnix::InternalCallSite;
using Channel = Rendering::VertexAttribute;
using Format = Mesh::InternalVertexChannelType;

// Each string spells out the script-side signature of one engine function, and the template
// argument must agree with it. This call takes the mesh as an ordinary argument, so the string
// lists it; in the calls below, the object is only the first C++ argument and the string leaves it
// out.
InternalCallSite<void(Mesh*)> s_InternalCreate("TrelmEngine.Mesh::Internal_Create(TrelmEngine.Mesh)");
InternalCallSite<int32_t(Mesh*)> s_GetVertexCount("TrelmEngine.Mesh::get_vertexCount()");
InternalCallSite<int32_t(Mesh*)> s_GetSubMeshCount("TrelmEngine.Mesh::get_subMeshCount()");
InternalCallSite<void(Mesh*, int32_t)> s_SetSubMeshCount("TrelmEngine.Mesh::set_subMeshCount(System.Int32)");
// A Bounds crosses by reference, the & in the string, so the result comes back through a pointer
// and not as a return value.
InternalCallSite<void(Mesh*, Bounds*)> s_GetBounds("TrelmEngine.Mesh::get_bounds_Injected(TrelmEngine.Bounds&)");
InternalCallSite<void(Mesh*, const Bounds*)> s_SetBounds("TrelmEngine.Mesh::set_bounds_Injected(TrelmEngine.Bounds&)");
InternalCallSite<bool(Mesh*)> s_GetCanAccess("TrelmEngine.Mesh::get_canAccess()");
InternalCallSite<bool(Mesh*, Channel)> s_HasChannel("TrelmEngine.Mesh::HasChannel(TrelmEngine.Rendering.VertexAttribute)");
InternalCallSite<void(Mesh*, Channel)> s_PrintErrorCantAccessChannel("TrelmEngine.Mesh::PrintErrorCantAccessChannel(TrelmEngine.Rendering.VertexAttribute)");
// A nested type is written with a slash after its outer class. The last integer is the number of
// elements to use, passed apart from the array.
InternalCallSite<void(Mesh*, Channel, Format, int32_t, Tarnix::Array*, int32_t)> s_SetArrayForChannelImpl(
    "TrelmEngine.Mesh::SetArrayForChannelImpl(TrelmEngine.Rendering.VertexAttribute,TrelmEngine.Mesh/InternalVertexChannelType,System.Int32,System.Array,System.Int32)");
// Returns an untyped array; the typed getters below name the element type they expect.
InternalCallSite<Tarnix::Array*(Mesh*, Channel, Format, int32_t)> s_GetAllocArrayFromChannelImpl(
    "TrelmEngine.Mesh::GetAllocArrayFromChannelImpl(TrelmEngine.Rendering.VertexAttribute,TrelmEngine.Mesh/InternalVertexChannelType,System.Int32)");
// The two int32_t values after the array and the flag are easily swapped without a compile error:
// the first is the index count, the last the base vertex.
InternalCallSite<void(Mesh*, int32_t, MeshTopology, Tarnix::Array*, int32_t, bool, int32_t)> s_SetIndicesImpl(
    "TrelmEngine.Mesh::SetIndicesImpl(System.Int32,TrelmEngine.MeshTopology,System.Array,System.Int32,System.Boolean,System.Int32)");
InternalCallSite<Tarnix::ArrayOf<int32_t>*(Mesh*, int32_t, bool)> s_GetIndicesImpl("TrelmEngine.Mesh::GetIndicesImpl(System.Int32,System.Boolean)");
InternalCallSite<void(Mesh*, bool)> s_ClearImpl("TrelmEngine.Mesh::ClearImpl(System.Boolean)");
InternalCallSite<void(Mesh*)> s_RecalculateBoundsImpl("TrelmEngine.Mesh::RecalculateBoundsImpl()");
InternalCallSite<void(Mesh*)> s_RecalculateNormalsImpl("TrelmEngine.Mesh::RecalculateNormalsImpl()");
InternalCallSite<void(Mesh*)> s_MarkDynamicImpl("TrelmEngine.Mesh::MarkDynamicImpl()");

InternalCallSite<Mesh*(MeshFilter*)> s_GetSharedMesh("TrelmEngine.MeshFilter::get_sharedMesh()");
InternalCallSite<void(MeshFilter*, Mesh*)> s_SetSharedMesh("TrelmEngine.MeshFilter::set_sharedMesh(TrelmEngine.Mesh)");
InternalCallSite<Mesh*(MeshFilter*)> s_GetMesh("TrelmEngine.MeshFilter::get_mesh()");
InternalCallSite<void(MeshFilter*, Mesh*)> s_SetMesh("TrelmEngine.MeshFilter::set_mesh(TrelmEngine.Mesh)");

// Has to agree with the TexCoord0 to TexCoord7 cases in DefaultDimension and with the "0 to 7" in
// both error texts.
constexpr int32_t kUVSetCount = 8;

// Being noreturn, it lets DefaultDimension end in its default case without returning a value.
[[noreturn]] void RaiseArgument(const char* message, const char* parameter)
{
    Tarnix::RaiseWithParameter(Tarnix::ArgumentException::StaticClass(), message, parameter);
}

// Turns a failed allocation into bad_alloc, so the logging calls below are never handed a null
// string.
Tarnix::String* Text(const std::string& text)
{
    Tarnix::String* string = Tarnix::String::New(text.c_str());
    if (string == nullptr)
        throw std::bad_alloc();
    return string;
}

std::string NameOf(Mesh* mesh) { return Tarnix::Utf8Of(mesh->GetName()); }

// Stands for "no indices" when GetIndices is refused, so a caller can read the length without a
// null test. Each call makes a new array.
Tarnix::ArrayOf<int32_t>* NoIndices()
{
    Tarnix::ArrayOf<int32_t>* empty = Tarnix::ArrayOf<int32_t>::New(0);
    if (empty == nullptr)
        throw std::bad_alloc();
    return empty;
}
} // namespace MeshCalls

// --- construction and queries ----------------------------------------------------------------------

void Mesh::Ctor() { Internal_Create(this); }

// Allocation and construction are separate steps, as in a script's new expression: the object
// exists first, then Ctor passes it to the engine through Internal_Create. C++ code that allocates
// a mesh itself must call Ctor too.
Mesh* Mesh::New()
{
    Mesh* mesh = static_cast<Mesh*>(StaticClass()->NewObject());
    if (mesh == nullptr)
        throw std::bad_alloc();
    mesh->Ctor();
    return mesh;
}

void Mesh::Internal_Create(Mesh* mono) { MeshCalls::s_InternalCreate(mono); }
int32_t Mesh::GetVertexCount() { return MeshCalls::s_GetVertexCount(this); }
int32_t Mesh::GetSubMeshCount() { return MeshCalls::s_GetSubMeshCount(this); }
void Mesh::SetSubMeshCount(int32_t count) { MeshCalls::s_SetSubMeshCount(this, count); }

Bounds Mesh::GetBounds()
{
    // Zeroed first, so the value is defined even before the engine writes to it.
    Bounds bounds{};
    MeshCalls::s_GetBounds(this, &bounds);
    return bounds;
}

// The address is that of the by-value parameter, so it is good only until this call returns.
void Mesh::SetBounds(Bounds bounds) { MeshCalls::s_SetBounds(this, &bounds); }
// The guard for the methods below: they ask the engine each time and keep no copy of the answer.
bool Mesh::GetCanAccess() { return MeshCalls::s_GetCanAccess(this); }
bool Mesh::HasChannel(VertexAttribute channel) { return MeshCalls::s_HasChannel(this, channel); }

// --- the channel table -----------------------------------------------------------------------------

Mesh::VertexAttribute Mesh::UVChannel(int32_t set)
{
    // Checked before the addition, because set 8 or -1 would otherwise give a value outside the
    // eight texture-coordinate channels.
    if (set < 0 || set >= MeshCalls::kUVSetCount)
        MeshCalls::RaiseArgument("A texture-coordinate set lies in 0 to 7.", "uvIndex");
    // Relies on TexCoord0 to TexCoord7 having consecutive values: set 3 becomes TexCoord0 + 3,
    // which is TexCoord3.
    return VertexAttribute(int32_t(VertexAttribute::TexCoord0) + set);
}

// The number of components per vertex for a channel whose caller names none. Texture coordinates
// count as 2, so the Vector4 overload of SetUVs has to pass 4 itself.
int32_t Mesh::DefaultDimension(VertexAttribute channel)
{
    switch (channel)
    {
    case VertexAttribute::Position:
    case VertexAttribute::Normal:
        return 3;
    case VertexAttribute::Tangent:
    case VertexAttribute::Color:
        return 4;
    case VertexAttribute::TexCoord0:
    case VertexAttribute::TexCoord1:
    case VertexAttribute::TexCoord2:
    case VertexAttribute::TexCoord3:
    case VertexAttribute::TexCoord4:
    case VertexAttribute::TexCoord5:
    case VertexAttribute::TexCoord6:
    case VertexAttribute::TexCoord7:
        return 2;
    // A channel not listed above raises instead of getting a guessed size; a new channel needs a
    // case here before it can be used without an explicit dimension.
    default:
        MeshCalls::RaiseArgument("The channel has no default dimension.", "channel");
    }
}

// --- channels --------------------------------------------------------------------------------------

void Mesh::SetSizedArrayForChannel(VertexAttribute channel, InternalVertexChannelType format, int32_t dimension, Tarnix::Array* values, int32_t count)
{
    // The count comes with the array because a list's backing array may be longer than the list.
    // On an unreadable mesh the engine reports the channel and the method returns normally, with
    // nothing written.
    if (GetCanAccess())
        SetArrayForChannelImpl(channel, format, dimension, values, count);
    else
        PrintErrorCantAccessChannel(channel);
}

// This overload has format and dimension spelled out and forwards them unchanged; the property
// getters below use the typed form.
Tarnix::Array* Mesh::GetAllocArrayFromChannel(VertexAttribute channel, InternalVertexChannelType format, int32_t dimension)
{
    return GetAllocArrayFromChannelImpl(channel, format, dimension);
}

// Only logs, whereas UVChannel raises for the same range. No mesh is passed along, so the message
// does not say which one was meant.
void Mesh::LogBadUVSet() { Debug::LogError(MeshCalls::Text("The texture-coordinate set of SetUVs lies in 0 to 7.")); }

// In the array accessors that follow, the element type decides the format and only the channel is
// named; Color32 is the exception.
Tarnix::ArrayOf<Vector3>* Mesh::GetVertices() { return GetAllocArrayFromChannel<Vector3>(VertexAttribute::Position); }
void Mesh::SetVertices(Tarnix::ArrayOf<Vector3>* values) { SetArrayForChannel(VertexAttribute::Position, values); }
Tarnix::ArrayOf<Vector3>* Mesh::GetNormals() { return GetAllocArrayFromChannel<Vector3>(VertexAttribute::Normal); }
void Mesh::SetNormals(Tarnix::ArrayOf<Vector3>* values) { SetArrayForChannel(VertexAttribute::Normal, values); }
Tarnix::ArrayOf<Vector4>* Mesh::GetTangents() { return GetAllocArrayFromChannel<Vector4>(VertexAttribute::Tangent); }
void Mesh::SetTangents(Tarnix::ArrayOf<Vector4>* values) { SetArrayForChannel(VertexAttribute::Tangent, values); }
// The script names count from one and the sets from zero: uv is set 0, uv2 is set 1, uv4 is set 3.
Tarnix::ArrayOf<Vector2>* Mesh::GetUV() { return GetAllocArrayFromChannel<Vector2>(UVChannel(0)); }
void Mesh::SetUV(Tarnix::ArrayOf<Vector2>* values) { SetArrayForChannel(UVChannel(0), values); }
Tarnix::ArrayOf<Vector2>* Mesh::GetUV2() { return GetAllocArrayFromChannel<Vector2>(UVChannel(1)); }
void Mesh::SetUV2(Tarnix::ArrayOf<Vector2>* values) { SetArrayForChannel(UVChannel(1), values); }
// Sets 2 and 3 have only a getter here; they are written through SetUVs.
Tarnix::ArrayOf<Vector2>* Mesh::GetUV3() { return GetAllocArrayFromChannel<Vector2>(UVChannel(2)); }
Tarnix::ArrayOf<Vector2>* Mesh::GetUV4() { return GetAllocArrayFromChannel<Vector2>(UVChannel(3)); }
void Mesh::SetColors(Tarnix::ArrayOf<Color>* values) { SetArrayForChannel(VertexAttribute::Color, values); }

Tarnix::ArrayOf<Color32>* Mesh::GetColors32()
{
    // Color and Color32 share one channel, so the format must be given:
    // InternalVertexChannelType::Color with four components selects the Color32 layout.
    // SetColors32 has to name the same pair.
    return GetAllocArrayFromChannel<Color32>(VertexAttribute::Color, InternalVertexChannelType::Color, 4);
}

void Mesh::SetColors32(Tarnix::ArrayOf<Color32>* values) { SetArrayForChannel(VertexAttribute::Color, InternalVertexChannelType::Color, 4, values); }

// The list overloads write the same channels as the array setters above.
void Mesh::SetVertices(Tarnix::List<Vector3>* values) { SetListForChannel(VertexAttribute::Position, values); }
void Mesh::SetNormals(Tarnix::List<Vector3>* values) { SetListForChannel(VertexAttribute::Normal, values); }
void Mesh::SetTangents(Tarnix::List<Vector4>* values) { SetListForChannel(VertexAttribute::Tangent, values); }
void Mesh::SetColors(Tarnix::List<Color>* values) { SetListForChannel(VertexAttribute::Color, values); }
// Needs the explicit format for the same reason as GetColors32; the overload for Color above does
// without it.
void Mesh::SetColors(Tarnix::List<Color32>* values) { SetListForChannel(VertexAttribute::Color, InternalVertexChannelType::Color, 4, values); }
// Passes the dimension, 2 here and 4 for Vector4, since the set number alone does not tell how
// wide the elements are.
void Mesh::SetUVs(int32_t set, Tarnix::List<Vector2>* values) { SetUVChannelList(set, 2, values); }
void Mesh::SetUVs(int32_t set, Tarnix::List<Vector4>* values) { SetUVChannelList(set, 4, values); }

// --- indices ---------------------------------------------------------------------------------------

void Mesh::SetTriangles(Tarnix::ArrayOf<int32_t>* triangles)
{
    // Tests access only, not the submesh: it passes -1, meaning no particular submesh, which
    // CheckCanAccessSubmeshTriangles would refuse as out of bounds. Bounds are recalculated and
    // the base vertex is 0, with no choice for the caller.
    if (GetCanAccess())
        SetIndicesImpl(-1, MeshTopology::Triangles, triangles, NoAllocHelpers::ArrayLengthOrZero(triangles), true, 0);
    else
        PrintErrorCantAccessIndices();
}

void Mesh::SetTriangles(Tarnix::ArrayOf<int32_t>* triangles, int32_t submesh, bool calculateBounds, int32_t baseVertex)
{
    // A refusal has already been logged by the check, so nothing more is said and the mesh keeps
    // its old triangles.
    if (CheckCanAccessSubmeshTriangles(submesh))
        SetTrianglesImpl(submesh, triangles, NoAllocHelpers::ArrayLengthOrZero(triangles), calculateBounds, baseVertex);
}

void Mesh::SetTriangles(Tarnix::List<int32_t>* triangles, int32_t submesh, bool calculateBounds, int32_t baseVertex)
{
    // The array and the count are taken from the list separately, because the backing array can
    // have unused slots behind the last element; its own length would pass those on as indices.
    if (CheckCanAccessSubmeshTriangles(submesh))
        SetTrianglesImpl(submesh, NoAllocHelpers::ExtractArrayFromList(triangles), NoAllocHelpers::CountOrZero(triangles), calculateBounds, baseVertex);
}

// Shared end of the two overloads that name a submesh; it fixes the topology to triangles and
// checks nothing itself.
void Mesh::SetTrianglesImpl(int32_t submesh, Tarnix::Array* triangles, int32_t size, bool calculateBounds, int32_t baseVertex)
{
    SetIndicesImpl(submesh, MeshTopology::Triangles, triangles, size, calculateBounds, baseVertex);
}

Tarnix::ArrayOf<int32_t>* Mesh::GetIndices(int32_t submesh, bool applyBaseVertex)
{
    // A refused request is logged by the check and answered with an empty array, never null from
    // this side.
    return CheckCanAccessSubmeshIndices(submesh) ? GetIndicesImpl(submesh, applyBaseVertex) : MeshCalls::NoIndices();
}

// The common gate for submesh access; it logs the reason itself, so callers only act on the
// result. aboutTriangles changes one word of the message and nothing in the test.
bool Mesh::CheckCanAccessSubmesh(int32_t submesh, bool aboutTriangles)
{
    // Readability comes first, so an unreadable mesh gets the message about import settings
    // whatever submesh was asked for.
    if (!GetCanAccess())
    {
        PrintErrorCantAccessIndices();
        return false;
    }
    // Valid numbers run from 0 to the count less one: with two submeshes, 0 and 1 pass and 2 is
    // refused. A mesh with no submeshes refuses every number.
    if (submesh < 0 || submesh >= GetSubMeshCount())
    {
        // The first piece is made a std::string because two string literals cannot be joined with
        // +.
        const std::string message = std::string("Failed to access ") + (aboutTriangles ? "triangles" : "indices") + ": submesh index out of bounds.";
        // The text does not name the mesh, so the mesh itself goes along as the log's context.
        Debug::LogError(MeshCalls::Text(message), this);
        return false;
    }
    return true;
}

// Used for index access of either kind, which is why the text says triangles/indices; here the
// mesh is named in the text.
void Mesh::PrintErrorCantAccessIndices()
{
    Debug::LogError(MeshCalls::Text("Not allowed to access triangles/indices on mesh '" + MeshCalls::NameOf(this) +
                                    "' (isReadable is false; Read/Write must be enabled in import settings)"));
}

// --- the rest --------------------------------------------------------------------------------------

void Mesh::Clear() { ClearImpl(true); }

void Mesh::RecalculateBounds()
{
    // An unreadable mesh keeps its old bounds and the caller learns of it only from the log.
    if (GetCanAccess())
        RecalculateBoundsImpl();
    else
        Debug::LogError(MeshCalls::Text("Not allowed to call RecalculateBounds() on mesh '" + MeshCalls::NameOf(this) + "'"));
}

void Mesh::RecalculateNormals()
{
    // The same guard as for the bounds: on refusal the normals stay as they were.
    if (GetCanAccess())
        RecalculateNormalsImpl();
    else
        Debug::LogError(MeshCalls::Text("Not allowed to call RecalculateNormals() on mesh '" + MeshCalls::NameOf(this) + "'"));
}

// Unlike the two methods above, it skips an unreadable mesh without logging anything.
void Mesh::MarkDynamic()
{
    if (GetCanAccess())
        MarkDynamicImpl();
}

// --- the internal calls ----------------------------------------------------------------------------

void Mesh::PrintErrorCantAccessChannel(VertexAttribute channel) { MeshCalls::s_PrintErrorCantAccessChannel(this, channel); }

// This and the Impl methods after it only add the mesh as first argument and make the call. They
// test nothing, so access and submesh checks belong in the methods that call them.
void Mesh::SetArrayForChannelImpl(VertexAttribute channel, InternalVertexChannelType format, int32_t dimension, Tarnix::Array* values, int32_t count)
{
    MeshCalls::s_SetArrayForChannelImpl(this, channel, format, dimension, values, count);
}

Tarnix::Array* Mesh::GetAllocArrayFromChannelImpl(VertexAttribute channel, InternalVertexChannelType format, int32_t dimension)
{
    return MeshCalls::s_GetAllocArrayFromChannelImpl(this, channel, format, dimension);
}

// Has to let a submesh of -1 through, as the triangles property sends it.
void Mesh::SetIndicesImpl(int32_t submesh, MeshTopology topology, Tarnix::Array* indices, int32_t count, bool calculateBounds, int32_t baseVertex)
{
    MeshCalls::s_SetIndicesImpl(this, submesh, topology, indices, count, calculateBounds, baseVertex);
}

Tarnix::ArrayOf<int32_t>* Mesh::GetIndicesImpl(int32_t submesh, bool applyBaseVertex) { return MeshCalls::s_GetIndicesImpl(this, submesh, applyBaseVertex); }
// Clear passes true; false can be chosen only by calling this method directly.
void Mesh::ClearImpl(bool keepVertexLayout) { MeshCalls::s_ClearImpl(this, keepVertexLayout); }
void Mesh::RecalculateBoundsImpl() { MeshCalls::s_RecalculateBoundsImpl(this); }
void Mesh::RecalculateNormalsImpl() { MeshCalls::s_RecalculateNormalsImpl(this); }
void Mesh::MarkDynamicImpl() { MeshCalls::s_MarkDynamicImpl(this); }

// --- MeshFilter ------------------------------------------------------------------------------------

Mesh* MeshFilter::GetSharedMesh() { return MeshCalls::s_GetSharedMesh(this); }
// The filter keeps no mesh reference of its own here: each get asks the engine and each set tells
// it. The shared pair and the plain pair use separate engine functions and are not
// interchangeable.
void MeshFilter::SetSharedMesh(Mesh* mesh) { MeshCalls::s_SetSharedMesh(this, mesh); }
Mesh* MeshFilter::GetMesh() { return MeshCalls::s_GetMesh(this); }
void MeshFilter::SetMesh(Mesh* mesh) { MeshCalls::s_SetMesh(this, mesh); }

// Publishes the types under the names that scripts use. The strings are the contract: renaming a
// C++ method changes nothing for scripts, while altering a string does.
void RegisterMesh(Tarnix::Image* core)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    using Channel = Rendering::VertexAttribute;
    using Format = Mesh::InternalVertexChannelType;
    using Ints = ArrayOf<int32_t>;
    // The two enums are registered ahead of the mesh methods whose signatures mention them.
    ClassBuilder<Rendering::VertexAttribute>(core, "TrelmEngine.Rendering", "VertexAttribute");
    ClassBuilder<MeshTopology>(core, "TrelmEngine", "MeshTopology");
    // Mesh is registered in two steps. The bare class comes first, because the nested enum needs
    // its outer class; the members follow through Extend.
    Class* mesh = ClassBuilder<Mesh>(core, "TrelmEngine", "Mesh", TypeAttributes::Public | TypeAttributes::Sealed).Get();
    ClassBuilder<Mesh::InternalVertexChannelType>(mesh, "InternalVertexChannelType");
    // Member with a signature picks one overload where the bare name would be ambiguous. The set_
    // accessors take arrays, while SetVertices, SetNormals, SetTangents and SetColors take lists.
    // SetTriangles is registered once per parameter count: two, three or four for arrays, two or
    // four for lists.
    ClassBuilder<Mesh>::Extend(mesh)
        .Constructor<&Mesh::Ctor>()
        .Method("Internal_Create", &Mesh::Internal_Create, kInternal)
        .Method("get_vertexCount", &Mesh::GetVertexCount, kAccessor)
        .Method("get_subMeshCount", &Mesh::GetSubMeshCount, kAccessor)
        .Method("set_subMeshCount", &Mesh::SetSubMeshCount, kAccessor)
        .Method("get_bounds", &Mesh::GetBounds, kAccessor)
        .Method("set_bounds", &Mesh::SetBounds, kAccessor)
        .Method("get_canAccess", &Mesh::GetCanAccess, kAccessor)
        .Method("HasChannel", &Mesh::HasChannel)
        .Method("UVChannel", &Mesh::UVChannel, kInternal)
        .Method("DefaultDimension", &Mesh::DefaultDimension, kInternal)
        .Method("SetSizedArrayForChannel", &Mesh::SetSizedArrayForChannel, kInternal)
        .Method("GetAllocArrayFromChannel", Member<Mesh, Array*(Channel, Format, int32_t)>(&Mesh::GetAllocArrayFromChannel), kInternal)
        .Method("get_vertices", &Mesh::GetVertices, kAccessor)
        .Method("set_vertices", Member<Mesh, void(ArrayOf<Vector3>*)>(&Mesh::SetVertices), kAccessor)
        .Method("get_normals", &Mesh::GetNormals, kAccessor)
        .Method("set_normals", Member<Mesh, void(ArrayOf<Vector3>*)>(&Mesh::SetNormals), kAccessor)
        .Method("get_tangents", &Mesh::GetTangents, kAccessor)
        .Method("set_tangents", Member<Mesh, void(ArrayOf<Vector4>*)>(&Mesh::SetTangents), kAccessor)
        .Method("get_uv", &Mesh::GetUV, kAccessor)
        .Method("set_uv", &Mesh::SetUV, kAccessor)
        .Method("get_uv2", &Mesh::GetUV2, kAccessor)
        .Method("set_uv2", &Mesh::SetUV2, kAccessor)
        .Method("get_uv3", &Mesh::GetUV3, kAccessor)
        .Method("get_uv4", &Mesh::GetUV4, kAccessor)
        .Method("set_colors", Member<Mesh, void(ArrayOf<Color>*)>(&Mesh::SetColors), kAccessor)
        .Method("get_colors32", &Mesh::GetColors32, kAccessor)
        .Method("set_colors32", &Mesh::SetColors32, kAccessor)
        .Method("SetVertices", Member<Mesh, void(List<Vector3>*)>(&Mesh::SetVertices))
        .Method("SetNormals", Member<Mesh, void(List<Vector3>*)>(&Mesh::SetNormals))
        .Method("SetTangents", Member<Mesh, void(List<Vector4>*)>(&Mesh::SetTangents))
        .Method("SetColors", Member<Mesh, void(List<Color>*)>(&Mesh::SetColors))
        .Method("SetColors", Member<Mesh, void(List<Color32>*)>(&Mesh::SetColors))
        .Method("SetUVs", Member<Mesh, void(int32_t, List<Vector2>*)>(&Mesh::SetUVs))
        .Method("SetUVs", Member<Mesh, void(int32_t, List<Vector4>*)>(&Mesh::SetUVs))
        .Method("set_triangles", Member<Mesh, void(Ints*)>(&Mesh::SetTriangles), kAccessor)
        .Method("SetTriangles", Member<Mesh, void(Ints*, int32_t)>(&Mesh::SetTriangles))
        .Method("SetTriangles", Member<Mesh, void(Ints*, int32_t, bool)>(&Mesh::SetTriangles))
        .Method("SetTriangles", Member<Mesh, void(Ints*, int32_t, bool, int32_t)>(&Mesh::SetTriangles))
        .Method("SetTriangles", Member<Mesh, void(List<int32_t>*, int32_t)>(&Mesh::SetTriangles))
        .Method("SetTriangles", Member<Mesh, void(List<int32_t>*, int32_t, bool, int32_t)>(&Mesh::SetTriangles))
        .Method("SetTrianglesImpl", &Mesh::SetTrianglesImpl, kInternal)
        .Method("GetIndices", Member<Mesh, Ints*(int32_t)>(&Mesh::GetIndices))
        .Method("GetIndices", Member<Mesh, Ints*(int32_t, bool)>(&Mesh::GetIndices))
        .Method("Clear", &Mesh::Clear)
        .Method("RecalculateBounds", &Mesh::RecalculateBounds)
        .Method("RecalculateNormals", &Mesh::RecalculateNormals)
        .Method("MarkDynamic", &Mesh::MarkDynamic)
        .Method("CheckCanAccessSubmesh", &Mesh::CheckCanAccessSubmesh, kInternal)
        .Method("CheckCanAccessSubmeshTriangles", &Mesh::CheckCanAccessSubmeshTriangles, kInternal)
        .Method("CheckCanAccessSubmeshIndices", &Mesh::CheckCanAccessSubmeshIndices, kInternal)
        .Method("PrintErrorCantAccessIndices", &Mesh::PrintErrorCantAccessIndices, kInternal)
        .Method("PrintErrorCantAccessChannel", &Mesh::PrintErrorCantAccessChannel, kInternal)
        .Method("SetArrayForChannelImpl", &Mesh::SetArrayForChannelImpl, kInternal)
        .Method("GetAllocArrayFromChannelImpl", &Mesh::GetAllocArrayFromChannelImpl, kInternal)
        .Method("SetIndicesImpl", &Mesh::SetIndicesImpl, kInternal)
        .Method("GetIndicesImpl", &Mesh::GetIndicesImpl, kInternal)
        .Method("ClearImpl", &Mesh::ClearImpl, kInternal)
        .Method("RecalculateBoundsImpl", &Mesh::RecalculateBoundsImpl, kInternal)
        .Method("RecalculateNormalsImpl", &Mesh::RecalculateNormalsImpl, kInternal)
        .Method("MarkDynamicImpl", &Mesh::MarkDynamicImpl, kInternal);
    ClassBuilder<MeshFilter>(core, "TrelmEngine", "MeshFilter", TypeAttributes::Public | TypeAttributes::Sealed)
        .Method("DontStripMeshFilter", &MeshFilter::DontStripMeshFilter, kInternal)
        .Method("get_sharedMesh", &MeshFilter::GetSharedMesh, kAccessor)
        .Method("set_sharedMesh", &MeshFilter::SetSharedMesh, kAccessor)
        .Method("get_mesh", &MeshFilter::GetMesh, kAccessor)
        .Method("set_mesh", &MeshFilter::SetMesh, kAccessor);
    // Registered without Sealed, unlike Mesh and MeshFilter, so other classes may derive from it.
    ClassBuilder<MeshRenderer>(core, "TrelmEngine", "MeshRenderer", TypeAttributes::Public)
        .Method("DontStripMeshRenderer", &MeshRenderer::DontStripMeshRenderer, kInternal);
}
} // namespace TrelmEngine
