#pragma once
// pnroUIManager: the one component that reads touches and the mouse for the kit's UI. Each
// Update ticks the UI clock, orders the UI cameras by depth, turns the input into touch records,
// finds the item under each by casting through the cameras and drives the items' press and hover
// operations, then fires its end-of-input events. Single-pointer mode (one touch or the mouse,
// with hover) or multi-touch mode (five touches, no hover). Item callbacks may destroy items,
// cameras or the manager: every reference is re-checked after a call out. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Kits/Pennaro/ui/pnroTouchRecord.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIEvents.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class ArrayOf;
template<class T>
class List;
} // namespace Tarnix

namespace TrelmEngine
{
class Camera;
}

namespace Pennaro
{
class pnroUICamera;
class pnroUIItem;

inline constexpr char kUIManagerObjectName[] = "pnroUIManager";
inline constexpr int32_t kMaxBufferedTouches = 5;
inline constexpr char kScrollWheelAxis[] = "Mouse ScrollWheel";

class pnroUIManager : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroUIManager, TE::MonoBehaviour)
public:
    void Ctor();
    static void Cctor();

    // The stored manager, else the first loaded one, else a new one on its own object.
    static pnroUIManager* Shared();
    static pnroUIManager* SharedIfPresent();
    static void AddUICamera(pnroUICamera* camera);
    // Its first occurrence.
    static void RemoveUICamera(pnroUICamera* camera);

    TE::Camera* FindCameraForObject(TE::GameObject* object);
    bool get_DispatchEnabled() { return dispatchEnabled; }
    void set_DispatchEnabled(bool value);
    bool get_MultiTouchMode() { return multiTouchMode; }
    void set_MultiTouchMode(bool value);
    TE::Camera* get_LegacyCamera() { return legacyCamera; }
    void set_LegacyCamera(TE::Camera* camera);
    Tarnix::ArrayOf<pnroUIItem*>* get_TouchHitItems() { return touchHitItems; }
    // Single mode: the held item. Multi mode: the most recent live held item.
    pnroUIItem* GetPressedItem();
    void CancelChildPresses(pnroUIItem* item);
    pnroUIItem* FindItemAt(TE::Vector2 screenPos);

    void OrderCameras();
    void DispatchPointer();
    void DispatchTouches();
    void ConvertLegacyCamera(TE::Camera* camera);
    void ApplyHoverSetting();

    void Awake();
    void Start();
    void Update();

    PNRO_UI_EVENT(AnyTouchBegan, pnroUISignal, AnyTouchBegan)
    PNRO_UI_EVENT(FrameInputDone, pnroUISignal, FrameInputDone)
    PNRO_UI_EVENT(WheelScrolled, pnroUIFloatSignal, WheelScrolled)

    TE::Camera* legacyCamera;
    Tarnix::List<pnroUICamera*>* orderedCameras;
    int32_t legacyCameraLayers;
    bool dispatchEnabled;
    bool trackHover;
    pnroUIItem* heldItem;
    pnroUIItem* hoveredItem;
    pnroTouchRecord heldTouch;
    bool hoverActive;
    bool multiTouchMode;
    Tarnix::ArrayOf<pnroTouchRecord>* touchBuffer;
    Tarnix::List<pnroUIItem*>* heldItems;
    Tarnix::ArrayOf<pnroUIItem*>* touchHitItems;
    int32_t bufferedTouchCount;
    TE::Vector2 lastMousePosition;
    pnroTouchRecord newTouch;
    pnroTouchRecord matchedTouch;
    pnroTouchRecord frameTouch;
    pnroUIItem* frameHitItem;
    pnroUISignal* AnyTouchBegan;
    pnroUISignal* FrameInputDone;
    pnroUIFloatSignal* WheelScrolled;

    static inline pnroUIManager* sharedManager = nullptr;
    static inline Tarnix::List<pnroUICamera*>* registeredCameras = nullptr;
    static inline Tarnix::String* scrollWheelAxis = nullptr;

private:
    void SetHeldItem(pnroUIItem* item);
    void SetHoveredItem(pnroUIItem* item);
    void SetFrameHitItem(pnroUIItem* item);
    // Ends the held press without a tap and clears heldItem.
    void AbandonHeldPress();
    void DispatchPointerHover(bool active);
    void ResolveHeldItems();
};

void RegisterUIManager(Tarnix::Image* game);
} // namespace Pennaro
