/*
 * Converts a corner drag into a new object position plus either a new mesh scale, which ByScale
 * sets itself, or a new area, which ByArea returns. Both work out a growth factor per axis, then
 * shift the origin to make up for the lower-left corner moving as the shape grows around its pin.
 */
#include "Scripts/Kits/Pennaro/sprites/SpriteResize.h"

#include "Platform/Tarnix/Array.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/pnroPin.h"
#include "Scripts/Kits/Pennaro/sprites/pnroBaseSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"

#include <cmath>

namespace Pennaro
{
namespace SpriteResize
{
namespace
{
void MoveTo(pnroBaseSprite& sprite, TE::Vector3 local)
{
    // The z of the drag is dropped, so the object stays in its own local plane.
    TE::Transform* transform = sprite.GetTransform();
    transform->SetPosition(transform->TransformPoint(local.x, local.y, 0.0f));
}

float ShareOf(int32_t place)
{
    return place == 1 ? 0.5f : place == 2 ? 1.0f : 0.0f;
}
} // namespace

TE::Vector2 PinFraction(int32_t pin)
{
    if (PinColumn(pin) < 0)
        return {0.0f, 0.0f};
    return {ShareOf(PinColumn(pin)), ShareOf(PinRow(pin))};
}

void ByScale(pnroBaseSprite& sprite, pnroSpriteEntry& entry, TE::Vector3 deltaMin, TE::Vector3 deltaMax)
{
    if (entry.fullBounds == nullptr)
        RaiseNullReference();
    Tarnix::ArrayOf<TE::Vector3>& full = *entry.fullBounds;
    const TE::Vector3 scale = sprite.meshScale;
    // Sizes are measured with the absolute scale; the sign returns in the final multiplication, so
    // a flipped sprite stays flipped.
    const TE::Vector3 a{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    const TE::Vector3 c = full[0];
    const TE::Vector3 e = full[1];
    const TE::Vector3 centre = TE::Vector3::Scale(c, scale);
    const TE::Vector3 min = centre - TE::Vector3::Scale(e, a) * 0.5f;
    const TE::Vector3 n = TE::Vector3::Scale(e, a) + deltaMax - deltaMin;
    float kx = n.x / e.x;
    float ky = n.y / e.y;
    // Never under a tenth of a texel: the old width stays and the lower edge does not move.
    if (kx * e.x < 0.1f * entry.texelScale.x && kx < a.x)
    {
        kx = a.x;
        deltaMin.x = 0.0f;
    }
    if (ky * e.y < 0.1f * entry.texelScale.y && ky < a.y)
    {
        ky = a.y;
        deltaMin.y = 0.0f;
    }
    // An axis with zero scale stays at zero instead of dividing by it.
    kx = TE::Mathf::Approximately(a.x, 0.0f) ? 0.0f : kx / a.x;
    ky = TE::Mathf::Approximately(a.y, 0.0f) ? 0.0f : ky / a.y;
    // Width 100 centred at scale 1, right edge dragged by 20: kx is 1.2, min.x is -50 and the move
    // is -50 + 60 = 10. The left edge lands at 10 - 60 = -50, where it was.
    MoveTo(sprite, deltaMin + min - TE::Vector3{min.x * kx, min.y * ky, 0.0f});
    sprite.set_meshScale({kx * scale.x, ky * scale.y, scale.z});
}

TE::Vector2 ByArea(pnroBaseSprite& sprite, pnroSpriteEntry& entry, TE::Vector2 areaSize, int32_t pin, TE::Vector3 deltaMin, TE::Vector3 deltaMax)
{
    const TE::Vector3 scale = sprite.meshScale;
    const TE::Vector2 texel = entry.texelScale;
    const TE::Vector2 w{areaSize.x * texel.x, areaSize.y * texel.y};
    const TE::Vector3 s{w.x * scale.x, w.y * scale.y, 0.0f};
    const TE::Vector2 f = PinFraction(pin);
    // The lower-left corner relative to the origin.
    const TE::Vector3 o{-(f.x * s.x), -(f.y * s.y), 0.0f};
    const TE::Vector3 n = s + deltaMax - deltaMin;
    // The scale that would produce the new size; dividing by the present scale below leaves the
    // pure growth, since the mesh scale itself is not changed.
    float rx = n.x / w.x;
    float ry = n.y / w.y;
    if (std::fabs(w.x * rx) < 0.1f * texel.x && std::fabs(rx) < std::fabs(scale.x))
    {
        rx = scale.x;
        deltaMin.x = 0.0f;
    }
    if (std::fabs(w.y * ry) < 0.1f * texel.y && std::fabs(ry) < std::fabs(scale.y))
    {
        ry = scale.y;
        deltaMin.y = 0.0f;
    }
    const float kx = TE::Mathf::Approximately(scale.x, 0.0f) ? 0.0f : rx / scale.x;
    const float ky = TE::Mathf::Approximately(scale.y, 0.0f) ? 0.0f : ry / scale.y;
    MoveTo(sprite, deltaMin + o - TE::Vector3{o.x * kx, o.y * ky, 0.0f});
    // Area 100 at scale 2 with deltaMax.x 50 and texel scale 1: rx is 250 / 100 = 2.5, kx is 1.25
    // and the area becomes 125.
    return {kx * areaSize.x, ky * areaSize.y};
}
} // namespace SpriteResize
} // namespace Pennaro
