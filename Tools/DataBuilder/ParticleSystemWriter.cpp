/*
 * Builds a particle system or a force field on a GameObject from plain settings structs. Each of
 * the two Add functions first runs its Check function over the whole settings; a non-empty answer
 * is a refusal, which is logged against the object and leaves it without the component. Once the
 * component is added, the Set helpers copy the settings into its modules without testing them
 * again, so they depend on the limits the checks hold. A new field therefore needs both halves: a
 * range in the check and a copy in the matching setter. Inside the namespace refusals travel as
 * string literals, and the public checks turn them into core::string.
 */
#include "Tools/DataBuilder/ParticleSystemWriter.h"

#include "Modules/ParticleSystem/ForceField/ParticleSystemForceField.h"
#include "Modules/ParticleSystem/ForceField/ParticleSystemForceFieldManager.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleSystemGradients.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Lights/Light.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#define TRELM_LOG_SOURCE "Tools/DataBuilder/ParticleSystemWriter.cpp"

namespace
{
    // The component added to the object once its settings pass their check; else, or when the object
    // refuses it, nothing is added and the reason logged.
    template <class T>
    T* AddCheckedComponent(GameObject& gameObject, const char* what, const core::string& refused)
    {
        // Id and name are taken before the add, so the failure message after it needs nothing more
        // from the object.
        const int32_t gameObjectID = gameObject.GetInstanceID();
        const core::string name = gameObject.GetName();
        // An empty text means the settings were accepted. The check ran while the arguments were
        // evaluated, so on a refusal the object has not been touched yet.
        if (!refused.empty())
        {
            TRELM_ERROR_OBJECT(gameObjectID, "The %s of '%s' is not written: %s", what, name.c_str(), refused.c_str());
            return nullptr;
        }
        core::string error;
        // The static cast holds because the type asked for is T's own. When the object refuses the
        // component, error carries the reason into the log below.
        T* component = static_cast<T*>(GameObjectUtility::AddComponent(gameObject, T::GetTypeStatic(), nullptr, &error));
        if (component == nullptr)
            TRELM_ERROR_OBJECT(gameObjectID, "The %s of '%s' is not written: %s", what, name.c_str(), error.c_str());
        // Null here as well when the add failed, so callers have one test for both kinds of
        // refusal.
        return component;
    }

