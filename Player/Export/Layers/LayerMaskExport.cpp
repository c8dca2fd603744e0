#include "Player/Export/Layers/LayerMaskExport.h"

#include "Runtime/BaseClasses/TagManager.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/StringArgument.h"

namespace
{
    // A layer outside 0 to 31 is logged by the tag manager and has no name.
    ScriptingStringPtr Bind_LayerMask_LayerToName(int32_t layer)
    {
        TagManager* tags = GetTagManager();
        if (tags == nullptr)
            return Marshalling::StringResult("");
        return Marshalling::StringResult(tags->LayerToName(static_cast<uint32_t>(layer)));
    }

    // -1 for a name no layer has; a null name is looked up as the empty one.
    int32_t Bind_LayerMask_NameToLayer(ScriptingStringPtr layerName)
    {
        Marshalling::StringArgument name(layerName);
        TagManager* tags = GetTagManager();
        if (tags == nullptr)
            return -1;
        const core::string& text = name.ToCoreString();
        return tags->NameToLayer(std::string_view(text.c_str(), text.size()));
    }

    const InternalCallBinding kLayerMaskBindings[] = {
        {"TrelmEngine.LayerMask::LayerToName(System.Int32)", BindingFunction(&Bind_LayerMask_LayerToName)},
        {"TrelmEngine.LayerMask::NameToLayer(System.String)", BindingFunction(&Bind_LayerMask_NameToLayer)},
    };

    const InternalCallBindingTable kLayerMaskTable = {"Runtime/Export/Layers/LayerMaskExport", kLayerMaskBindings,
                                                      sizeof(kLayerMaskBindings) / sizeof(kLayerMaskBindings[0])};
}

const InternalCallBindingTable& GetLayerMaskBindings()
{
    return kLayerMaskTable;
}
