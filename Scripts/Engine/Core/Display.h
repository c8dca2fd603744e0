#pragma once
// TrelmEngine.Display: the displays the engine renders to, each with its rendering size (what the
// engine renders at) and system size (the screen's own). The engine replaces the list when screens
// connect or disconnect, then tells scripts through onDisplaysUpdated. Main thread.
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/ClassOf.h"
#include "Scripts/Engine/Core/VectorTypes.h"

#include <cstdint>

namespace Tarnix
{
class Image;
template<class T>
class ArrayOf;
}

namespace TrelmEngine
{
class Display : public Tarnix::Object
{
    TARNIX_CLASS(Display, Tarnix::Object)
public:
    // Display.DisplaysUpdatedDelegate: void().
    class DisplaysUpdatedDelegate : public Tarnix::MulticastDelegate
    {
        TARNIX_CLASS(DisplaysUpdatedDelegate, Tarnix::MulticastDelegate)
    };

    void Ctor() { m_NativeDisplay = nullptr; }
    void Ctor(void* nativeDisplay) { m_NativeDisplay = nativeDisplay; }
    static Display* New(void* nativeDisplay);

    int32_t GetRenderingWidth();
    int32_t GetRenderingHeight();
    int32_t GetSystemWidth();
    int32_t GetSystemHeight();
    // The position relative to the display it is on, and that display's index in z; (0, 0, 0) on
    // this platform.
    static Vector3 RelativeMouseAt(Vector3 inputMouseCoordinates);

    // The list, the main display first, after the type's initialiser made it.
    static Tarnix::ArrayOf<Display*>* GetDisplays();

    // The engine's calls. An empty list keeps the current one; a null one raises.
    static void RecreateDisplayList(Tarnix::ArrayOf<Tarnix::IntPtr>* nativeDisplays);
    static void FireDisplaysUpdated();
    static void AddOnDisplaysUpdated(DisplaysUpdatedDelegate* handler);
    static void RemoveOnDisplaysUpdated(DisplaysUpdatedDelegate* handler);
    static void InitializeType();

    void* m_NativeDisplay;
    static Tarnix::ArrayOf<Display*>* s_Displays;
    static Display* s_MainDisplay;
    static DisplaysUpdatedDelegate* s_OnDisplaysUpdated;
};

void RegisterDisplay(Tarnix::Image* coreModule);
} // namespace TrelmEngine
