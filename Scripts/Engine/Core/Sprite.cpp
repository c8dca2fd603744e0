/*
 * Wraps the engine's sprite functions for scripts. Reads go through internal call sites: structs
 * come back through a pointer to a local value, while numbers and object references are returned
 * directly. Every Create overload ends in the longest one, which checks its arguments before the
 * engine is asked for a sprite. Packing state decides whether the texture rectangle and its offset
 * are read from the engine or given as zero. SpriteDataUtility adds a null check in front of the
 * sprite readers, and RegisterSprite publishes it all under script names.
 */
#include "Scripts/Engine/Core/Sprite.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Texture.h"

namespace TrelmEngine
{
namespace SpriteScriptCalls
{
// A System.Boolean argument crosses to the engine as one byte holding 1 or 0.
typedef unsigned char NativeBool;

// Parameters marked & in the text are pointers in the template signature, and both lists must keep
// the same order, since the arguments are matched by position.
Tarnix::InternalCallSite<Sprite*(Texture2D*, const Rect*, const Vector2*, float, uint32_t, SpriteMeshType, const Vector4*, NativeBool)> s_CreateSprite(
    "TrelmEngine.Sprite::CreateSprite_Injected(TrelmEngine.Texture2D,TrelmEngine.Rect&,TrelmEngine.Vector2&,System.Single,System.UInt32,"
    "TrelmEngine.SpriteMeshType,TrelmEngine.Vector4&,System.Boolean)");
using Tarnix::InternalCallSite;
InternalCallSite<int32_t(Sprite*)> s_GetPackingMode("TrelmEngine.Sprite::GetPackingMode()");
InternalCallSite<int32_t(Sprite*)> s_GetPacked("TrelmEngine.Sprite::GetPacked()");
InternalCallSite<void(Sprite*, Rect*)> s_GetTextureRect("TrelmEngine.Sprite::GetTextureRect_Injected(TrelmEngine.Rect&)");
InternalCallSite<void(Sprite*, Vector2*)> s_GetTextureRectOffset("TrelmEngine.Sprite::GetTextureRectOffset_Injected(TrelmEngine.Vector2&)");
InternalCallSite<void(Sprite*, Bounds*)> s_GetBounds("TrelmEngine.Sprite::get_bounds_Injected(TrelmEngine.Bounds&)");
InternalCallSite<void(Sprite*, Rect*)> s_GetRect("TrelmEngine.Sprite::get_rect_Injected(TrelmEngine.Rect&)");
InternalCallSite<void(Sprite*, Vector4*)> s_GetBorder("TrelmEngine.Sprite::get_border_Injected(TrelmEngine.Vector4&)");
InternalCallSite<Texture2D*(Sprite*)> s_GetTexture("TrelmEngine.Sprite::get_texture()");
InternalCallSite<float(Sprite*)> s_GetPixelsPerUnit("TrelmEngine.Sprite::get_pixelsPerUnit()");
InternalCallSite<Texture2D*(Sprite*)> s_GetAlphaTexture("TrelmEngine.Sprite::get_associatedAlphaSplitTexture()");
InternalCallSite<void(Sprite*, Vector4*)> s_GetInnerUVs("TrelmEngine.Sprite::GetInnerUVs_Injected(TrelmEngine.Vector4&)");
InternalCallSite<void(Sprite*, Vector4*)> s_GetOuterUVs("TrelmEngine.Sprite::GetOuterUVs_Injected(TrelmEngine.Vector4&)");
InternalCallSite<void(Sprite*, Vector4*)> s_GetPadding("TrelmEngine.Sprite::GetPadding_Injected(TrelmEngine.Vector4&)");
InternalCallSite<Tarnix::ArrayOf<Vector2>*(Sprite*)> s_GetVertices("TrelmEngine.Sprite::get_vertices()");
InternalCallSite<Tarnix::ArrayOf<uint16_t>*(Sprite*)> s_GetTriangles("TrelmEngine.Sprite::get_triangles()");
InternalCallSite<Tarnix::ArrayOf<Vector2>*(Sprite*)> s_GetUV("TrelmEngine.Sprite::get_uv()");
InternalCallSite<void(Sprite*, Vector2*)> s_GetPivot("TrelmEngine.Sprite::get_pivot_Injected(TrelmEngine.Vector2&)");

// Each injected reader fills a zeroed value.
template<class V, class Site>
V Injected(Site& site, Sprite* sprite)
{
    // V appears only as the return type, so callers must name it, and it has to be the type the
    // site's pointer parameter expects. Site is deduced.
    V value{};
    site(sprite, &value);
    return value;
}
} // namespace SpriteScriptCalls

// The checks run in a fixed order: texture, then rectangle, then pixelsPerUnit. With several bad
// arguments the first one decides the result, so a null texture returns null even when the
// rectangle is also wrong.
Sprite* Sprite::Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude, SpriteMeshType meshType, Vector4 border,
                       bool generateFallbackPhysicsShape)
{
    // The engine's equality is used because a destroyed texture can still have a non-null wrapper.
    // This must come before the size is read from the texture.
    if (Object::op_Equality(texture, nullptr))
        return nullptr;
    const int32_t width = texture->GetWidth();
    const int32_t height = texture->GetHeight();
    // Touching the edge is allowed. On a texture 128 wide, x 64 with width 64 gives 128 and
    // passes, while x 96 with width 64 gives 160 and raises.
    if (rect.x + rect.width > float(width) || rect.y + rect.height > float(height))
    {
        // The arguments follow the placeholders: {0} to {3} are the rectangle, {4} and {5} the
        // texture's size.
        Tarnix::String* message = InvariantText::Format("Could not create sprite ({0}, {1}, {2}, {3}) from a {4}x{5} texture.",
                                                        {BoxFloat(rect.x), BoxFloat(rect.y), BoxFloat(rect.width), BoxFloat(rect.height), BoxInt32(width),
                                                         BoxInt32(height)});
        // No return follows, so the check relies on RaiseNew not coming back; otherwise control
        // would run on to the engine call.
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), Tarnix::Utf8Of(message).c_str());
    }
    if (pixelsPerUnit <= 0.0f)
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), "Could not create sprite because pixelsPerUnit is 0 or less.");
    // rect, pivot and border are this function's own copies, so their addresses stay valid for the
    // whole call.
    return SpriteScriptCalls::s_CreateSprite(texture, &rect, &pivot, pixelsPerUnit, extrude, meshType, &border, generateFallbackPhysicsShape ? 1 : 0);
}

