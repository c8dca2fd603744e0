/*
 * Lets core code reach optional kit classes without depending on them. One shared KitLinks table
 * holds function pointers, and each wrapper below tests its pointer before calling through it.
 * Where the pointer is unset, a wrapper gives a neutral answer: null, false, zero, -1 or no
 * action. Some wrappers also turn away a null argument themselves, so their links are not asked
 * about null.
 */
#include "Scripts/Kits/Oxbel/core/KitLinks.h"

namespace Oxbel
{
KitLinks& GetKitLinks()
{
    // Constructed on the first call, so code filling a link during start-up finds the table ready
    // whatever the order.
    static KitLinks s_Links;
    return s_Links;
}

TrelmEngine::MonoBehaviour* ScrollViewOf(TrelmEngine::GameObject* gameObject)
{
    return GetKitLinks().scrollViewOf != nullptr ? GetKitLinks().scrollViewOf(gameObject) : nullptr;
}

void SyncScrollBars(TrelmEngine::MonoBehaviour* scrollView, bool recalculate)
{
    if (scrollView != nullptr && GetKitLinks().syncBars != nullptr)
        GetKitLinks().syncBars(scrollView, recalculate);
}

TrelmEngine::Camera* EventCameraForLayer(int32_t layer, int32_t* raycastMode)
{
    // A local takes the link's answer, so the link gets a valid pointer even when the caller
    // passes null.
    int32_t mode = -1;
    TrelmEngine::Camera* camera = GetKitLinks().eventCameraForLayer != nullptr ? GetKitLinks().eventCameraForLayer(layer, &mode) : nullptr;
    // Without a camera the mode goes back to -1, whatever the link wrote.
    if (camera == nullptr)
        mode = -1;
    if (raycastMode != nullptr)
        *raycastMode = mode;
    return camera;
}

int32_t EventModeOf(TrelmEngine::Camera* camera)
{
    return camera != nullptr && GetKitLinks().eventModeOf != nullptr ? GetKitLinks().eventModeOf(camera) : -1;
}

bool IsPopupListOpen()
{
    return GetKitLinks().popupListOpen != nullptr && GetKitLinks().popupListOpen();
}

TrelmEngine::GameObject* OpenPopupListObject()
{
    return GetKitLinks().openPopupList != nullptr ? GetKitLinks().openPopupList() : nullptr;
}

TrelmEngine::GameObject* PopupListOpener()
{
    return GetKitLinks().popupListOpener != nullptr ? GetKitLinks().popupListOpener() : nullptr;
}

int32_t KeyNavigationCount()
{
    return GetKitLinks().keyNavigationCount != nullptr ? GetKitLinks().keyNavigationCount() : 0;
}

// Both out pointers must be non-null, as they are written before any check. With three entries,
// indices 0 to 2 reach the link, while -1 and 3 return null with mode 0 and false.
TrelmEngine::GameObject* KeyNavigationAt(int32_t index, int32_t* navigationMode, bool* startsSelected)
{
    *navigationMode = 0;
    *startsSelected = false;
    if (GetKitLinks().keyNavigationAt == nullptr || index < 0 || index >= KeyNavigationCount())
        return nullptr;
    return GetKitLinks().keyNavigationAt(index, navigationMode, startsSelected);
}

bool HasKeyNavigation(TrelmEngine::GameObject* gameObject)
{
    return gameObject != nullptr && GetKitLinks().hasKeyNavigation != nullptr && GetKitLinks().hasKeyNavigation(gameObject);
}

bool HasTextInput(TrelmEngine::GameObject* gameObject)
{
    return gameObject != nullptr && GetKitLinks().hasTextInput != nullptr && GetKitLinks().hasTextInput(gameObject);
}

TrelmEngine::MonoBehaviour* TableAbove(TrelmEngine::GameObject* gameObject)
{
    return gameObject != nullptr && GetKitLinks().tableAbove != nullptr ? GetKitLinks().tableAbove(gameObject) : nullptr;
}

void RepositionTable(TrelmEngine::MonoBehaviour* table)
{
    if (table != nullptr && GetKitLinks().repositionTable != nullptr)
        GetKitLinks().repositionTable(table);
}

void PlayClickSounds(TrelmEngine::GameObject* gameObject)
{
    if (gameObject != nullptr && GetKitLinks().playClickSounds != nullptr)
        GetKitLinks().playClickSounds(gameObject);
}
} // namespace Oxbel
