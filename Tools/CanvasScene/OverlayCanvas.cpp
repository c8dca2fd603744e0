/*
 * Builds two separate root objects in the builder, one that takes input and one that holds the
 * canvas, stopping at the first part that fails, so a non-null result means every component was
 * added.
 */
#include "Tools/CanvasScene/OverlayCanvas.h"

#include "Modules/UI/Canvas.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Scripts/Engine/UI/CanvasScaler.h"
#include "Scripts/Engine/UI/EventSystem.h"
#include "Scripts/Engine/UI/GraphicRaycaster.h"
#include "Scripts/Engine/UI/StandaloneInputModule.h"
#include "Tools/DataBuilder/CanvasWriter.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

TrelmEngine::GameObject* AddOverlayCanvasWithEvents(KitSceneBuilder& builder, std::string& error, CanvasUI::CanvasScaler** scalerOut, CanvasUI::EventSystem** eventsOut)
{
    TrelmEngine::GameObject* events = builder.AddGameObject("EventSystem", Vector3f(0, 0, 0));
    auto* eventSystem = builder.AddScript<CanvasUI::EventSystem>(events);
    if (eventSystem == nullptr || builder.AddScript<CanvasUI::StandaloneInputModule>(events) == nullptr)
    {
        error = "the event system's components could not be added";
        return nullptr;
    }
    TrelmEngine::GameObject* canvasObject = builder.AddGameObject("Canvas", Vector3f(0, 0, 0));
    UI::CanvasStoredValues overlay;
    overlay.renderMode = UI::kScreenSpaceOverlay;
    // The scaler is tried only once the canvas exists and stays null otherwise, so the single null
    // check below covers both failures.
    auto* scaler = AddCanvas(*static_cast<::GameObject*>(canvasObject->m_CachedPtr), overlay) != nullptr
                       ? builder.AddScript<CanvasUI::CanvasScaler>(canvasObject)
                       : nullptr;
    if (scaler == nullptr || builder.AddScript<CanvasUI::GraphicRaycaster>(canvasObject) == nullptr)
    {
        error = "the canvas, its scaler or its raycaster could not be made";
        return nullptr;
    }
    // At factor 1 a canvas unit is one screen pixel: a rect 40 units wide covers 40 pixels at any
    // resolution.
    scaler->m_UiScaleMode = CanvasUI::CanvasScaleMode::FixedPixelSize;
    scaler->m_ScaleFactor = 1.0f;
    // Written only after the last check: on failure the caller's pointers keep their earlier
    // values.
    if (scalerOut != nullptr)
        *scalerOut = scaler;
    if (eventsOut != nullptr)
        *eventsOut = eventSystem;
    return canvasObject;
}