    // Both ends are included. NaN fails either comparison, so a range test also refuses NaN. The
    // bound 3.4e38 used throughout lies just under the largest float, about 3.4028e38, so it reads
    // as "finite": infinity fails it, while nearly every finite value passes.
    bool Within(float value, float low, float high) { return value >= low && value <= high; }
    // The bounds must have the value's own type: an int tested against float bounds matches
    // neither overload better and does not compile.
    bool Within(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

    // Each end is tested on its own and the two are not compared with each other, so min and max
    // may come in either order.
    bool Within(const ParticleValueRange& range, float low, float high) { return Within(range.min, low, high) && Within(range.max, low, high); }

    // Equal ends become a constant and different ends a random pick between two numbers. So {5, 5}
    // is stored in scalar mode with 5, while {2, 5} is stored as random between scalars with 5 as
    // the curve's scalar and 2 as its minScalar.
    void SetValue(MinMaxCurve& curve, const ParticleValueRange& range)
    {
        if (range.min == range.max)
            curve.Reset(kModeScalar, range.max);
        else
        {
            curve.Reset(kModeRandomBetweenScalars, range.max);
            curve.minScalar = range.min;
        }
        // Comes last, once the mode and both scalars are in place; SetCurve keeps the same order.
        curve.BuildCurves();
    }

    // Keys that load as given: finite, at rising times from 0 to 1.
    bool ValidKeys(const Keyframe* keys, int count)
    {
        // Null keys are refused here even with a count of 0. "No curve at all" is a valid state
        // too, but ValidCurve settles it before calling this.
        if (keys == nullptr || count < 1 || count > 8)
            return false;
        for (int i = 0; i < count; ++i)
        {
            const Keyframe& k = keys[i];
            // The negated comparison refuses equal times as well as falling ones: 0, 0.5, 1 passes
            // and 0, 0.5, 0.5 does not. Slopes are tested only for NaN, so an infinite slope is
            // let through, whereas values and weights must be finite.
            if (!Within(k.time, 0.0f, 1.0f) || (i > 0 && !(k.time > keys[i - 1].time)) || !std::isfinite(k.value) || std::isnan(k.inSlope) ||
                std::isnan(k.outSlope) || !std::isfinite(k.inWeight) || !std::isfinite(k.outWeight))
                return false;
        }
        return true;
    }

    // Whether a module value loads as written with its constants kept in [low, high].
    bool ValidCurve(const ParticleCurveSettings& c, float low, float high)
    {
        // The constants are tested even when keys are given, because SetCurve stores them next to
        // the curves. The limits apply to these two numbers only; the values of the keys just have
        // to be finite.
        if (!Within(c.min, low, high) || !Within(c.max, low, high))
            return false;
        // Without main keys the setting is a plain number or range, so leftover counts or minimum
        // keys are refused rather than ignored: SetCurve would drop them without a word.
        if (c.keys == nullptr)
            return c.keyCount == 0 && c.minKeys == nullptr && c.minKeyCount == 0;
        // Minimum keys are optional. Without them their count must be 0; with them both key sets
        // must pass, as SetCurve then reads both.
        return ValidKeys(c.keys, c.keyCount) && (c.minKeys == nullptr ? c.minKeyCount == 0 : ValidKeys(c.minKeys, c.minKeyCount));
    }

    // The mode follows from which key arrays are present: none gives a constant or a range by way
    // of SetValue, main keys alone give one curve, and both give a random pick between two curves.
    // CurveMode repeats this choice for the checks, so the two must be changed together.
    void SetCurve(MinMaxCurve& curve, const ParticleCurveSettings& c)
    {
        if (c.keys == nullptr)
        {
            // The braces fill a ParticleValueRange by position, the minimum first.
            SetValue(curve, {c.min, c.max});
            return;
        }
        // Reset fixes the mode and takes the maximum constant; the minimum is set after it, and
        // the keys follow. Both constants are stored in the curve modes too.
        curve.Reset(c.minKeys != nullptr ? kModeRandomBetweenCurves : kModeCurve, c.max);
        curve.minScalar = c.min;
        // Reads exactly keyCount keys from the caller's array, which is why the count has to be
        // checked before this runs.
        curve.EditMaxCurve().curve.Assign(c.keys, c.keys + c.keyCount);
        if (c.minKeys != nullptr)
            curve.EditMinCurve().curve.Assign(c.minKeys, c.minKeys + c.minKeyCount);
        curve.BuildCurves();
    }

    // Answers with a string literal, empty when the settings pass and otherwise the reason.
    // Callers look at the first character without a null test, so a check of this kind must never
    // return null. The other checks in this namespace that return const char* keep the same rule.
    const char* CheckVelocityLimit(const ParticleVelocityLimitSettings& v)
    {
        // The three axis limits and the magnitude are all tested whatever separateAxis says, since
        // SetVelocityLimit writes all four.
        if (!ValidCurve(v.x, 0.0f, 3.4e38f) || !ValidCurve(v.y, 0.0f, 3.4e38f) || !ValidCurve(v.z, 0.0f, 3.4e38f) ||
            !ValidCurve(v.magnitude, 0.0f, 3.4e38f))
            return "a velocity limit must be finite and not negative, its curves 1 to 8 finite keys at rising times 0 to 1";
        if (!Within(v.dampen, 0.0f, 1.0f) || !ValidCurve(v.drag, 0.0f, 100000.0f))
            return "the velocity limit's dampen must be 0 to 1 and its drag 0 to 100000";
        return "";
    }

    const char* CheckInheritAndForce(const ParticleInheritVelocitySettings& inherit, const ParticleForceSettings& force)
    {
        // The inherited velocity is held to 100000 either way, while the forces below only have to
        // be finite.
        if (!Within(inherit.mode, 0, 1) || !ValidCurve(inherit.curve, -100000.0f, 100000.0f))
            return "the inherited velocity's mode must be 0 or 1 and its value -100000 to 100000, its curves 1 to 8 finite keys at rising times 0 to 1";
        // Bounds of equal size on both sides of zero leave the sign free and refuse only NaN,
        // infinity and the last sliver of the float range.
        if (!ValidCurve(force.x, -3.4e38f, 3.4e38f) || !ValidCurve(force.y, -3.4e38f, 3.4e38f) || !ValidCurve(force.z, -3.4e38f, 3.4e38f))
            return "a force must be finite, its curves 1 to 8 finite keys at rising times 0 to 1";
        return "";
    }

    const char* CheckNoise(const ParticleNoiseSettings& n)
    {
        // Goes over pointers, so the settings are not copied and one message serves all four
        // values. The Y and Z strengths are tested even when the axes are not separate.
        for (const ParticleCurveSettings* c : {&n.strength, &n.strengthY, &n.strengthZ, &n.scrollSpeed})
            if (!ValidCurve(*c, -100000.0f, 100000.0f))
                return "the noise's strengths and scroll speed must be -100000 to 100000, their curves 1 to 8 finite keys at rising times 0 to 1";
        // The amounts get a wider range than the strengths: any sign and nearly any finite size.
        for (const ParticleCurveSettings* c : {&n.positionAmount, &n.rotationAmount, &n.sizeAmount})
            if (!ValidCurve(*c, -3.4e38f, 3.4e38f))
                return "the noise's amounts must be finite, their curves 1 to 8 finite keys at rising times 0 to 1";
        // A frequency of 0 is refused, the floor being 0.0001. Octaves and quality go through the
        // integer overload, the others through the float one.
        if (!Within(n.frequency, 0.0001f, 100000.0f) || !Within(n.octaves, 1, 4) || !Within(n.octaveMultiplier, 0.0f, 1.0f) ||
            !Within(n.octaveScale, 1.0f, 4.0f) || !Within(n.quality, 0, 2))
            return "the noise's frequency must be 0.0001 to 100000, its octaves 1 to 4 with a multiplier 0 to 1 and a scale 1 to 4, its quality 0 to 2";
        return "";
    }

    // Copies the Y and Z strengths even when separateAxes is off, so the stored module holds what
    // the settings hold whichever way the switch stands.
    void SetNoise(NoiseModule& module, const ParticleNoiseSettings& n)
    {
        module.separateAxes = n.separateAxes;
        SetCurve(module.strength, n.strength);
        SetCurve(module.strengthY, n.strengthY);
        SetCurve(module.strengthZ, n.strengthZ);
        module.frequency = n.frequency;
        module.damping = n.damping;
        module.octaves = n.octaves;
        module.octaveMultiplier = n.octaveMultiplier;
        module.octaveScale = n.octaveScale;
        module.quality = n.quality;
        SetCurve(module.scrollSpeed, n.scrollSpeed);
        SetCurve(module.positionAmount, n.positionAmount);
        SetCurve(module.rotationAmount, n.rotationAmount);
        SetCurve(module.sizeAmount, n.sizeAmount);
    }

    const char* CheckExternalForces(const ParticleExternalForcesSettings& f)
    {
        if (!ValidCurve(f.multiplier, 0.0f, 3.4e38f))
            return "the external forces' multiplier must be finite and 0 or above, its curves 1 to 8 finite keys at rising times 0 to 1";
        // The pointer matters only when the count is above 0, so an empty list may come with a
        // null pointer. A negative count is refused because it would otherwise pass as an empty
        // list.
        if (!Within(f.influenceFilter, 0, 2) || f.influenceCount < 0 || (f.influenceCount > 0 && f.influenceList == nullptr))
            return "the external forces' filter must be 0 to 2, its list a count of fields";
        return "";
    }

    void SetExternalForces(ExternalForcesModule& module, const ParticleExternalForcesSettings& f)
    {
        SetCurve(module.multiplierCurve, f.multiplier);
        module.influenceFilter = f.influenceFilter;
        module.influenceMask = f.influenceMask;
        // Emptied first, so the list ends up with the settings' fields only, in the order given.
        module.influenceList.clear();
        for (int i = 0; i < f.influenceCount; ++i)
            module.influenceList.push_back(PPtr<ParticleSystemForceField>(f.influenceList[i]));
    }

    const char* CheckCollision(const ParticleCollisionWriterSettings& c)
    {
        // The shape count has no upper limit here; 0 passes.
        if (!Within(c.type, 0, 1) || !Within(c.collisionMode, 0, 1) || !Within(c.quality, 0, 2) || c.maxCollisionShapes < 0)
            return "the collision's type and mode must be 0 or 1, its quality 0 to 2, its shape count 0 or above";
        // Bounce may go up to 2, twice the limit of dampen and lifetime loss. As with the other
        // curve settings, the limits apply to the constants and not to the key values.
        if (!ValidCurve(c.dampen, 0.0f, 1.0f) || !ValidCurve(c.bounce, 0.0f, 2.0f) || !ValidCurve(c.lifetimeLoss, 0.0f, 1.0f))
            return "the collision's dampen and lifetime loss must be 0 to 1 and its bounce 0 to 2, their curves 1 to 8 finite keys at rising times 0 to 1";
        // Kill speeds and force may be 0, but the radius scale and the voxel size may not: both
        // start at 0.0001.
        if (!Within(c.minKillSpeed, 0.0f, 3.4e38f) || !Within(c.maxKillSpeed, 0.0f, 3.4e38f) || !Within(c.colliderForce, 0.0f, 3.4e38f) ||
            !Within(c.radiusScale, 0.0001f, 3.4e38f) || !Within(c.voxelSize, 0.0001f, 3.4e38f))
            return "the collision's kill speeds and force must be finite and 0 or above, its radius scale and voxel size finite and at least 0.0001";
        return "";
    }

    void SetCollision(CollisionModule& module, const ParticleCollisionWriterSettings& c)
    {
        module.type = c.type;
        module.collisionMode = c.collisionMode;
        // There is no count for the planes: all six slots are written, so the settings must offer
        // six entries, whether used or not.
        for (int i = 0; i < 6; ++i)
            module.planes[i] = PPtr<Transform>(c.planes[i]);
        SetCurve(module.m_Dampen, c.dampen);
        SetCurve(module.m_Bounce, c.bounce);
        // What the settings call lifetime loss is the module's energy loss; the value goes over
        // unchanged.
        SetCurve(module.m_EnergyLossOnCollision, c.lifetimeLoss);
        module.minKillSpeed = c.minKillSpeed;
        module.maxKillSpeed = c.maxKillSpeed;
        module.radiusScale = c.radiusScale;
        module.colliderForce = c.colliderForce;
        module.multiplyColliderForceByCollisionAngle = c.multiplyColliderForceByCollisionAngle;
        module.multiplyColliderForceByParticleSpeed = c.multiplyColliderForceByParticleSpeed;
        module.multiplyColliderForceByParticleSize = c.multiplyColliderForceByParticleSize;
        module.collidesWithDynamic = c.collidesWithDynamic;
        module.maxCollisionShapes = c.maxCollisionShapes;
        module.collidesWith = c.collidesWith;
        module.quality = c.quality;
        module.voxelSize = c.voxelSize;
        module.collisionMessages = c.sendCollisionMessages;
    }

    const char* CheckTrigger(const ParticleTriggerWriterSettings& t)
    {
        // Inside, outside, enter and exit share one set of action values, 0 to 2, and each is
        // tested separately.
        if (!Within(t.inside, 0, 2) || !Within(t.outside, 0, 2) || !Within(t.enter, 0, 2) || !Within(t.exit, 0, 2))
            return "the trigger's actions must be 0 to 2";
        if (!Within(t.radiusScale, 0.0001f, 3.4e38f))
            return "the trigger's radius scale must be finite and at least 0.0001";
        return "";
    }

    void SetTrigger(TriggerModule& module, const ParticleTriggerWriterSettings& t)
    {
        // Six fixed slots again, copied without a count. They are stored as references to
        // Component and not to a particular collider type.
        for (int i = 0; i < 6; ++i)
            module.collisionShapes[i] = PPtr<Trelm::Component>(t.colliders[i]);
        module.inside = t.inside;
        module.outside = t.outside;
        module.enter = t.enter;
        module.exit = t.exit;
        module.radiusScale = t.radiusScale;
    }

    const char* CheckSubEmitters(const ParticleSubEmitterSettings* entries, int count)
    {
        // Count and pointer are settled before the loop reads an entry; a null pointer is fine
        // when the count is 0.
        if (count < 0 || count > 32 || (count > 0 && entries == nullptr))
            return "the sub-emitters must be 0 to 32 entries";
        // Only type and probability have limits here. The child and the properties are handed on
        // as given.
        for (int i = 0; i < count; ++i)
            if (!Within(entries[i].type, 0, 4) || !Within(entries[i].probability, 0.0f, 1.0f))
                return "a sub-emitter's type must be 0 to 4 and its probability 0 to 1";
        return "";
    }

    // For the ranges of the by-speed modules. Either end may be 0, and the order of the two is not
    // tested.
    bool ValidSpeedRange(const Vector2f& range)
    {
        return Within(range.x, 0.0f, 3.4e38f) && Within(range.y, 0.0f, 3.4e38f);
    }

    const char* CheckRotation(const ParticleRotationSettings& r)
    {
        if (!ValidCurve(r.x, -3.4e38f, 3.4e38f) || !ValidCurve(r.y, -3.4e38f, 3.4e38f) || !ValidCurve(r.z, -3.4e38f, 3.4e38f))
            return "a rotation must be finite, its curves 1 to 8 finite keys at rising times 0 to 1";
        // The same struct serves rotation over lifetime and rotation by speed, so the range is
        // tested for both, although AddParticleSystem copies it only for the by-speed module.
        if (!ValidSpeedRange(r.range))
            return "a speed range must be finite and 0 or above";
        return "";
    }

    // Used for both size settings. Factors may be negative, but the speed range may not, and it is
    // tested even for the over-lifetime setting, where it is not copied.
    const char* CheckSize(const ParticleSizeSettings& s)
    {
        if (!ValidCurve(s.x, -3.4e38f, 3.4e38f) || !ValidCurve(s.y, -3.4e38f, 3.4e38f) || !ValidCurve(s.z, -3.4e38f, 3.4e38f))
            return "a size factor must be finite, its curves 1 to 8 finite keys at rising times 0 to 1";
        if (!ValidSpeedRange(s.range))
            return "a speed range must be finite and 0 or above";
        return "";
    }

    const char* CheckTextureSheet(const ParticleTextureSheetSettings& t)
    {
        if (!Within(t.timeMode, 0, 2) || !Within(t.animationType, 0, 1) || !Within(t.rowMode, 0, 2))
            return "the texture sheet's time mode must be 0 to 2, its animation type 0 or 1 and its row mode 0 to 2";
        if (!Within(t.fps, 0.0001f, 100000.0f) || !Within(t.cycles, 0.0001f, 100000.0f))
            return "the texture sheet's frames a second and cycles must be 0.0001 to 100000";
        // The frame over time is optional and null passes, whereas the start frame is part of the
        // struct and is tested each time. The upper limit is 0.9999, so a constant of 1 is
        // refused.
        if ((t.frameOverTime != nullptr && !ValidCurve(*t.frameOverTime, 0.0f, 0.9999f)) || !ValidCurve(t.startFrame, 0.0f, 0.9999f))
            return "the texture sheet's frame and start frame must be 0 to 0.9999, their curves 1 to 8 finite keys at rising times 0 to 1";
        if (!ValidSpeedRange(t.speedRange))
            return "a speed range must be finite and 0 or above";
        // The renderer keeps 10 bits of each tile count.
        if (!Within(t.tilesX, 1, 1023) || !Within(t.tilesY, 1, 1023) || !Within(t.rowIndex, 0, t.tilesY - 1))
            return "the texture sheet's tiles must be 1 to 1023 each and its row one of them";
        // The tests run left to right: the count first, then the pointer, then a search for a null
        // entry. std::find gives the end pointer when there is none, so any other result means a
        // sprite is missing. With a count of 0 the pointer is not looked at.
        if (t.spriteCount < 0 || t.spriteCount > 256 || (t.spriteCount != 0 && t.sprites == nullptr) ||
            (t.spriteCount != 0 && std::find(t.sprites, t.sprites + t.spriteCount, nullptr) != t.sprites + t.spriteCount))
            return "the texture sheet's sprites must be 0 to 256, none of them missing";
        return "";
    }

    void SetTextureSheet(UVModule& module, const ParticleTextureSheetSettings& t)
    {
        // Having sprites is what selects sprite mode; the settings have no separate switch for it.
        // The tile counts are still written in that mode, so they must be valid there too.
        module.mode = t.spriteCount != 0 ? kUVModeSprites : kUVModeGrid;
        if (t.spriteCount != 0)
        {
            module.sprites.resize_initialized(size_t(t.spriteCount));
            for (int32_t i = 0; i < t.spriteCount; ++i)
                module.sprites[size_t(i)].sprite = PPtr<Object>(t.sprites[i]);
        }
        module.timeMode = t.timeMode;
        module.fps = t.fps;
        // Null leaves the module's own curve as it is.
        if (t.frameOverTime != nullptr)
            SetCurve(module.frameOverTime, *t.frameOverTime);
        SetCurve(module.startFrame, t.startFrame);
        module.speedRange = t.speedRange;
        module.tilesX = t.tilesX;
        module.tilesY = t.tilesY;
        module.animationType = t.animationType;
        module.rowMode = t.rowMode;
        module.rowIndex = t.rowIndex;
        module.cycles = t.cycles;
        module.uvChannelMask = t.uvChannelMask;
    }

    // Shared by size over lifetime and size by speed. X goes into the member named curve, unlike
    // in SetRotation, where that member takes Z. The speed range is not written here, as only one
    // of the two modules gets it; AddParticleSystem adds it.
    template<class Module>
    void SetSize(Module& module, const ParticleSizeSettings& s)
    {
        module.separateAxes = s.separateAxes;
        SetCurve(module.curve, s.x);
        SetCurve(module.y, s.y);
        SetCurve(module.z, s.z);
    }

    // Shared by both rotation modules. The member named curve holds the Z rotation, while X and Y
    // have members of their own, so swapping X and Z here would turn particles about the wrong
    // axis. The by-speed range is left to the caller.
    template<class Module>
    void SetRotation(Module& module, const ParticleRotationSettings& r)
    {
        module.separateAxes = r.separateAxes;
        SetCurve(module.x, r.x);
        SetCurve(module.y, r.y);
        SetCurve(module.curve, r.z);
    }

    // The mode a curve setting loads in.
    int CurveMode(const ParticleCurveSettings& c)
    {
        // Has to agree with SetCurve and SetValue, since CheckVelocity judges settings by this
        // answer before anything is stored. {1, 1} gives the scalar mode, {1, 2} random between
        // scalars.
        if (c.keys != nullptr)
            return c.minKeys != nullptr ? kModeRandomBetweenCurves : kModeCurve;
        return c.min == c.max ? kModeScalar : kModeRandomBetweenScalars;
    }

    const char* CheckVelocity(const ParticleVelocitySettings& v)
    {
        // Only finiteness is asked of these values, so any sign passes, the speed modifier
        // included. Their kind is compared below for x, y and z alone.
        for (const ParticleCurveSettings* c : {&v.x, &v.y, &v.z, &v.orbitalX, &v.orbitalY, &v.orbitalZ, &v.orbitalOffsetX, &v.orbitalOffsetY,
                                              &v.orbitalOffsetZ, &v.radial, &v.speedModifier})
            if (!ValidCurve(*c, -3.4e38f, 3.4e38f))
                return "a velocity over lifetime must be finite, its curves 1 to 8 finite keys at rising times 0 to 1";
        // Mixed modes stop the module with an error at every update.
        if (CurveMode(v.x) != CurveMode(v.y) || CurveMode(v.x) != CurveMode(v.z))
            return "the velocity over lifetime's x, y and z must be of one kind";
        return "";
    }

    void SetVelocity(VelocityModule& module, const ParticleVelocitySettings& v)
    {
        SetCurve(module.x, v.x);
        SetCurve(module.y, v.y);
        SetCurve(module.z, v.z);
        SetCurve(module.orbitalX, v.orbitalX);
        SetCurve(module.orbitalY, v.orbitalY);
        SetCurve(module.orbitalZ, v.orbitalZ);
        SetCurve(module.orbitalOffsetX, v.orbitalOffsetX);
        SetCurve(module.orbitalOffsetY, v.orbitalOffsetY);
        SetCurve(module.orbitalOffsetZ, v.orbitalOffsetZ);
        SetCurve(module.radial, v.radial);
        SetCurve(module.speedModifier, v.speedModifier);
        module.inWorldSpace = v.inWorldSpace;
    }

    // Takes the whole module set because it writes two modules, inherited velocity and force,
    // which CheckInheritAndForce also tests together.
    void SetInheritAndForce(ParticleSystemModules& modules, const ParticleInheritVelocitySettings& inherit, const ParticleForceSettings& force)
    {
        modules.inheritVelocity.m_Mode = inherit.mode;
        SetCurve(modules.inheritVelocity.m_Curve, inherit.curve);
        SetCurve(modules.force.x, force.x);
        SetCurve(modules.force.y, force.y);
        SetCurve(modules.force.z, force.z);
        modules.force.inWorldSpace = force.inWorldSpace;
        modules.force.randomizePerFrame = force.randomizePerFrame;
    }

    void SetVelocityLimit(ClampVelocityModule& module, const ParticleVelocityLimitSettings& v)
    {
        // The switch picks between the axis limits and the magnitude, but all of them are stored,
        // as CheckVelocityLimit expects.
        module.separateAxis = v.separateAxis;
        module.inWorldSpace = v.inWorldSpace;
        SetCurve(module.x, v.x);
        SetCurve(module.y, v.y);
        SetCurve(module.z, v.z);
        SetCurve(module.magnitude, v.magnitude);
        module.dampen = v.dampen;
        SetCurve(module.drag, v.drag);
        module.multiplyDragByParticleSize = v.multiplyDragByParticleSize;
        module.multiplyDragByParticleVelocity = v.multiplyDragByParticleVelocity;
    }

    // Empty, or why a burst would not load as written.
    const char* CheckBurst(const ParticleBurstSettings& burst, float duration)
    {
        // Both ends count: with a duration of 5 seconds, bursts at 0 and at 5 pass and one at 5.1
        // does not. CheckParticleSystemSettings has tested the duration before it gets here.
        if (!Within(burst.time, 0.0f, duration))
            return "a burst's time must lie in the duration";
        if (!Within(burst.count, 0.0f, 3.4e38f))
            return "a burst's count must be finite and not negative";
        // A cycle count of 0 passes; only negative counts are refused.
        if (burst.cycleCount < 0)
            return "a burst's cycle count must not be negative";
        // Asked of every burst whatever its cycle count, so a burst with a single cycle needs a
        // valid interval too.
        if (!Within(burst.repeatInterval, 0.01f, 3.4e38f))
            return "a burst's repeat interval must be at least 0.01 seconds";
        if (!Within(burst.probability, 0.0f, 1.0f))
            return "a burst's probability must be 0 to 1";
        return "";
    }

    // Only finiteness is asked, so components above 1 or below 0 pass.
    bool Finite(const ColorRGBAf& c) { return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a); }

