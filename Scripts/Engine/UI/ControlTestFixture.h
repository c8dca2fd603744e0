#pragma once
// The fixture of the control tests (scrollbars, sliders, scroll rects, dropdowns): the graphic
// fixture with a canvas whose centre is the world origin, so a control placed by Track has its
// lower-left corner there and screen points are points in its rect; stretched children, pointer
// and key events without an event system, the frame's end pass of coroutines, and scrollbars
// whose value events are recorded.
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/GraphicTestFixture.h"

#include <string>

namespace CanvasUI
{
class NavigationEventData;
class Scrollbar;
class UIPointerEventData;
enum class NavigationDirection : int32_t;
} // namespace CanvasUI

namespace CanvasUITest
{
class ClickCounter;

class ControlFixture : public GraphicFixture
{
protected:
    void SetUp() override;

    static TrelmEngine::RectTransform* Rect(TrelmEngine::GameObject* object) { return static_cast<TrelmEngine::RectTransform*>(object->GetTransform()); }
    static TrelmEngine::RectTransform* Rect(TrelmEngine::Component* component) { return Rect(component->GetGameObject()); }
    // A child filling its parent.
    TrelmEngine::GameObject* Stretched(const char* name, TrelmEngine::GameObject* parent);
    // An object of the size under the canvas with its lower-left corner at the world origin.
    TrelmEngine::GameObject* Track(const char* name, TrelmEngine::Vector2 size);
    // A scrollbar whose handle fills its anchor range in a sliding area, its value events
    // recorded with two decimals.
    CanvasUI::Scrollbar* NewScrollbar(TrelmEngine::GameObject* object);
    CanvasUI::Scrollbar* NewScrollbar() { return NewScrollbar(Track("Scrollbar", {100.0f, 20.0f})); }
    ClickCounter* Recorder(TrelmEngine::GameObject* object);
    // At the point, pressed there, with the primary button.
    static CanvasUI::UIPointerEventData* Pointer(TrelmEngine::Vector2 at);
    static CanvasUI::NavigationEventData* Key(CanvasUI::NavigationDirection direction);
    // The coroutines waiting for the frame's end (WaitForEndOfFrame).
    void EndOfFrame();
    // "min max" of the anchors on the axis, two decimals.
    static std::string Anchors(TrelmEngine::RectTransform* rect, int32_t axis);

    TrelmEngine::GameObject* canvas = nullptr;
};
} // namespace CanvasUITest
