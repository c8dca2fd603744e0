#pragma once
// The fixture of tests on clips built from animator curves: each curve sampled from
// value(curve, t) at 60 keys per second over [0, 1], the clip's muscle constant built with the
// given settings; the clips go with the fixture.
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationClipCurves.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "Runtime/BaseClasses/ObjectFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

class CurveClipFixture : public ::testing::Test
{
protected:
    ~CurveClipFixture() override
    {
        for (int32_t id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                Object::DestroyObject(object);
    }

    const orvane::ClipMuscleConstant& Build(std::vector<const char*> attributes, std::function<float(int, float)> value, ClipMuscleSettings settings = {})
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        m_Made.push_back(clip->GetInstanceID());
        for (size_t a = 0; a < attributes.size(); ++a)
        {
            AnimationCurve curve;
            for (int i = 0; i <= 60; ++i)
            {
                const float t = i / 60.0f;
                Keyframe key(t, value(int(a), t));
                key.inSlope = key.outSlope = (value(int(a), t + 1e-3f) - value(int(a), t - 1e-3f)) / 2e-3f;
                curve.AddKey(key);
            }
            clip->AddFloatCurve(curve, "", TypeOfClassID(GenericAnimationBindingCache::kAnimatorClassID), attributes[a], 0);
        }
        clip->SetMuscleSettings(settings);
        clip->EnsureMuscleClip();
        return *clip->GetMuscleClip();
    }

    std::vector<int32_t> m_Made;
};