    // Empty, or why a gradient would not load as written (fewer than two keys load as two).
    const char* CheckGradient(const ParticleGradientSettings& g)
    {
        // The limit comes from Gradient::kMaxKeys, but the message spells it out as 8, so a change
        // of the constant needs the text changed as well. Counts and pointers are settled here,
        // before the loops read the keys.
        if (!Within(g.colorKeyCount, 2, Gradient::kMaxKeys) || !Within(g.alphaKeyCount, 2, Gradient::kMaxKeys) || g.colorKeys == nullptr ||
            g.alphaKeys == nullptr)
            return "a colour gradient has 2 to 8 colour keys and 2 to 8 alpha keys";
        // Times have to lie in 0 to 1, but unlike in ValidKeys no order among them is asked.
        for (int i = 0; i < g.colorKeyCount; ++i)
            if (!Within(g.colorKeys[i].time, 0.0f, 1.0f) || !Finite(g.colorKeys[i].color))
                return "a colour gradient's keys must be finite with times 0 to 1";
        for (int i = 0; i < g.alphaKeyCount; ++i)
            if (!Within(g.alphaKeys[i].time, 0.0f, 1.0f) || !std::isfinite(g.alphaKeys[i].alpha))
                return "a colour gradient's keys must be finite with times 0 to 1";
        return "";
    }

