#pragma once
// TrelmEngine.CanvasRenderer, in "TrelmEngine.UIModule.dll": the per-element renderer a canvas
// batches (mesh, materials, textures, colour, clip rectangle), and the conversions between lists
// of UI vertices and separate channel lists, done by the engine over whole lists. A null or
// destroyed renderer raises NullReferenceException; null objects passed in mean none. Main thread.
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Engine/TextRendering/UIVertex.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Material;
class Mesh;
class Texture;

class CanvasRenderer : public Component
{
    TARNIX_CLASS(CanvasRenderer, Component)
public:
    using VertexList = Tarnix::List<UIVertex>;
    using Vector3List = Tarnix::List<Vector3>;
    using Vector4List = Tarnix::List<Vector4>;
    using Vector2List = Tarnix::List<Vector2>;
    using Color32List = Tarnix::List<Color32>;
    using IndexList = Tarnix::List<int32_t>;

    void SetHasPopInstruction(bool value);
    int32_t GetMaterialCount();
    void SetMaterialCount(int32_t value);
    void SetPopMaterialCount(int32_t value);
    // -1 until a canvas has placed the renderer.
    int32_t GetAbsoluteDepth();
    bool GetHasMoved();
    bool GetCull();
    void SetCull(bool value);
    void SetColor(Color color);
    Color GetColor();
    void EnableRectClipping(Rect rect);
    void DisableRectClipping();
    void SetMaterial(Material* material, int32_t index);
    // Slot 0 with the texture; the slot count is raised to at least 1 first.
    void SetMaterial(Material* material, Texture* texture);
    void SetPopMaterial(Material* material, int32_t index);
    void SetTexture(Texture* texture);
    void SetAlphaTexture(Texture* texture);
    void SetMesh(Mesh* mesh);
    void Clear();

    // Each vertex's channels into the channel lists, and 0..n-1 into the indices.
    static void SplitUIVertexStreams(VertexList* vertices, Vector3List* positions, Color32List* colors, Vector2List* uv0S, Vector2List* uv1S,
                                     Vector2List* uv2S, Vector2List* uv3S, Vector3List* normals, Vector4List* tangents, IndexList* indices);
    static void SplitUIVertexStreamsNoIndices(VertexList* vertices, Vector3List* positions, Color32List* colors, Vector2List* uv0S,
                                              Vector2List* uv1S, Vector2List* uv2S, Vector2List* uv3S, Vector3List* normals, Vector4List* tangents);
    // One vertex per index into vertices, from the channel lists.
    static void CreateUIVertexStream(VertexList* vertices, Vector3List* positions, Color32List* colors, Vector2List* uv0S, Vector2List* uv1S,
                                     Vector2List* uv2S, Vector2List* uv3S, Vector3List* normals, Vector4List* tangents, IndexList* indices);
};

void RegisterCanvasRenderer(Tarnix::Image* module);
} // namespace TrelmEngine
