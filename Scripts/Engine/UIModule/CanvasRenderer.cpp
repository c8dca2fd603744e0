/*
 * Hands a UI element's materials, textures, mesh, colour and clipping to the native canvas
 * renderer, and converts between vertex records and separate attribute lists. The methods are thin
 * passes through call sites bound by signature text; the exceptions are the SetMaterial overload
 * that takes a texture, which makes several calls in a fixed order, and SplitUIVertexStreams,
 * which splits the vertices and then the indices. The stream conversions work only on the lists
 * they are given and use no renderer state. RegisterCanvasRenderer publishes the methods to
 * scripts.
 */
#include "Scripts/Engine/UIModule/CanvasRenderer.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Texture.h"

namespace TrelmEngine
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace CanvasRendererScriptCalls
{
using Tarnix::InternalCallSite;
using O = Tarnix::Object*;
using R = CanvasRenderer*;
// R stands for the renderer, which comes first in each instance call and is absent from the text.
// Text and C++ types must agree, and the compiler can't check that.
InternalCallSite<void(R, bool)> s_SetHasPopInstruction("TrelmEngine.CanvasRenderer::set_hasPopInstruction(System.Boolean)");
InternalCallSite<int32_t(R)> s_GetMaterialCount("TrelmEngine.CanvasRenderer::get_materialCount()");
InternalCallSite<void(R, int32_t)> s_SetMaterialCount("TrelmEngine.CanvasRenderer::set_materialCount(System.Int32)");
InternalCallSite<void(R, int32_t)> s_SetPopMaterialCount("TrelmEngine.CanvasRenderer::set_popMaterialCount(System.Int32)");
InternalCallSite<int32_t(R)> s_GetAbsoluteDepth("TrelmEngine.CanvasRenderer::get_absoluteDepth()");
InternalCallSite<bool(R)> s_GetHasMoved("TrelmEngine.CanvasRenderer::get_hasMoved()");
InternalCallSite<bool(R)> s_GetCull("TrelmEngine.CanvasRenderer::get_cull()");
InternalCallSite<void(R, bool)> s_SetCull("TrelmEngine.CanvasRenderer::set_cull(System.Boolean)");
// Structures cross by address: the script type Color& in the text matches Color* here. SetColor
// and GetColor share this shape, and only the direction of the copy differs.
InternalCallSite<void(R, Color*)> s_SetColor("TrelmEngine.CanvasRenderer::SetColor_Injected(TrelmEngine.Color&)");
InternalCallSite<void(R, Color*)> s_GetColor("TrelmEngine.CanvasRenderer::GetColor_Injected(TrelmEngine.Color&)");
InternalCallSite<void(R, Rect*)> s_EnableRectClipping("TrelmEngine.CanvasRenderer::EnableRectClipping_Injected(TrelmEngine.Rect&)");
InternalCallSite<void(R)> s_DisableRectClipping("TrelmEngine.CanvasRenderer::DisableRectClipping()");
InternalCallSite<void(R, Material*, int32_t)> s_SetMaterial("TrelmEngine.CanvasRenderer::SetMaterial(TrelmEngine.Material,System.Int32)");
InternalCallSite<void(R, Material*, int32_t)> s_SetPopMaterial("TrelmEngine.CanvasRenderer::SetPopMaterial(TrelmEngine.Material,System.Int32)");
InternalCallSite<void(R, Texture*)> s_SetTexture("TrelmEngine.CanvasRenderer::SetTexture(TrelmEngine.Texture)");
InternalCallSite<void(R, Texture*)> s_SetAlphaTexture("TrelmEngine.CanvasRenderer::SetAlphaTexture(TrelmEngine.Texture)");
InternalCallSite<void(R, Mesh*)> s_SetMesh("TrelmEngine.CanvasRenderer::SetMesh(TrelmEngine.Mesh)");
InternalCallSite<void(R)> s_Clear("TrelmEngine.CanvasRenderer::Clear()");
// The lists travel as plain objects, so the compiler no longer tells them apart: two swapped lists
// would still compile. Keep the order records, positions, colours, uv0 to uv3, normals, tangents.
InternalCallSite<void(O, O, O, O, O, O, O, O, O)> s_SplitUIVertexStreams(
    "TrelmEngine.CanvasRenderer::SplitUIVertexStreamsInternal(System.Object,System.Object,System.Object,System.Object,System.Object,"
    "System.Object,System.Object,System.Object,System.Object)");
InternalCallSite<void(O, O)> s_SplitIndicesStreams("TrelmEngine.CanvasRenderer::SplitIndicesStreamsInternal(System.Object,System.Object)");
// The same order as the split, with the index list added as the tenth argument.
InternalCallSite<void(O, O, O, O, O, O, O, O, O, O)> s_CreateUIVertexStream(
    "TrelmEngine.CanvasRenderer::CreateUIVertexStreamInternal(System.Object,System.Object,System.Object,System.Object,System.Object,"
    "System.Object,System.Object,System.Object,System.Object,System.Object)");
} // namespace CanvasRendererScriptCalls