    // Empty, or why a colour setting would not load as written.
    const char* CheckColor(const ParticleColorSettings& c)
    {
        if (!Within(c.mode, kGradientModeColor, kGradientModeRandomColor))
            return "a colour's mode must be 0 to 4";
        // Both plain colours are tested in every mode, because SetColor stores both in every mode.
        if (!Finite(c.minColor) || !Finite(c.maxColor))
            return "a colour must be finite";
        // A gradient is tested only in the modes that use it, so a plain colour may leave its key
        // pointers null. SetColor asks the same two questions before it reads the keys, and the
        // two functions must stay in step or it would read unchecked pointers.
        if (MinMaxGradient::UsesMaxGradient(c.mode))
            if (const char* gradient = CheckGradient(c.maxGradient); *gradient != '\0')
                return gradient;
        if (MinMaxGradient::UsesMinGradient(c.mode))
            if (const char* gradient = CheckGradient(c.minGradient); *gradient != '\0')
                return gradient;
        return "";
    }

    void SetGradient(Gradient& gradient, const ParticleGradientSettings& g)
    {
        gradient.SetColorKeys(g.colorKeys, g.colorKeyCount);
        gradient.SetAlphaKeys(g.alphaKeys, g.alphaKeyCount);
        // fixed selects fixed mode, otherwise the keys are blended.
        gradient.m_Mode = g.fixed ? kGradientModeFixed : kGradientModeBlend;
    }

    void SetColor(MinMaxGradient& color, const ParticleColorSettings& c)
    {
        // Reset takes the mode first; the colours and the gradients in use are filled in after it.
        color.Reset(c.mode);
        color.minColor = c.minColor;
        color.maxColor = c.maxColor;
        if (MinMaxGradient::UsesMaxGradient(c.mode))
            SetGradient(color.EditMaxGradient(), c.maxGradient);
        if (MinMaxGradient::UsesMinGradient(c.mode))
            SetGradient(color.EditMinGradient(), c.minGradient);
    }

