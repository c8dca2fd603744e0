// The six record builders. Settings apply when the component uses them and its evaluation mode
// is 0; rest values are read only in mode 0; offsets when settings apply or in mode 3; axis
// masks come from the component when settings apply, else all three axes.

#include "Modules/Animation/Constraints/ConstraintComponent.h"
#include "Modules/Animation/Constraints/ConstraintJobRecord.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>

namespace
{
struct Settings
{
    bool apply;   // settings: axes and offsets from the component
    bool rest;    // rest values from the component
    bool offsets; // offsets from the component
};

// A null hierarchy in the result is the one mark for "no transform". BeginRecord skips such
// sources, the solver leaves such a target alone, and a missing world-up object is recognised the
// same way. The index 0 beside it means nothing by itself, since slot 0 is also a valid root.
TransformAccess AccessOf(Transform* transform)
{
    if (transform == nullptr || transform->GetHierarchy() == nullptr)
        return TransformAccess{ nullptr, 0 };
    return transform->GetTransformAccess();
}

orvane::float4 Direction(const Vector3f& v)
{
    return orvane::float4{ v.x, v.y, v.z, 0.0f };
}

// The common steps: defaults, weight, target and the live sources. offsets (the parent kind's)
// hold one translation and one rotation offset per listed source; the other kinds give null and
// keep zero offsets.
Settings BeginRecord(ConstraintJobRecord& record, ConstraintComponent& constraint, ConstraintJobKind kind,
                     const dynamic_array<Vector3f>* translationOffsets = nullptr, const dynamic_array<Vector3f>* rotationOffsets = nullptr)
{
    // Callers may hand in a record that an earlier build filled, even one of another kind, so
    // every field gets its default here before the builder overrides what its kind drives. A new
    // field needs its default here too, or it would keep the previous constraint's value.
    record.kind = kind;
    record.restTranslation = record.restRotation = Vector3f::zero;
    record.translationOffset = record.rotationOffset = Vector3f::zero;
    // Scale defaults to one because the solver multiplies by a power of the offset, and one raised
    // to any power changes nothing. Zero is the neutral value only for the translation and the
    // angles.
    record.restScale = record.scaleOffset = Vector3f::one;
    // A mask of 0 marks a channel that this kind does not drive; each builder then sets its own
    // masks.
    record.translationAxes = record.rotationAxes = record.scaleAxes = 0;
    record.aimVector = record.upVector = record.worldUpVector = orvane::float4{};
    record.worldUpObject = TransformAccess{ nullptr, 0 };
    record.worldUpType = 0;

    const int32_t mode = constraint.GetEvaluationMode();
    const bool apply = constraint.UsesSettings() && mode == 0;
    // fmax and fmin drop a NaN operand, so a NaN weight clamps to 0.
    record.weight = mode == 2 ? 1.0f : std::fmin(std::fmax(constraint.GetWeight(), 0.0f), 1.0f);

    // The driven transform is the one on the constraint's own game object. Without a game object
    // or a Transform the target gets a null hierarchy, and solving the record then writes no
    // result.
    GameObject* gameObject = constraint.GetGameObjectPtr();
    record.target = AccessOf(gameObject != nullptr ? static_cast<Transform*>(gameObject->FindComponentByTypeIndex(Transform::GetTypeStatic())) : nullptr);

    // These four arrays run in parallel: entry i of each belongs to the same live source. They are
    // emptied together and pushed to together, so a source skipped below drops out of all of them.
    record.sources.clear();
    record.sourceWeights.clear();
    record.sourceTranslationOffsets.clear();
    record.sourceRotationOffsets.clear();
    const dynamic_array<ConstraintSource>& sources = constraint.GetSources();
    for (size_t i = 0; i < sources.size(); ++i)
    {
        const TransformAccess access = AccessOf(sources[i].sourceTransform.Get());
        if (access.hierarchy == nullptr)
            continue;
        record.sources.push_back(access);
        // A NaN weight would carry NaN into the target's values: it counts as 0.
        record.sourceWeights.push_back(std::isnan(sources[i].weight) ? 0.0f : sources[i].weight);
        // An entry beyond a shorter offset list keeps zero.
        const bool hasTranslation = translationOffsets != nullptr && i < translationOffsets->size();
        const bool hasRotation = rotationOffsets != nullptr && i < rotationOffsets->size();
        record.sourceTranslationOffsets.push_back(hasTranslation ? (*translationOffsets)[i] : Vector3f::zero);
        record.sourceRotationOffsets.push_back(hasRotation ? (*rotationOffsets)[i] : Vector3f::zero);
    }
    // Mode 0 with settings gives true, true, true; mode 0 without them gives only rest; mode 3
    // gives only offsets; modes 1 and 2 give none, so the defaults from BeginRecord stand and all
    // axes are driven.
    return Settings{ apply, mode == 0, apply || mode == 3 };
}

uint32_t Axes(const Settings& settings, uint32_t componentAxes)
{
    return settings.apply ? componentAxes : uint32_t(kConstraintAxesAll);
}
} // namespace

