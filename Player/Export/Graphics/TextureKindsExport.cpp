/*
 * Creates cubemaps, 3-D textures, 2-D arrays and cubemap arrays for script objects, and answers
 * whether such a texture is readable. Each creation call makes a bare native texture, initialises
 * it with the script's arguments and hands the result to a shared last step, which either binds
 * the texture to the script object or destroys it. The calls are paired with their script
 * signatures in a constant table, which the one function outside the namespace returns.
 */
#include "Player/Export/Graphics/TextureKindsExport.h"

#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/CubemapArray.h"
#include "Runtime/Graphics/Texture/Texture2DArray.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

#define TRELM_LOG_SOURCE "Runtime/Export/Graphics/TextureKindsExport"

using Marshalling::ScriptingBool;

// Named, not anonymous: files compiled together must not meet each other's helpers.
namespace TextureKindCalls
{
    // Makes an empty native object of type T and resets it before any InitTexture call. A null
    // from the factory is passed on, and callers must test for it.
    template<class T>
    T* NewTexture()
    {
        T* texture = static_cast<T*>(Object::CreateByType(T::GetTypeStatic(), T::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        if (texture != nullptr)
            texture->Reset();
        return texture;
    }

    // A texture whose initialisation failed is destroyed, as a refused 2-D texture is: the
    // script object stays without one (its class raises), and no object is left behind.
    ScriptingBool Finish(ScriptingObjectPtr object, Texture* texture, bool initialised)
    {
        // The failure path comes before the binding, so the script object is never tied to a
        // texture about to be destroyed. The 0 returned tells the script side that creation
        // failed.
        if (!initialised)
        {
            Object::DestroyObject(texture);
            return 0;
        }
        // The wrapper is bound first, so the script object is already attached to its texture when
        // AwakeFromLoad runs.
        Scripting::CreateAndBindScriptWrapper(object, texture);
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return 1;
    }

    // A cubemap face is square, so size is passed as both width and height. Unlike the other three
    // creation calls, this one hands on the flags unchanged and takes a native texture pointer.
    ScriptingBool Bind_Cubemap_Internal_CreateImpl(ScriptingObjectPtr object, int32_t size, int32_t graphicsFormat, int32_t flags, void* nativeTexture)
    {
        Cubemap* texture = NewTexture<Cubemap>();
        // InitTexture is an argument of Finish, so it has already run when Finish starts. The null
        // test guards both, and a null texture gives 0 with nothing to destroy.
        return texture != nullptr ? Finish(object, texture, texture->InitTexture(size, size, uint32_t(graphicsFormat), uint32_t(flags), nativeTexture, -1)) : 0;
    }

    // The flags are reduced to one yes or no for InitTexture: 0 becomes false, while 1 and 4 both
    // become true.
    ScriptingBool Bind_Texture3D_Internal_CreateImpl(ScriptingObjectPtr object, int32_t width, int32_t height, int32_t depth, int32_t graphicsFormat, int32_t flags)
    {
        Texture3D* texture = NewTexture<Texture3D>();
        return texture != nullptr ? Finish(object, texture, texture->InitTexture(width, height, depth, uint32_t(graphicsFormat), flags != 0)) : 0;
    }

    ScriptingBool Bind_Texture2DArray_Internal_CreateImpl(ScriptingObjectPtr object, int32_t width, int32_t height, int32_t depth, int32_t graphicsFormat, int32_t flags)
    {
        Texture2DArray* texture = NewTexture<Texture2DArray>();
        return texture != nullptr ? Finish(object, texture, texture->InitTexture(width, height, depth, uint32_t(graphicsFormat), flags != 0)) : 0;
    }

    // Takes one size for both sides and passes cubemapCount as it is: size 16 with 3 cubemaps
    // becomes InitTexture(16, 16, 3, ...).
    ScriptingBool Bind_CubemapArray_Internal_CreateImpl(ScriptingObjectPtr object, int32_t size, int32_t cubemapCount, int32_t graphicsFormat, int32_t flags)
    {
        CubemapArray* texture = NewTexture<CubemapArray>();
        return texture != nullptr ? Finish(object, texture, texture->InitTexture(size, size, cubemapCount, uint32_t(graphicsFormat), flags != 0)) : 0;
    }

    // One body serves the four texture classes; the table below instantiates it for each, and T
    // decides which native type the script object is resolved to.
    template<class T>
    ScriptingBool Bind_IsReadable(ScriptingObjectPtr self)
    {
        return ScriptingObjectOfType<T>(self).GetPtr()->IsReadable() ? 1 : 0;
    }

    // Each string names a script method with its full parameter list, and adjacent literals join
    // into one signature without a separator. The C++ parameters must follow the same order, with
    // the enums received as int32_t and System.IntPtr as void*. The creation methods list the
    // script object as their first parameter, while the isReadable getters have empty brackets and
    // receive it as self.
    const InternalCallBinding kTextureKindBindings[] = {
        {"TrelmEngine.Cubemap::Internal_CreateImpl(TrelmEngine.Cubemap,System.Int32,TrelmEngine.Experimental.Rendering.GraphicsFormat,"
         "TrelmEngine.Experimental.Rendering.TextureCreationFlags,System.IntPtr)",
         BindingFunction(&Bind_Cubemap_Internal_CreateImpl)},
        {"TrelmEngine.Texture3D::Internal_CreateImpl(TrelmEngine.Texture3D,System.Int32,System.Int32,System.Int32,"
         "TrelmEngine.Experimental.Rendering.GraphicsFormat,TrelmEngine.Experimental.Rendering.TextureCreationFlags)",
         BindingFunction(&Bind_Texture3D_Internal_CreateImpl)},
        {"TrelmEngine.Texture2DArray::Internal_CreateImpl(TrelmEngine.Texture2DArray,System.Int32,System.Int32,System.Int32,"
         "TrelmEngine.Experimental.Rendering.GraphicsFormat,TrelmEngine.Experimental.Rendering.TextureCreationFlags)",
         BindingFunction(&Bind_Texture2DArray_Internal_CreateImpl)},
        {"TrelmEngine.CubemapArray::Internal_CreateImpl(TrelmEngine.CubemapArray,System.Int32,System.Int32,"
         "TrelmEngine.Experimental.Rendering.GraphicsFormat,TrelmEngine.Experimental.Rendering.TextureCreationFlags)",
         BindingFunction(&Bind_CubemapArray_Internal_CreateImpl)},
        {"TrelmEngine.Cubemap::get_isReadable()", BindingFunction(&Bind_IsReadable<Cubemap>)},
        {"TrelmEngine.Texture3D::get_isReadable()", BindingFunction(&Bind_IsReadable<Texture3D>)},
        {"TrelmEngine.Texture2DArray::get_isReadable()", BindingFunction(&Bind_IsReadable<Texture2DArray>)},
        {"TrelmEngine.CubemapArray::get_isReadable()", BindingFunction(&Bind_IsReadable<CubemapArray>)},
    };

    // The entry count comes from the array itself, 8 at present, so a new row needs no change
    // here.
    const InternalCallBindingTable kTextureKindTable = {TRELM_LOG_SOURCE, kTextureKindBindings, sizeof(kTextureKindBindings) / sizeof(kTextureKindBindings[0])};
}

// The reference is to a constant at namespace scope, so callers may keep it and must not free it.
const InternalCallBindingTable& GetTextureKindBindings()
{
    return TextureKindCalls::kTextureKindTable;
}
