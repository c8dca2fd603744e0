/*
 * Steps one global sequence through the logos, the fade-out and the end, moved on by
 * UpdateSplashScreen, at most one step per call. Start has Begin fill the sequence from the player
 * settings; SelectLogo and SelectEngineLogo then copy each step's logo into it, where the drawing
 * reads it. Waiting for the scene stops the splash's clock, while a pause stops the updates and
 * shifts the start times when it ends. Steps and SetSplashScreenState change the state through
 * ChangeState, which calls the registered callbacks. UnloadSplashScreen releases the logo and
 * material that Begin obtained.
 */
#include "Runtime/Rendering/Cameras/SplashScreen.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Rendering/Cameras/SplashScreenDrawing.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"

#include <algorithm>

namespace SplashScreenDetail
{
    // Logos fade in and out over 0.8 s each (PlaceSplashLogo), so a 2 s step leaves 0.4 s at full
    // opacity.
    constexpr float kMinimumLogoTime = 2.0f;
    // Has to match GetSplashFadeOutFactor, which reaches 0 after 0.5 s.
    constexpr float kFadeOutTime = 0.5f;
    constexpr uint32_t kKeptHideFlags = 61;
    // The player settings' animation modes and logo styles.
    constexpr int32_t kAnimationStatic = 0;
    constexpr int32_t kAnimationDolly = 1;
    constexpr int32_t kStyleLightOnDark = 1;

    constexpr int kMaxCallbacks = 8;

    SplashScreenSequence s_Sequence;
    // The first s_CallbackCount slots are in use, with no gaps, nulls or duplicates; slots past
    // them may hold old pointers.
    SplashScreenStateCallback s_Callbacks[kMaxCallbacks] = {};
    int s_CallbackCount = 0;

    const SplashScreenSettings* Settings()
    {
        const PlayerSettings* player = GetPlayerSettingsPtr();
        return player != nullptr ? &player->GetSplashScreenSettings() : nullptr;
    }

    double Now() { return GetSplashScreenTime(); }

    float SpriteAspect(const Sprite& sprite)
    {
        const Rectf& rect = sprite.GetRect();
        return rect.height > 0.0f ? rect.width / rect.height : 1.0f;
    }

    // The state is stored before the calls, so a callback that reads the sequence sees the new
    // one. As the calls run over a copy, a callback added meanwhile is first told at the next
    // change, and one removed meanwhile may still be called once.
    void ChangeState(int32_t state)
    {
        s_Sequence.m_State = state;
        // A callback may remove callbacks: the ones registered at the change are told.
        SplashScreenStateCallback callbacks[kMaxCallbacks];
        const int count = s_CallbackCount;
        std::copy(s_Callbacks, s_Callbacks + count, callbacks);
        for (int i = 0; i < count; ++i)
            callbacks[i](state);
    }

    // Copies m_EngineLogoAspect, so Begin has to set that first. With a null engine logo the
    // texture stays null, and the step takes its time with no logo drawn.
    void SelectEngineLogo(float duration)
    {
        SplashScreenSequence& s = s_Sequence;
        s.m_StepDuration = std::max(duration, kMinimumLogoTime);
        s.m_LogoTexture = PPtr<Texture2D>();
        if (Sprite* logo = s.m_EngineLogo)
        {
            s.m_LogoTexture = PPtr<Texture2D>(logo->GetTexture());
            s.m_LogoUVRect = GetSpriteUVRect(*logo);
        }
        s.m_LogoAspect = s.m_EngineLogoAspect;
        s.m_LogoTint = IsSplashLightOnDark() ? ColorRGBAf(1, 1, 1, 1) : ColorRGBAf(0, 0, 0, 1);
    }

    // False when the index is past the list: no logo is left.
    bool SelectLogo(int32_t index)
    {
        SplashScreenSequence& s = s_Sequence;
        const SplashScreenSettings* settings = Settings();
        // Cleared before any return, so that neither the end of the list nor an entry without a
        // sprite keeps the previous logo on screen. Such an entry still takes its full step.
        s.m_LogoTexture = PPtr<Texture2D>();
        if (settings == nullptr || index < 0 || size_t(index) >= settings->m_SplashScreenLogos.size())
            return false;
        const SplashScreenLogo& entry = settings->m_SplashScreenLogos[size_t(index)];
        Sprite* sprite = entry.logo;
        // The engine logo is recognised by instance ID, as it needs the tint of the logo style
        // where custom logos keep their own colours. The null test keeps an empty entry from
        // matching an engine logo that is null too.
        if (sprite != nullptr && entry.logo.GetInstanceID() == s.m_EngineLogo.GetInstanceID())
        {
            SelectEngineLogo(entry.duration);
            return true;
        }
        if (sprite != nullptr && sprite->GetTexture() != nullptr)
        {
            s.m_LogoTexture = PPtr<Texture2D>(sprite->GetTexture());
            s.m_LogoTint = ColorRGBAf(1, 1, 1, 1);
            s.m_LogoAspect = SpriteAspect(*sprite);
            s.m_LogoUVRect = GetSpriteUVRect(*sprite);
        }
        // NaN gives the minimum too.
        s.m_StepDuration = entry.duration > kMinimumLogoTime ? entry.duration : kMinimumLogoTime;
        return true;
    }