// Passing all eight arguments selects the longest overload, so this doesn't call itself. The other
// short forms do the same, which keeps the checks in one place.
Sprite* Sprite::Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude, SpriteMeshType meshType, Vector4 border)
{
    return Create(texture, rect, pivot, pixelsPerUnit, extrude, meshType, border, false);
}

Sprite* Sprite::Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude, SpriteMeshType meshType)
{
    // Vector4{} is all zero, meaning no border on any side.
    return Create(texture, rect, pivot, pixelsPerUnit, extrude, meshType, Vector4{}, false);
}

Sprite* Sprite::Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude)
{
    return Create(texture, rect, pivot, pixelsPerUnit, extrude, SpriteMeshType::Tight, Vector4{}, false);
}

Sprite* Sprite::Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
{
    return Create(texture, rect, pivot, pixelsPerUnit, 0, SpriteMeshType::Tight, Vector4{}, false);
}

Sprite* Sprite::Create(Texture2D* texture, Rect rect, Vector2 pivot)
{
    // At 100 pixels per unit, a rectangle of 200 by 50 pixels covers 2 by 0.5 units.
    return Create(texture, rect, pivot, 100.0f, 0, SpriteMeshType::Tight, Vector4{}, false);
}

Bounds Sprite::GetBounds() { return SpriteScriptCalls::Injected<Bounds>(SpriteScriptCalls::s_GetBounds, this); }
Rect Sprite::GetRect() { return SpriteScriptCalls::Injected<Rect>(SpriteScriptCalls::s_GetRect, this); }
Vector4 Sprite::GetBorder() { return SpriteScriptCalls::Injected<Vector4>(SpriteScriptCalls::s_GetBorder, this); }
Texture2D* Sprite::GetTexture() { return SpriteScriptCalls::s_GetTexture(this); }
float Sprite::GetPixelsPerUnit() { return SpriteScriptCalls::s_GetPixelsPerUnit(this); }
Texture2D* Sprite::GetAssociatedAlphaSplitTexture() { return SpriteScriptCalls::s_GetAlphaTexture(this); }
Vector2 Sprite::GetPivot() { return SpriteScriptCalls::Injected<Vector2>(SpriteScriptCalls::s_GetPivot, this); }
// Gives the engine's raw integer; GetPacked turns it into a bool, and the texture rectangle
// readers test it directly.
int32_t Sprite::GetPackedImpl() { return SpriteScriptCalls::s_GetPacked(this); }
int32_t Sprite::GetPackingModeImpl() { return SpriteScriptCalls::s_GetPackingMode(this); }
// Asks the engine without looking at the packing state. GetTextureRect makes that test first and
// calls this only when a rectangle applies.
Rect Sprite::GetTextureRectImpl() { return SpriteScriptCalls::Injected<Rect>(SpriteScriptCalls::s_GetTextureRect, this); }
Vector2 Sprite::GetTextureRectOffsetImpl() { return SpriteScriptCalls::Injected<Vector2>(SpriteScriptCalls::s_GetTextureRectOffset, this); }
Vector4 Sprite::GetInnerUVs() { return SpriteScriptCalls::Injected<Vector4>(SpriteScriptCalls::s_GetInnerUVs, this); }
Vector4 Sprite::GetOuterUVs() { return SpriteScriptCalls::Injected<Vector4>(SpriteScriptCalls::s_GetOuterUVs, this); }
Vector4 Sprite::GetPadding() { return SpriteScriptCalls::Injected<Vector4>(SpriteScriptCalls::s_GetPadding, this); }

