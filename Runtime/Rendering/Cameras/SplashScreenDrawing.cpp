/*
 * Draws the splash in pixel coordinates as textured quads: a background over the whole screen,
 * then the logos while they are showing. RenderSplashScreenFrame is the per-frame entry, which
 * unloads the splash once it has finished and otherwise calls DrawSplashScreen to update the
 * sequence and draw it. Logos pass through DrawSplashLogo, where PlaceSplashLogo works out
 * rectangle and opacity from the time alone, and end like the background in DrawSplashQuad. That
 * needs the material made when the splash starts, and draws nothing without it.
 */
#include "Runtime/Rendering/Cameras/SplashScreenDrawing.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Cameras/SplashScreen.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"
#include "Runtime/Graphics/RenderTexture/RenderTargetActivation.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cmath>

namespace SplashScreenDrawingDetail
{
    constexpr uint32_t kClearAll = 7;
    // Length of the fade at each end of a logo's time.
    constexpr float kLogoFadeTime = 0.8f;
    // Share of the screen's shorter side. The 0.105 in DrawLogos is half of it and has to change
    // with it.
    constexpr float kEngineLogoHeight = 0.21f;
    constexpr float kCustomLogoScale = 0.8f;

    int32_t MainTextureID()
    {
        static const int32_t id = GetPropertyId("_MainTex");
        return id;
    }

    // The GUI texture shader cuts its alpha by the GUI clip texture: white leaves it whole.
    int32_t ClipTextureID()
    {
        static const int32_t id = GetPropertyId("_GUIClipTexture");
        return id;
    }

    bool IsLinear() { return GetActiveColorSpace() == ColorSpace::Linear; }

    // Colours are configured in gamma space and converted for a linear device. Alpha is an opacity
    // and stays as it is.
    ColorRGBAf ToDevice(const ColorRGBAf& color)
    {
        if (!IsLinear())
            return color;
        return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
    }

    void DrawBackground(const SplashScreenSequence& s, float width, float height, double now)
    {
        const Vector2f screen(width, height);
        ColorRGBAf color = ToDevice(GetSplashBackgroundColor());
        // The splash's clock runs on during a pause and the step's start is moved at its end, so
        // the elapsed time is not usable while paused; the background is then drawn without the
        // fade.
        if (s.m_State == kSplashFadingOut && !s.m_Paused)
            color.a *= GetSplashFadeOutFactor(now - s.m_StepStart);
        const Rectf rect(0, 0, width, height);
        if (Texture2D* image = GetSplashBackground(screen))
        {
            Rectf uv = GetSplashBackgroundUVRect(screen);
            const float a = GetSplashBackgroundZoomFactor(s.m_BackgroundZoom, s.m_TotalLogoTime, now - s.m_SplashStart);
            // Shrinking the UV rectangle about its centre shows less of the image on the same
            // quad, which zooms in.
            const float shrunkWidth = uv.width * a, shrunkHeight = uv.height * a;
            uv = Rectf(uv.x + (uv.width - shrunkWidth) * 0.5f, uv.y + (uv.height - shrunkHeight) * 0.5f, shrunkWidth, shrunkHeight);
            DrawSplashQuad(rect, image, color, uv);
        }
        else
            DrawSplashQuad(rect, GetWhiteTexture(), color, Rectf(0, 0, 1, 1));
    }

    void DrawLogos(const SplashScreenSequence& s, float width, float height, double now)
    {
        Texture2D* logo = s.m_LogoTexture;
        const float m = std::min(width, height);
        const Rectf area = GetSplashLogoArea(width, height);
        const ColorRGBAf& tint = s.m_LogoTint;
        const double stepEnd = s.m_StepStart + double(s.m_StepDuration);
        if (s.m_ShowEngineLogoBelow)
        {
            // The custom logo takes the half of the screen with the larger y, resting on the
            // middle line, and fades with its own step.
            DrawSplashLogo(Rectf(area.x, height * 0.5f, area.width, height * 0.5f), logo, s.m_LogoUVRect, true, true, tint.r, tint.g, tint.b,
                           s.m_LogoAspect, kCustomLogoScale, now, s.m_StepStart, stepEnd);
            Sprite* engineLogo = s.m_EngineLogo;
            if (engineLogo == nullptr)
                return;
            const float shade = IsSplashLightOnDark() ? 1.0f : 0.0f;
            // Centres the engine logo at 0.275 of the area's height. On 1920 x 1080 that is y =
            // 297 with a height of 226.8, so it spans 183.6 to 410.4 and stays clear of the custom
            // logo from 540 up.
            const Rectf below(area.x, area.y + 0.15f * area.height + 0.125f * area.height - 0.105f * m, area.width, m * kEngineLogoHeight);
            // Timed by the whole splash and not by the step, so it stays up while the custom logos
            // change; it does not zoom.
            DrawSplashLogo(below, engineLogo->GetTexture(), GetSpriteUVRect(*engineLogo), false, false, shade, shade, shade, s.m_EngineLogoAspect,
                           1.0f, now, s.m_SplashStart, s.m_SplashStart + double(s.m_TotalLogoTime));
            return;
        }
        Rectf target = area;
        float scale = kCustomLogoScale;
        Sprite* engineLogo = s.m_EngineLogo;
        // The engine logo in a step of its own, recognised by its texture: centred at its fixed
        // height and without the custom logos' scale.
        if (logo != nullptr && engineLogo != nullptr && logo == engineLogo->GetTexture())
        {
            const float logoHeight = m * kEngineLogoHeight;
            target = Rectf(area.x, area.y + (area.height - logoHeight) * 0.5f, area.width, logoHeight);
            scale = 1.0f;
        }
        DrawSplashLogo(target, logo, s.m_LogoUVRect, true, false, tint.r, tint.g, tint.b, s.m_LogoAspect, scale, now, s.m_StepStart, stepEnd);
    }
}

