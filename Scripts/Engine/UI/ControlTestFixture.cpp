/*
 * Builds the objects and events that control tests drive. SetUp makes one canvas, Track hangs a
 * control under it, and NewScrollbar adds the sliding area, the handle and a recorder to such a
 * control. Pointer and Key supply event data for calling the handlers directly, and EndOfFrame
 * runs the coroutines that were put off.
 */
#include "Scripts/Engine/UI/ControlTestFixture.h"

#include "Runtime/GameCode/DelayedCallManager.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/Scrollbar.h"
#include "Scripts/Engine/UI/SelectableTestScripts.h"
#include "Scripts/Engine/UIModule/Canvas.h"

#include <cstdio>

namespace CanvasUITest
{
namespace TE = TrelmEngine;
using namespace CanvasUI;

namespace
{
// The coroutine pass of the frame's end.
constexpr int kEndOfFramePass = 32;
} // namespace

void ControlFixture::SetUp()
{
    // The base fixture goes first, since NewCanvas is inherited from it.
    GraphicFixture::SetUp();
    canvas = NewCanvas()->GetGameObject();
}

TE::GameObject* ControlFixture::Stretched(const char* name, TE::GameObject* parent)
{
    TE::GameObject* object = RectObject(name, parent);
    // Anchors on the parent's corners with a zero size delta make the rect equal the parent's and
    // follow its later resizes.
    Rect(object)->SetAnchorMin({0.0f, 0.0f});
    Rect(object)->SetAnchorMax({1.0f, 1.0f});
    Rect(object)->SetSizeDelta({0.0f, 0.0f});
    return object;
}

TE::GameObject* ControlFixture::Track(const char* name, TE::Vector2 size)
{
    TE::GameObject* object = RectObject(name, canvas);
    Rect(object)->SetSizeDelta(size);
    // The offset is measured from the canvas centre to the object's centre, so a 100 by 20 track
    // sits at (50, 10) and its corner at (0, 0).
    Rect(object)->SetAnchoredPosition(size * 0.5f);
    return object;
}

ClickCounter* ControlFixture::Recorder(TE::GameObject* object)
{
    auto* counter = object->GetComponent<ClickCounter>();
    // An existing recorder is reused, so asking twice for one object does not add a second
    // component.
    return IsAlive(counter) ? counter : object->AddComponent<ClickCounter>();
}

Scrollbar* ControlFixture::NewScrollbar(TE::GameObject* object)
{
    TE::GameObject* handle = Stretched("Handle", Stretched("Sliding Area", object));
    auto* bar = object->AddComponent<Scrollbar>();
    bar->SetHandleRect(Rect(handle));
    // Subscribed after the handle is set, so nothing raised by that step is recorded.
    bar->GetOnValueChanged()->Subscribe(Recorder(object)->FloatAction());
    return bar;
}

UIPointerEventData* ControlFixture::Pointer(TE::Vector2 at)
{
    UIPointerEventData* data = UIPointerEventData::New(nullptr);
    // Equal positions mean no drag distance until a test moves one of them.
    data->position = data->pressScreenPosition = at;
    return data;
}

NavigationEventData* ControlFixture::Key(NavigationDirection direction)
{
    NavigationEventData* data = NavigationEventData::New(nullptr);
    data->SetNavDirection(direction);
    return data;
}

void ControlFixture::EndOfFrame()
{
    delayedCalls->Update(kEndOfFramePass);
}

std::string ControlFixture::Anchors(TE::RectTransform* rect, int32_t axis)
{
    char text[48];
    std::snprintf(text, sizeof(text), "%.2f %.2f", rect->GetAnchorMin().GetItem(axis), rect->GetAnchorMax().GetItem(axis));
    return text;
}
} // namespace CanvasUITest