// The cast is unchecked, as in the other five builders: the component must really be of the
// matching class. BeginRecord has to run before any field is set, because it resets them all. The
// returned reference is the record passed in, which lets a caller build and copy in one
// expression.
ConstraintJobRecord& BuildPositionConstraintRecord(ConstraintJobRecord& record, ConstraintComponent& constraint)
{
    const PositionConstraint& position = static_cast<PositionConstraint&>(constraint);
    const Settings settings = BeginRecord(record, constraint, kConstraintPosition);
    if (settings.rest)
        record.restTranslation = position.m_TranslationAtRest;
    if (settings.offsets)
        record.translationOffset = position.m_TranslationOffset;
    record.translationAxes = Axes(settings, position.GetTranslationAxes());
    return record;
}

ConstraintJobRecord& BuildRotationConstraintRecord(ConstraintJobRecord& record, ConstraintComponent& constraint)
{
    const RotationConstraint& rotation = static_cast<RotationConstraint&>(constraint);
    const Settings settings = BeginRecord(record, constraint, kConstraintRotation);
    if (settings.rest)
        record.restRotation = rotation.m_RotationAtRest;
    if (settings.offsets)
        record.rotationOffset = rotation.m_RotationOffset;
    record.rotationAxes = Axes(settings, rotation.GetRotationAxes());
    return record;
}

ConstraintJobRecord& BuildScaleConstraintRecord(ConstraintJobRecord& record, ConstraintComponent& constraint)
{
    const ScaleConstraint& scale = static_cast<ScaleConstraint&>(constraint);
    const Settings settings = BeginRecord(record, constraint, kConstraintScale);
    if (settings.rest)
        record.restScale = scale.m_ScaleAtRest;
    if (settings.offsets)
        record.scaleOffset = scale.m_ScaleOffset;
    record.scaleAxes = Axes(settings, scale.GetScaleAxes());
    return record;
}

ConstraintJobRecord& BuildParentConstraintRecord(ConstraintJobRecord& record, ConstraintComponent& constraint)
{
    const ParentConstraint& parent = static_cast<ParentConstraint&>(constraint);
    // The per-source offset lists are handed over in every mode, whatever the settings say.
    // settings.offsets has no use here, and the single translation and rotation offsets stay zero.
    const Settings settings = BeginRecord(record, constraint, kConstraintParent, &parent.m_TranslationOffsets, &parent.m_RotationOffsets);
    if (settings.rest)
    {
        record.restTranslation = parent.m_TranslationAtRest;
        record.restRotation = parent.m_RotationAtRest;
    }
    record.scaleOffset = Vector3f::zero;
    record.translationAxes = Axes(settings, parent.GetTranslationAxes());
    record.rotationAxes = Axes(settings, parent.GetRotationAxes());
    return record;
}

ConstraintJobRecord& BuildAimConstraintRecord(ConstraintJobRecord& record, ConstraintComponent& constraint)
{
    const AimConstraint& aim = static_cast<AimConstraint&>(constraint);
    const Settings settings = BeginRecord(record, constraint, kConstraintAim);
    if (settings.rest)
        record.restRotation = aim.m_RotationAtRest;
    if (settings.offsets)
        record.rotationOffset = aim.m_RotationOffset;
    record.rotationAxes = Axes(settings, aim.GetRotationAxes());
    // The three directions, the up type and the up object are copied in every mode; only the rest
    // rotation, the offset and the axis mask depend on the settings. The vectors need not be unit
    // length, since the solver normalises them.
    record.aimVector = Direction(aim.m_AimVector);
    record.upVector = Direction(aim.m_UpVector);
    record.worldUpVector = Direction(aim.m_WorldUpVector);
    record.worldUpType = aim.m_WorldUpType;
    record.worldUpObject = AccessOf(aim.m_WorldUpObject.Get());
    return record;
}

ConstraintJobRecord& BuildLookAtConstraintRecord(ConstraintJobRecord& record, ConstraintComponent& constraint)
{
    const LookAtConstraint& lookAt = static_cast<LookAtConstraint&>(constraint);
    // Look-at has no kind of its own in the record: it is stored as an aim constraint with fixed
    // choices, so the solver needs no extra case.
    const Settings settings = BeginRecord(record, constraint, kConstraintAim);
    // Replaces the weight that BeginRecord clamped, so it must come after that call. The
    // component's value goes in raw: 2 stays 2, NaN stays NaN, and mode 2 does not force 1.
    record.weight = constraint.GetWeight();
    // Tests apply, not rest as the other builders do: in mode 0 without settings the rest rotation
    // stays zero here.
    if (settings.apply)
        record.restRotation = lookAt.m_RotationAtRest;
    if (settings.offsets)
        record.rotationOffset = lookAt.m_RotationOffset;
    record.rotationAxes = kConstraintAxesAll;
    record.aimVector = orvane::float4{ 0, 0, 1, 0 };
    record.upVector = Direction(lookAt.m_UpVector);
    // Type 1 takes the up direction from the target towards the object's position, type 0 the
    // world's y axis. worldUpVector stays zero, as neither type reads it.
    record.worldUpType = lookAt.m_UseUpObject != 0 ? 1 : 0;
    record.worldUpObject = AccessOf(lookAt.m_WorldUpObject.Get());
    return record;
}
