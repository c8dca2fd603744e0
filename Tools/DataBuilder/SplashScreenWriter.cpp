/*
 * Writes the splash part of a player's settings and the assets behind it, and computes the pixels
 * a run of that splash should show. A logo drawn in code becomes a texture, then a sprite, which
 * goes into a file of its own before the settings and the main folder are pointed at it. The probe
 * text is worked out from the same constants and the same texel generator, so a changed logo or
 * duration moves the expected pixels along with it. Frame numbers count from 1, hence the added 1
 * wherever a time becomes a frame.
 */
#include "Tools/DataBuilder/SplashScreenWriter.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Rendering/Cameras/SplashScreen.h"
#include "Runtime/Rendering/Cameras/SplashScreenDrawing.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/EngineSplashLogo.h"
#include "Tools/DataBuilder/SpriteWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"

#include <cmath>
#include <string>

#define TRELM_LOG_SOURCE "Tools/DataBuilder/SplashScreenWriter"

namespace SplashScreenWriterDetail
{
    // Inside a capsule (a rectangle with round ends) of half-size (hx, hy) around the origin.
    bool InCapsule(float x, float y, float hx, float hy)
    {
        // The ends are circles of radius hy, so hx must be at least hy. What counts is the
        // distance to the middle segment: for half-size (62, 30) it reaches 32 to either side, the
        // point (60, 0) gives cx = 28 and 784 <= 900, inside, while (60, 20) gives 1184, outside.
        const float r = hy;
        const float cx = std::fmax(std::fabs(x) - (hx - r), 0.0f);
        return cx * cx + y * y <= r * r;
    }

    // In seconds; it follows the logo's duration in SplashFrameCount.
    constexpr float kFadeOutTime = 0.5f;

    // Clamps before scaling, so a colour outside 0..1 cannot wrap around in the byte; rounds to
    // the nearest, 0.5 giving 128.
    uint8_t ToByte(float value) { return uint8_t(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.0f)); }

    // A probe at (u, v) of rect (0..1 across it), of the texel there of a width x height image.
    struct Probes
    {
        std::string text;
        void Add(int frame, float x, float y, const uint8_t rgba[4], const char* what)
        {
            // Positions are cut down to whole pixels. The alpha expected is a fixed 255, whatever
            // rgba[3] holds, and the tolerance a fixed 2.
            text += "probe " + std::to_string(frame) + " " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " + std::to_string(rgba[0]) + " " +
                    std::to_string(rgba[1]) + " " + std::to_string(rgba[2]) + " 255 2 " + what + "\n";
        }
        void AddTexel(int frame, const Rectf& rect, float u, float v, const std::vector<uint8_t>& image, int width, const char* what)
        {
            // The image's height follows from its byte count. u and v have to stay below 1, since
            // u = 1 would index the first texel of the next row. For the 128 x 64 logo, (0.06,
            // 0.5) is texel (7, 32).
            const int tx = int(u * float(width)), ty = int(v * float(image.size() / 4 / size_t(width)));
            Add(frame, rect.x + u * rect.width, rect.y + v * rect.height, &image[(size_t(ty) * size_t(width) + size_t(tx)) * 4], what);
        }
    };
}

std::vector<uint8_t> SplashLogoPixels()
{
    using namespace SplashScreenWriterDetail;
    return RGBA32Pixels(kSplashLogoWidth, kSplashLogoHeight, [](int px, int py) {
        // Measured from the texel's centre, which keeps the shape symmetric about the middle of an
        // even-sized image.
        const float x = float(px) + 0.5f - kSplashLogoWidth * 0.5f, y = float(py) + 0.5f - kSplashLogoHeight * 0.5f;
        // The inner capsule is tested first: it lies within the badge, whose test would otherwise
        // claim its texels.
        if (InCapsule(x, y, 36.0f, 14.0f))
            return ColorRGBA32(250, 240, 220, 255);
        if (InCapsule(x, y, 62.0f, 30.0f))
            return ColorRGBA32(40, 90, 160, 255);
        // The badge ends 2 texels short of the image's edges, so a transparent border surrounds
        // it.
        return ColorRGBA32(0, 0, 0, 0);
    });
}

int SplashFrameCount(int ticksPerSecond)
{
    // At 60 ticks per second: (0.5 + 2) * 60 = 150 frames.
    return int(std::lround((SplashScreenWriterDetail::kFadeOutTime + kSplashLogoDuration) * float(ticksPerSecond)));
}

int SplashSceneFrame(int ticksPerSecond)
{
    // Every logo shows for at least 2 s.
    const double logos = std::fmax(double(kSplashLogoDuration), 2.0);
    // Rounded up, so that the scene never comes before the logos' time is over; at 60 ticks per
    // second this is frame 121, drawn at exactly 2 s.
    return int(std::ceil(logos * double(ticksPerSecond))) + 1;
}

