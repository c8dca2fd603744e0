/*
 * Builds UI geometry in nine lists, eight with one entry per vertex and one with triangle indices,
 * and writes the result to a mesh or a vertex stream. The lists are borrowed from shared pools
 * when first needed and held until Release returns them; a later write borrows again, so a
 * released helper can be reused. Clear empties the lists but keeps them. The entries at one
 * position across the eight vertex lists make up one vertex, so code that adds to one must add to
 * all.
 */
#include "Scripts/Engine/UI/VertexHelper.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/SharedListPool.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
using Object = Tarnix::Object;
// The native canvas renderer's stream conversions (the lists as plain objects).
Tarnix::InternalCallSite<void(Object*, Object*, Object*, Object*, Object*, Object*, Object*, Object*, Object*)> s_SplitVertexStreams(
    "TrelmEngine.CanvasRenderer::SplitUIVertexStreamsInternal(System.Object,System.Object,System.Object,System.Object,System.Object,"
    "System.Object,System.Object,System.Object,System.Object)");
Tarnix::InternalCallSite<void(Object*, Object*)> s_SplitIndices(
    "TrelmEngine.CanvasRenderer::SplitIndicesStreamsInternal(System.Object,System.Object)");
// The arguments are the stream, the eight vertex lists and the indices. All are passed as plain
// objects, so the compiler cannot notice two lists in the wrong order, and the types in the text
// must match the template's in number.
Tarnix::InternalCallSite<void(Object*, Object*, Object*, Object*, Object*, Object*, Object*, Object*, Object*, Object*)> s_CreateVertexStream(
    "TrelmEngine.CanvasRenderer::CreateUIVertexStreamInternal(System.Object,System.Object,System.Object,System.Object,System.Object,"
    "System.Object,System.Object,System.Object,System.Object,System.Object)");

// Fields are written through the collector here and in GiveBack, not by plain assignment, because
// they hold references to collected objects.
template<class T>
void Take(Tarnix::List<T>*& field)
{
    Collector::StoreReference(&field, SharedListPool<T>::Get());
}

// The field is cleared once the list is back in the pool. A reference kept here would let this
// helper write into a list that the next borrower already uses.
template<class T>
void GiveBack(Tarnix::List<T>*& field)
{
    SharedListPool<T>::Release(field);
    Collector::StoreReference(&field, static_cast<Tarnix::List<T>*>(nullptr));
}

// A null array adds nothing, so a mesh that lacks a channel leaves that list shorter than the
// positions. ReadVertex and WriteVertex need all eight lists to reach the index they are given.
template<class T>
void Append(Tarnix::List<T>* list, Tarnix::ArrayOf<T>* values)
{
    for (int32_t i = 0; values != nullptr && i < values->GetLength(); ++i)
        list->Add(values->Data()[i]);
}

// Callers go straight on to use the mesh, so they depend on the raise not returning.
void RequireMesh(TE::Mesh* mesh)
{
    if (mesh == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "mesh");
}
} // namespace

const TE::Vector3 VertexHelper::defaultNormal = {0.0f, 0.0f, -1.0f};
const TE::Vector4 VertexHelper::defaultTangent = {1.0f, 0.0f, 0.0f, -1.0f};

// Makes a helper without borrowing any list; the first call that needs them does so.
VertexHelper* VertexHelper::New()
{
    auto* helper = static_cast<VertexHelper*>(StaticClass()->NewObject());
    if (helper == nullptr)
        throw std::bad_alloc();
    return helper;
}

VertexHelper* VertexHelper::New(TE::Mesh* mesh)
{
    VertexHelper* helper = New();
    helper->Ctor(mesh);
    return helper;
}

// Loads a copy of the mesh's data, which can then be changed without touching the mesh until
// FillMesh is called.
void VertexHelper::Ctor(TE::Mesh* mesh)
{
    TakeLists();
    RequireMesh(mesh);
    Append(m_Positions, mesh->GetVertices());
    Append(m_Colors, mesh->GetColors32());
    Append(m_Uv0S, mesh->GetUV());
    Append(m_Uv1S, mesh->GetUV2());
    Append(m_Uv2S, mesh->GetUV3());
    Append(m_Uv3S, mesh->GetUV4());
    Append(m_Normals, mesh->GetNormals());
    Append(m_Tangents, mesh->GetTangents());
    // Only the indices of submesh 0 are read, the same one that FillMesh writes.
    Append(m_Indices, mesh->GetIndices(0));
}

// Can be called any number of times, and each method that works on the lists calls it first.
// Without the flag a second call would replace the lists in use and lose their contents.
void VertexHelper::TakeLists()
{
    if (m_ListsTaken)
        return;
    Take(m_Positions);
    Take(m_Colors);
    Take(m_Uv0S);
    Take(m_Uv1S);
    Take(m_Uv2S);
    Take(m_Uv3S);
    Take(m_Normals);
    Take(m_Tangents);
    Take(m_Indices);
    m_ListsTaken = true;
}