void CanvasRenderer::SetHasPopInstruction(bool value) { CanvasRendererScriptCalls::s_SetHasPopInstruction(this, value); }
int32_t CanvasRenderer::GetMaterialCount() { return CanvasRendererScriptCalls::s_GetMaterialCount(this); }
void CanvasRenderer::SetMaterialCount(int32_t value) { CanvasRendererScriptCalls::s_SetMaterialCount(this, value); }
void CanvasRenderer::SetPopMaterialCount(int32_t value) { CanvasRendererScriptCalls::s_SetPopMaterialCount(this, value); }
int32_t CanvasRenderer::GetAbsoluteDepth() { return CanvasRendererScriptCalls::s_GetAbsoluteDepth(this); }
bool CanvasRenderer::GetHasMoved() { return CanvasRendererScriptCalls::s_GetHasMoved(this); }
bool CanvasRenderer::GetCull() { return CanvasRendererScriptCalls::s_GetCull(this); }
void CanvasRenderer::SetCull(bool value) { CanvasRendererScriptCalls::s_SetCull(this, value); }
// The address is that of the by-value parameter, so it is valid only during the call.
void CanvasRenderer::SetColor(Color color) { CanvasRendererScriptCalls::s_SetColor(this, &color); }

Color CanvasRenderer::GetColor()
{
    // Zeroed first, so the engine writes into a defined value; the result comes back through the
    // pointer, not as a return value.
    Color color{};
    CanvasRendererScriptCalls::s_GetColor(this, &color);
    return color;
}

// The rectangle is lent by address for the length of the call, as the colour is in SetColor.
void CanvasRenderer::EnableRectClipping(Rect rect) { CanvasRendererScriptCalls::s_EnableRectClipping(this, &rect); }
void CanvasRenderer::DisableRectClipping() { CanvasRendererScriptCalls::s_DisableRectClipping(this); }
void CanvasRenderer::SetMaterial(Material* material, int32_t index) { CanvasRendererScriptCalls::s_SetMaterial(this, material, index); }

// Sets up the common case of one material with one texture. The slot must exist before it is
// filled, so the count is settled first, then slot 0, then the texture.
void CanvasRenderer::SetMaterial(Material* material, Texture* texture)
{
    int32_t count = GetMaterialCount();
    // The count is raised to 1 at least but never lowered: 0 becomes 1, and 3 stays 3, so the
    // materials in slots 1 and 2 are left as they were.
    SetMaterialCount(count > 1 ? count : 1);
    // The literal 0 is an exact match for the int32_t parameter, so this picks the indexed
    // overload and doesn't call itself with a null texture.
    SetMaterial(material, 0);
    SetTexture(texture);
}

// The pop materials have a count of their own, set by SetPopMaterialCount; neither SetMaterial
// overload touches them.
void CanvasRenderer::SetPopMaterial(Material* material, int32_t index) { CanvasRendererScriptCalls::s_SetPopMaterial(this, material, index); }
void CanvasRenderer::SetTexture(Texture* texture) { CanvasRendererScriptCalls::s_SetTexture(this, texture); }
void CanvasRenderer::SetAlphaTexture(Texture* texture) { CanvasRendererScriptCalls::s_SetAlphaTexture(this, texture); }
void CanvasRenderer::SetMesh(Mesh* mesh) { CanvasRendererScriptCalls::s_SetMesh(this, mesh); }
void CanvasRenderer::Clear() { CanvasRendererScriptCalls::s_Clear(this); }

