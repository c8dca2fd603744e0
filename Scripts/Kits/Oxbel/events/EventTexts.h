#pragma once
// The event camera's fixed texts: the notifications' names (matched by handlers as they stand),
// the screen-size broadcast, the default axes (the input manager's), the layer of new interface
// roots and the names of what CreateUI and the overlay make. Main thread.
#include <cstdint>

namespace Tarnix
{
class String;
}

namespace Oxbel::EventTexts
{
enum Message : int32_t
{
    kOnHover,
    kOnPress,
    kOnSelect,
    kOnClick,
    kOnDoubleClick,
    kOnLongPress,
    kOnDragStart,
    kOnDrag,
    kOnDragOver,
    kOnDragOut,
    kOnDragEnd,
    kOnDrop,
    kOnScroll,
    kOnKey,
    kOnNavigate,
    kOnPan,
    kOnTooltip,
    kOnScreenSizeChanged,
    kMessageCount,
};
inline constexpr const char* kMessageNames[kMessageCount] = {
    "OnHover",   "OnPress",    "OnSelect",  "OnClick",  "OnDoubleClick", "OnLongPress", "OnDragStart", "OnDrag",    "OnDragOver",
    "OnDragOut", "OnDragEnd",  "OnDrop",    "OnScroll", "OnKey",         "OnNavigate",  "OnPan",       "OnTooltip", "OnScreenSizeChanged",
};
// The message's name as one shared script text, made on first use.
Tarnix::String* MessageName(Message message);

inline constexpr const char* kHorizontalAxis = "Horizontal";
inline constexpr const char* kVerticalAxis = "Vertical";
inline constexpr const char* kScrollAxis = "Mouse ScrollWheel";

// CreateUI: the layer of new roots, the one used when no layer has that name, the two roots'
// names; the overlay panel's object.
inline constexpr const char* kUILayer = "UI";
inline constexpr const char* kFallbackLayer = "Default";
inline constexpr const char* kRoot3DName = "UI Root (3D)";
inline constexpr const char* kRoot2DName = "UI Root";
inline constexpr const char* kOverlayPanelName = "Overlay Panel";
} // namespace Oxbel::EventTexts