    void Begin()
    {
        SplashScreenSequence& s = s_Sequence;
        const SplashScreenSettings* settings = Settings();
        // No settings means the dolly zooms; the branch below tests for null as well, so the last
        // one can read the settings.
        const int32_t animation = settings != nullptr ? settings->m_SplashScreenAnimation : kAnimationDolly;
        if (animation == kAnimationStatic)
            s.m_LogoZoom = s.m_BackgroundZoom = 0.0f;
        else if (animation == kAnimationDolly || settings == nullptr)
        {
            s.m_LogoZoom = 0.2f;
            s.m_BackgroundZoom = 0.6f;
        }
        else
        {
            s.m_LogoZoom = settings->m_SplashScreenLogoAnimationZoom;
            s.m_BackgroundZoom = settings->m_SplashScreenBackgroundAnimationZoom;
        }
        s.m_SplashStart = s.m_StepStart = Now();
        Sprite* logo = static_cast<Sprite*>(GetBuiltinResourceManager().GetResource(Sprite::GetTypeStatic(), kEngineSplashLogoName));
        s.m_EngineLogo = PPtr<Sprite>(logo);
        // The start times and zooms are set by now. No material is made on this path, and
        // DrawSplashQuad draws nothing without one.
        if (logo == nullptr)
            return;
        // A material left from an earlier start is used again. When the shader is not found it
        // stays null.
        if (static_cast<Material*>(s.m_GUITextureMaterial) == nullptr)
        {
            const ScriptMapper* mapper = GetScriptMapperPtr();
            Shader* shader = mapper != nullptr ? mapper->FindShader(core::string("Hidden/Internal-GUITexture")) : nullptr;
            s.m_GUITextureMaterial = PPtr<Material>(shader != nullptr ? Material::CreateMaterial(*shader, kKeptHideFlags) : nullptr);
        }
        // Has to come before the first logo is selected, since SelectEngineLogo copies this
        // aspect.
        s.m_EngineLogoAspect = SpriteAspect(*logo);
        const size_t count = settings != nullptr ? settings->m_SplashScreenLogos.size() : 0;
        float total = 0.0f;
        bool listsEngineLogo = false;
        for (size_t i = 0; i < count; ++i)
        {
            const SplashScreenLogo& entry = settings->m_SplashScreenLogos[i];
            // The same floor as in SelectLogo, so that the total is the sum of the steps:
            // durations of 1 and 3 give 2 + 3 = 5 s. The total times the background zoom and the
            // engine logo shown below.
            total += entry.duration > kMinimumLogoTime ? entry.duration : kMinimumLogoTime;
            listsEngineLogo = listsEngineLogo || entry.logo.GetInstanceID() == s.m_EngineLogo.GetInstanceID();
        }
        s.m_TotalLogoTime = std::max(total, kMinimumLogoTime);
        // An engine logo that has no step of its own accompanies the custom logos for the whole
        // total time.
        s.m_ShowEngineLogoBelow = !listsEngineLogo;
        s.m_LogoIndex = 0;
        if (count == 0)
        {
            // With an empty list the engine logo is the single step, so it must not be drawn below
            // as well.
            SelectEngineLogo(kMinimumLogoTime);
            s.m_ShowEngineLogoBelow = false;
        }
        else
            SelectLogo(0);
    }

    void Start()
    {
        // Fills the sequence before the callbacks hear of the start, so that they can read it.
        Begin();
        ChangeState(kSplashShowingLogos);
    }
}

using namespace SplashScreenDetail;

// A live reference: later updates show through it.
const SplashScreenSequence& GetSplashScreenSequence()
{
    return s_Sequence;
}

double GetSplashScreenTime()
{
    const SplashScreenSequence& s = s_Sequence;
    // During a wait the clock is read at the wait's start. With offset 0, a wait from 10 to 14
    // reads 10 throughout; afterwards the offset is 4 and 14 - 4 is 10 again, so the clock does
    // not jump.
    const double platform = s.m_WaitingForScene ? s.m_WaitStart : PlatformSecondsSinceStartup();
    return platform - s.m_TimeOffset;
}

