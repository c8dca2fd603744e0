/*
 * Requests are stored first and turned into platform changes later or elsewhere: a resolution
 * waits in four fields until the per-frame apply step, and a cursor lock passes through
 * suppression bits before it reaches the overridable ApplyCursorLock. The shared logic calls
 * virtual methods for sizes, modes and effects, so an installed subclass changes the answers
 * without repeating the rules. Free functions choose between that subclass and a base instance.
 * The blit texture is held by instance ID and looked up again on each use.
 */
#include "Runtime/Rendering/Cameras/ScreenManager.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/Graphics/Texture/LowerResBlitTexture.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/Argv.h"

namespace ScreenManagerDetail
{
    // Not owned; null means that the base instance answers.
    ScreenManager* s_Installed = nullptr;

    // A function-local static is built on first use, so callers do not depend on the order of
    // static initialisation.
    ScreenManager& Base()
    {
        static ScreenManager s_Base;
        return s_Base;
    }

    // Only -1 means "not requested"; 0 passes through as a real value.
    int32_t OrValue(int32_t requested, int32_t current)
    {
        return requested != -1 ? requested : current;
    }
}

void ScreenManager::RequestResolution(int32_t width, int32_t height, int32_t fullScreenMode, int32_t refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullScreenMode = fullScreenMode;
    m_RequestedRefreshRate = refreshRate;
}

bool ScreenManager::ApplyPendingResolution()
{
    using namespace ScreenManagerDetail;
    // Returning before the fields are cleared keeps the request for a later frame in which changes
    // are possible.
    if (!CanChangeResolution())
        return false;
    if (m_RequestedWidth == -1 && m_RequestedHeight == -1 && m_RequestedFullScreenMode == -1 && m_RequestedRefreshRate == -1)
        return false;
    const bool applied = SetResolutionImmediate(OrValue(m_RequestedWidth, GetWidth()), OrValue(m_RequestedHeight, GetHeight()),
                                                OrValue(m_RequestedFullScreenMode, GetFullScreenMode()),
                                                OrValue(m_RequestedRefreshRate, GetCurrentResolution().refreshRate));
    // Cleared after a refusal too, so a refused request is not tried again every frame.
    m_RequestedWidth = m_RequestedHeight = m_RequestedFullScreenMode = m_RequestedRefreshRate = -1;
    // A refused change is not reported as made.
    return applied;
}

bool ScreenManager::SetResolutionImmediate(int32_t, int32_t, int32_t, int32_t)
{
    return false;
}

// An override of SetCursorVisible may record its argument as the requested visibility. Saving and
// restoring the flag keeps this temporary hiding from replacing the script's choice.
void ScreenManager::SetCursorInsideWindow(bool inside)
{
    m_CursorInsideWindow = inside;
    const bool requested = m_CursorVisibleAsRequested;
    SetCursorVisible(GetCursorVisible() && m_RequestedCursorLock != CursorLockMode::kLocked);
    m_CursorVisibleAsRequested = requested;
}

int ScreenManager::GetWidth() const
{
    return PlatformScreenWidth();
}

int ScreenManager::GetHeight() const
{
    return PlatformScreenHeight();
}

// Filling in each -1 makes the next ApplyPendingResolution act even if nothing was asked for. On a
// 640 x 480 screen a pending width of 800 becomes 800 x 480.
void ScreenManager::RefreshResolution()
{
    using namespace ScreenManagerDetail;
    RequestResolution(OrValue(m_RequestedWidth, GetWidth()), OrValue(m_RequestedHeight, GetHeight()), OrValue(m_RequestedFullScreenMode, GetFullScreenMode()),
                      OrValue(m_RequestedRefreshRate, GetCurrentResolution().refreshRate));
}

void ScreenManager::SetAllowedOrientation(int32_t bit, bool allowed)
{
    m_AllowedOrientations = allowed ? (m_AllowedOrientations | bit) : (m_AllowedOrientations & ~bit);
}

void ScreenManager::ScreenSizeChanged()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->ResetAspectOfAutoCameras();
}

