#pragma once
// The records an animator hands to the events it fires, in the layout scripts read them:
// AnimatorStateInfo (the firing state) and AnimatorClipInfo (the firing clip and its weight).

#include <cstdint>

struct AnimatorStateInfo
{
    int32_t name;     // the state's three identifiers, in stored order
    int32_t path;
    int32_t fullPath;
    float normalizedTime;
    float length;
    float speed;
    float speedMultiplier;
    int32_t tag;
    uint8_t loop;
};
static_assert(sizeof(AnimatorStateInfo) == 36, "eight 32-bit fields and the loop byte");

struct AnimatorClipInfo
{
    int32_t clipInstanceID; // 0 when the clip no longer resolves
    float weight;
};