void SplashScreenWaitForScene(bool begin)
{
    SplashScreenSequence& s = s_Sequence;
    if (begin == s.m_WaitingForScene)
        return;
    // The platform clock is read directly, because the splash's own clock stands during a wait and
    // could not measure it.
    const double now = PlatformSecondsSinceStartup();
    if (begin)
        s.m_WaitStart = now;
    else
        s.m_TimeOffset += now - s.m_WaitStart;
    s.m_WaitingForScene = begin;
}

void UpdateSplashScreen()
{
    SplashScreenSequence& s = s_Sequence;
    if (s.m_Paused || s.m_State == kSplashFinished)
        return;
    if (s.m_State == kSplashNotStarted)
    {
        Start();
        return;
    }
    // Read once, before any callback runs. The next step starts at this time and not at the exact
    // end of the last one: a 2 s step noticed after 2.3 s makes the whole splash 0.3 s longer.
    const double now = Now();
    if (now - s.m_StepStart < double(s.m_StepDuration))
        return;
    if (s.m_State == kSplashShowingLogos)
    {
        ++s.m_LogoIndex;
        // Running out of logos has also cleared the logo texture. The fade's duration is set
        // before the change, so the callbacks find it in place.
        if (!SelectLogo(s.m_LogoIndex))
        {
            s.m_StepDuration = kFadeOutTime;
            ChangeState(kSplashFadingOut);
        }
    }
    else
        ChangeState(kSplashFinished);
    s.m_StepStart = now;
}

bool IsSplashLightOnDark()
{
    const SplashScreenSettings* settings = Settings();
    // Any style other than light on dark counts as dark on light.
    return settings == nullptr || settings->m_SplashScreenLogoStyle == kStyleLightOnDark;
}

bool IsSplashScreenEnabled()
{
    const SplashScreenSettings* settings = Settings();
    return settings != nullptr && settings->IsEnabled();
}

bool IsSplashScreenFinished()
{
    // Asking does not start the splash. An enabled one that has not started counts as unfinished,
    // which lets RenderSplashScreenFrame go on to the draw that starts it.
    if (s_Sequence.m_State == kSplashNotStarted)
        return !IsSplashScreenEnabled();
    UpdateSplashScreen();
    return s_Sequence.m_State == kSplashFinished;
}

bool IsSplashScreenFading()
{
    // True for a finished splash too, and answered without an update.
    return s_Sequence.m_State > kSplashShowingLogos;
}

bool IsSplashScreenFinishing()
{
    if (s_Sequence.m_State == kSplashNotStarted)
        return !IsSplashScreenEnabled();
    UpdateSplashScreen();
    return IsSplashScreenFading();
}

bool IsSplashScreenInputReady()
{
    return IsSplashScreenFinished();
}

void PauseSplashScreen(bool paused)
{
    SplashScreenSequence& s = s_Sequence;
    if (paused == s.m_Paused)
        return;
    s.m_Paused = paused;
    if (paused)
    {
        // Taken from the splash's clock, which stands during a wait, so a wait inside a pause is
        // not counted twice. Example: a step begun at 1, paused at 3 and resumed at 5 gets the
        // start 3, and 2 s have elapsed both before and after.
        s.m_PausedAt = Now();
        return;
    }
    // The whole sequence moves on, so that the fades over it stay with its steps.
    const double pausedFor = Now() - s.m_PausedAt;
    s.m_StepStart += pausedFor;
    s.m_SplashStart += pausedFor;
}

void SetSplashScreenState(int32_t state)
{
    // The step's start and duration stay as they are; setting the current state again calls no
    // callback.
    if (state != s_Sequence.m_State)
        ChangeState(state);
}

Texture2D* GetSplashBackground(const Vector2f& screenSize)
{
    const SplashScreenSettings* settings = Settings();
    Texture2D* landscape = settings != nullptr ? static_cast<Texture2D*>(settings->GetBackgroundLandscape()) : nullptr;
    if (landscape == nullptr)
        return nullptr;
    Texture2D* portrait = settings->GetBackgroundPortrait();
    // A square screen takes the landscape image. A portrait image without a landscape one is not
    // used, because of the return above.
    return portrait != nullptr && screenSize.x < screenSize.y ? portrait : landscape;
}

ColorRGBAf SplashOverlayColor(const ColorRGBAf& background, bool lightOnDark, float opacity)
{
    ColorRGBAf color = background;
    color.a = 1.0f;
    if (!(opacity > 0.0f))
        return color;
    if (lightOnDark)
    {
        // Light logos: a background brighter than 0.5 is darkened towards it.
        const float l = std::max(std::max(color.r, color.g), color.b);
        if (l > 0.5f)
        {
            // One factor for all channels keeps their ratios. Example: (1, 0.5, 0) at opacity 1
            // has l = 1 and factor 0.5, giving (0.5, 0.25, 0). The divisor is above 0.5 here.
            const float factor = 1.0f - (1.0f - 0.5f / l) * opacity;
            color.r *= factor;
            color.g *= factor;
            color.b *= factor;
        }
    }
    else
    {
        const float l = std::min(std::min(color.r, color.g), color.b);
        if (l < 0.5f)
        {
            // A blend towards white by k. Example: (0, 0.5, 1) at opacity 1 has l = 0 and k = 0.5,
            // giving (0.5, 0.75, 1). As l is below 0.5, the divisor stays above 0.5.
            const float k = (1.0f - 0.5f / (1.0f - l)) * opacity;
            color.r = k + color.r * (1.0f - k);
            color.g = k + color.g * (1.0f - k);
            color.b = k + color.b * (1.0f - k);
        }
    }
    return color;
}