Rectf ScreenManager::GetDisplayRect(int32_t displayIndex)
{
    if (displayIndex == 0)
        return Rectf(0, 0, float(GetWidth()), float(GetHeight()));
    // The zeros remain if the platform call writes nothing, which gives an empty rectangle.
    int width = 0, height = 0;
    PlatformDisplayRenderingSize(displayIndex, width, height);
    return Rectf(0, 0, float(width), float(height));
}

void ScreenManager::UpdateCursorInsideWindow(float pointerX, float pointerY)
{
    const bool inside = pointerX >= 0 && pointerY >= 0 && pointerX < float(GetWidth()) && pointerY < float(GetHeight());
    SetCursorInsideWindow(inside);
}

void ScreenManager::SetCursorLockState(CursorLockMode mode)
{
    m_RequestedCursorLock = IsBatchMode() ? CursorLockMode::kNone : mode;
    UpdateCursorLock();
}

void ScreenManager::SetCursorLockSuppressed(bool allow, int32_t bit)
{
    // The bits are independent: with 1 and 4 both set (5), clearing 1 leaves 4 and the lock stays
    // suppressed.
    m_CursorLockSuppression = allow ? (m_CursorLockSuppression & ~bit) : (m_CursorLockSuppression | bit);
    UpdateCursorLock();
}

void ScreenManager::UpdateCursorLock()
{
    CursorLockMode effective = CursorLockMode::kNone;
    if (m_CursorLockSuppression == 0)
    {
        // Leaves the applied lock as it is. A request for kNone still goes through, so the cursor
        // can always be freed unless suppressed, when it is freed anyway.
        if (ShouldKeepCursorLock() && m_RequestedCursorLock != CursorLockMode::kNone)
            return;
        effective = m_RequestedCursorLock;
    }
    // The platform is called on a change only, so this method can run after every state change.
    if (effective == m_AppliedCursorLock)
        return;
    m_AppliedCursorLock = effective;
    ApplyCursorLock(effective);
}

void ScreenManager::InitializeAllowedOrientations()
{
    // Without settings the mask keeps its value. With them, each switch sets or clears its bit, so
    // earlier bits do not survive.
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return;
    SetAllowedOrientation(1, settings->allowedAutorotateToPortrait);
    SetAllowedOrientation(2, settings->allowedAutorotateToPortraitUpsideDown);
    SetAllowedOrientation(8, settings->allowedAutorotateToLandscapeRight);
    SetAllowedOrientation(4, settings->allowedAutorotateToLandscapeLeft);
}

void ScreenManager::RequestDefaultOrientation(int32_t index)
{
    // Indexed by the setting, not by code: index 2 requests 4 and index 3 requests 3.
    static const int32_t kOrientations[4] = {1, 2, 4, 3};
    if (index >= 0 && index < 4)
        RequestOrientation(kOrientations[index]);
}

ScreenManager& GetScreenManager()
{
    using namespace ScreenManagerDetail;
    return s_Installed != nullptr ? *s_Installed : Base();
}

ScreenManager* GetScreenManagerPtr()
{
    return ScreenManagerDetail::s_Installed;
}

LowerResBlitTexture* GetLowerResBlitTexture(ScreenManager& manager)
{
    // A destroyed texture's ID no longer resolves, so a new one is made below. The type check
    // guards the cast.
    Object* object = manager.m_LowerResBlitTexture != 0 ? Object::IDToPointer(manager.m_LowerResBlitTexture) : nullptr;
    if (object != nullptr && object->IsDerivedFrom(LowerResBlitTexture::GetTypeStatic()))
        return static_cast<LowerResBlitTexture*>(object);
    LowerResBlitTexture* texture = CreateObjectFromCode<LowerResBlitTexture>(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(61);
    manager.m_LowerResBlitTexture = texture->GetInstanceID();
    return texture;
}

void ScreenManager::ReleaseLowerResBlitTexture()
{
    if (Object* object = m_LowerResBlitTexture != 0 ? Object::IDToPointer(m_LowerResBlitTexture) : nullptr)
        Object::DestroyObject(object);
    // Forgetting the ID lets a later GetLowerResBlitTexture start afresh.
    m_LowerResBlitTexture = 0;
}

void SetScreenManager(ScreenManager* manager)
{
    ScreenManagerDetail::s_Installed = manager;
}