    bool Finite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    // Empty, or why the shape would not place as written.
    const char* CheckShape(const ParticleShapeSettings& shape)
    {
        const int32_t t = shape.type;
        // The first two tests bound the type and the others take single types out again: the
        // skinned mesh renderer, the shell and volume-shell variants and the circle edge.
        if (t < kShapeSphere || t > kShapeSpriteRenderer || t == kShapeSkinnedMeshRenderer || t == kShapeSphereShell || t == kShapeHemisphereShell ||
            t == kShapeConeShell || t == kShapeConeVolumeShell || t == kShapeCircleEdge)
            return "the shape must be an analytic shape, a mesh, a mesh renderer, a sprite or a sprite renderer";
        // True when the object belonging to the chosen type is there. A mesh must also be readable
        // or keep its vertices; the other three only have to be present. Each null test stands
        // before any call on the object. Analytic shapes give false here, which is why the result
        // counts only for mesh-like types.
        const bool source = (t == kShapeMesh && shape.mesh != nullptr && (shape.mesh->IsReadable() || shape.mesh->GetKeepVertices())) ||
                            (t == kShapeMeshRenderer && shape.meshRenderer != nullptr) || (t == kShapeSprite && shape.sprite != nullptr) ||
                            (t == kShapeSpriteRenderer && shape.spriteRenderer != nullptr);
        if (IsMeshLikeShape(t) && !source)
            return "a mesh-like shape needs its source (a mesh readable on the CPU)";
        // From here on the fields are tested whatever the type, and even when the shape is off:
        // SetShape writes them all, and the list of enabled modules may still switch the shape on.
        if (!Within(shape.placementMode, 0, 2) || !Within(shape.meshSpawnMode, 0, 3) || !Within(shape.meshSpawnSpread, 0.0f, 1.0f) ||
            !std::isfinite(shape.meshSpawnSpeed) || shape.meshMaterialIndex < 0 || !std::isfinite(shape.meshNormalOffset))
            return "the shape's placement must be 0 to 2, its spawn mode 0 to 3 with a spread of 0 to 1 and a finite speed, its material index not negative and its normal offset finite";
        // Radius and donut radius start at 0.0001, so 0 is refused, while a length of 0 passes.
        if (!Within(shape.radius, 0.0001f, 3.4e38f) || !Within(shape.donutRadius, 0.0001f, 3.4e38f) || !Within(shape.length, 0.0f, 3.4e38f))
            return "the shape's radius and donut radius must be at least 0.0001 and its length not negative";
        if (!Within(shape.angle, 0.0f, 90.0f) || !Within(shape.arc, 0.0f, 360.0f))
            return "the shape's angle must be 0 to 90 degrees and its arc 0 to 360";
        // Radius and arc are driven by the same kind of parameter, hence the same limits. Their
        // speeds may be negative and only have to be finite.
        if (!Within(shape.radiusMode, 0, 3) || !Within(shape.arcMode, 0, 3) || !Within(shape.radiusSpread, 0.0f, 1.0f) ||
            !Within(shape.arcSpread, 0.0f, 1.0f) || !std::isfinite(shape.radiusSpeed) || !std::isfinite(shape.arcSpeed))
            return "the shape's radius and arc modes must be 0 to 3, their spreads 0 to 1 and their speeds finite";
        if (!Within(shape.radiusThickness, 0.0f, 1.0f) || !Within(shape.boxThickness.x, 0.0f, 1.0f) || !Within(shape.boxThickness.y, 0.0f, 1.0f) ||
            !Within(shape.boxThickness.z, 0.0f, 1.0f))
            return "the shape's thicknesses must be 0 to 1";
        if (!Finite(shape.position) || !Finite(shape.rotation) || !Finite(shape.scale))
            return "the shape's position, rotation and scale must be finite";
        if (!Within(shape.randomDirectionAmount, 0.0f, 1.0f) || !Within(shape.sphericalDirectionAmount, 0.0f, 1.0f) ||
            !Within(shape.randomPositionAmount, 0.0f, 3.4e38f))
            return "the shape's direction amounts must be 0 to 1 and its position amount not negative";
        if (!Within(shape.textureClipChannel, 0, 3) || !Within(shape.textureClipThreshold, 0.0f, 1.0f))
            return "the shape's clip channel must be 0 to 3 and its threshold 0 to 1";
        return "";
    }

    // Empty, or why the renderer would not load as written.
    const char* CheckRenderer(const ParticleRendererWriterSettings& r)
    {
        // These ranges also make the narrowing to 16 bits in SetRenderer lossless for render mode
        // and sort mode.
        if (!Within(r.renderMode, 0, 5) || !Within(r.sortMode, 0, 3) || !Within(r.renderAlignment, 0, 4) || !Within(r.maskInteraction, 0, 2))
            return "the renderer's mode, sort mode, alignment and mask interaction must be in their ranges";
        // The smallest size is tested first and then serves as the lower bound of the largest: 0.5
        // with 0.5 passes, 0.5 with 0.4 does not.
        if (!Within(r.minParticleSize, 0.0f, 3.4e38f) || !Within(r.maxParticleSize, r.minParticleSize, 3.4e38f))
            return "the renderer's smallest size must not be negative and its largest at least the smallest";
        if (!Within(r.normalDirection, 0.0f, 1.0f) || !Within(r.flip.x, 0.0f, 1.0f) || !Within(r.flip.y, 0.0f, 1.0f) || !Within(r.flip.z, 0.0f, 1.0f))
            return "the renderer's normal direction and flips must be 0 to 1";
        if (!std::isfinite(r.cameraVelocityScale) || !std::isfinite(r.velocityScale) || !std::isfinite(r.lengthScale) ||
            !std::isfinite(r.sortingFudge) || !std::isfinite(r.shadowBias) || !Finite(r.pivot))
            return "the renderer's scales, fudge, bias and pivot must be finite";
        // A list is required only when the count is above 0. The 46 in this message and the 45 in
        // the next are written out by hand, while the tests use the constants.
        if (r.vertexStreamCount < 0 || r.vertexStreamCount > kMaxParticleVertexStreams || (r.vertexStreamCount > 0 && r.vertexStreams == nullptr))
            return "a renderer has 0 to 46 vertex streams";
        for (int i = 0; i < r.vertexStreamCount; ++i)
            if (r.vertexStreams[i] >= kParticleStreamEndOfStreams)
                return "a vertex stream id must be 0 to 45";
        // Empty mesh slots are fine. A filled one must be readable and have exactly one submesh,
        // so a mesh with two is refused, not cut down.
        for (const Mesh* mesh : r.meshes)
            if (mesh != nullptr && (!mesh->IsReadable() || mesh->GetSubMeshCount() != 1))
                return "a particle mesh must be readable with exactly one submesh";
        return "";
    }

    void SetRenderer(ParticleSystemRenderer& renderer, const ParticleRendererWriterSettings& r)
    {
        // The render mode goes through the renderer's setter, while the fields after it are
        // written straight into its settings block.
        renderer.SetRenderMode(uint16_t(r.renderMode));
        ParticleRendererSettings& s = renderer.GetWritableSettings();
        s.sortMode = uint16_t(r.sortMode);
        s.minParticleSize = r.minParticleSize;
        s.maxParticleSize = r.maxParticleSize;
        s.cameraVelocityScale = r.cameraVelocityScale;
        s.velocityScale = r.velocityScale;
        s.lengthScale = r.lengthScale;
        s.sortingFudge = r.sortingFudge;
        s.normalDirection = r.normalDirection;
        s.shadowBias = r.shadowBias;
        s.renderAlignment = r.renderAlignment;
        s.pivot = r.pivot;
        s.flip = r.flip;
        s.enableGPUInstancing = r.enableGPUInstancing;
        s.applyActiveColorSpace = r.applyActiveColorSpace;
        s.allowRoll = r.allowRoll;
        // Custom streams are on exactly when a list is given. Without one the renderer's own
        // streams are left alone.
        s.useCustomVertexStreams = r.vertexStreamCount > 0;
        if (r.vertexStreamCount > 0)
            renderer.SetVertexStreams(r.vertexStreams, size_t(r.vertexStreamCount));
        // Every slot is written, the empty ones too, so the slots mirror the settings one for one.
        for (int i = 0; i < kParticleRendererMeshCount; ++i)
            renderer.SetMeshReference(i, PPtr<Mesh>(r.meshes[i]));
        // Two slots, set up before they are filled: 0 for the particles' material, 1 for the
        // trails'.
        renderer.SetMaterialCount(2);
        renderer.SetMaterial(PPtr<Material>(r.material), 0);
        renderer.SetMaterial(PPtr<Material>(r.trailMaterial), 1);
        renderer.SetMaskInteraction(r.maskInteraction);
        // Runs after all mesh references are set, so that the list is brought up to date from the
        // final ones.
        renderer.UpdateMeshList();
    }

    // Fills the parameter type shared by radius, arc and mesh spawn. The speed is held as a curve
    // there, so the plain number goes in as a constant.
    void SetParameter(MultiModeParameter& parameter, float value, int32_t mode, float spread, float speed)
    {
        parameter.value = value;
        parameter.mode = mode;
        parameter.spread = spread;
        parameter.speed.Reset(kModeScalar, speed);
    }