using namespace SplashScreenDrawingDetail;

Rectf GetSpriteUVRect(const Sprite& sprite)
{
    const Texture2D* texture = sprite.GetTexture();
    const Rectf& rect = sprite.GetRenderData().textureRect;
    const float width = texture != nullptr ? float(texture->GetDataWidth()) : 0.0f;
    const float height = texture != nullptr ? float(texture->GetDataHeight()) : 0.0f;
    if (!(width > 0.0f && height > 0.0f))
        return Rectf(0, 0, 0, 0);
    return Rectf(rect.x / width, rect.y / height, rect.width / width, rect.height / height);
}

void DrawSplashQuad(const Rectf& rect, Texture* texture, const ColorRGBAf& color, const Rectf& uv)
{
    Material* material = GetSplashScreenSequence().m_GUITextureMaterial;
    if (material == nullptr || texture == nullptr || !IsGfxDeviceValid())
        return;
    // All quads share one material, so both textures are set again for each, before its pass is
    // applied.
    material->SetTexture(MainTextureID(), texture);
    material->SetTextureScaleAndOffset(MainTextureID(), Vector2f(1, 1), Vector2f(0, 0));
    material->SetTexture(ClipTextureID(), GetWhiteTexture());
    const int32_t channels = material->SetPassWithShader(0, GetDefaultPassContext(), 0);
    // A negative result means the pass cannot be used; otherwise it tells ImmediateBegin which
    // vertex channels to feed.
    if (channels < 0)
        return;
    GfxDevice& device = GetGfxDevice();
    const float cx = rect.x + rect.width * 0.5f, cy = rect.y + rect.height * 0.5f;
    const float hx = rect.width * 0.5f, hy = rect.height * 0.5f;
    device.ImmediateBegin(kPrimitiveQuads, channels);
    // This system's GUI texture shader takes the colour as it is (texel times colour).
    device.ImmediateColor(color.r, color.g, color.b, color.a);
    // Position and UV of each corner, in order around the rectangle; another order would cross the
    // quad's edges.
    const float corners[4][4] = {
        { cx - hx, cy - hy, uv.x, uv.y },
        { cx - hx, cy + hy, uv.x, uv.y + uv.height },
        { cx + hx, cy + hy, uv.x + uv.width, uv.y + uv.height },
        { cx + hx, cy - hy, uv.x + uv.width, uv.y },
    };
    for (const float* corner : corners)
    {
        // Comes before the vertex, which takes the coordinate current at that moment.
        device.ImmediateTexCoordAll(corner[2], corner[3], 0.0f);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}

SplashLogoPlacement PlaceSplashLogo(const Rectf& target, bool zoom, bool topAlign, float red, float green, float blue, float aspect, float scale,
                                    double time, double startTime, double endTime, float zoomSpeed, bool linear)
{
    SplashLogoPlacement placement;
    // Ramps up from the start and down to the end, whichever is nearer. For a logo from 0 to 2 s,
    // time 0.4 gives min(1.6, 0.4) / 0.8 = 0.5. Outside its time the value is negative and clamps
    // to 0.
    const float opacity = std::clamp(float(std::min(endTime - time, time - startTime) / kLogoFadeTime), 0.0f, 1.0f);
    // NaN times or sizes draw nothing.
    if (!(opacity > 0.0f) || !(aspect > 0.0f))
        return placement;
    // Grows towards 1 at the end time. With speed 0.2 and 2 s left it is 1 / (2 * 0.01 + 1), about
    // 0.98. The time left is positive here, as the opacity is.
    const float z = zoom ? float(1.0 / ((endTime - time) * (zoomSpeed * 0.05) + 1.0)) : 1.0f;
    float width = z * scale * target.width;
    float height = z * scale * target.height;
    // Cuts the side that is too long so that the logo keeps its aspect: 400 x 100 with aspect 2
    // becomes 200 x 100.
    if (height * aspect < width)
        width -= std::fabs(width - height * aspect);
    else
        height -= std::fabs(width / aspect - height);
    const float x = target.x + (target.width - width) * 0.5f;
    // With topAlign the logo is centred in the scaled band that begins at target.y, so zooming
    // does not lift it off that edge; otherwise it is centred in the whole target.
    const float y = topAlign ? target.y + (z * scale * target.height - height) * 0.5f : target.y + (target.height - height) * 0.5f;
    if (linear)
    {
        red = GammaToLinearSpace(red);
        green = GammaToLinearSpace(green);
        blue = GammaToLinearSpace(blue);
    }
    placement.drawn = true;
    placement.rect = Rectf(x, y, width, height);
    placement.color = ColorRGBAf(red, green, blue, opacity);
    return placement;
}

void DrawSplashLogo(const Rectf& target, Texture* texture, const Rectf& uv, bool zoom, bool topAlign, float red, float green, float blue,
                    float aspect, float scale, double time, double startTime, double endTime)
{
    // A step without a usable logo has a null texture and shows just the background.
    if (texture == nullptr)
        return;
    const SplashLogoPlacement placement = PlaceSplashLogo(target, zoom, topAlign, red, green, blue, aspect, scale, time, startTime, endTime,
                                                          GetSplashScreenSequence().m_LogoZoom, IsLinear());
    if (placement.drawn)
        DrawSplashQuad(placement.rect, texture, placement.color, uv);
}

// Halfway between the screen and a centred square of its shorter side: 1920 x 1080 gives x 210, y
// 0, width 1500, height 1080.
Rectf GetSplashLogoArea(float width, float height)
{
    const float m = std::min(width, height);
    return Rectf((width - m) * 0.25f, (height - m) * 0.25f, (m + width) * 0.5f, (m + height) * 0.5f);
}

float GetSplashFadeOutFactor(double elapsed)
{
    // Smoothstep from 1 down to 0 over half a second: 0.25 s gives v = 0.5 and a factor of 0.5.
    // Later times are held at 0.
    const float v = std::clamp(float(2.0 * std::min(elapsed, 0.5)), 0.0f, 1.0f);
    return 1.0f - (3.0f * v * v - 2.0f * v * v * v);
}

// Share of the background's UVs to show: 1 at the start, 1 / (z * total + 1) at the total time.
// Zoom 0.6 over 5 s ends at 1 / 1.15, about 0.87. It goes on falling after that, so the image does
// not stop moving when the fade-out begins.
float GetSplashBackgroundZoomFactor(float zoom, float total, double elapsed)
{
    const float z = zoom * 0.05f;
    return float((z * (double(total) - elapsed) + 1.0) / (double(z) * total + 1.0));
}

void RenderSplashScreenFrame()
{
    if (IsSplashScreenFinished())
    {
        UnloadSplashScreen();
        return;
    }
    // Clearing stops with the fade-out, since the background then turns transparent over what the
    // target already holds.
    DrawSplashScreen(GetSplashScreenSequence().m_State < kSplashFadingOut);
}

void DrawSplashScreen(bool clear)
{
    // Comes before the device checks, so the splash moves on and can finish even when nothing can
    // be drawn.
    UpdateSplashScreen();
    if (!IsGfxDeviceValid())
        return;
    GfxDevice& device = GetGfxDevice();
    if (!device.IsValidState())
    {
        device.HandleInvalidState();
        return;
    }
    // Inside a frame that is already open the splash just adds its quads; it ends no frame but one
    // it began itself.
    const bool frameOpen = device.IsInsideFrame();
    if (!frameOpen)
        device.BeginFrame();
    const float width = float(PlatformScreenWidth()), height = float(PlatformScreenHeight());
    device.SetViewport(RectInt{ 0, 0, PlatformScreenWidth(), PlatformScreenHeight() });
    if (clear)
    {
        // The clear takes the configured colour without the overlay; the background quad drawn
        // next covers it.
        ColorRGBAf background = ColorRGBAf(0, 0, 0, 1);
        if (const PlayerSettings* player = GetPlayerSettingsPtr())
            background = player->GetSplashScreenSettings().m_SplashScreenBackgroundColor;
        ClearActiveRenderTarget(kClearAll, ToDevice(background), 1.0f, 0, nullptr);
    }
    {
        // The block ends the life of this object before EndFrame is reached.
        ScopedDeviceMatrices matrices(device);
        LoadPixelMatrix(Rectf(0, 0, width, height), device, true);
        const SplashScreenSequence& s = GetSplashScreenSequence();
        // The update above may have finished the splash since the caller looked, and then nothing
        // is drawn.
        if (s.m_State != kSplashFinished)
        {
            // One time for background and logos, so that they belong to the same moment. The logos
            // come second to lie on top.
            const double now = GetSplashScreenTime();
            DrawBackground(s, width, height, now);
            if (s.m_State == kSplashShowingLogos)
                DrawLogos(s, width, height, now);
        }
    }
    if (!frameOpen)
        device.EndFrame();
}
