#pragma once
// The animator's internal-call rows checked through the script classes, written once for any
// binding behind them: the engine script tests run them over their test bindings, and the
// animator's own tests can run them unchanged over the engine's by giving a Subject of theirs.
#include "Scripts/Engine/Animation/Animator.h"

namespace AnimatorApiRows
{
// The names of the subject's parameters and their values.
inline constexpr char kFloatName[] = "Speed";
inline constexpr float kFloatValue = 1.5f;
inline constexpr char kBoolName[] = "Grounded";
inline constexpr char kIntName[] = "Lives";
inline constexpr int32_t kIntValue = 3;

class Subject
{
public:
    virtual ~Subject() = default;
    // An animator whose controller has the float, the bool (true) and the int above, and no
    // other parameter.
    virtual TrelmEngine::Animator* Live() = 0;
    // The wrapper of an animator destroyed since.
    virtual TrelmEngine::Animator* Destroyed() = 0;
    // How many engine operations ran so far, on any animator.
    virtual int32_t EngineWork() = 0;
    // The state hash the last Play handed the engine.
    virtual int32_t PlayedStateHash() = 0;
};

// Each row with gtest expectations.
void CheckAnimatorRows(Subject& subject);
} // namespace AnimatorApiRows