    void SetShape(ShapeModule& shape, const ParticleShapeSettings& s)
    {
        // Not the last word: AddParticleSystem goes through the list of enabled modules afterwards
        // and can turn the shape on, but not off.
        shape.enabled = s.enabled;
        shape.type = s.type;
        SetParameter(shape.radius, s.radius, s.radiusMode, s.radiusSpread, s.radiusSpeed);
        SetParameter(shape.arc, s.arc, s.arcMode, s.arcSpread, s.arcSpeed);
        shape.angle = s.angle;
        shape.length = s.length;
        shape.radiusThickness = s.radiusThickness;
        shape.donutRadius = s.donutRadius;
        shape.boxThickness = s.boxThickness;
        shape.m_Position = s.position;
        shape.m_Rotation = s.rotation;
        shape.m_Scale = s.scale;
        shape.randomDirectionAmount = s.randomDirectionAmount;
        shape.sphericalDirectionAmount = s.sphericalDirectionAmount;
        shape.randomPositionAmount = s.randomPositionAmount;
        shape.alignToDirection = s.alignToDirection;
        // Texture, mesh, sprite and renderer references are all copied whatever the type, so a
        // source that the chosen shape does not use still ends up in the module.
        shape.m_Texture = PPtr<Texture2D>(s.texture);
        shape.m_TextureClipChannel = s.textureClipChannel;
        shape.m_TextureClipThreshold = s.textureClipThreshold;
        shape.m_TextureColorAffectsParticles = s.textureColorAffectsParticles;
        shape.m_TextureAlphaAffectsParticles = s.textureAlphaAffectsParticles;
        shape.m_TextureBilinearFiltering = s.textureBilinearFiltering;
        shape.m_Mesh = PPtr<Mesh>(s.mesh);
        shape.m_MeshRenderer = PPtr<MeshRenderer>(s.meshRenderer);
        shape.m_Sprite = PPtr<Sprite>(s.sprite);
        shape.m_SpriteRenderer = PPtr<SpriteRenderer>(s.spriteRenderer);
        shape.placementMode = s.placementMode;
        // Mesh spawning has a mode, a spread and a speed but no value in the settings, so 0 is
        // passed for it.
        SetParameter(shape.m_MeshSpawn, 0.0f, s.meshSpawnMode, s.meshSpawnSpread, s.meshSpawnSpeed);
        shape.m_UseMeshMaterialIndex = s.useMeshMaterialIndex;
        shape.m_MeshMaterialIndex = s.meshMaterialIndex;
        shape.m_UseMeshColors = s.useMeshColors;
        shape.m_MeshNormalOffset = s.meshNormalOffset;
    }

    const char* CheckTrails(const ParticleTrailWriterSettings& t)
    {
        // At least one ribbon is asked for even in the other trail mode, as the count is stored in
        // both.
        if (!Within(t.mode, 0, 1) || !Within(t.textureMode, 0, 3) || t.ribbonCount < 1)
            return "the trails' mode must be 0 or 1, their texture mode 0 to 3 and their ribbon count at least 1";
        if (!Within(t.ratio, 0.0f, 1.0f) || !ValidCurve(t.lifetime, 0.0f, 1.0f))
            return "the trails' ratio and lifetime must be 0 to 1, the lifetime's curves 1 to 8 finite keys at rising times 0 to 1";
        if (!Within(t.minVertexDistance, 0.0f, 3.4e38f) || !Within(t.shadowBias, 0.0f, 3.4e38f) || !ValidCurve(t.widthOverTrail, 0.0f, 3.4e38f))
            return "the trails' distance, shadow bias and width must be finite and not negative";
        // Either tint may be null, meaning that none was given; such a tint is skipped here and in
        // SetTrails. A refusal from CheckColor is passed on as it is.
        for (const ParticleColorSettings* tint : {t.colorOverLifetime, t.colorOverTrail})
            if (tint != nullptr)
                if (const char* refused = CheckColor(*tint); *refused != '\0')
                    return refused;
        return "";
    }

    void SetTrails(TrailModule& module, const ParticleTrailWriterSettings& t)
    {
        module.mode = t.mode;
        module.ratio = t.ratio;
        SetCurve(module.lifetime, t.lifetime);
        module.minVertexDistance = t.minVertexDistance;
        module.textureMode = t.textureMode;
        module.ribbonCount = t.ribbonCount;
        module.shadowBias = t.shadowBias;
        module.worldSpace = t.worldSpace;
        module.dieWithParticles = t.dieWithParticles;
        module.sizeAffectsWidth = t.sizeAffectsWidth;
        module.sizeAffectsLifetime = t.sizeAffectsLifetime;
        module.inheritParticleColor = t.inheritParticleColor;
        module.generateLightingData = t.generateLightingData;
        module.splitSubEmitterRibbons = t.splitSubEmitterRibbons;
        module.attachRibbonsToTransform = t.attachRibbonsToTransform;
        // Without a tint the module keeps the gradient it already has.
        if (t.colorOverLifetime != nullptr)
            SetColor(module.colorOverLifetime, *t.colorOverLifetime);
        if (t.colorOverTrail != nullptr)
            SetColor(module.colorOverTrail, *t.colorOverTrail);
        SetCurve(module.widthOverTrail, t.widthOverTrail);
    }

    const char* CheckLights(const ParticleLightsWriterSettings& l)
    {
        if (!Within(l.ratio, 0.0f, 1.0f) || l.maxLights < 0)
            return "the lights' ratio must be 0 to 1 and their most lights not negative";
        // The constants of both curves must be 0 or above, and they are tested even if the lights
        // module stays off.
        if (!ValidCurve(l.rangeCurve, 0.0f, 3.4e38f) || !ValidCurve(l.intensityCurve, 0.0f, 3.4e38f))
            return "the lights' range and intensity curves must be finite and not negative, 1 to 8 finite keys at rising times 0 to 1";
        return "";
    }

    void SetLights(LightsModule& module, const ParticleLightsWriterSettings& l)
    {
        module.light = PPtr<Light>(l.light);
        module.ratio = l.ratio;
        module.randomDistribution = l.randomDistribution;
        // In this module color, range and intensity take the settings' switches, not amounts; the
        // amounts are in the two curves below.
        module.color = l.useParticleColor;
        module.range = l.sizeAffectsRange;
        module.intensity = l.alphaAffectsIntensity;
        SetCurve(module.rangeCurve, l.rangeCurve);
        SetCurve(module.intensityCurve, l.intensityCurve);
        module.maxLights = l.maxLights;
    }

    const char* CheckCustomData(const ParticleCustomDataWriterSettings& c)
    {
        // Each of the two streams has a mode, four curves and a colour. All of them are tested
        // whatever the mode and component count say, because SetCustomData stores them all.
        for (int stream = 0; stream < 2; ++stream)
        {
            if (!Within(c.mode[stream], 0, 2) || !Within(c.vectorComponentCount[stream], 1, 4))
                return "a custom-data stream's mode must be 0 to 2 and its component count 1 to 4";
            for (const ParticleCurveSettings& component : c.vector[stream])
                if (!ValidCurve(component, -3.4e38f, 3.4e38f))
                    return "a custom-data component must be finite, 1 to 8 finite keys at rising times 0 to 1";
            if (const char* color = CheckColor(c.color[stream]); *color != '\0')
                return color;
        }
        return "";
    }

    void SetCustomData(CustomDataModule& module, const ParticleCustomDataWriterSettings& c)
    {
        for (int stream = 0; stream < 2; ++stream)
        {
            module.mode[stream] = c.mode[stream];
            module.vectorComponentCount[stream] = c.vectorComponentCount[stream];
            // Writes all four components even when the count is lower: with a count of 2, the
            // third and fourth are stored as well.
            for (int component = 0; component < 4; ++component)
                SetCurve(module.vector[stream][component], c.vector[stream][component]);
            SetColor(module.color[stream], c.color[stream]);
        }
    }

