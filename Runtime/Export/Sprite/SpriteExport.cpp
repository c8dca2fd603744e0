/*
 * Creates sprites for script code through a single internal call and publishes that call in a
 * binding table. The call resolves the script texture, creates and fills the native sprite,
 * awakens it and returns its script object, or null if no sprite is left to return.
 */
#include "Runtime/Export/Sprite/SpriteExport.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Export/InternalCallBindings.h"
#include "Runtime/Export/Marshalling/Marshalling.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace SpriteCalls
{
    // SpritesBindings::CreateSprite: a new sprite over the texture's rectangle (the texture may
    // be null), awoken as made from code before and after it is filled.
    ScriptingObjectPtr Bind_Sprite_CreateSprite_Injected(ScriptingObjectPtr texture, const void* rect, const void* pivot, float pixelsPerUnit,
                                                         uint32_t extrude, int32_t meshType, const void* border,
                                                         Marshalling::ScriptingBool generateFallbackPhysicsShape)
    {
        // The dynamic_cast turns an object that is not a Texture2D into null, so it is treated
        // like a missing texture.
        Texture2D* source = dynamic_cast<Texture2D*>(static_cast<Object*>(Scripting::GetNativePtrFromScriptWrapper(texture)));
        Sprite* sprite = CreateObjectFromCode<Sprite>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        if (sprite == nullptr)
            return nullptr;
        // Rectangle, pivot and border arrive as untyped pointers, so the types named here must
        // match the by-reference parameters in the signature below. Note that pixelsPerUnit comes
        // after the border here, unlike in the script call.
        sprite->Initialize(source, Marshalling::ReadInjectedArgument<Rectf>(rect), Marshalling::ReadInjectedArgument<Vector2f>(pivot), extrude,
                           SpriteMeshType(meshType), Marshalling::ReadInjectedArgument<Vector4f>(border), false, pixelsPerUnit, -1.f, nullptr, nullptr,
                           Marshalling::BoolArgument(generateFallbackPhysicsShape), nullptr);
        // The ID is taken before awakening, because the sprite may be destroyed during it and
        // could then no longer be asked.
        const int32_t id = sprite->GetInstanceID();
        sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        // The check uses the saved ID together with the pointer, so a sprite that is gone gives
        // null and is not touched.
        return Object::StillExists(id, sprite) ? Marshalling::ObjectResult(sprite) : nullptr;
    }

    // The two literals join into one signature, so nothing may be added at the seam.
    const InternalCallBinding kSpriteBindings[] = {
        {"TrelmEngine.Sprite::CreateSprite_Injected(TrelmEngine.Texture2D,TrelmEngine.Rect&,TrelmEngine.Vector2&,System.Single,System.UInt32,"
         "TrelmEngine.SpriteMeshType,TrelmEngine.Vector4&,System.Boolean)",
         BindingFunction(&Bind_Sprite_CreateSprite_Injected)},
    };

    const InternalCallBindingTable kSpriteTable = {"Runtime/Export/Sprite/SpriteExport", kSpriteBindings,
                                                   sizeof(kSpriteBindings) / sizeof(kSpriteBindings[0])};
}

const InternalCallBindingTable& GetSpriteBindings()
{
    return SpriteCalls::kSpriteTable;
}
