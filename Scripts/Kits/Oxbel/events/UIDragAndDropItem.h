#pragma once
// Drag and drop. UIDragAndDropItem lets the user pick up the widget on its object (or a copy of
// it), carry it under the drag root and drop it into the container under the pointer, or put it
// back where it came from; the grid or table it leaves and the one it joins lay out again. A drag
// starts from the drag notification (optionally only along one axis), after a press held long
// enough, or by a click in click-to-drag mode, which follows the mouse until the next click
// ("Drag and Drop Item"). UIDragAndDropContainer takes dropped items ("Drag and Drop
// Container"); UIDragAndDropRoot is where items travel while dragged ("Drag and Drop Root").
// Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Kits/Oxbel/core/ObjectList.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Collider2D;
}

namespace Oxbel
{
namespace TE = TrelmEngine;
class PointerState;
class UIButton;
class UIDragScrollView;
class UIGrid;
class UIRoot;
class UITable;

class UIDragAndDropItem : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIDragAndDropItem, TE::MonoBehaviour)
public:
    enum class Restriction : int32_t
    {
        None = 0,
        Horizontal = 1,
        Vertical = 2,
        PressAndHold = 3,
    };
    void Ctor();
    static void Cctor();

    static bool IsDragged(TE::GameObject* gameObject);

    // The slots, in order.
    virtual void Awake();
    virtual void OnEnable() {}
    virtual void OnDisable();
    virtual void Start();
    virtual void OnPress(bool pressed);
    virtual void OnClick();
    virtual void Update();
    virtual void OnDragStart();
    virtual UIDragAndDropItem* StartDragging();
    virtual void OnClone(TE::GameObject*) {}
    virtual void OnDrag(TE::Vector2 delta);
    virtual void OnDragEnd();
    virtual void OnDragDropStart();
    virtual void OnDragDropMove(TE::Vector2 delta);
    virtual void OnDragDropRelease(TE::GameObject* surface);
    virtual void DestroySelf();
    virtual void OnDragDropEnd(TE::GameObject* surface);

    void OnGlobalPress(TE::GameObject* go, bool pressed);
    void OnGlobalClick(TE::GameObject* go);
    void StopDragging(TE::GameObject* surface);
    void EnableDragScrollView();
    void OnApplicationFocus(bool focused);

    static inline ObjectList* draggedItems = nullptr;
    static inline int32_t dragEndFrame = 0;

    int32_t restriction;
    bool clickToDrag;
    bool cloneOnDrag;
    bool interactable;
    float pressAndHoldDelay;
    TE::Transform* cachedTransform;
    TE::Transform* returnParent;
    TE::Component* itemCollider;
    TE::Collider2D* itemCollider2D;
    UIButton* itemButton;
    UIRoot* uiRoot;
    UIGrid* parentGrid;
    UITable* parentTable;
    float dragStartTime;
    UIDragScrollView* dragScrollView;
    bool isPressed;
    bool isDragging;
    PointerState* activePointer;

private:
    // The three event-camera hooks of a click-to-drag, added or removed.
    void Hook(bool add);
    // The hit area (button, else 3-D collider, else 2-D collider) on or off.
    void SetHitArea(bool enabled);
    void FindLayouts(TE::Transform* from);
    void RepositionLayouts();
};

class UIDragAndDropContainer : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIDragAndDropContainer, TE::MonoBehaviour)
public:
    void Start();

    TE::Transform* reparentTarget;
};

class UIDragAndDropRoot : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIDragAndDropRoot, TE::MonoBehaviour)
public:
    void OnEnable();
    void OnDisable();

    static inline TE::Transform* root = nullptr;
};

void RegisterUIDragAndDropItem(Tarnix::Image* game);
} // namespace Oxbel
