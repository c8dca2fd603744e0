#include "Scripts/Engine/Core/Sprite.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/Texture.h"

namespace TrelmEngine
{
namespace SpriteScriptCalls
{
typedef unsigned char NativeBool;

Tarnix::InternalCallSite<Sprite*(Texture2D*, const Rect*, const Vector2*, float, uint32_t, SpriteMeshType, const Vector4*, NativeBool)> s_CreateSprite(
    "TrelmEngine.Sprite::CreateSprite_Injected(TrelmEngine.Texture2D,TrelmEngine.Rect&,TrelmEngine.Vector2&,System.Single,System.UInt32,"
    "TrelmEngine.SpriteMeshType,TrelmEngine.Vector4&,System.Boolean)");
} // namespace SpriteScriptCalls

Sprite* Sprite::Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude, SpriteMeshType meshType, Vector4 border,
                       bool generateFallbackPhysicsShape)
{
    if (Object::op_Equality(texture, nullptr))
        return nullptr;
    const int32_t width = texture->GetWidth();
    const int32_t height = texture->GetHeight();
    if (rect.x + rect.width > float(width) || rect.y + rect.height > float(height))
    {
        Tarnix::String* message = InvariantText::Format("Could not create sprite ({0}, {1}, {2}, {3}) from a {4}x{5} texture.",
                                                        {BoxFloat(rect.x), BoxFloat(rect.y), BoxFloat(rect.width), BoxFloat(rect.height), BoxInt32(width),
                                                         BoxInt32(height)});
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), Tarnix::Utf8Of(message).c_str());
    }
    if (pixelsPerUnit <= 0.0f)
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), "Could not create sprite because pixelsPerUnit is 0 or less.");
    return SpriteScriptCalls::s_CreateSprite(texture, &rect, &pivot, pixelsPerUnit, extrude, meshType, &border, generateFallbackPhysicsShape ? 1 : 0);
}

Sprite* Sprite::Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude, SpriteMeshType meshType, Vector4 border)
{
    return Create(texture, rect, pivot, pixelsPerUnit, extrude, meshType, border, false);
}

Sprite* Sprite::Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude, SpriteMeshType meshType)
{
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
    return Create(texture, rect, pivot, 100.0f, 0, SpriteMeshType::Tight, Vector4{}, false);
}

void RegisterSprite(Tarnix::Image* core)
{
    Tarnix::ClassBuilder<SpriteMeshType>(core, "TrelmEngine", "SpriteMeshType");
    using Full = Sprite* (*)(Texture2D*, Rect, Vector2, float, uint32_t, SpriteMeshType, Vector4, bool);
    using NoPhysics = Sprite* (*)(Texture2D*, Rect, Vector2, float, uint32_t, SpriteMeshType, Vector4);
    using NoBorder = Sprite* (*)(Texture2D*, Rect, Vector2, float, uint32_t, SpriteMeshType);
    using NoMeshType = Sprite* (*)(Texture2D*, Rect, Vector2, float, uint32_t);
    using NoExtrude = Sprite* (*)(Texture2D*, Rect, Vector2, float);
    using NoPixelsPerUnit = Sprite* (*)(Texture2D*, Rect, Vector2);
    Tarnix::ClassBuilder<Sprite>(core, "TrelmEngine", "Sprite")
        .Method("Create", static_cast<Full>(&Sprite::Create))
        .Method("Create", static_cast<NoPhysics>(&Sprite::Create))
        .Method("Create", static_cast<NoBorder>(&Sprite::Create))
        .Method("Create", static_cast<NoMeshType>(&Sprite::Create))
        .Method("Create", static_cast<NoExtrude>(&Sprite::Create))
        .Method("Create", static_cast<NoPixelsPerUnit>(&Sprite::Create));
}
} // namespace TrelmEngine
