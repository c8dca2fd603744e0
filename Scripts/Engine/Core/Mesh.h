#pragma once
// TrelmEngine.Mesh, MeshFilter and MeshRenderer: the script side of the engine's meshes. Vertex
// data moves one channel at a time between the mesh and script arrays or lists (a list hands
// over its own storage with its count, no copy); indices by submesh. Every access first checks
// that scripts may read the mesh: a mesh that is not readable logs one error, reads give empty
// arrays and writes change nothing. A submesh outside the mesh's count logs an error with the
// mesh as context. The rest forwards to internal calls, which raise NullReferenceException for
// a null or destroyed mesh. Main thread.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"

#include <new>

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
namespace Rendering
{
enum class VertexAttribute : int32_t
{
    Position = 0,
    Normal = 1,
    Tangent = 2,
    Color = 3,
    TexCoord0 = 4,
    TexCoord1 = 5,
    TexCoord2 = 6,
    TexCoord3 = 7,
    TexCoord4 = 8,
    TexCoord5 = 9,
    TexCoord6 = 10,
    TexCoord7 = 11,
    BlendWeight = 12,
    BlendIndices = 13,
};
TARNIX_ENUM(VertexAttribute)
} // namespace Rendering

enum class MeshTopology : int32_t
{
    Triangles = 0,
};
TARNIX_ENUM(MeshTopology)

class Mesh : public Object
{
    TARNIX_CLASS(Mesh, Object)
public:
    using VertexAttribute = Rendering::VertexAttribute;

    // The component format of a channel's elements.
    enum class InternalVertexChannelType : int32_t
    {
        Float = 0,
        Color = 2, // 8-bit unsigned components
    };

    // A new, empty, readable native mesh bound to this wrapper.
    void Ctor();
    static Mesh* New();

    int32_t GetVertexCount();
    int32_t GetSubMeshCount();
    void SetSubMeshCount(int32_t count);
    Bounds GetBounds();
    void SetBounds(Bounds bounds);
    // Whether scripts may read and write the mesh data.
    bool GetCanAccess();
    bool HasChannel(VertexAttribute channel);

    // Set 0 to 7 → its texture-coordinate channel; any other set raises ArgumentException.
    static VertexAttribute UVChannel(int32_t set);
    // The component count a channel takes by default; the blend channels and unknown values
    // raise ArgumentException.
    static int32_t DefaultDimension(VertexAttribute channel);

    // The first count elements of values to the channel, or the channel error when the mesh is
    // not readable.
    void SetSizedArrayForChannel(VertexAttribute channel, InternalVertexChannelType format, int32_t dimension, Tarnix::Array* values, int32_t count);
    // A new array filled from the channel.
    Tarnix::Array* GetAllocArrayFromChannel(VertexAttribute channel, InternalVertexChannelType format, int32_t dimension);

    Tarnix::ArrayOf<Vector3>* GetVertices();
    void SetVertices(Tarnix::ArrayOf<Vector3>* values);
    Tarnix::ArrayOf<Vector3>* GetNormals();
    void SetNormals(Tarnix::ArrayOf<Vector3>* values);
    Tarnix::ArrayOf<Vector4>* GetTangents();
    void SetTangents(Tarnix::ArrayOf<Vector4>* values);
    Tarnix::ArrayOf<Vector2>* GetUV();
    void SetUV(Tarnix::ArrayOf<Vector2>* values);
    Tarnix::ArrayOf<Vector2>* GetUV2();
    void SetUV2(Tarnix::ArrayOf<Vector2>* values);
    Tarnix::ArrayOf<Vector2>* GetUV3();
    Tarnix::ArrayOf<Vector2>* GetUV4();
    void SetColors(Tarnix::ArrayOf<Color>* values);
    Tarnix::ArrayOf<Color32>* GetColors32();
    void SetColors32(Tarnix::ArrayOf<Color32>* values);

    void SetVertices(Tarnix::List<Vector3>* values);
    void SetNormals(Tarnix::List<Vector3>* values);
    void SetTangents(Tarnix::List<Vector4>* values);
    void SetColors(Tarnix::List<Color>* values);
    void SetColors(Tarnix::List<Color32>* values);
    // A set outside 0 to 7 logs an error and changes nothing.
    void SetUVs(int32_t set, Tarnix::List<Vector2>* values);
    void SetUVs(int32_t set, Tarnix::List<Vector4>* values);

    // One submesh of the whole array (null: no triangles), bounds recalculated.
    void SetTriangles(Tarnix::ArrayOf<int32_t>* triangles);
    void SetTriangles(Tarnix::ArrayOf<int32_t>* triangles, int32_t submesh) { SetTriangles(triangles, submesh, true, 0); }
    void SetTriangles(Tarnix::ArrayOf<int32_t>* triangles, int32_t submesh, bool calculateBounds) { SetTriangles(triangles, submesh, calculateBounds, 0); }
    void SetTriangles(Tarnix::ArrayOf<int32_t>* triangles, int32_t submesh, bool calculateBounds, int32_t baseVertex);
    void SetTriangles(Tarnix::List<int32_t>* triangles, int32_t submesh) { SetTriangles(triangles, submesh, true, 0); }
    void SetTriangles(Tarnix::List<int32_t>* triangles, int32_t submesh, bool calculateBounds, int32_t baseVertex);
    void SetTrianglesImpl(int32_t submesh, Tarnix::Array* triangles, int32_t size, bool calculateBounds, int32_t baseVertex);
    // The submesh's indices, or an empty array (with an error) for a submesh the mesh lacks.
    Tarnix::ArrayOf<int32_t>* GetIndices(int32_t submesh) { return GetIndices(submesh, true); }
    Tarnix::ArrayOf<int32_t>* GetIndices(int32_t submesh, bool applyBaseVertex);

