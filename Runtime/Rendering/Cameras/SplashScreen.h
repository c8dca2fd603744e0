#pragma once
// The engine's splash screen while the first scene loads: which logo shows and for how long,
// the fade-out, the background colour and image, and when the splash is over. The drawing is
// SplashScreenDrawing.h. Times are seconds of the splash's clock (GetSplashScreenTime): the
// platform clock (PlatformSecondsSinceStartup) less the time spent waiting for the first scene.
// Main thread.
//
// States: 0 not started, 1 showing logos (each for max(duration, 2) s), 2 fading out (0.5 s),
// 3 finished. The first UpdateSplashScreen starts it.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

#include <cstdint>

class Material;
class Sprite;
class Texture2D;
struct Vector2f;

enum SplashScreenState : int32_t
{
    kSplashNotStarted = 0,
    kSplashShowingLogos = 1,
    kSplashFadingOut = 2,
    kSplashFinished = 3,
};

// The sequence's state, as the drawing reads it.
struct SplashScreenSequence
{
    int32_t m_State = kSplashNotStarted;
    double m_SplashStart = 0.0; // when the logos began
    double m_StepStart = 0.0;
    float m_StepDuration = 0.0f;
    double m_PausedAt = 0.0;
    bool m_Paused = false;
    // Platform seconds the splash waited for the first scene, taken off its clock.
    double m_TimeOffset = 0.0;
    // Platform seconds when the current wait began.
    double m_WaitStart = 0.0;
    bool m_WaitingForScene = false;
    int32_t m_LogoIndex = 0;
    PPtr<Sprite> m_EngineLogo;
    PPtr<Material> m_GUITextureMaterial;
    float m_LogoZoom = 0.0f;
    float m_BackgroundZoom = 0.0f;
    float m_EngineLogoAspect = 1.0f;
    float m_TotalLogoTime = 2.0f;
    bool m_ShowEngineLogoBelow = false;
    // The current logo: none while the texture is null.
    PPtr<Texture2D> m_LogoTexture;
    float m_LogoAspect = 1.0f;
    Rectf m_LogoUVRect = Rectf(0, 0, 1, 1);
    ColorRGBAf m_LogoTint = ColorRGBAf(1, 1, 1, 1);
};

const SplashScreenSequence& GetSplashScreenSequence();

// The engine logo's built-in name (a sprite and its texture).
constexpr const char* kEngineSplashLogoName = "TrelmSplash-cube.png";

// The splash's clock in seconds: the platform's less the time offset; it stands while the splash
// waits for the first scene.
double GetSplashScreenTime();
// begin: the first scene is awaited from now on, and the splash's clock stands; end: the wait
// is over, its length added to the time offset, so that the splash goes on where it stood (its
// fade over the scene's first frames). A begin while waiting, or an end without one, does nothing.
void SplashScreenWaitForScene(bool begin);

void UpdateSplashScreen();
// Started: updates and answers whether it finished. Not started: true when the player settings
// turn the splash off (or there are none).
bool IsSplashScreenFinished();
bool IsSplashScreenEnabled();
// The logo style: light logos on a dark background (the default), else dark on light.
bool IsSplashLightOnDark();
bool IsSplashScreenFading();
// Past the logos, fading out or finished (updated first when started); before the start, true
// when the player settings turn the splash off (or there are none).
bool IsSplashScreenFinishing();
// Input is taken once the splash is over (IsSplashScreenFinished).
bool IsSplashScreenInputReady();
// Time stands while paused: the step (and the sequence) end later by the time paused.
void PauseSplashScreen(bool paused);
// Any state, as the sequence's own changes do (the callbacks hear it).
void SetSplashScreenState(int32_t state);

// The background image for a screen of this size: null without a landscape image; the portrait
// one on a screen narrower than tall when there is one.
Texture2D* GetSplashBackground(const Vector2f& screenSize);
// White under a background image; else the configured colour lightened or darkened towards
// 0.5 by the overlay opacity. Alpha 1.
ColorRGBAf GetSplashBackgroundColor();
// The overlay's change of a background colour: lightOnDark with l = max(r, g, b) above 0.5,
// every channel times 1 - (1 - 0.5 / l) * opacity; else with l = min(r, g, b) below 0.5 and
// k = (1 - 0.5 / (1 - l)) * opacity, k + channel * (1 - k). Alpha 1.
ColorRGBAf SplashOverlayColor(const ColorRGBAf& color, bool lightOnDark, float opacity);
// The background's UV rectangle cropped, centred, so that the image covers the screen.
Rectf GetSplashBackgroundUVRect(const Vector2f& screenSize);
// The engine logo's built-in sprite and texture unloaded, the splash material destroyed.
// Nothing when already done.
void UnloadSplashScreen();

// Told the new state at every change. A callback may remove callbacks. Up to 8: false (not
// added) past them.
typedef void (*SplashScreenStateCallback)(int32_t state);
bool AddSplashScreenStateCallback(SplashScreenStateCallback callback);
void RemoveSplashScreenStateCallback(SplashScreenStateCallback callback);

// Tests: back to not started, everything forgotten (callbacks too).
void ResetSplashScreenForTests();
