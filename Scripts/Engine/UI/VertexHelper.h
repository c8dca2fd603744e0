#pragma once
// VertexHelper: the mesh builder every canvas UI graphic fills when its geometry is
// rebuilt. A vertex is the entries at one index of eight parallel streams (position, colour,
// four texture-coordinate sets, normal, tangent), kept beside a flat triangle list; the nine
// lists come from the shared list pools on first use and go back on Release. The triangle-stream
// conversions run in the native canvas renderer over whole lists. Main thread.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Engine/TextRendering/UIVertex.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Mesh;
}

namespace CanvasUI
{
using TrelmEngine::UIVertex;

class VertexHelper : public Tarnix::Object
{
    TARNIX_CLASS(VertexHelper, Tarnix::Object)
public:
    using VertexList = Tarnix::List<UIVertex>;
    using IndexList = Tarnix::List<int32_t>;

    // An empty builder (no lists taken).
    static VertexHelper* New();
    // A builder holding the mesh's vertices and its submesh 0's indices; a null mesh raises
    // NullReferenceException.
    static VertexHelper* New(TrelmEngine::Mesh* mesh);
    void Ctor(TrelmEngine::Mesh* mesh);

    // Gives the lists back to their pools; the builder may be filled again.
    void Release();
    // Empties the lists, keeping them.
    void Clear();
    int32_t GetVertexCount() const { return m_Positions != nullptr ? m_Positions->Count() : 0; }
    int32_t GetIndexCount() const { return m_Indices != nullptr ? m_Indices->Count() : 0; }
    bool GetListsTaken() const { return m_ListsTaken; }

    // Entry i of every stream; an index outside a stream raises the list's out-of-range failure.
    void ReadVertex(UIVertex& vertex, int32_t i);
    void WriteVertex(const UIVertex& vertex, int32_t i);
    void AddVertex(TrelmEngine::Vector3 position, TrelmEngine::Color32 color, TrelmEngine::Vector2 uv0, TrelmEngine::Vector2 uv1,
                   TrelmEngine::Vector2 uv2, TrelmEngine::Vector2 uv3, TrelmEngine::Vector3 normal, TrelmEngine::Vector4 tangent);
    void AddVertex(TrelmEngine::Vector3 position, TrelmEngine::Color32 color, TrelmEngine::Vector2 uv0, TrelmEngine::Vector2 uv1,
                   TrelmEngine::Vector3 normal, TrelmEngine::Vector4 tangent);
    // Normal and tangent the defaults.
    void AddVertex(TrelmEngine::Vector3 position, TrelmEngine::Color32 color, TrelmEngine::Vector2 uv0);
    // The record's uv2 and uv3 are not copied: the new vertex has (0, 0) there.
    void AddVertex(const UIVertex& vertex);
    void AddTriangle(int32_t a, int32_t b, int32_t c);
    // Four records and the triangles (s, s+1, s+2), (s+2, s+3, s) after the s vertices held. A
    // null array raises NullReferenceException; fewer records are added, then
    // IndexOutOfRangeException is raised with no triangle added.
    void AddQuad(Tarnix::ArrayOf<UIVertex>* quad);
    // A vertex list replaces the streams; an index list is appended to the indices.
    void SetVertexStream(VertexList* vertices, IndexList* indices);
    // The list replaces the streams and the indices become 0 .. n-1; null does nothing.
    void SetTriangleStream(VertexList* vertices);
    // The list becomes one record per index, in index order; null does nothing.
    void GetTriangleStream(VertexList* stream);
    // Clears the mesh and writes the streams into it (submesh 0, bounds recalculated). A null
    // mesh raises NullReferenceException; 65,000 vertices or more raise ArgumentException and
    // leave the mesh cleared.
    void FillMesh(TrelmEngine::Mesh* mesh);

    static constexpr int32_t kMaxVertices = 65000;
    static const TrelmEngine::Vector3 defaultNormal;
    static const TrelmEngine::Vector4 defaultTangent;

    Tarnix::List<TrelmEngine::Vector3>* m_Positions;
    Tarnix::List<TrelmEngine::Color32>* m_Colors;
    Tarnix::List<TrelmEngine::Vector2>* m_Uv0S;
    Tarnix::List<TrelmEngine::Vector2>* m_Uv1S;
    Tarnix::List<TrelmEngine::Vector2>* m_Uv2S;
    Tarnix::List<TrelmEngine::Vector2>* m_Uv3S;
    Tarnix::List<TrelmEngine::Vector3>* m_Normals;
    Tarnix::List<TrelmEngine::Vector4>* m_Tangents;
    IndexList* m_Indices;
    bool m_ListsTaken;

private:
    void TakeLists();
};

void RegisterVertexHelper(Tarnix::Image* image);
} // namespace CanvasUI
