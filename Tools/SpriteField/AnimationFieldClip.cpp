/*
 * Builds the clip definition from the pose table as seven curves: position, rotation, scale and
 * four colour channels. Each curve reads the table through a small function from pose and channel
 * to a number, so key times and slopes are worked out in one place, Linear. Colour wraps Linear
 * for the renderer's curves. No state is kept between calls.
 */
#include "Tools/SpriteField/AnimationFieldClip.h"

#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"

#include <functional>

using namespace AnimationField;

// The last turn is 360, not 0: the same look as the first pose, yet the last segment still rises
// by 90 degrees instead of spinning back by 270.
const AnimationField::Pose AnimationField::kPoses[kKeys] = {
    {0, 0, 0, 1, 1, 1, 1, 1},
    {16, 0, 90, 2, 1, 0.5f, 0.25f, 1},
    {16, 16, 180, 1, 0.25f, 1, 0.5f, 1},
    {0, 16, 270, 2, 0.5f, 0.25f, 1, 1},
    {0, 0, 360, 1, 1, 1, 1, 1},
};

namespace
{
    using Key = AnimationClipKeyDef;
    using Curve = AnimationClipCurveDef;
    constexpr float kStep = kLength / (kKeys - 1);

    // A curve of up to four channels of each pose, straight between keys: each key's in slope is
    // the segment's before it, its out slope the one after (a cubic with both ends' slopes the
    // secant's is the line).
    Curve Linear(Curve::Kind kind, int channels, const std::function<float(const Pose&, int)>& channel)
    {
        Curve curve;
        curve.kind = kind;
        for (int k = 0; k < kKeys; ++k)
        {
            Key key;
            key.time = k * kStep;
            for (int c = 0; c < channels; ++c)
            {
                key.value[c] = channel(kPoses[k], c);
                // At the ends the neighbour is taken round the loop, skipping the repeated pose.
                // Key 0's in slope for the rotation is (360 - 270) / 0.5 = 180 a second, the same
                // as its out slope; measured from key 0 itself it would be -540.
                const int before = k > 0 ? k - 1 : kKeys - 2, after = k < kKeys - 1 ? k + 1 : 1;
                const int from = k > 0 ? k : kKeys - 1, to = k < kKeys - 1 ? k : 0;
                key.inSlope[c] = (channel(kPoses[from], c) - channel(kPoses[before], c)) / kStep;
                key.outSlope[c] = (channel(kPoses[after], c) - channel(kPoses[to], c)) / kStep;
            }
            curve.keys.push_back(key);
        }
        return curve;
    }

    // A one-channel curve bound to a sprite renderer property by attribute and class ID; the
    // member pointer picks the pose's field.
    Curve Colour(const char* attribute, float Pose::*field)
    {
        Curve curve = Linear(Curve::kFloat, 1, [field](const Pose& pose, int) { return pose.*field; });
        curve.attribute = attribute;
        curve.classID = SpriteRenderer::kClassID;
        return curve;
    }
}

AnimationClipDef AnimationFieldClipDef()
{
    AnimationClipDef def;
    def.name = "field";
    def.wrapMode = 2;
    def.legacy = true;
    def.curves.push_back(Linear(Curve::kPosition, 3, [](const Pose& pose, int c) { return c == 0 ? pose.x : c == 1 ? pose.y : 0.0f; }));
    def.curves.push_back(Linear(Curve::kEuler, 3, [](const Pose& pose, int c) { return c == 2 ? pose.degrees : 0.0f; }));
    def.curves.push_back(Linear(Curve::kScale, 3, [](const Pose& pose, int c) { return c == 2 ? 1.0f : pose.scale; }));
    def.curves.push_back(Colour("m_Color.r", &Pose::r));
    def.curves.push_back(Colour("m_Color.g", &Pose::g));
    def.curves.push_back(Colour("m_Color.b", &Pose::b));
    def.curves.push_back(Colour("m_Color.a", &Pose::a));
    return def;
}