// A second call does nothing. Without that check null fields would be handed to the pools.
void VertexHelper::Release()
{
    if (!m_ListsTaken)
        return;
    GiveBack(m_Positions);
    GiveBack(m_Colors);
    GiveBack(m_Uv0S);
    GiveBack(m_Uv1S);
    GiveBack(m_Uv2S);
    GiveBack(m_Uv3S);
    GiveBack(m_Normals);
    GiveBack(m_Tangents);
    GiveBack(m_Indices);
    m_ListsTaken = false;
}

// A helper without lists has nothing to empty, so none are borrowed just for this.
void VertexHelper::Clear()
{
    if (!m_ListsTaken)
        return;
    m_Positions->Clear();
    m_Colors->Clear();
    m_Uv0S->Clear();
    m_Uv1S->Clear();
    m_Uv2S->Clear();
    m_Uv3S->Clear();
    m_Normals->Clear();
    m_Tangents->Clear();
    m_Indices->Clear();
}

// The index must be that of an existing vertex. Right after a release the newly borrowed lists are
// empty, so no index is valid.
void VertexHelper::ReadVertex(UIVertex& vertex, int32_t i)
{
    TakeLists();
    vertex.position = (*m_Positions)[i];
    vertex.color = (*m_Colors)[i];
    vertex.uv0 = (*m_Uv0S)[i];
    vertex.uv1 = (*m_Uv1S)[i];
    vertex.uv2 = (*m_Uv2S)[i];
    vertex.uv3 = (*m_Uv3S)[i];
    vertex.normal = (*m_Normals)[i];
    vertex.tangent = (*m_Tangents)[i];
}

// Replaces all eight entries of an existing vertex; it does not add one.
void VertexHelper::WriteVertex(const UIVertex& vertex, int32_t i)
{
    TakeLists();
    (*m_Positions)[i] = vertex.position;
    (*m_Colors)[i] = vertex.color;
    (*m_Uv0S)[i] = vertex.uv0;
    (*m_Uv1S)[i] = vertex.uv1;
    (*m_Uv2S)[i] = vertex.uv2;
    (*m_Uv3S)[i] = vertex.uv3;
    (*m_Normals)[i] = vertex.normal;
    (*m_Tangents)[i] = vertex.tangent;
}

// The other overloads all end here. One entry goes into each of the eight lists, which keeps their
// positions in step.
void VertexHelper::AddVertex(TE::Vector3 position, TE::Color32 color, TE::Vector2 uv0, TE::Vector2 uv1, TE::Vector2 uv2, TE::Vector2 uv3,
                             TE::Vector3 normal, TE::Vector4 tangent)
{
    TakeLists();
    m_Positions->Add(position);
    m_Colors->Add(color);
    m_Uv0S->Add(uv0);
    m_Uv1S->Add(uv1);
    m_Uv2S->Add(uv2);
    m_Uv3S->Add(uv3);
    m_Normals->Add(normal);
    m_Tangents->Add(tangent);
}

void VertexHelper::AddVertex(TE::Vector3 position, TE::Color32 color, TE::Vector2 uv0, TE::Vector2 uv1, TE::Vector3 normal, TE::Vector4 tangent)
{
    AddVertex(position, color, uv0, uv1, TE::Vector2{}, TE::Vector2{}, normal, tangent);
}

void VertexHelper::AddVertex(TE::Vector3 position, TE::Color32 color, TE::Vector2 uv0)
{
    AddVertex(position, color, uv0, TE::Vector2{}, TE::Vector2{}, TE::Vector2{}, defaultNormal, defaultTangent);
}

// Goes through the overload with two uv sets, so the third and fourth are stored as zero.
void VertexHelper::AddVertex(const UIVertex& vertex)
{
    AddVertex(vertex.position, vertex.color, vertex.uv0, vertex.uv1, vertex.normal, vertex.tangent);
}

// The indices are stored as given, with no check that such vertices exist, so they may be added
// before or after the triangle.
void VertexHelper::AddTriangle(int32_t a, int32_t b, int32_t c)
{
    TakeLists();
    m_Indices->Add(a);
    m_Indices->Add(b);
    m_Indices->Add(c);
}

