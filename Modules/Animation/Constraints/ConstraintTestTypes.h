#pragma once
// The constraint tests' classes: each kind of constraint with its five operations answered from
// plain fields the tests set, and a hook run inside GetWeight (which every build calls) for the
// tests that destroy from inside a call out.

#include "Modules/Animation/Constraints/ConstraintComponent.h"
#include "Runtime/Transform/Transform.h"

#include <functional>

struct ConstraintTestSlots
{
    float weight = 1.0f;
    bool evaluated = true;
    bool usesSettings = true;
    int32_t mode = 0;
    dynamic_array<ConstraintSource> sources;
    std::function<void()> onGetWeight;
};

template<class Kind>
class TestConstraint final : public Kind
{
    TRELM_DECLARE_OBJECT_CLASS(TestConstraint, Kind)
public:
    explicit TestConstraint(MemLabelId label) : Kind(label) {}

    float GetWeight() const override
    {
        if (slots.onGetWeight)
            slots.onGetWeight();
        return slots.weight;
    }
    bool IsEvaluated() const override { return slots.evaluated; }
    bool UsesSettings() const override { return slots.usesSettings; }
    const dynamic_array<ConstraintSource>& GetSources() const override { return slots.sources; }
    int32_t GetEvaluationMode() const override { return slots.mode; }

    // Appends a source entry for transform (null: a reference that does not resolve).
    void AddSource(const Transform* transform, float weight) { slots.sources.push_back(ConstraintSource{ PPtr<Transform>(transform), weight }); }

    ConstraintTestSlots slots;

protected:
    ~TestConstraint() override {}
};

// Instantiated with their type records in ConstraintTestTypes.cpp.
extern template class TestConstraint<PositionConstraint>;
extern template class TestConstraint<RotationConstraint>;
extern template class TestConstraint<ScaleConstraint>;
extern template class TestConstraint<ParentConstraint>;
extern template class TestConstraint<AimConstraint>;
extern template class TestConstraint<LookAtConstraint>;

typedef TestConstraint<PositionConstraint> TestPositionConstraint;
typedef TestConstraint<RotationConstraint> TestRotationConstraint;
typedef TestConstraint<ScaleConstraint> TestScaleConstraint;
typedef TestConstraint<ParentConstraint> TestParentConstraint;
typedef TestConstraint<AimConstraint> TestAimConstraint;
typedef TestConstraint<LookAtConstraint> TestLookAtConstraint;

// The shipped constraint classes and the test ones, before the type numbering.
void RegisterConstraintTestTypes();