ColorRGBAf GetSplashBackgroundColor()
{
    const SplashScreenSettings* settings = Settings();
    // The shader multiplies texel and colour, so white leaves the image unchanged.
    if (settings == nullptr || static_cast<Texture2D*>(settings->GetBackgroundLandscape()) != nullptr)
        return ColorRGBAf(1, 1, 1, 1);
    return SplashOverlayColor(settings->m_SplashScreenBackgroundColor, IsSplashLightOnDark(), settings->GetEffectiveOverlayOpacity());
}

Rectf GetSplashBackgroundUVRect(const Vector2f& screenSize)
{
    const SplashScreenSettings* settings = Settings();
    if (settings == nullptr)
        return Rectf(0, 0, 1, 1);
    // Must choose as GetSplashBackground does, or the image would be drawn with the other one's
    // rectangle.
    const bool portrait = static_cast<Texture2D*>(settings->GetBackgroundPortrait()) != nullptr && screenSize.x < screenSize.y;
    Rectf uv = portrait ? settings->GetBackgroundPortraitUvs() : settings->GetBackgroundLandscapeUvs();
    const float imageAspect = portrait ? settings->GetBackgroundPortraitAspect() : settings->GetBackgroundLandscapeAspect();
    // Written as a negation so that NaN, like zero, gives the uncropped rectangle and no division
    // by it.
    if (!(screenSize.x > 0.0f && screenSize.y > 0.0f && imageAspect > 0.0f))
        return uv;
    const float screenAspect = screenSize.x / screenSize.y;
    // The image covers the screen: its longer side (against the screen's shape) is cropped.
    if (imageAspect > screenAspect)
    {
        // Image aspect 2 on a square screen, with full UVs: width 1 * 1 / 2 = 0.5 and x = 0.25,
        // the middle half.
        const float width = uv.width * screenAspect / imageAspect;
        uv.x += (uv.width - width) * 0.5f;
        uv.width = width;
    }
    else
    {
        const float height = uv.height * imageAspect / screenAspect;
        uv.y += (uv.height - height) * 0.5f;
        uv.height = height;
    }
    return uv;
}

void UnloadSplashScreen()
{
    SplashScreenSequence& s = s_Sequence;
    // RenderSplashScreenFrame comes here on every frame after the end, so a repeated call must
    // find nothing left to do. The logo texture is dropped too, since it may be the one just
    // unloaded.
    if (!s.m_EngineLogo.IsNull())
    {
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        resources.UnloadResource(Sprite::GetTypeStatic(), kEngineSplashLogoName);
        resources.UnloadResource(Texture2D::GetTypeStatic(), kEngineSplashLogoName);
        s.m_EngineLogo = PPtr<Sprite>();
        s.m_LogoTexture = PPtr<Texture2D>();
    }
    if (Material* material = s.m_GUITextureMaterial)
        Object::DestroyObject(material);
    s.m_GUITextureMaterial = PPtr<Material>();
}

bool AddSplashScreenStateCallback(SplashScreenStateCallback callback)
{
    SplashScreenStateCallback* end = s_Callbacks + s_CallbackCount;
    // A callback already present gives true without a second entry, even when the table is full,
    // so one removal is enough.
    if (callback == nullptr || std::find(s_Callbacks, end, callback) != end)
        return callback != nullptr;
    if (s_CallbackCount == kMaxCallbacks)
        return false;
    s_Callbacks[s_CallbackCount++] = callback;
    return true;
}

void RemoveSplashScreenStateCallback(SplashScreenStateCallback callback)
{
    SplashScreenStateCallback* end = s_Callbacks + s_CallbackCount;
    SplashScreenStateCallback* found = std::find(s_Callbacks, end, callback);
    if (found == end)
        return;
    // Moves the later callbacks down one slot, which keeps their order and leaves no gap.
    std::copy(found + 1, end, found);
    --s_CallbackCount;
}

void ResetSplashScreenForTests()
{
    // Drops the references without releasing anything; the logo and material are released by
    // UnloadSplashScreen, which needs these references.
    s_Sequence = SplashScreenSequence();
    s_CallbackCount = 0;
}
