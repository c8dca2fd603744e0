/*
 * Implements the native calls behind the script Sprite class: creating a sprite from a texture
 * rectangle and reading back its geometry, atlas placement and mesh. A getter resolves the script
 * wrapper to the native sprite, then returns a scalar or wrapper, copies a struct through a result
 * pointer, or builds a new array. The mesh getters hold a reference to the shared mesh data while
 * they copy into a temporary list, and release it before the array is made. A table pairs managed
 * signatures with these functions, and the accessor at the end hands that table out.
 */
#include "Player/Export/Sprite/SpriteExport.h"

#include <cstring>

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Player/Export/Marshalling/ArrayArguments.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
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
        // A texture that resolves to nothing, or to something other than a Texture2D, becomes a
        // null source here, and the sprite is still made.
        Texture2D* source = dynamic_cast<Texture2D*>(static_cast<Object*>(Scripting::GetNativePtrFromScriptWrapper(texture)));
        Sprite* sprite = CreateObjectFromCode<Sprite>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        if (sprite == nullptr)
            return nullptr;
        // The rectangle, pivot and border arrive as untyped pointers to structs, so each type
        // named here must match the managed signature in the binding table.
        sprite->Initialize(source, Marshalling::ReadInjectedArgument<Rectf>(rect), Marshalling::ReadInjectedArgument<Vector2f>(pivot), extrude,
                           SpriteMeshType(meshType), Marshalling::ReadInjectedArgument<Vector4f>(border), false, pixelsPerUnit, -1.f, nullptr, nullptr,
                           Marshalling::BoolArgument(generateFallbackPhysicsShape), nullptr);
        // The ID is taken before the awake call, because afterwards the sprite may no longer
        // exist. StillExists then checks ID and address together, and a sprite that is gone is
        // returned as null instead of being wrapped.
        const int32_t id = sprite->GetInstanceID();
        sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return Object::StillExists(id, sprite) ? Marshalling::ObjectResult(sprite) : nullptr;
    }

    // Dereferences without a null test of its own, so the getters rely on GetPtr to deal with a
    // missing or destroyed sprite.
    const Sprite& Self(ScriptingObjectPtr self) { return *ScriptingObjectOfType<Sprite>(self).GetPtr(); }

    // The masked bit is turned into 0 or 1, so the result doesn't depend on where the flag sits in
    // settingsRaw.
    int32_t Bind_Sprite_GetPackingMode(ScriptingObjectPtr self) { return (Self(self).GetRenderData().settingsRaw & SpriteSettings::kPackingMode) != 0 ? 1 : 0; }
    int32_t Bind_Sprite_GetPacked(ScriptingObjectPtr self) { return (Self(self).GetRenderData().settingsRaw & SpriteSettings::kPacked) != 0 ? 1 : 0; }
    // Returns the stored rectangle whatever the packing. The empty rectangle that script code sees
    // for a tightly packed sprite is decided on the script side, not here.
    void Bind_Sprite_GetTextureRect_Injected(ScriptingObjectPtr self, void* result) { Marshalling::CopyInjectedResult(Self(self).GetRenderData().textureRect, result); }
    void Bind_Sprite_GetTextureRectOffset_Injected(ScriptingObjectPtr self, void* result)
    {
        Marshalling::CopyInjectedResult(Self(self).GetRenderData().textureRectOffset, result);
    }
    void Bind_Sprite_get_bounds_Injected(ScriptingObjectPtr self, void* result) { Marshalling::CopyInjectedResult(Self(self).GetBounds(), result); }
    void Bind_Sprite_get_rect_Injected(ScriptingObjectPtr self, void* result) { Marshalling::CopyInjectedResult(Self(self).GetRect(), result); }
    void Bind_Sprite_get_border_Injected(ScriptingObjectPtr self, void* result) { Marshalling::CopyInjectedResult(Self(self).GetBorder(), result); }
    ScriptingObjectPtr Bind_Sprite_get_texture(ScriptingObjectPtr self) { return Marshalling::ObjectResult(Self(self).GetTexture()); }
    float Bind_Sprite_get_pixelsPerUnit(ScriptingObjectPtr self) { return Self(self).GetPixelsToUnits(); }
    ScriptingObjectPtr Bind_Sprite_get_associatedAlphaSplitTexture(ScriptingObjectPtr self) { return Marshalling::ObjectResult(Self(self).GetAlphaTexture()); }
    // In pixels of the sprite's rectangle, not as a fraction: a pivot of 0.25 on a height of 20
    // gives 5.
    void Bind_Sprite_get_pivot_Injected(ScriptingObjectPtr self, void* result) { Marshalling::CopyInjectedResult(Self(self).GetPivotInPixels(), result); }

    // UVs of the sprite's rectangle in its texture (whole or inside the border); (0, 0, 1, 1)
    // when the texture does not resolve.
    Vector4f OuterUVs(const Sprite& sprite)
    {
        const SpriteRenderData& rd = sprite.GetRenderData();
        const Texture2D* texture = sprite.GetTexture();
        if (texture == nullptr)
            return Vector4f(0, 0, 1, 1);
        // Factors from pixels to UVs. With a multiplier of 1 and a texture 256 wide, x = 20
        // becomes 20/256.
        const float tx = texture->GetTexelSizeX() * rd.downscaleMultiplier, ty = texture->GetTexelSizeY() * rd.downscaleMultiplier;
        const Rectf& r = rd.textureRect;
        // The last two values are the right and top edges, not a size: x = 20 with width 90 gives
        // 110 texels.
        return Vector4f(r.x * tx, r.y * ty, (r.x + r.width) * tx, (r.y + r.height) * ty);
    }

    // UVs of the area inside the border, measured from the untrimmed rectangle because the border
    // is defined on that. It falls back to (0, 0, 1, 1) without a texture, as OuterUVs does.
    Vector4f InnerUVs(const Sprite& sprite)
    {
        const SpriteRenderData& rd = sprite.GetRenderData();
        const Texture2D* texture = sprite.GetTexture();
        if (texture == nullptr)
            return Vector4f(0, 0, 1, 1);
        const float tx = texture->GetTexelSizeX() * rd.downscaleMultiplier, ty = texture->GetTexelSizeY() * rd.downscaleMultiplier;
        const Rectf& r = rd.textureRect;
        const Vector2f& o = rd.textureRectOffset;
        const Vector4f& b = sprite.GetBorder();
        const Rectf& size = sprite.GetRect();
        // r.x - o.x is where the left edge would lie had nothing been trimmed. For r.x = 30, o.x =
        // 5, width 60 and side borders 3 and 7, the left is 30 - 5 + 3 = 28 and the right 30 - 5 +
        // 60 - 7 = 78. The border order is left, bottom, right, top.
        return Vector4f((r.x - o.x + b.x) * tx, (r.y - o.y + b.y) * ty, (r.x - o.x + size.width - b.z) * tx, (r.y - o.y + size.height - b.w) * ty);
    }

    // The transparent margins tight packing cut away, in pixels.
    Vector4f Padding(const Sprite& sprite)
    {
        const SpriteRenderData& rd = sprite.GetRenderData();
        const Rectf& r = rd.textureRect;
        const Vector2f& o = rd.textureRectOffset;
        const Rectf& size = sprite.GetRect();
        // Left and bottom are the offset itself; right and top are what remains. A width of 100
        // with 90 kept at offset 4 leaves 100 - (90 + 4) = 6 on the right. An untrimmed sprite
        // gives four zeros.
        return Vector4f(o.x, o.y, size.width - (r.width + o.x), size.height - (r.height + o.y));
    }

    void Bind_Sprite_GetInnerUVs_Injected(ScriptingObjectPtr self, void* result) { Marshalling::CopyInjectedResult(InnerUVs(Self(self)), result); }
    void Bind_Sprite_GetOuterUVs_Injected(ScriptingObjectPtr self, void* result) { Marshalling::CopyInjectedResult(OuterUVs(Self(self)), result); }
    void Bind_Sprite_GetPadding_Injected(ScriptingObjectPtr self, void* result) { Marshalling::CopyInjectedResult(Padding(Self(self)), result); }

    // Checks the element class of an array about to be built. The mesh getters call it before
    // acquiring the shared data, so a raise leaves no reference behind.
    ScriptingClassPtr ElementClassOrRaise(ScriptingClassPtr klass)
    {
        if (klass == nullptr)
            Scripting::RaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
        return klass;
    }

    // Two floats of the channel per vertex, read under a reference to the shared mesh data; a
    // channel the data lacks (or stores other than as floats) reads as zeros.
    ScriptingArrayPtr ChannelAsVector2s(const Sprite& sprite, int channel)
    {
        ScriptingClassPtr vector2 = ElementClassOrRaise(GetCoreScriptingClasses().GetClass(CoreScriptingClassSlot::kVector2));
        // A sprite without shared data gives null here; values then stays empty and so does the
        // resulting array.
        SharedMeshData* data = sprite.GetRenderData().AcquireSharedData();
        dynamic_array<Vector2f> values(kMemTempAlloc);
        if (data != nullptr)
        {
            const VertexData& vertices = data->GetVertexData();
            // The zero fill is what the caller gets when the channel can't be read as floats, so
            // the array still has one element per vertex.
            values.resize_initialized(vertices.GetVertexCount(), Vector2f(0, 0));
            uint32_t stride = 0;
            // The const_cast is there to call the accessor; the vertex data is only read.
            const uint8_t* source = const_cast<VertexData&>(vertices).GetChannelDataIfFormat(channel, kVertexFormatFloat, 2, stride);
            // Vertices lie stride bytes apart, while the output is tightly packed: with a stride
            // of 20, vertex 3 starts at byte 60. Copying bytes avoids any demand on the source's
            // alignment.
            if (source != nullptr)
                for (size_t i = 0; i < values.size(); ++i)
                    std::memcpy(&values[i], source + i * stride, sizeof(Vector2f));
            // Released after the loop, because source points into this data; values holds its own
            // copy.
            SharedObject::Release(data);
        }
        return Marshalling::BlittableArrayResult(vector2, values.data(), sizeof(Vector2f), values.size());
    }

    // Two floats are copied per position, so a depth component is left out.
    ScriptingArrayPtr Bind_Sprite_get_vertices(ScriptingObjectPtr self) { return ChannelAsVector2s(Self(self), kShaderChannelVertex); }

    // Brought up to date first, so the coordinates are current.
    ScriptingArrayPtr Bind_Sprite_get_uv(ScriptingObjectPtr self)
    {
        // Resolved directly and not through Self, which gives a const sprite, as PrepareRenderData
        // needs a mutable one. It must run before the shared data is acquired in
        // ChannelAsVector2s.
        Sprite& sprite = *ScriptingObjectOfType<Sprite>(self).GetPtr();
        sprite.PrepareRenderData(true);
        return ChannelAsVector2s(sprite, kShaderChannelTexCoord0);
    }

    // Every index, read in its stored width and narrowed to 16 bits.
    ScriptingArrayPtr Bind_Sprite_get_triangles(ScriptingObjectPtr self)
    {
        const Sprite& sprite = Self(self);
        ScriptingManager* manager = GetMonoManagerPtr();
        // A missing manager is treated like a missing class, so both end in the same argument
        // exception.
        ScriptingClassPtr uint16Class = ElementClassOrRaise(manager != nullptr ? manager->GetCommonClasses().uInt16 : nullptr);
        SharedMeshData* data = sprite.GetRenderData().AcquireSharedData();
        dynamic_array<uint16_t> indices(kMemTempAlloc);
        if (data != nullptr)
        {
            const uint32_t size = data->GetIndexSize();
            // The buffer size is in bytes: 12 bytes of 2-byte indices give 6 elements. Leaving
            // them uninitialized is fine because the loop writes each one.
            indices.resize_uninitialized(data->indexBuffer.size() / size);
            for (size_t i = 0; i < indices.size(); ++i)
            {
                uint32_t index = 0;
                // A width other than 4 is read as 2 bytes.
                if (size == 4)
                    std::memcpy(&index, data->indexBuffer.data() + i * 4, 4);
                else
                {
                    uint16_t narrow = 0;
                    std::memcpy(&narrow, data->indexBuffer.data() + i * 2, 2);
                    index = narrow;
                }
                // Values up to 65535 pass unchanged.
                indices[i] = uint16_t(index);
            }
            SharedObject::Release(data);
        }
        return Marshalling::BlittableArrayResult(uint16Class, indices.data(), sizeof(uint16_t), indices.size());
    }

    // The signature strings are matched by text and the function pointers lose their types here,
    // so a string and the parameters of its function must be kept in step by hand. Struct results
    // appear as a trailing reference parameter on the _Injected entries.
    const InternalCallBinding kSpriteBindings[] = {
        {"TrelmEngine.Sprite::get_vertices()", BindingFunction(&Bind_Sprite_get_vertices)},
        {"TrelmEngine.Sprite::get_triangles()", BindingFunction(&Bind_Sprite_get_triangles)},
        {"TrelmEngine.Sprite::get_uv()", BindingFunction(&Bind_Sprite_get_uv)},
        {"TrelmEngine.Sprite::GetInnerUVs_Injected(TrelmEngine.Vector4&)", BindingFunction(&Bind_Sprite_GetInnerUVs_Injected)},
        {"TrelmEngine.Sprite::GetOuterUVs_Injected(TrelmEngine.Vector4&)", BindingFunction(&Bind_Sprite_GetOuterUVs_Injected)},
        {"TrelmEngine.Sprite::GetPadding_Injected(TrelmEngine.Vector4&)", BindingFunction(&Bind_Sprite_GetPadding_Injected)},
        {"TrelmEngine.Sprite::GetPackingMode()", BindingFunction(&Bind_Sprite_GetPackingMode)},
        {"TrelmEngine.Sprite::GetPacked()", BindingFunction(&Bind_Sprite_GetPacked)},
        {"TrelmEngine.Sprite::GetTextureRect_Injected(TrelmEngine.Rect&)", BindingFunction(&Bind_Sprite_GetTextureRect_Injected)},
        {"TrelmEngine.Sprite::GetTextureRectOffset_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_Sprite_GetTextureRectOffset_Injected)},
        {"TrelmEngine.Sprite::get_bounds_Injected(TrelmEngine.Bounds&)", BindingFunction(&Bind_Sprite_get_bounds_Injected)},
        {"TrelmEngine.Sprite::get_rect_Injected(TrelmEngine.Rect&)", BindingFunction(&Bind_Sprite_get_rect_Injected)},
        {"TrelmEngine.Sprite::get_border_Injected(TrelmEngine.Vector4&)", BindingFunction(&Bind_Sprite_get_border_Injected)},
        {"TrelmEngine.Sprite::get_texture()", BindingFunction(&Bind_Sprite_get_texture)},
        {"TrelmEngine.Sprite::get_pixelsPerUnit()", BindingFunction(&Bind_Sprite_get_pixelsPerUnit)},
        {"TrelmEngine.Sprite::get_associatedAlphaSplitTexture()", BindingFunction(&Bind_Sprite_get_associatedAlphaSplitTexture)},
        {"TrelmEngine.Sprite::get_pivot_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_Sprite_get_pivot_Injected)},
        {"TrelmEngine.Sprite::CreateSprite_Injected(TrelmEngine.Texture2D,TrelmEngine.Rect&,TrelmEngine.Vector2&,System.Single,System.UInt32,"
         "TrelmEngine.SpriteMeshType,TrelmEngine.Vector4&,System.Boolean)",
         BindingFunction(&Bind_Sprite_CreateSprite_Injected)},
    };

    // The count comes from the array itself, so a new row above needs no change here.
    const InternalCallBindingTable kSpriteTable = {"Runtime/Export/Sprite/SpriteExport", kSpriteBindings,
                                                   sizeof(kSpriteBindings) / sizeof(kSpriteBindings[0])};
}

const InternalCallBindingTable& GetSpriteBindings()
{
    // The table has static storage, so the reference stays valid after the call.
    return SpriteCalls::kSpriteTable;
}
