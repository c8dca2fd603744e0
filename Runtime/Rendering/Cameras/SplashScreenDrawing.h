#pragma once
// One splash frame from the splash state (SplashScreen.h): the clear, the background colour or
// image with its zoom and fade-out, the logos fitted, faded and zoomed into the logo area, and
// the engine logo under custom logos. Quads go through the device's immediate mode with pass 0
// of the splash material. Rectangles are (x, y, width, height) in pixels of the main screen, y
// up. Main thread.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

class Sprite;
class Texture;

// The sprite's texture rectangle over its texture's data size; empty without a texture.
Rectf GetSpriteUVRect(const Sprite& sprite);

// One textured quad over rect, the texture's uv rectangle on it, tinted by color.
void DrawSplashQuad(const Rectf& rect, Texture* texture, const ColorRGBAf& color, const Rectf& uv);

// Where and how a logo shows at time: faded in over its first 0.8 s and out over its last,
// zoomed in towards its end by zoomSpeed (with zoom), fitted to aspect (width / height) inside
// scale times the target, centred, or with topAlign centred in a box of the zoomed height at
// the target's origin; the colour converted to linear in linear colour space.
struct SplashLogoPlacement
{
    bool drawn = false;
    Rectf rect = Rectf(0, 0, 0, 0);
    ColorRGBAf color = ColorRGBAf(0, 0, 0, 0);
};
SplashLogoPlacement PlaceSplashLogo(const Rectf& target, bool zoom, bool topAlign, float red, float green, float blue, float aspect, float scale,
                                    double time, double startTime, double endTime, float zoomSpeed, bool linear);
// PlaceSplashLogo with the sequence's zoom speed and the active colour space, then the quad.
void DrawSplashLogo(const Rectf& target, Texture* texture, const Rectf& uv, bool zoom, bool topAlign, float red, float green, float blue,
                    float aspect, float scale, double time, double startTime, double endTime);

// The square-ish area logos are drawn in on a screen of width x height.
Rectf GetSplashLogoArea(float width, float height);
// The background's opacity factor elapsed seconds into the fade-out: 1 - smoothstep over 0.5 s.
float GetSplashFadeOutFactor(double elapsed);
// The background image's uv scale elapsed seconds into a sequence of total seconds, zoom speed
// zoom: 1 at the start, 1 / (zoom * 0.05 * total + 1) at its end.
float GetSplashBackgroundZoomFactor(float zoom, float total, double elapsed);

// The frame's splash: unloaded and nothing drawn once it finished; else DrawSplashScreen,
// clearing while logos show.
void RenderSplashScreenFrame();
// Updates the sequence and draws it into the active target (a device frame opened and ended
// around it when none is open); a device in an invalid state is asked to recover instead.
void DrawSplashScreen(bool clear);