void VertexHelper::AddQuad(Tarnix::ArrayOf<UIVertex>* quad)
{
    TakeLists();
    if (quad == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "verts");
    // Taken before the four vertices go in, so that the indices refer to them. With 8 vertices
    // present the triangles are 8, 9, 10 and 10, 11, 8, which share the edge from 8 to 10.
    const int32_t start = GetVertexCount();
    for (int32_t i = 0; i < 4; ++i)
    {
        // Checked at each step, so an array of three raises only after its three vertices have
        // been added. Elements past the fourth are ignored.
        if (i >= quad->GetLength())
            Tarnix::RaiseNew(Tarnix::IndexOutOfRangeException::StaticClass(), kQuadTooShort);
        AddVertex(quad->Data()[i]);
    }
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::SetVertexStream(VertexList* vertices, IndexList* indices)
{
    TakeLists();
    if (vertices != nullptr)
        s_SplitVertexStreams(vertices, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Uv2S, m_Uv3S, m_Normals, m_Tangents);
    // The indices are copied unchanged, with no offset for vertices that were there before. Either
    // argument may be null and is then skipped.
    for (int32_t i = 0; indices != nullptr && i < indices->Count(); ++i)
        m_Indices->Add((*indices)[i]);
}

void VertexHelper::SetTriangleStream(VertexList* vertices)
{
    TakeLists();
    if (vertices == nullptr)
        return;
    s_SplitVertexStreams(vertices, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Uv2S, m_Uv3S, m_Normals, m_Tangents);
    // No indices are passed in here; the native call makes them from the vertices.
    s_SplitIndices(vertices, m_Indices);
}

void VertexHelper::GetTriangleStream(VertexList* stream)
{
    TakeLists();
    if (stream == nullptr)
        return;
    // The native call grows no list of a class it cannot name: give it the room first.
    if (stream->Capacity() < GetIndexCount())
        stream->SetCapacity(GetIndexCount());
    s_CreateVertexStream(stream, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Uv2S, m_Uv3S, m_Normals, m_Tangents, m_Indices);
}

void VertexHelper::FillMesh(TE::Mesh* mesh)
{
    TakeLists();
    RequireMesh(mesh);
    // Emptied before the new data goes in, so nothing of the old mesh remains. This also comes
    // before the size check: a helper with too many vertices raises and leaves the mesh empty.
    mesh->Clear();
    // The limit itself is refused as well; the largest mesh has kMaxVertices - 1 vertices.
    if (GetVertexCount() >= kMaxVertices)
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), kTooManyVertices);
    // Positions go first and triangles last, because the other channels and the indices refer to
    // vertices that must already be there.
    mesh->SetVertices(m_Positions);
    mesh->SetColors(m_Colors);
    mesh->SetUVs(0, m_Uv0S);
    mesh->SetUVs(1, m_Uv1S);
    mesh->SetUVs(2, m_Uv2S);
    mesh->SetUVs(3, m_Uv3S);
    mesh->SetNormals(m_Normals);
    mesh->SetTangents(m_Tangents);
    mesh->SetTriangles(m_Indices, 0, true, 0);
    mesh->RecalculateBounds();
}

// Makes the class known to the runtime under these names. AddVertex appears four times under one
// name, and Member picks the overload by its signature, since the bare address would be ambiguous.
void RegisterVertexHelper(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using RH::Member;
    using V = VertexHelper;
    using TE::Color32;
    using TE::Vector2;
    using TE::Vector3;
    using TE::Vector4;
    // The lists are borrowed working storage, so their fields are marked as not serialized, and so
    // is the flag that tells whether they are held.
    constexpr uint16_t kStreams = FieldAttributes::Private | FieldAttributes::NotSerialized;
    ClassBuilder<V>(image, kNamespace, "VertexHelper", TypeAttributes::Public | TypeAttributes::Sealed)
        .Field("m_Positions", &V::m_Positions, kStreams)
        .Field("m_Colors", &V::m_Colors, kStreams)
        .Field("m_Uv0S", &V::m_Uv0S, kStreams)
        .Field("m_Uv1S", &V::m_Uv1S, kStreams)
        .Field("m_Uv2S", &V::m_Uv2S, kStreams)
        .Field("m_Uv3S", &V::m_Uv3S, kStreams)
        .Field("m_Normals", &V::m_Normals, kStreams)
        .Field("m_Tangents", &V::m_Tangents, kStreams)
        .Field("m_Indices", &V::m_Indices, kStreams)
        .Field("m_ListsTaken", &V::m_ListsTaken, kStreams)
        .Method(".ctor", &V::Ctor, RH::kConstructor)
        .Method("Release", &V::Release)
        .Method("Clear", &V::Clear)
        .Method("get_vertexCount", &V::GetVertexCount, RH::kAccessor)
        .Method("get_indexCount", &V::GetIndexCount, RH::kAccessor)
        .Method("ReadVertex", &V::ReadVertex)
        .Method("WriteVertex", &V::WriteVertex)
        .Method("AddVertex", Member<V, void(Vector3, Color32, Vector2, Vector2, Vector2, Vector2, Vector3, Vector4)>(&V::AddVertex))
        .Method("AddVertex", Member<V, void(Vector3, Color32, Vector2, Vector2, Vector3, Vector4)>(&V::AddVertex))
        .Method("AddVertex", Member<V, void(Vector3, Color32, Vector2)>(&V::AddVertex))
        .Method("AddVertex", Member<V, void(const UIVertex&)>(&V::AddVertex))
        .Method("AddTriangle", &V::AddTriangle)
        .Method("AddQuad", &V::AddQuad)
        .Method("SetVertexStream", &V::SetVertexStream)
        .Method("SetTriangleStream", &V::SetTriangleStream)
        .Method("GetTriangleStream", &V::GetTriangleStream)
        .Method("FillMesh", &V::FillMesh);
}
} // namespace CanvasUI
