/*
 * Answers a script's questions about displays by handing the native handle kept in each Display to
 * the engine, and holds the current list of displays in static fields. InitializeType fills the
 * list with one display that has a null handle; RecreateDisplayList later swaps in one new object
 * per handle, and in both cases the main display is the element at index 0. Replacing the list
 * does not raise the update event: FireDisplaysUpdated is a separate call. RegisterDisplay
 * describes the type to the runtime under the names that scripts use.
 */
#include "Scripts/Engine/Core/Display.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/EventAccessors.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <cmath>

namespace TrelmEngine
{
namespace DisplayCalls
{
using Tarnix::InternalCallSite;
// The signature text and the template argument describe the same parameters, System.IntPtr as
// void* and System.Int32& as int32_t*, so they have to change together.
InternalCallSite<void(void*, int32_t*, int32_t*)> s_GetRenderingExt("TrelmEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,System.Int32&)");
InternalCallSite<void(void*, int32_t*, int32_t*)> s_GetSystemExt("TrelmEngine.Display::GetSystemExtImpl(System.IntPtr,System.Int32&,System.Int32&)");
InternalCallSite<int32_t(int32_t, int32_t, int32_t*, int32_t*)> s_RelativeMouseAt(
    "TrelmEngine.Display::RelativeMouseAtImpl(System.Int32,System.Int32,System.Int32&,System.Int32&)");

// The two integers the size call writes; both stay 0 when it writes nothing.
template<class Call>
void Size(Call& call, void* display, int32_t& width, int32_t& height)
{
    // The callers pass uninitialised locals, so a call that writes nothing would otherwise leave
    // them returning indeterminate values.
    width = 0;
    height = 0;
    call(display, &width, &height);
}
} // namespace DisplayCalls

// Statics without an initialiser start out null, and these stay so until InitializeType has stored
// to them.
Tarnix::ArrayOf<Display*>* Display::s_Displays;
Display* Display::s_MainDisplay;
Display::DisplaysUpdatedDelegate* Display::s_OnDisplaysUpdated;

Display* Display::New(void* nativeDisplay)
{
    auto* display = static_cast<Display*>(StaticClass()->NewObject());
    if (display == nullptr)
        Tarnix::Raise(Tarnix::GetOutOfMemoryException());
    display->Ctor(nativeDisplay);
    return display;
}

int32_t Display::GetRenderingWidth()
{
    // The engine answers width and height as a pair, so each getter fetches both and drops one;
    // reading both sizes costs a script two calls.
    int32_t width, height;
    DisplayCalls::Size(DisplayCalls::s_GetRenderingExt, m_NativeDisplay, width, height);
    return width;
}

int32_t Display::GetRenderingHeight()
{
    int32_t width, height;
    DisplayCalls::Size(DisplayCalls::s_GetRenderingExt, m_NativeDisplay, width, height);
    return height;
}

int32_t Display::GetSystemWidth()
{
    int32_t width, height;
    DisplayCalls::Size(DisplayCalls::s_GetSystemExt, m_NativeDisplay, width, height);
    return width;
}

int32_t Display::GetSystemHeight()
{
    int32_t width, height;
    DisplayCalls::Size(DisplayCalls::s_GetSystemExt, m_NativeDisplay, width, height);
    return height;
}

Vector3 Display::RelativeMouseAt(Vector3 inputMouseCoordinates)
{
    // Truncated toward zero, as the class library converts; out of range saturates.
    auto truncated = [](float value) {
        // NaN fails both range tests below and would reach the cast, which is undefined for it, so
        // it becomes 0 here.
        if (std::isnan(value))
            return int32_t{0};
        // Both int32 limits are exact in a double but 2147483647 is not exact in a float, hence
        // the widening. The range is tested before the cast because converting an out-of-range
        // value is undefined: 3e9 gives INT32_MAX, and -1.7 gives -1.
        const double t = std::trunc(static_cast<double>(value));
        return t >= 2147483647.0 ? INT32_MAX : t <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(t);
    };
    int32_t x = 0;
    int32_t y = 0;
    // The input's z is not passed on. The call's return value is the display index, which travels
    // back as a float in z.
    const int32_t display = DisplayCalls::s_RelativeMouseAt(truncated(inputMouseCoordinates.x), truncated(inputMouseCoordinates.y), &x, &y);
    return Vector3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(display)};
}

Tarnix::ArrayOf<Display*>* Display::GetDisplays()
{
    StaticClass()->EnsureInitialized();
    return s_Displays;
}

