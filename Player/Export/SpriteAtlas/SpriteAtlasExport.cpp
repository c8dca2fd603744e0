#include "Player/Export/SpriteAtlas/SpriteAtlasExport.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
    // A null or destroyed atlas goes in as id 0, which the manager ignores: no table entry, no
    // callback.
    void Bind_SpriteAtlasManager_Register(ScriptingObjectPtr atlas)
    {
        GetSpriteAtlasManager().Register(Scripting::GetInstanceIDFromScriptWrapper(atlas));
    }

    // The sprite argument is passed unchecked: a null or destroyed sprite has no key and answers
    // false.
    bool Bind_SpriteAtlas_CanBindTo(ScriptingObjectPtr self, ScriptingObjectPtr sprite)
    {
        const SpriteAtlas* atlas = ScriptingObjectOfType<SpriteAtlas>(self).GetPtr();
        const auto* native = static_cast<const Sprite*>(Scripting::GetNativePtrFromScriptWrapper(sprite));
        return native != nullptr && atlas->CanBindTo(native->GetRenderDataKey());
    }

    const InternalCallBinding kSpriteAtlasBindings[] = {
        {"TrelmEngine.U2D.SpriteAtlasManager::Register(TrelmEngine.U2D.SpriteAtlas)", BindingFunction(&Bind_SpriteAtlasManager_Register)},
        {"TrelmEngine.U2D.SpriteAtlas::CanBindTo(TrelmEngine.Sprite)", BindingFunction(&Bind_SpriteAtlas_CanBindTo)},
    };

    const InternalCallBindingTable kSpriteAtlasTable = {
        "Runtime/Export/SpriteAtlas/SpriteAtlasExport",
        kSpriteAtlasBindings,
        sizeof(kSpriteAtlasBindings) / sizeof(kSpriteAtlasBindings[0]),
    };
}

const InternalCallBindingTable& GetSpriteAtlasBindings()
{
    return kSpriteAtlasTable;
}
