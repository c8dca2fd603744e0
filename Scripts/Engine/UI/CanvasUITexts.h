#pragma once
// The fixed texts of the canvas UI components: messages, object names and markers, in one place.
//
// Other names for the same things, as older data and documents spell them (code uses the first):
//   CanvasBehaviour: UIComponent; SharedListPool<T>, InstancePool<T>: ListPool, ObjectPool;
//   EventSystem.current, selection, selectionInProgress, SetSelection: Current, selectedObject,
//     isSelecting, SetSelected;
//   EventDataBase, UIEventData, UIPointerEventData, NavigationEventData: EventData, PointerEvent,
//     AxisEvent;
//   applyDragThreshold, scrollAmount, hoverCamera, navDirection, HasScroll: useDragThreshold,
//     scrollDelta, enterCamera, moveDir, IsScrolling;
//   PropertyChange.SetReferenceIfChanged, SetValueIfChanged, SetColorIfChanged:
//     PropertySetter.SetReference, SetValue, SetColor;
//   PhysicsRaycastCache: PhysicsQueryCache.
// Stored field names read into today's fields: "m_Selected" (EventSystem.initialSelection),
// "delegates" (EventTrigger.triggers).

namespace CanvasUI
{
// The script namespace of every class of the image.
inline constexpr const char* kNamespace = "TrelmEngine.CanvasUI";

// InstancePool.Release of the element released last.
inline constexpr const char* kPoolDoubleRelease = "Internal error. Trying to destroy object that is already released to pool.";
// TweenDriver.BeginTween before Init.
inline constexpr const char* kTweenWithoutContainer = "Coroutine container not configured... did you forget to call Init?";
// IndexedList.Insert.
inline constexpr const char* kIndexedListInsert = "An indexed list keeps no insertion order: Insert is not supported.";
// IndexedList enumeration.
inline constexpr const char* kIndexedListEnumeration = "An indexed list is walked by index: enumeration is not implemented.";
// A tween routine's Reset.
inline constexpr const char* kTweenRoutineReset = "A tween routine cannot be reset.";
} // namespace CanvasUI
