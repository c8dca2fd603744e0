/*
 * Passes script requests for the screen's size, density and orientation to the engine through
 * internal calls, and registers the script types that expose them. The getters keep no copy, so a
 * value read twice can differ, for instance after a rotation.
 */
#include "Scripts/Engine/Core/Screen.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/InvariantText.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
namespace
{
// The text names the native function, and the template argument gives the signature it is called
// with, so the two have to change together.
Tarnix::InternalCallSite<int32_t()> s_GetWidth("TrelmEngine.Screen::get_width()");
Tarnix::InternalCallSite<int32_t()> s_GetHeight("TrelmEngine.Screen::get_height()");
Tarnix::InternalCallSite<float()> s_GetDpi("TrelmEngine.Screen::get_dpi()");
Tarnix::InternalCallSite<ScreenOrientation()> s_GetScreenOrientation("TrelmEngine.Screen::GetScreenOrientation()");
} // namespace

Tarnix::String* Resolution::ToString() const
{
    // The placeholders take the boxed values by position: 750, 1334 and 60 give "750 x 1334 @
    // 60Hz".
    return InvariantText::Format("{0} x {1} @ {2}Hz", {Tarnix::Box(width), Tarnix::Box(height), Tarnix::Box(refreshRate)});
}

int32_t Screen::GetWidth() { return s_GetWidth(); }
int32_t Screen::GetHeight() { return s_GetHeight(); }
float Screen::GetDpi() { return s_GetDpi(); }
ScreenOrientation Screen::GetScreenOrientation() { return s_GetScreenOrientation(); }

void RegisterScreen(Tarnix::Image* core)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    ClassBuilder<ScreenOrientation>(core, "TrelmEngine", "ScreenOrientation");
    ClassBuilder<Resolution>(core, "TrelmEngine", "Resolution", kValueType)
        .Field("width", &Resolution::width, FieldAttributes::Private)
        .Field("height", &Resolution::height, FieldAttributes::Private)
        .Field("refreshRate", &Resolution::refreshRate, FieldAttributes::Private)
        .Method("ToString", &Resolution::ToString, kOverride);
    // The get_orientation accessor and the GetScreenOrientation method are bound to the same
    // function, so both give the same answer.
    ClassBuilder<Screen>(core, "TrelmEngine", "Screen", kStaticClass)
        .Method("get_width", &Screen::GetWidth, kAccessor)
        .Method("get_height", &Screen::GetHeight, kAccessor)
        .Method("get_dpi", &Screen::GetDpi, kAccessor)
        .Method("get_orientation", &Screen::GetScreenOrientation, kAccessor)
        .Method("GetScreenOrientation", &Screen::GetScreenOrientation);
}
} // namespace TrelmEngine
