#pragma once
// The data builder's animation clips: an AnimationClip made from a description through the
// clip's own curve and event operations, so what the file holds is what the clip's transfer
// writes. Curves are found by transform path (and, for float and object-reference curves, by
// attribute and component class). The caller adds the clip to its file and destroys it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class AnimationClip;

struct AnimationClipKeyDef
{
    float time = 0.0f;
    std::array<float, 4> value{};    // x, y, z (and w for rotations); a float curve uses x
    std::array<float, 4> inSlope{};
    std::array<float, 4> outSlope{};
};

struct AnimationClipCurveDef
{
    enum Kind
    {
        kPosition,
        kRotation,        // quaternion keys
        kEuler,           // degrees
        kScale,
        kFloat,
        kObjectReference,
    };
    Kind kind = kPosition;
    std::string path;
    std::string attribute;          // float and object-reference curves
    int32_t classID = -1;           // float and object-reference curves: a registered class
    int32_t scriptInstanceID = 0;   // the script class of a script's property
    std::vector<AnimationClipKeyDef> keys;
    std::vector<std::pair<float, int32_t>> references; // object-reference curves: time, instance ID
};

struct AnimationClipEventDef
{
    float time = 0.0f;
    std::string functionName;
    std::string data;
    int32_t objectInstanceID = 0;
    float floatParameter = 0.0f;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;
};

struct AnimationClipDef
{
    std::string name;
    float sampleRate = 60.0f;
    int32_t wrapMode = 0;
    bool legacy = false;
    bool compressed = false;          // rotations stored compressed
    bool highQualityCurve = true;
    // An animator clip loops its time; it plays from its first key to its last.
    bool loopTime = false;
    std::vector<AnimationClipCurveDef> curves;
    std::vector<AnimationClipEventDef> events;
};

// Null with *error naming the clip when the description is refused: a sample rate that is not a
// finite number above 0, key or event times that are not finite, keys not in ascending time, an
// attribute missing on a float or object-reference curve, a class ID no registered class has.
AnimationClip* AddAnimationClip(const AnimationClipDef& def, std::string* error);
