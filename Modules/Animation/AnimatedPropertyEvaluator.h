#pragma once
// The base of an evaluator that writes a clip's sampled values into script fields of a playable's
// target. IAnimation destroys one through this destructor; none is made yet (nothing asks for
// one, so CreateAnimatedPropertyEvaluator answers null).

class AnimatedPropertyEvaluator
{
public:
    virtual ~AnimatedPropertyEvaluator() = default;
};