    // An exact match, capital letters included. AddParticleSystem switches modules on by comparing
    // names, and a misspelt one would match nothing and pass unnoticed, so it is refused up front.
    bool IsModuleName(const char* name)
    {
        for (const char* moduleName : kParticleModuleNames)
            if (std::strcmp(name, moduleName) == 0)
                return true;
        return false;
    }
}

// Gives the first reason found, or an empty string when everything passes. Settings of modules
// that stay off are tested as well, since AddParticleSystem writes them all the same; only the
// optional ones left null are skipped.
core::string CheckParticleSystemSettings(const ParticleSystemSettings& s)
{
    // Must come before the bursts, whose times are measured against this duration.
    if (!Within(s.lengthInSec, 0.05f, 100000.0f))
        return core::string("the duration must be 0.05 to 100000 seconds");
    if (!Within(s.simulationSpeed, 0.0f, 100.0f))
        return core::string("the simulation speed must be 0 to 100");
    if (!Within(s.stopAction, 0, 3) || !Within(s.cullingMode, 0, 3) || !Within(s.ringBufferMode, 0, 2) ||
        !Within(s.moveWithTransform, 0, 2) || !Within(s.scalingMode, 0, 2))
        return core::string("an enumerated setting is out of its range");
    if (!Within(s.ringBufferLoopRange.x, 0.0f, 1.0f) || !Within(s.ringBufferLoopRange.y, 0.0f, 1.0f))
        return core::string("the ring buffer's loop range must lie in 0 to 1");
    if (!Within(s.startDelay, 0.0f, 3.4e38f))
        return core::string("the start delay must be finite and not negative");
    if (s.prewarm && !s.looping)
        return core::string("only a looping system prewarms");
    // The delay has to be exactly 0 here; the range test above has already dealt with NaN and
    // negative values.
    if (s.prewarm && s.startDelay != 0.0f)
        return core::string("a prewarmed system starts at once");
    if (!Within(s.rateOverTime, 0.0f, 10000000.0f) || !Within(s.rateOverDistance, 0.0f, 10000000.0f))
        return core::string("an emission rate must be 0 to 10000000");
    // AddParticleSystem writes the bursts into the module by index with no further test, so this
    // limit is what keeps the index in bounds.
    if (s.burstCount < 0 || s.burstCount > 8 || (s.burstCount > 0 && s.bursts == nullptr))
        return core::string("a system has 0 to 8 bursts");
    for (int i = 0; i < s.burstCount; ++i)
        if (const char* burst = CheckBurst(s.bursts[i], s.lengthInSec); *burst != '\0')
            return core::string(burst);
    if (!Within(s.startLifetime, 0.0001f, 3.4e38f))
        return core::string("the start lifetime must be at least 0.0001 seconds");
    // The start speed is a range and both its ends are tested, while the gravity modifier is one
    // number. Either may be negative.
    if (!Within(s.startSpeed, -100000.0f, 100000.0f) || !Within(s.gravityModifier, -100000.0f, 100000.0f))
        return core::string("the start speed and gravity modifier must be -100000 to 100000");
    if (!Within(s.startSize, 0.0f, 100000.0f))
        return core::string("the start size must be 0 to 100000");
    // In radians, unlike the shape's angle and arc, which are in degrees.
    if (!Within(s.startRotation, -1745.3292f, 1745.3292f))
        return core::string("the start rotation must be -1745.3292 to 1745.3292 radians");
    // A particle cap of 0 passes; only a negative one is refused.
    if (!Within(s.randomizeRotationDirection, 0.0f, 1.0f) || s.maxNumParticles < 0)
        return core::string("the rotation direction share must be 0 to 1 and the particle cap not negative");
    if (const char* color = CheckColor(s.startColor); *color != '\0')
        return core::string(color);
    for (int i = 0; i < s.enabledModuleCount; ++i)
        if (s.enabledModules[i] == nullptr || !IsModuleName(s.enabledModules[i]))
        {
            // snprintf never writes past the buffer: a long name is cut so that the text keeps to
            // 159 characters and its terminator. A null name is replaced by "(null)", because
            // formatting a null pointer with %s is undefined.
            char text[160];
            snprintf(text, sizeof(text), "'%s' is not a module", s.enabledModules[i] != nullptr ? s.enabledModules[i] : "(null)");
            return core::string(text);
        }
    if (const char* shape = CheckShape(s.shape); *shape != '\0')
        return core::string(shape);
    // Both sizes are optional and skipped when null. The rotations in the next loop are members of
    // the settings, so they are there each time and always tested.
    for (const ParticleSizeSettings* size : {s.size, s.sizeBySpeed})
        if (size != nullptr)
            if (const char* refused = CheckSize(*size); *refused != '\0')
                return core::string(refused);
    for (const ParticleRotationSettings* rotation : {&s.rotation, &s.rotationBySpeed})
        if (const char* refused = CheckRotation(*rotation); *refused != '\0')
            return core::string(refused);
    for (const ParticleColorSettings* tint : {s.colorOverLifetime, s.colorBySpeed})
        if (tint != nullptr)
            if (const char* refused = CheckColor(*tint); *refused != '\0')
                return core::string(refused);
    // The speed range for colour sits in the settings themselves and not in the optional colour,
    // so it is tested, and later written, even when no colour by speed is given.
    if (!ValidSpeedRange(s.colorSpeedRange))
        return core::string("a speed range must be finite and 0 or above");
    if (const char* sheet = CheckTextureSheet(s.textureSheet); *sheet != '\0')
        return core::string(sheet);
    if (const char* velocity = CheckVelocity(s.velocity); *velocity != '\0')
        return core::string(velocity);
    if (const char* motion = CheckInheritAndForce(s.inheritVelocity, s.force); *motion != '\0')
        return core::string(motion);
    if (const char* limit = CheckVelocityLimit(s.velocityLimit); *limit != '\0')
        return core::string(limit);
    if (const char* noise = CheckNoise(s.noise); *noise != '\0')
        return core::string(noise);
    if (const char* forces = CheckExternalForces(s.externalForces); *forces != '\0')
        return core::string(forces);
    if (const char* collision = CheckCollision(s.collision); *collision != '\0')
        return core::string(collision);
    if (const char* trigger = CheckTrigger(s.trigger); *trigger != '\0')
        return core::string(trigger);
    if (const char* trails = CheckTrails(s.trails); *trails != '\0')
        return core::string(trails);
    if (const char* lights = CheckLights(s.lights); *lights != '\0')
        return core::string(lights);
    if (const char* customData = CheckCustomData(s.customData); *customData != '\0')
        return core::string(customData);
    if (const char* sub = CheckSubEmitters(s.subEmitters, s.subEmitterCount); *sub != '\0')
        return core::string(sub);
    if (const char* renderer = CheckRenderer(s.renderer); *renderer != '\0')
        return core::string(renderer);
    return core::string();
}