    // Keeps the vertex layout.
    void Clear();
    void RecalculateBounds();
    void RecalculateNormals();
    // Silent for a mesh that is not readable.
    void MarkDynamic();

    // Logs the error for a mesh that is not readable and answers false; logs the out-of-bounds
    // error (triangles or indices) and answers false for a submesh the mesh lacks.
    bool CheckCanAccessSubmesh(int32_t submesh, bool aboutTriangles);
    bool CheckCanAccessSubmeshTriangles(int32_t submesh) { return CheckCanAccessSubmesh(submesh, true); }
    bool CheckCanAccessSubmeshIndices(int32_t submesh) { return CheckCanAccessSubmesh(submesh, false); }
    void PrintErrorCantAccessIndices();

    // The internal calls.
    void PrintErrorCantAccessChannel(VertexAttribute channel);
    void SetArrayForChannelImpl(VertexAttribute channel, InternalVertexChannelType format, int32_t dimension, Tarnix::Array* values, int32_t count);
    Tarnix::Array* GetAllocArrayFromChannelImpl(VertexAttribute channel, InternalVertexChannelType format, int32_t dimension);
    void SetIndicesImpl(int32_t submesh, MeshTopology topology, Tarnix::Array* indices, int32_t count, bool calculateBounds, int32_t baseVertex);
    Tarnix::ArrayOf<int32_t>* GetIndicesImpl(int32_t submesh, bool applyBaseVertex);
    void ClearImpl(bool keepVertexLayout);
    void RecalculateBoundsImpl();
    void RecalculateNormalsImpl();
    void MarkDynamicImpl();
    static void Internal_Create(Mesh* mono);

    // The typed channel forms, one body per element type T.
    template<class T>
    Tarnix::ArrayOf<T>* GetAllocArrayFromChannel(VertexAttribute channel, InternalVertexChannelType format, int32_t dimension);
    template<class T>
    Tarnix::ArrayOf<T>* GetAllocArrayFromChannel(VertexAttribute channel)
    {
        return GetAllocArrayFromChannel<T>(channel, InternalVertexChannelType::Float, DefaultDimension(channel));
    }
    template<class T>
    void SetArrayForChannel(VertexAttribute channel, InternalVertexChannelType format, int32_t dimension, Tarnix::ArrayOf<T>* values)
    {
        SetSizedArrayForChannel(channel, format, dimension, values, NoAllocHelpers::ArrayLengthOrZero(values));
    }
    template<class T>
    void SetArrayForChannel(VertexAttribute channel, Tarnix::ArrayOf<T>* values)
    {
        SetArrayForChannel(channel, InternalVertexChannelType::Float, DefaultDimension(channel), values);
    }
    template<class T>
    void SetListForChannel(VertexAttribute channel, InternalVertexChannelType format, int32_t dimension, Tarnix::List<T>* values)
    {
        SetSizedArrayForChannel(channel, format, dimension, NoAllocHelpers::ExtractArrayFromList(values), NoAllocHelpers::CountOrZero(values));
    }
    template<class T>
    void SetListForChannel(VertexAttribute channel, Tarnix::List<T>* values)
    {
        SetListForChannel(channel, InternalVertexChannelType::Float, DefaultDimension(channel), values);
    }
    template<class T>
    void SetUVChannelList(int32_t set, int32_t dimension, Tarnix::List<T>* values);

private:
    // The error for a bad texture-coordinate set of a list write.
    static void LogBadUVSet();
};
TARNIX_ENUM(Mesh::InternalVertexChannelType)

class MeshFilter : public Component
{
    TARNIX_CLASS(MeshFilter, Component)
public:
    // Does nothing: the engine names it so that the class is always kept.
    void DontStripMeshFilter() {}
    Mesh* GetSharedMesh();
    void SetSharedMesh(Mesh* mesh);
    // The filter's own instance of its mesh, made on first use.
    Mesh* GetMesh();
    void SetMesh(Mesh* mesh);
};

class MeshRenderer : public Renderer
{
    TARNIX_CLASS(MeshRenderer, Renderer)
public:
    // Does nothing, as DontStripMeshFilter.
    void DontStripMeshRenderer() {}
};

template<class T>
Tarnix::ArrayOf<T>* Mesh::GetAllocArrayFromChannel(VertexAttribute channel, InternalVertexChannelType format, int32_t dimension)
{
    if (GetCanAccess())
    {
        if (HasChannel(channel))
            return static_cast<Tarnix::ArrayOf<T>*>(CastArrayOf(GetAllocArrayFromChannelImpl(channel, format, dimension), Tarnix::ClassOf<T>()));
    }
    else
    {
        PrintErrorCantAccessChannel(channel);
    }
    Tarnix::ArrayOf<T>* empty = Tarnix::ArrayOf<T>::New(0);
    if (empty == nullptr)
        throw std::bad_alloc();
    return empty;
}

template<class T>
void Mesh::SetUVChannelList(int32_t set, int32_t dimension, Tarnix::List<T>* values)
{
    // The set test comes first: a bad set on a null mesh only logs.
    if (static_cast<uint32_t>(set) >= 8u)
    {
        LogBadUVSet();
        return;
    }
    SetListForChannel(UVChannel(set), InternalVertexChannelType::Float, dimension, values);
}

void RegisterMesh(Tarnix::Image* coreModule);
} // namespace TrelmEngine