void CanvasRenderer::SplitUIVertexStreams(VertexList* vertices, Vector3List* positions, Color32List* colors, Vector2List* uv0S, Vector2List* uv1S,
                                          Vector2List* uv2S, Vector2List* uv3S, Vector3List* normals, Vector4List* tangents, IndexList* indices)
{
    // Two engine calls do the work: this one fills the eight attribute lists, and the next derives
    // the index list from the same records. The records are the input to both, so they must not
    // change in between.
    SplitUIVertexStreamsNoIndices(vertices, positions, colors, uv0S, uv1S, uv2S, uv3S, normals, tangents);
    CanvasRendererScriptCalls::s_SplitIndicesStreams(vertices, indices);
}

// Stops after the attributes and takes no index list, for callers that keep indices of their own.
void CanvasRenderer::SplitUIVertexStreamsNoIndices(VertexList* vertices, Vector3List* positions, Color32List* colors, Vector2List* uv0S,
                                                   Vector2List* uv1S, Vector2List* uv2S, Vector2List* uv3S, Vector3List* normals, Vector4List* tangents)
{
    CanvasRendererScriptCalls::s_SplitUIVertexStreams(vertices, positions, colors, uv0S, uv1S, uv2S, uv3S, normals, tangents);
}

// The reverse direction: the parameters stand in the same order as in the split, but here the
// vertices are the output and the other lists the input. Vertices shared between triangles are
// written once per index, so a quad with 4 vertices and the indices 0, 1, 2, 2, 3, 0 gives 6
// records.
void CanvasRenderer::CreateUIVertexStream(VertexList* vertices, Vector3List* positions, Color32List* colors, Vector2List* uv0S, Vector2List* uv1S,
                                          Vector2List* uv2S, Vector2List* uv3S, Vector3List* normals, Vector4List* tangents, IndexList* indices)
{
    CanvasRendererScriptCalls::s_CreateUIVertexStream(vertices, positions, colors, uv0S, uv1S, uv2S, uv3S, normals, tangents, indices);
}

void RegisterCanvasRenderer(Tarnix::Image* module)
{
    using namespace RegistrationHelpers;
    using C = CanvasRenderer;
    // SetMaterial is overloaded, so its plain address would be ambiguous; Member picks each form
    // by its signature. Both are registered under one name, and scripts tell them apart by the
    // second parameter, an index or a texture. The property methods carry the accessor flags, the
    // others the default ones.
    Tarnix::ClassBuilder<C>(module, "TrelmEngine", "CanvasRenderer", Tarnix::TypeAttributes::Public | Tarnix::TypeAttributes::Sealed)
        .Method("set_hasPopInstruction", &C::SetHasPopInstruction, kAccessor)
        .Method("get_materialCount", &C::GetMaterialCount, kAccessor)
        .Method("set_materialCount", &C::SetMaterialCount, kAccessor)
        .Method("set_popMaterialCount", &C::SetPopMaterialCount, kAccessor)
        .Method("get_absoluteDepth", &C::GetAbsoluteDepth, kAccessor)
        .Method("get_hasMoved", &C::GetHasMoved, kAccessor)
        .Method("get_cull", &C::GetCull, kAccessor)
        .Method("set_cull", &C::SetCull, kAccessor)
        .Method("SetColor", &C::SetColor)
        .Method("GetColor", &C::GetColor)
        .Method("EnableRectClipping", &C::EnableRectClipping)
        .Method("DisableRectClipping", &C::DisableRectClipping)
        .Method("SetMaterial", Member<C, void(Material*, int32_t)>(&C::SetMaterial))
        .Method("SetMaterial", Member<C, void(Material*, Texture*)>(&C::SetMaterial))
        .Method("SetPopMaterial", &C::SetPopMaterial)
        .Method("SetTexture", &C::SetTexture)
        .Method("SetAlphaTexture", &C::SetAlphaTexture)
        .Method("SetMesh", &C::SetMesh)
        .Method("Clear", &C::Clear)
        .Method("SplitUIVertexStreams", &C::SplitUIVertexStreams)
        .Method("SplitUIVertexStreamsNoIndices", &C::SplitUIVertexStreamsNoIndices)
        .Method("CreateUIVertexStream", &C::CreateUIVertexStream);
}
} // namespace TrelmEngine
