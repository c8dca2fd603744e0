#pragma once
// The kit's links: where a class calls a kit class that a later part of the kit brings, it calls
// through this table of plain function pointers, which that class fills when RegisterOxbelScripts
// registers it. Until then each link answers what is true while that class does not exist.
//
//   scrollViewOf (game object)           the scroll view on the object: none (the scroll view's);
//   syncBars (scroll view, recalculate)  refreshes its bars: nothing to refresh;
//   eventCameraForLayer (layer, mode)    the camera of the first event camera, in the event
//                                        cameras' order and enabled or not, that draws the layer
//                                        (mod 32), and its raycast mode: none (the event camera's);
//   eventModeOf (camera)                 the raycast mode of the event camera on the camera's
//                                        object: -1, none;
//   popupListOpen, openPopupList,        whether a popup list is open, its object and the object
//   popupListOpener                      that opened it: no list is open;
//   keyNavigationCount, keyNavigationAt  the enabled key-navigation components in their list's
//                                        order (an entry's object, none when destroyed, its
//                                        navigation mode and starting-selection flag): none;
//   hasKeyNavigation (game object)       whether the object carries one: no;
//   hasTextInput (game object)           whether the object carries a text input: no;
//   currentProgressValue (out value)     the current progress bar's value: false, no bar is
//                                        current (the progress bar's);
//   currentPopupValue (out localise)     the current popup list's value and its localise switch:
//                                        none, no list is current (the popup list's);
//   localize (key)                       the key's text in the current language (the
//                                        localisation's): the key;
//   tableAbove (game object)             the table on the object or above it: none;
//   repositionTable (table)              asks it to lay out again: nothing to ask;
//   playClickSounds (game object)        plays the object's play-sound components that play on
//                                        click (a popup list's chosen item): it has none.
// Main thread.
#include <cstdint>

namespace Tarnix
{
class String;
}

namespace TrelmEngine
{
class Camera;
class GameObject;
class MonoBehaviour;
} // namespace TrelmEngine

namespace Oxbel
{
// The event camera's raycast modes; the 2-D ones test colliders by point.
enum class RaycastMode : int32_t
{
    World3D = 0,
    UI3D = 1,
    World2D = 2,
    UI2D = 3,
};

struct KitLinks
{
    TrelmEngine::MonoBehaviour* (*scrollViewOf)(TrelmEngine::GameObject* gameObject) = nullptr;
    void (*syncBars)(TrelmEngine::MonoBehaviour* scrollView, bool recalculate) = nullptr;
    TrelmEngine::Camera* (*eventCameraForLayer)(int32_t layer, int32_t* raycastMode) = nullptr;
    int32_t (*eventModeOf)(TrelmEngine::Camera* camera) = nullptr;
    bool (*popupListOpen)() = nullptr;
    TrelmEngine::GameObject* (*openPopupList)() = nullptr;
    TrelmEngine::GameObject* (*popupListOpener)() = nullptr;
    int32_t (*keyNavigationCount)() = nullptr;
    TrelmEngine::GameObject* (*keyNavigationAt)(int32_t index, int32_t* navigationMode, bool* startsSelected) = nullptr;
    bool (*hasKeyNavigation)(TrelmEngine::GameObject* gameObject) = nullptr;
    bool (*hasTextInput)(TrelmEngine::GameObject* gameObject) = nullptr;
    bool (*currentProgressValue)(float& value) = nullptr;
    Tarnix::String* (*currentPopupValue)(bool& localize) = nullptr;
    Tarnix::String* (*localize)(Tarnix::String* key) = nullptr;
    TrelmEngine::MonoBehaviour* (*tableAbove)(TrelmEngine::GameObject* gameObject) = nullptr;
    void (*repositionTable)(TrelmEngine::MonoBehaviour* table) = nullptr;
    void (*playClickSounds)(TrelmEngine::GameObject* gameObject) = nullptr;
};

KitLinks& GetKitLinks();
// Through the links, with their answers while unfilled.
TrelmEngine::MonoBehaviour* ScrollViewOf(TrelmEngine::GameObject* gameObject);
void SyncScrollBars(TrelmEngine::MonoBehaviour* scrollView, bool recalculate);
// raycastMode (may be null) is -1 without an event camera.
TrelmEngine::Camera* EventCameraForLayer(int32_t layer, int32_t* raycastMode);
int32_t EventModeOf(TrelmEngine::Camera* camera);
bool IsPopupListOpen();
TrelmEngine::GameObject* OpenPopupListObject();
TrelmEngine::GameObject* PopupListOpener();
int32_t KeyNavigationCount();
// None past the count or for a destroyed entry.
TrelmEngine::GameObject* KeyNavigationAt(int32_t index, int32_t* navigationMode, bool* startsSelected);
bool HasKeyNavigation(TrelmEngine::GameObject* gameObject);
bool HasTextInput(TrelmEngine::GameObject* gameObject);
TrelmEngine::MonoBehaviour* TableAbove(TrelmEngine::GameObject* gameObject);
void RepositionTable(TrelmEngine::MonoBehaviour* table);
void PlayClickSounds(TrelmEngine::GameObject* gameObject);
} // namespace Oxbel