ParticleSystem* AddParticleSystem(GameObject& gameObject, const ParticleSystemSettings& settings)
{
    // Null when the settings were refused or the object did not take the component; the reason is
    // in the log by then, so callers only need to test the pointer.
    auto* system = AddCheckedComponent<ParticleSystem>(gameObject, "particle system", CheckParticleSystemSettings(settings));
    if (system == nullptr)
        return nullptr;
    ParticleSystemReadOnlyState& s = system->GetReadOnlyState();
    s.lengthInSec = settings.lengthInSec;
    s.simulationSpeed = settings.simulationSpeed;
    s.stopAction = settings.stopAction;
    s.cullingMode = settings.cullingMode;
    s.ringBufferMode = settings.ringBufferMode;
    s.ringBufferLoopRange = settings.ringBufferLoopRange;
    s.looping = settings.looping;
    s.prewarm = settings.prewarm;
    s.playOnAwake = settings.playOnAwake;
    s.useUnscaledTime = settings.useUnscaledTime;
    s.autoRandomSeed = settings.autoRandomSeed;
    s.useRigidbodyForVelocity = settings.useRigidbodyForVelocity;
    s.startDelay.Reset(kModeScalar, settings.startDelay);
    s.moveWithTransform = settings.moveWithTransform;
    s.scalingMode = settings.scalingMode;
    // With an automatic seed the given one is dropped and 0 stored, so two settings that differ
    // only in an unused seed write the same value.
    s.randomSeed = settings.autoRandomSeed ? 0 : settings.randomSeed;
    // Before the switches: a shape listed there is on whatever its own setting says.
    SetShape(system->GetModules().shape, settings.shape);
    // Only ever switches modules on. A module that is not listed keeps the state it has, and
    // naming one twice does no harm. The names were checked for null beforehand, as strcmp needs.
    system->GetModules().ForEachInStoredOrder([&](ParticleSystemModule& module, const char* moduleName) {
        for (int i = 0; i < settings.enabledModuleCount; ++i)
            if (std::strcmp(settings.enabledModules[i], moduleName) == 0)
                module.enabled = true;
    });

    ParticleSystemEmissionData& emission = system->GetModules().emission.data;
    emission.rateOverTime.Reset(kModeScalar, settings.rateOverTime);
    emission.rateOverDistance.Reset(kModeScalar, settings.rateOverDistance);
    emission.burstCount = settings.burstCount;
    // Copies just the bursts in use; slots from burstCount on are left as they are.
    for (int i = 0; i < settings.burstCount; ++i)
    {
        const ParticleBurstSettings& given = settings.bursts[i];
        ParticleSystemEmissionBurst& burst = emission.bursts[i];
        burst.time = given.time;
        // The count may be a range: 10 to 20 is stored as a random pick between the two, 10 to 10
        // as a constant.
        SetValue(burst.countCurve, given.count);
        burst.cycleCount = given.cycleCount;
        burst.repeatInterval = given.repeatInterval;
        burst.probability = given.probability;
    }
    InitialModule& initial = system->GetModules().initial;
    SetValue(initial.startLifetime, settings.startLifetime);
    SetValue(initial.startSpeed, settings.startSpeed);
    SetValue(initial.startSize, settings.startSize);
    SetValue(initial.startRotation, settings.startRotation);
    SetColor(initial.startColor, settings.startColor);
    initial.gravityModifier.Reset(kModeScalar, settings.gravityModifier);
    initial.randomizeRotationDirection = settings.randomizeRotationDirection;
    initial.maxNumParticles = settings.maxNumParticles;
    ParticleSystemModules& modules = system->GetModules();
    // Null means that nothing was given, and the module keeps the curves it came with.
    if (settings.size != nullptr)
        SetSize(modules.size, *settings.size);
    if (settings.sizeBySpeed != nullptr)
    {
        SetSize(modules.sizeBySpeed, *settings.sizeBySpeed);
        // SetSize does not touch the range because size over lifetime shares it, so it is added
        // here; the rotation by speed below is handled in the same way.
        modules.sizeBySpeed.range = settings.sizeBySpeed->range;
    }
    SetRotation(modules.rotation, settings.rotation);
    SetRotation(modules.rotationBySpeed, settings.rotationBySpeed);
    modules.rotationBySpeed.range = settings.rotationBySpeed.range;
    if (settings.colorOverLifetime != nullptr)
        SetColor(modules.color.gradient, *settings.colorOverLifetime);
    if (settings.colorBySpeed != nullptr)
        SetColor(modules.colorBySpeed.gradient, *settings.colorBySpeed);
    // Outside the test above, so the range is written even when no colour by speed is given.
    modules.colorBySpeed.range = settings.colorSpeedRange;
    SetTextureSheet(modules.uv, settings.textureSheet);
    SetVelocity(system->GetModules().velocity, settings.velocity);
    SetInheritAndForce(system->GetModules(), settings.inheritVelocity, settings.force);
    SetVelocityLimit(system->GetModules().clampVelocity, settings.velocityLimit);
    SetNoise(system->GetModules().noise, settings.noise);
    SetExternalForces(system->GetModules().externalForces, settings.externalForces);
    SetCollision(system->GetModules().collision, settings.collision);
    SetTrigger(system->GetModules().trigger, settings.trigger);
    SetTrails(system->GetModules().trail, settings.trails);
    SetLights(system->GetModules().lights, settings.lights);
    SetCustomData(system->GetModules().customData, settings.customData);
    SubModule& sub = system->GetModules().sub;
    // Emptied first, so the list holds the settings' entries only, in their order.
    sub.subEmitters.clear();
    for (int i = 0; i < settings.subEmitterCount; ++i)
    {
        const ParticleSubEmitterSettings& e = settings.subEmitters[i];
        // Filled by position, so the order child, type, properties, probability has to follow
        // SubEmitterData.
        sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(e.child), e.type, e.properties, e.probability});
    }
    // The system's reset added the renderer; a callback of the add may have removed it.
    if (auto* renderer = static_cast<ParticleSystemRenderer*>(gameObject.FindComponentByTypeIndex(ParticleSystemRenderer::GetTypeStatic())))
        SetRenderer(*renderer, settings.renderer);
    // The system is returned even when no renderer was found; the renderer's settings are then
    // left out and nothing is logged about it.
    return system;
}

core::string CheckParticleForceFieldSettings(const ParticleForceFieldSettings& f)
{
    if (!Within(f.shape, 0, 3))
        return core::string("a force field's shape must be 0 to 3");
    // The end is tested first because it is the upper bound for the start: 2 to 5 passes, 5 to 5
    // passes, 6 to 5 does not. The tilt may have any sign and only has to be finite.
    if (!Within(f.rangeEnd, 0.0f, 3.4e38f) || !Within(f.rangeStart, 0.0f, f.rangeEnd) || !Within(f.cylinderLength, 0.0f, 3.4e38f) ||
        !Within(f.focusFraction, 0.0f, 1.0f) || !std::isfinite(f.tiltRandomness.x) || !std::isfinite(f.tiltRandomness.y))
        return core::string("a force field's range must be finite with 0 <= start <= end, its length finite and 0 or above, its focus 0 to 1, its tilt finite");
    // Seven curves under one rule: finite constants of any sign, so a negative strength passes.
    for (const ParticleCurveSettings* c : {&f.linearForceX, &f.linearForceY, &f.linearForceZ, &f.gravityStrength, &f.spinSpeed, &f.spinAttraction,
                                           &f.dragStrength})
        if (!ValidCurve(*c, -3.4e38f, 3.4e38f))
            return core::string("a force field's forces must be finite, their curves 1 to 8 finite keys at rising times 0 to 1");
    return core::string();
}

// Follows the same path as AddParticleSystem: check, add, then copy. Null means that the field was
// refused and the reason logged.
ParticleSystemForceField* AddParticleSystemForceField(GameObject& gameObject, const ParticleForceFieldSettings& settings)
{
    auto* field = AddCheckedComponent<ParticleSystemForceField>(gameObject, "force field", CheckParticleForceFieldSettings(settings));
    if (field == nullptr)
        return nullptr;
    ForceFieldSettings& s = field->EditSettings();
    // The narrowing loses nothing, as the check keeps the shape in 0 to 3.
    s.shape = int16_t(settings.shape);
    s.rangeStart = settings.rangeStart;
    s.rangeEnd = settings.rangeEnd;
    s.cylinderLength = settings.cylinderLength;
    s.focusFraction = settings.focusFraction;
    s.tiltRandomness = settings.tiltRandomness;
    SetCurve(s.linearForceX, settings.linearForceX);
    SetCurve(s.linearForceY, settings.linearForceY);
    SetCurve(s.linearForceZ, settings.linearForceZ);
    SetCurve(s.gravityStrength, settings.gravityStrength);
    SetCurve(s.spinSpeed, settings.spinSpeed);
    SetCurve(s.spinAttraction, settings.spinAttraction);
    SetCurve(s.dragStrength, settings.dragStrength);
    s.dragBySize = settings.dragBySize;
    s.dragBySpeed = settings.dragBySpeed;
    return field;
}
