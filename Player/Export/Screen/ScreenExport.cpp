/*
 * Connects script calls about the screen, cursor, displays and active colour space to the platform
 * layer, the screen manager and the player settings. Small forwarding functions convert between
 * script argument types and native ones and keep no state of their own. A table pairs the full
 * script signature of each call with its function, and one accessor hands that table out for
 * registration.
 */
#include "Player/Export/Screen/ScreenExport.h"

#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/Argv.h"

#include <cstdint>

using Marshalling::ScriptingBool;

namespace
{
    // The screen's values are asked for on each call and not cached here, so script code sees what
    // the platform layer answers at that moment.
    int32_t Bind_Screen_get_width() { return PlatformScreenWidth(); }
    int32_t Bind_Screen_get_height() { return PlatformScreenHeight(); }
    float Bind_Screen_get_dpi() { return PlatformScreenDpi(); }
    int32_t Bind_Screen_GetScreenOrientation() { return PlatformScreenOrientation(); }
    // The player settings' colour space (0 gamma, 1 linear); -1 before any settings load.
    int32_t Bind_QualitySettings_get_activeColorSpace() { return static_cast<int32_t>(GetActiveColorSpaceOrNone()); }

    // The screen manager's cursor (a touch screen's is always visible); CursorLockMode's
    // values as the script API numbers them.
    ScriptingBool Bind_Cursor_get_visible() { return GetScreenManager().GetCursorVisible(); }
    // The script boolean is an integer type, so any value other than 0 counts as visible.
    void Bind_Cursor_set_visible(ScriptingBool visible) { GetScreenManager().SetCursorVisible(visible != 0); }
    // The lock state is cast in both directions with no mapping between, so the script enum and
    // ScreenManager::CursorLockMode must keep the same numbering.
    int32_t Bind_Cursor_get_lockState() { return int32_t(GetScreenManager().GetCursorLockState()); }
    void Bind_Cursor_set_lockState(int32_t mode) { GetScreenManager().SetCursorLockState(ScreenManager::CursorLockMode(mode)); }

    // One display, with no positions of its own: every position answers (0, 0) on display 0.
    int32_t Bind_Display_RelativeMouseAtImpl(int32_t, int32_t, int32_t* x, int32_t* y)
    {
        *x = 0;
        *y = 0;
        // The result is the display index, while the position goes out through x and y. An input
        // of (120, -40) therefore gives (0, 0) and display 0.
        return 0;
    }

    // The display manager's sizes of the display's surface; a null handle writes nothing.
    void Bind_Display_GetSystemExtImpl(void* display, int32_t* width, int32_t* height) { PlatformDisplaySystemResolution(display, *width, *height); }
    // Both size pointers are dereferenced to form the references, so they must be valid even for a
    // null display, which leaves the caller's starting values in place.
    void Bind_Display_GetRenderingExtImpl(void* display, int32_t* width, int32_t* height) { PlatformDisplayRenderingResolution(display, *width, *height); }

    // Each name must match the script declaration, argument types included, with & marking a
    // by-reference argument that arrives as a pointer. The rows hold functions of different
    // signatures in one type, so the compiler cannot check a name against its function:
    // System.IntPtr has to meet void*, and System.Int32& has to meet int32_t*.
    const InternalCallBinding kScreenBindings[] = {
        {"TrelmEngine.Screen::get_width()", BindingFunction(&Bind_Screen_get_width)},
        {"TrelmEngine.Screen::get_height()", BindingFunction(&Bind_Screen_get_height)},
        {"TrelmEngine.Screen::get_dpi()", BindingFunction(&Bind_Screen_get_dpi)},
        {"TrelmEngine.Screen::GetScreenOrientation()", BindingFunction(&Bind_Screen_GetScreenOrientation)},
        {"TrelmEngine.QualitySettings::get_activeColorSpace()", BindingFunction(&Bind_QualitySettings_get_activeColorSpace)},
        {"TrelmEngine.Cursor::get_visible()", BindingFunction(&Bind_Cursor_get_visible)},
        {"TrelmEngine.Cursor::set_visible(System.Boolean)", BindingFunction(&Bind_Cursor_set_visible)},
        {"TrelmEngine.Cursor::get_lockState()", BindingFunction(&Bind_Cursor_get_lockState)},
        {"TrelmEngine.Cursor::set_lockState(TrelmEngine.CursorLockMode)", BindingFunction(&Bind_Cursor_set_lockState)},
        {"TrelmEngine.Display::RelativeMouseAtImpl(System.Int32,System.Int32,System.Int32&,System.Int32&)", BindingFunction(&Bind_Display_RelativeMouseAtImpl)},
        {"TrelmEngine.Display::GetSystemExtImpl(System.IntPtr,System.Int32&,System.Int32&)", BindingFunction(&Bind_Display_GetSystemExtImpl)},
        {"TrelmEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,System.Int32&)", BindingFunction(&Bind_Display_GetRenderingExtImpl)},
    };

    // The row count is computed from the array, so a new row is counted without another edit.
    const InternalCallBindingTable kScreenBindingTable = {"Runtime/Export/Screen/ScreenExport", kScreenBindings,
                                                          sizeof(kScreenBindings) / sizeof(kScreenBindings[0])};
}

// The table has static storage, so the reference stays good after the call.
const InternalCallBindingTable& GetScreenBindings()
{
    return kScreenBindingTable;
}
