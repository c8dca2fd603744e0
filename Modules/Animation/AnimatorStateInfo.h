#pragma once
// The records an animator hands to the events it fires and to its state queries, in the layout
// scripts read them: AnimatorStateInfo (a state), AnimatorClipInfo (the firing clip and its
// weight) and AnimatorTransitionInfo (the running transition).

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

struct AnimatorTransitionInfo
{
    int32_t fullPathHash = 0; // the transition's identifiers
    int32_t userNameHash = 0;
    int32_t nameHash = 0;
    uint8_t hasFixedDuration = 0;
    float duration = 0;       // seconds or normalized, by hasFixedDuration
    float normalizedTime = 0; // progress
    uint8_t anyState = 0;
    int32_t transitionType = 0; // 1 fired, | 2 after an entry selector, | 4 after an exit selector
};
static_assert(sizeof(AnimatorTransitionInfo) == 32, "three identifiers, four fields and a type");
