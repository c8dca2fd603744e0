#pragma once
// The quad pieces the image's mesh builders append: four vertices at the corners of the box from
// a to b (lower left, upper left, upper right, lower right) with the matching corners of the UV
// box from p to q, and the triangles (0, 1, 2), (2, 3, 0) from the piece's first vertex.
#include "Scripts/Engine/UI/VertexHelper.h"

namespace CanvasUI::ImageQuads
{
inline void Add(VertexHelper* vertices, TrelmEngine::Vector2 a, TrelmEngine::Vector2 b, TrelmEngine::Color32 color, TrelmEngine::Vector2 p,
                TrelmEngine::Vector2 q)
{
    const int32_t first = vertices->GetVertexCount();
    vertices->AddVertex({a.x, a.y, 0.0f}, color, {p.x, p.y});
    vertices->AddVertex({a.x, b.y, 0.0f}, color, {p.x, q.y});
    vertices->AddVertex({b.x, b.y, 0.0f}, color, {q.x, q.y});
    vertices->AddVertex({b.x, a.y, 0.0f}, color, {q.x, p.y});
    vertices->AddTriangle(first, first + 1, first + 2);
    vertices->AddTriangle(first + 2, first + 3, first);
}

// Four corners as they stand, in their order.
inline void Add(VertexHelper* vertices, const TrelmEngine::Vector3 (&positions)[4], TrelmEngine::Color32 color, const TrelmEngine::Vector3 (&uvs)[4])
{
    const int32_t first = vertices->GetVertexCount();
    for (int i = 0; i < 4; ++i)
        vertices->AddVertex(positions[i], color, {uvs[i].x, uvs[i].y});
    vertices->AddTriangle(first, first + 1, first + 2);
    vertices->AddTriangle(first + 2, first + 3, first);
}
} // namespace CanvasUI::ImageQuads