// The array comes from the engine on each call, so code that loops over it should keep the result
// instead of calling again per element.
Tarnix::ArrayOf<Vector2>* Sprite::GetVertices() { return SpriteScriptCalls::s_GetVertices(this); }
Tarnix::ArrayOf<uint16_t>* Sprite::GetTriangles() { return SpriteScriptCalls::s_GetTriangles(this); }
Tarnix::ArrayOf<Vector2>* Sprite::GetUV() { return SpriteScriptCalls::s_GetUV(this); }

namespace Sprites
{
namespace SpriteDataChecks
{
// Turns a null pointer into a script exception before any member is called on it, and returns a
// reference so the call can be chained.
Sprite& Required(Sprite* sprite)
{
    // Raise must not return, because the next statement dereferences the pointer.
    if (sprite == nullptr)
        Tarnix::Raise(nullptr);
    return *sprite;
}
} // namespace SpriteDataChecks
using SpriteDataChecks::Required;

// Only a null pointer is caught by Required. A destroyed sprite whose wrapper still exists passes
// it and is dealt with by the reader called next.
Vector4 SpriteDataUtility::GetInnerUV(Sprite* sprite) { return Required(sprite).GetInnerUVs(); }
Vector4 SpriteDataUtility::GetOuterUV(Sprite* sprite) { return Required(sprite).GetOuterUVs(); }
Vector4 SpriteDataUtility::GetPadding(Sprite* sprite) { return Required(sprite).GetPadding(); }

Vector2 SpriteDataUtility::GetMinSize(Sprite* sprite)
{
    const Vector4 border = Required(sprite).GetBorder();
    // x and z are left and right, y and w bottom and top. A border of (4, 6, 8, 10) gives a
    // minimum size of (12, 16).
    return Vector2{border.x + border.z, border.y + border.w};
}
} // namespace Sprites

// Only the value 1 counts as packed; any other integer from the engine gives false.
bool Sprite::GetPacked() { return GetPackedImpl() == 1; }
int32_t Sprite::GetPackingMode() { return GetPackingModeImpl(); }

Rect Sprite::GetTextureRect()
{
    // Packed 1 with mode 0 returns the zero rectangle, and packed 1 with mode 1 asks the engine.
    // When packed is not 1 the mode is never read, and the engine is asked as well.
    if (GetPackedImpl() == 1 && GetPackingModeImpl() != 1)
        return Rect{};
    return GetTextureRectImpl();
}

Vector2 Sprite::GetTextureRectOffset()
{
    // The same condition as in GetTextureRect. Change both together, or a sprite could report a
    // zero rectangle with a nonzero offset.
    if (GetPackedImpl() == 1 && GetPackingModeImpl() != 1)
        return Vector2{};
    return GetTextureRectOffsetImpl();
}

