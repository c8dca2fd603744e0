#pragma once
// The root of a canvas scene: an event system with the standalone input module, and a
// screen-space overlay canvas scaled at a fixed pixel size with its graphic raycaster.
#include "Scripts/Engine/Core/EngineObjects.h"

#include <string>

class KitSceneBuilder;
namespace CanvasUI
{
class CanvasScaler;
class EventSystem;
}

// The canvas's game object, or null with the error said when a part could not be made; its
// scaler in *scaler and the event system in *events when asked for (a scene that scales
// otherwise, or selects a control first).
TrelmEngine::GameObject* AddOverlayCanvasWithEvents(KitSceneBuilder& builder, std::string& error, CanvasUI::CanvasScaler** scaler = nullptr,
                                                    CanvasUI::EventSystem** events = nullptr);
