/*
 * Answers a script's hit test by resolving the layer, reading the position passed by address,
 * asking the native layer and turning the element found into a script object. The single binding
 * is published through a constant table that GetGUILayerBindings returns by reference.
 */
#include "Player/Export/Graphics/GUILayerExport.h"

#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Runtime/Rendering/Cameras/GUIElement.h"
#include "Runtime/Rendering/Cameras/GUILayer.h"
#include "Runtime/Math/Vector2.h"

// Named, not anonymous: files compiled together must not meet each other's helpers.
namespace GUILayerCalls
{
    // The topmost element's wrapper, or null; a null or destroyed layer raises.
    ScriptingObjectPtr Bind_GUILayer_HitTest_Injected(ScriptingObjectPtr self, const Vector2f* screenPosition)
    {
        // The layer is resolved before the position is read, so a missing layer raises before the
        // hit test can start.
        GUILayer& layer = *ScriptingObjectOfType<GUILayer>(self).GetPtr();
        return Marshalling::ObjectResult(layer.HitTest(Marshalling::ReadInjectedArgument<Vector2f>(screenPosition)));
    }

    const InternalCallBinding kGUILayerBindings[] = {
        {"TrelmEngine.GUILayer::HitTest_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_GUILayer_HitTest_Injected)},
    };

    const InternalCallBindingTable kGUILayerTable = {"Runtime/Export/Graphics/GUILayerExport", kGUILayerBindings,
                                                     sizeof(kGUILayerBindings) / sizeof(kGUILayerBindings[0])};
}

const InternalCallBindingTable& GetGUILayerBindings()
{
    return GUILayerCalls::kGUILayerTable;
}