void Display::RecreateDisplayList(Tarnix::ArrayOf<Tarnix::IntPtr>* nativeDisplays)
{
    // The type's initialiser runs first: run at the first later use, it would put the single
    // default display back over this list.
    StaticClass()->EnsureInitialized();
    // Raising a null exception reaches the caller as a NullReferenceException.
    if (nativeDisplays == nullptr)
        Tarnix::Raise(nullptr);
    const int32_t count = nativeDisplays->GetLength();
    // Returning before anything is stored keeps the old list and main display, and means that
    // index 0 below exists.
    if (count == 0)
        return;
    auto* displays = Tarnix::ArrayOf<Display*>::New(count);
    if (displays == nullptr)
        Tarnix::Raise(Tarnix::GetOutOfMemoryException());
    // Stored ahead of the loop, so the array is reachable from a static while New allocates its
    // elements. Old Display objects are not reused, even for a handle seen before, so a script
    // that kept one holds an object outside the list.
    Tarnix::Collector::Store(&s_Displays, displays);
    for (int32_t i = 0; i < count; ++i)
        Tarnix::Collector::Store(&displays->Data()[i], New(nativeDisplays->Data()[i].m_Value));
    Tarnix::Collector::Store(&s_MainDisplay, displays->Data()[0]);
}

void Display::FireDisplaysUpdated()
{
    // The handler is read once into a local, so the null test and the call use the same delegate.
    if (DisplaysUpdatedDelegate* handler = ReadEventHandler(s_OnDisplaysUpdated))
        handler->Invoke(nullptr, nullptr);
}

void Display::AddOnDisplaysUpdated(DisplaysUpdatedDelegate* handler) { AddEventHandler(s_OnDisplaysUpdated, handler); }
void Display::RemoveOnDisplaysUpdated(DisplaysUpdatedDelegate* handler) { RemoveEventHandler(s_OnDisplaysUpdated, handler); }

// Runs as the type's initialiser, but a direct call is also a full reset: one display with a null
// handle, and no listeners.
void Display::InitializeType()
{
    auto* displays = Tarnix::ArrayOf<Display*>::New(1);
    if (displays == nullptr)
        Tarnix::Raise(Tarnix::GetOutOfMemoryException());
    Tarnix::Collector::Store(&s_Displays, displays);
    Tarnix::Collector::Store(&displays->Data()[0], New(nullptr));
    Tarnix::Collector::Store(&s_MainDisplay, displays->Data()[0]);
    Tarnix::Collector::Store(&s_OnDisplaysUpdated, static_cast<DisplaysUpdatedDelegate*>(nullptr));
}

void RegisterDisplay(Tarnix::Image* coreModule)
{
    using namespace RegistrationHelpers;
    using Tarnix::ClassBuilder;
    namespace FieldAttributes = Tarnix::FieldAttributes;
    ClassBuilder<Display> display(coreModule, "TrelmEngine", "Display");
    ClassBuilder<Display::DisplaysUpdatedDelegate>(display.Get(), "DisplaysUpdatedDelegate", Tarnix::TypeAttributes::NestedPublic | Tarnix::TypeAttributes::Sealed);
    // The field is a void* in C++ but System.IntPtr to the runtime, so its type is given
    // explicitly. The strings are the runtime's names; renaming a C++ member does not change them.
    display.FieldAs("nativeDisplay", &Display::m_NativeDisplay, Tarnix::GetClassType(Tarnix::ClassOf<Tarnix::IntPtr>()), FieldAttributes::Private)
        .StaticField("displays", &Display::s_Displays, FieldAttributes::Public | FieldAttributes::Static)
        .StaticField("_mainDisplay", &Display::s_MainDisplay, kPrivateStatic)
        .StaticField("onDisplaysUpdated", &Display::s_OnDisplaysUpdated, kPrivateStatic)
        .TypeInitializer<&Display::InitializeType>()
        .Method(".ctor", Member<Display, void()>(&Display::Ctor), kConstructor)
        .Method(".ctor", Member<Display, void(void*)>(&Display::Ctor), kConstructor)
        .Method("get_renderingWidth", &Display::GetRenderingWidth, kAccessor)
        .Method("get_renderingHeight", &Display::GetRenderingHeight, kAccessor)
        .Method("get_systemWidth", &Display::GetSystemWidth, kAccessor)
        .Method("get_systemHeight", &Display::GetSystemHeight, kAccessor)
        .Method("RelativeMouseAt", &Display::RelativeMouseAt)
        .Method("RecreateDisplayList", &Display::RecreateDisplayList, kInternal)
        .Method("FireDisplaysUpdated", &Display::FireDisplaysUpdated, kInternal)
        .Method("add_onDisplaysUpdated", &Display::AddOnDisplaysUpdated, kAccessor)
        .Method("remove_onDisplaysUpdated", &Display::RemoveOnDisplaysUpdated, kAccessor);
}
} // namespace TrelmEngine
