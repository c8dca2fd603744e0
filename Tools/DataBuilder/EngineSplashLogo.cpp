/*
 * Draws a shaded cube from a geometric test and stores it in a serialized file as a texture with a
 * full-size sprite. FaceAt classifies one point, EngineSplashLogoPixels blends sixteen such points
 * into each texel's grey and alpha, and AddEngineSplashLogo wraps the texels in temporary objects
 * and writes them under fixed identifiers. Those objects live just for the write, so the caller
 * gets nothing to release.
 */
#include "Tools/DataBuilder/EngineSplashLogo.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Color.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/SpriteWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"
#include "Tools/DataBuilder/WriteReferenceScope.h"
#include "Tools/DataBuilder/WriteRemapper.h"

#include <cmath>
#include <string>

#define TRELM_LOG_SOURCE "Tools/DataBuilder/EngineSplashLogo"

namespace EngineSplashLogoDetail
{
    constexpr int64_t kTextureLocalIdentifier = 10403;
    constexpr int64_t kSpriteLocalIdentifier = 10404;
    constexpr int kSamples = 4; // per axis, for smooth edges

    // The face of the corner-on cube at (x, y) in [-1, 1]^2 (y up): 0 outside, 1 top, 2 left, 3
    // right. The silhouette is a hexagon of radius 0.9; the faces meet at the centre.
    int FaceAt(float x, float y)
    {
        const float r = 0.9f, h = r * 0.8660254f; // corner radius, half the flat width
        const float ax = std::fabs(x);
        // The flat sides stand at x = +-0.779 and the slanted edges fall at 30 degrees from the
        // corner (0, 0.9), so the side corners lie at height 0.9 - 0.779 * 0.577 = 0.45.
        if (ax > h || std::fabs(y) > r - ax * 0.57735027f)
            return 0;
        // The top face is the rhombus above the two edges rising from the centre.
        if (y > ax * 0.57735027f)
            return 1;
        return x < 0.0f ? 2 : 3;
    }
}

std::vector<uint8_t> EngineSplashLogoPixels()
{
    using namespace EngineSplashLogoDetail;
    const uint8_t shades[4] = { 0, 255, 205, 150 };
    return RGBA32Pixels(kEngineSplashLogoSize, kEngineSplashLogoSize, [&](int px, int py) {
        int covered = 0, shade = 0;
        for (int sy = 0; sy < kSamples; ++sy)
            for (int sx = 0; sx < kSamples; ++sx)
            {
                // Samples sit at the centres of a 4 x 4 grid inside the texel: px 0 with sx 0
                // gives 0.125 / 128 * 2 - 1, about -0.998.
                const float x = (float(px) + (float(sx) + 0.5f) / kSamples) / kEngineSplashLogoSize * 2.0f - 1.0f;
                const float y = (float(py) + (float(sy) + 0.5f) / kSamples) / kEngineSplashLogoSize * 2.0f - 1.0f;
                const int face = FaceAt(x, y);
                if (face == 0)
                    continue;
                ++covered;
                shade += shades[face];
            }
        // Grey averages the covered samples alone, so an edge fades through alpha and does not
        // darken. Eight samples on the top face give (2040 + 4) / 8 = 255 with alpha (2040 + 8) /
        // 16 = 128.
        const uint8_t value = covered > 0 ? uint8_t((shade + covered / 2) / covered) : 0;
        return ColorRGBA32(value, value, value, uint8_t((covered * 255 + kSamples * kSamples / 2) / (kSamples * kSamples)));
    });
}

bool AddEngineSplashLogo(SerializedFileWriter& writer, const char* referencePath)
{
    using namespace EngineSplashLogoDetail;
    Texture2DDef def;
    def.name = "TrelmSplash-cube";
    def.width = def.height = kEngineSplashLogoSize;
    def.wrapMode = 1;
    Texture2D* texture = Texture2DWriter::NewInlineTexture(def, EngineSplashLogoPixels());
    if (texture == nullptr)
        return false;
    SpriteDef spriteDef;
    spriteDef.name = "TrelmSplash-cube";
    spriteDef.rect = Rectf(0, 0, float(kEngineSplashLogoSize), float(kEngineSplashLogoSize));
    std::string error;
    Sprite* sprite = AddSprite(spriteDef, texture, &error);
    if (sprite == nullptr)
        TRELM_ERROR("%s", error.c_str());
    // The sprite's reference to its texture is stored as the file refers to it.
    WriteRemapper places;
    bool added = sprite != nullptr && places.PlaceOutside(texture->GetInstanceID(), referencePath, kTextureLocalIdentifier) &&
                 places.PlaceOutside(sprite->GetInstanceID(), referencePath, kSpriteLocalIdentifier);
    if (added)
    {
        WriteReferenceScope scope(places, 0, writer);
        // An identifier is set right before the object that takes it, and the returned one is
        // compared so that an object stored elsewhere counts as a failure.
        added = writer.SetNextLocalIdentifier(kTextureLocalIdentifier) && writer.AddObject(*texture) == kTextureLocalIdentifier &&
                writer.SetNextLocalIdentifier(kSpriteLocalIdentifier) && writer.AddObject(*sprite) == kSpriteLocalIdentifier;
    }
    // Reached on success and failure alike; the sprite goes first because it refers to the
    // texture.
    if (sprite != nullptr)
        Object::DestroyObject(sprite);
    Object::DestroyObject(texture);
    return added;
}
