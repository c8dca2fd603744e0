#include "Scripts/Engine/Core/Sprite.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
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
    return SpriteScriptCalls::s_CreateSprite(texture, &rect, &pivot, pixelsPerUnit, extrude, meshType, &border, generateFallbackPhysicsShape ? 1 : 0);
}

void RegisterSprite(Tarnix::Image* core)
{
    Tarnix::ClassBuilder<SpriteMeshType>(core, "TrelmEngine", "SpriteMeshType");
    Tarnix::ClassBuilder<Sprite>(core, "TrelmEngine", "Sprite").Method("Create", &Sprite::Create);
}
} // namespace TrelmEngine