void RegisterSprite(Tarnix::Image* core)
{
    Tarnix::ClassBuilder<SpriteMeshType>(core, "TrelmEngine", "SpriteMeshType");
    using RegistrationHelpers::kAccessor;
    // The raw readers are registered as private script methods under their own names, beside the
    // public accessors: GetPacked is the integer reader, get_packed the bool.
    const uint16_t kPrivate = Tarnix::MethodAttributes::Private;
    using Full = Sprite* (*)(Texture2D*, Rect, Vector2, float, uint32_t, SpriteMeshType, Vector4, bool);
    using NoPhysics = Sprite* (*)(Texture2D*, Rect, Vector2, float, uint32_t, SpriteMeshType, Vector4);
    using NoBorder = Sprite* (*)(Texture2D*, Rect, Vector2, float, uint32_t, SpriteMeshType);
    using NoMeshType = Sprite* (*)(Texture2D*, Rect, Vector2, float, uint32_t);
    using NoExtrude = Sprite* (*)(Texture2D*, Rect, Vector2, float);
    using NoPixelsPerUnit = Sprite* (*)(Texture2D*, Rect, Vector2);
    // The overloads share one script name and differ only in their parameters. Each cast picks one
    // of them, since the address of Create alone would be ambiguous. A new overload needs its own
    // alias and its own entry here.
    Tarnix::ClassBuilder<Sprite>(core, "TrelmEngine", "Sprite")
        .Method("Create", static_cast<Full>(&Sprite::Create))
        .Method("Create", static_cast<NoPhysics>(&Sprite::Create))
        .Method("Create", static_cast<NoBorder>(&Sprite::Create))
        .Method("Create", static_cast<NoMeshType>(&Sprite::Create))
        .Method("Create", static_cast<NoExtrude>(&Sprite::Create))
        .Method("Create", static_cast<NoPixelsPerUnit>(&Sprite::Create))
        .Method("get_bounds", &Sprite::GetBounds, kAccessor)
        .Method("get_rect", &Sprite::GetRect, kAccessor)
        .Method("get_border", &Sprite::GetBorder, kAccessor)
        .Method("get_texture", &Sprite::GetTexture, kAccessor)
        .Method("get_pixelsPerUnit", &Sprite::GetPixelsPerUnit, kAccessor)
        .Method("get_associatedAlphaSplitTexture", &Sprite::GetAssociatedAlphaSplitTexture, kAccessor)
        .Method("get_pivot", &Sprite::GetPivot, kAccessor)
        .Method("get_packed", &Sprite::GetPacked, kAccessor)
        .Method("get_packingMode", &Sprite::GetPackingMode, kAccessor)
        .Method("get_textureRect", &Sprite::GetTextureRect, kAccessor)
        .Method("get_textureRectOffset", &Sprite::GetTextureRectOffset, kAccessor)
        .Method("GetPacked", &Sprite::GetPackedImpl, kPrivate)
        .Method("GetPackingMode", &Sprite::GetPackingModeImpl, kPrivate)
        .Method("GetTextureRect", &Sprite::GetTextureRectImpl, kPrivate)
        .Method("GetTextureRectOffset", &Sprite::GetTextureRectOffsetImpl, kPrivate)
        .Method("get_vertices", &Sprite::GetVertices, kAccessor)
        .Method("get_triangles", &Sprite::GetTriangles, kAccessor)
        .Method("get_uv", &Sprite::GetUV, kAccessor)
        .Method("GetInnerUVs", &Sprite::GetInnerUVs, kPrivate)
        .Method("GetOuterUVs", &Sprite::GetOuterUVs, kPrivate)
        .Method("GetPadding", &Sprite::GetPadding, kPrivate);
    using Sprites::SpriteDataUtility;
    // These methods call the sprite's readers directly in C++, so registering GetInnerUVs,
    // GetOuterUVs and GetPadding as private on Sprite doesn't stop them.
    Tarnix::ClassBuilder<SpriteDataUtility>(core, "TrelmEngine.Sprites", "SpriteDataUtility", RegistrationHelpers::kStaticClass)
        .Method("GetInnerUV", &SpriteDataUtility::GetInnerUV)
        .Method("GetOuterUV", &SpriteDataUtility::GetOuterUV)
        .Method("GetPadding", &SpriteDataUtility::GetPadding)
        .Method("GetMinSize", &SpriteDataUtility::GetMinSize);
}
} // namespace TrelmEngine