std::string SplashProbeText(int width, int height, int ticksPerSecond)
{
    using namespace SplashScreenWriterDetail;
    // Frame k is drawn (k - 1) / ticksPerSecond seconds after the splash began; mid-logo:
    const int middle = int(std::lround(kSplashLogoDuration * 0.5f * float(ticksPerSecond))) + 1;
    // At 60 ticks per second middle is frame 61 and time 1 s. The placement needs the time at
    // which the frame is really drawn, so it is taken back from the rounded frame number.
    // ticksPerSecond must not be 0.
    const double time = double(middle - 1) / ticksPerSecond;
    const ColorRGBAf background = SplashOverlayColor(kSplashBackgroundColor, true, 1.0f);
    const uint8_t backgroundBytes[4] = { ToByte(background.r), ToByte(background.g), ToByte(background.b), 255 };
    Probes probes;
    // Two pixels in from opposite corners, away from the logos.
    probes.Add(middle, 2, 2, backgroundBytes, "splash background, lower left");
    probes.Add(middle, float(width - 3), float(height - 3), backgroundBytes, "splash background, upper right");
    // The logo: its whole step, in the upper half of the logo area over the engine logo.
    const float w = float(width), h = float(height), m = std::fmin(w, h);
    const Rectf area = GetSplashLogoArea(w, h);
    const float aspect = float(kSplashLogoWidth) / float(kSplashLogoHeight);
    // Gets the same time as the probed frame, so that the rectangle is the one on screen at that
    // moment.
    const SplashLogoPlacement logo = PlaceSplashLogo(Rectf(area.x, h * 0.5f, area.width, h * 0.5f), true, true, 1, 1, 1, aspect, 0.8f, time, 0.0,
                                                     kSplashLogoDuration, 0.2f, false);
    const std::vector<uint8_t> logoPixels = SplashLogoPixels();
    // Texel (64, 32), in the inner capsule.
    probes.AddTexel(middle, logo.rect, 0.5f, 0.5f, logoPixels, kSplashLogoWidth, "splash logo, capsule");
    // Texel (7, 32) lies 56.5 left of the centre: past the inner capsule's 36, within the badge's
    // 62.
    probes.AddTexel(middle, logo.rect, 0.06f, 0.5f, logoPixels, kSplashLogoWidth, "splash logo, badge");
    // The engine logo below, over the whole sequence (one logo: as long as it).
    const Rectf below(area.x, area.y + 0.15f * area.height + 0.125f * area.height - 0.105f * m, area.width, m * 0.21f);
    // The rectangle below is centred at 0.275 of the area's height: it starts 0.105 * m under that
    // line and is 0.21 * m high.
    const SplashLogoPlacement engine = PlaceSplashLogo(below, false, false, 1, 1, 1, 1.0f, 1.0f, time, 0.0, kSplashLogoDuration, 0.2f, false);
    const std::vector<uint8_t> enginePixels = EngineSplashLogoPixels();
    probes.AddTexel(middle, engine.rect, 0.5f, 0.75f, enginePixels, kEngineSplashLogoSize, "engine logo, top face");
    probes.AddTexel(middle, engine.rect, 0.25f, 0.35f, enginePixels, kEngineSplashLogoSize, "engine logo, left face");
    probes.AddTexel(middle, engine.rect, 0.75f, 0.35f, enginePixels, kEngineSplashLogoSize, "engine logo, right face");
    // The fade's first frame: the background alone, still opaque.
    const int fadeStart = int(std::lround(kSplashLogoDuration * float(ticksPerSecond))) + 1;
    // Looks at the logo's centre, where a logo still drawn would show its capsule colour instead
    // of the background.
    probes.Add(fadeStart, logo.rect.x + logo.rect.width * 0.5f, logo.rect.y + logo.rect.height * 0.5f, backgroundBytes, "splash fade, no logo");
    return probes.text;
}

bool WriteSplashScreen(bool on, const char* dataFolder, PlayerSettings& player, DataFolderWriter& folder, std::vector<Object*>& made)
{
    SplashScreenSettings& splash = player.GetSplashScreenSettings();
    // Set before the early return, so switching off leaves the logo list and the background as
    // they were.
    splash.m_ShowTrelmSplashScreen = on;
    if (!on)
        return true;
    Texture2DDef def;
    def.name = "SplashLogo";
    def.width = kSplashLogoWidth;
    def.height = kSplashLogoHeight;
    def.wrapMode = 1;
    Texture2D* texture = Texture2DWriter::NewInlineTexture(def, SplashLogoPixels());
    if (texture == nullptr)
        return false;
    SpriteDef spriteDef;
    spriteDef.name = "SplashLogo";
    spriteDef.rect = Rectf(0, 0, float(kSplashLogoWidth), float(kSplashLogoHeight));
    std::string error;
    Sprite* sprite = AddSprite(spriteDef, texture, &error);
    // A refused sprite does not return at once, because the texture already exists and still has
    // to reach made.
    bool written = sprite != nullptr;
    if (!written)
        TRELM_ERROR("%s", error.c_str());
    if (written)
    {
        // A second writer on the same folder, for the splash file alone; the caller's folder
        // learns just where the two objects lie.
        DataFolderWriter assets(dataFolder);
        const int64_t textureID = assets.Add(*texture, kSplashAssetsFileName);
        const int64_t spriteID = assets.Add(*sprite, kSplashAssetsFileName);
        // The order matters: an ID of 0 counts as refused, and the folder is told of the objects
        // only once their file has been written.
        written = textureID != 0 && spriteID != 0 && assets.Write() && folder.PlaceOutside(*texture, kSplashAssetsFileName, textureID) &&
                  folder.PlaceOutside(*sprite, kSplashAssetsFileName, spriteID);
    }
    if (written)
    {
        SplashScreenLogo logo;
        logo.logo = PPtr<Sprite>(sprite);
        logo.duration = kSplashLogoDuration;
        // Replaces whatever logos the settings held, so the splash has exactly this one.
        splash.m_SplashScreenLogos.clear();
        splash.m_SplashScreenLogos.push_back(logo);
        splash.m_SplashScreenBackgroundColor = kSplashBackgroundColor;
    }
    // Handed over on failure too, so the caller has the objects to destroy whatever the result.
    made.push_back(texture);
    if (sprite != nullptr)
        made.push_back(sprite);
    return written;
}
