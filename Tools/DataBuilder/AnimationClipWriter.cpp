/*
 * Turns a clip description into an AnimationClip object, or into a message saying why it was
 * refused. The whole description is checked before an object is created, so a refusal leaves
 * nothing to clean up and the building steps can rely on what was checked. Keys are converted to
 * the value type of their curve kind and handed to the clip's own add operations, followed by the
 * events. A clip that is not legacy then gets its time span and loop flag, and last its runtime
 * data, which depends on both.
 */
#include "Tools/DataBuilder/AnimationClipWriter.h"

#include "Modules/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/TypeManager.h"

#include <cmath>

namespace
{
// The general template has no body, so a value type other than the three specialised below fails
// to link instead of reading the wrong number of floats.
template<class T>
T ValueOf(const std::array<float, 4>& v);
template<>
float ValueOf<float>(const std::array<float, 4>& v) { return v[0]; }
template<>
Vector3f ValueOf<Vector3f>(const std::array<float, 4>& v) { return Vector3f(v[0], v[1], v[2]); }
template<>
Quaternionf ValueOf<Quaternionf>(const std::array<float, 4>& v) { return Quaternionf(v[0], v[1], v[2], v[3]); }

// Keys are added in the order given; Refusal has already made sure that their times ascend. An
// empty list gives an empty curve.
template<class T>
AnimationCurveTpl<T> MakeCurve(const std::vector<AnimationClipKeyDef>& keys)
{
    AnimationCurveTpl<T> curve;
    for (const AnimationClipKeyDef& def : keys)
    {
        KeyframeTpl<T> key(def.time, ValueOf<T>(def.value));
        key.inSlope = ValueOf<T>(def.inSlope);
        key.outSlope = ValueOf<T>(def.outSlope);
        curve.AddKey(key);
    }
    return curve;
}

bool HasAttribute(AnimationClipCurveDef::Kind kind)
{
    return kind == AnimationClipCurveDef::kFloat || kind == AnimationClipCurveDef::kObjectReference;
}

// Returns the first reason found, worded to follow the clip's name, or an empty string when the
// description is accepted.
std::string Refusal(const AnimationClipDef& def)
{
    // The finite test is needed besides the comparison: NaN <= 0 is false, so NaN would otherwise
    // pass, as would infinity.
    if (!std::isfinite(def.sampleRate) || def.sampleRate <= 0.0f)
        return "its sample rate is not a finite number above 0";
    for (const AnimationClipCurveDef& curve : def.curves)
    {
        const std::string which = "its curve '" + curve.path + (curve.attribute.empty() ? "" : "." + curve.attribute) + "'";
        // Starting at minus infinity lets any finite first time through, negative ones too. The
        // comparison is strict, so two keys at 0 are refused. The value starts afresh for each
        // curve but is shared by its keys and references, so a curve filling both lists must
        // ascend across them.
        float previous = -INFINITY;
        auto ascending = [&](float time) {
            const bool ok = std::isfinite(time) && time > previous;
            previous = time;
            return ok;
        };
        for (const AnimationClipKeyDef& key : curve.keys)
            if (!ascending(key.time))
                return which + " has keys whose times are not finite and ascending";
        for (const auto& reference : curve.references)
            if (!ascending(reference.first))
                return which + " has keys whose times are not finite and ascending";
        if (HasAttribute(curve.kind) && curve.attribute.empty())
            return which + " names no attribute";
        // -1 means that no class is given and is accepted for any kind; another ID is looked up
        // even on a transform curve, which does not use it.
        if (curve.classID != -1 && GetTypeManager().FindTypeByClassID(curve.classID) == nullptr)
            return which + " names the class ID " + std::to_string(curve.classID) + ", which no class has";
    }
    for (const AnimationClipEventDef& event : def.events)
        if (!std::isfinite(event.time))
            return "its event '" + event.functionName + "' has a time that is not finite";
    return std::string();
}
} // namespace

// error is written to only on refusal and must not be null then; on success it keeps its old text.
AnimationClip* AddAnimationClip(const AnimationClipDef& def, std::string* error)
{
    const std::string refusal = Refusal(def);
    if (!refusal.empty())
    {
        *error = "animation clip '" + def.name + "': " + refusal;
        return nullptr;
    }
    AnimationClip* clip = static_cast<AnimationClip*>(Object::CreateByType(Object::GetTypeStatic(), AnimationClip::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    clip->SetName(def.name.c_str());
    clip->SetSampleRate(def.sampleRate);
    clip->SetWrapMode(def.wrapMode);
    clip->SetLegacy(def.legacy);
    clip->SetCompressed(def.compressed);
    clip->SetUseHighQualityCurve(def.highQualityCurve);
    for (const AnimationClipCurveDef& curve : def.curves)
    {
        const core::string path(curve.path.c_str());
        const core::string attribute(curve.attribute.c_str());
        // A null type here can only mean class ID -1, since Refusal has turned away IDs that the
        // type manager does not find.
        const TypeRecord* type = curve.classID != -1 ? GetTypeManager().FindTypeByClassID(curve.classID) : nullptr;
        switch (curve.kind)
        {
        case AnimationClipCurveDef::kPosition:
            clip->AddPositionCurve(MakeCurve<Vector3f>(curve.keys), path);
            break;
        case AnimationClipCurveDef::kRotation:
            clip->AddRotationCurve(MakeCurve<Quaternionf>(curve.keys), path);
            break;
        case AnimationClipCurveDef::kEuler:
            clip->AddEulerCurve(MakeCurve<Vector3f>(curve.keys), path);
            break;
        case AnimationClipCurveDef::kScale:
            clip->AddScaleCurve(MakeCurve<Vector3f>(curve.keys), path);
            break;
        case AnimationClipCurveDef::kFloat:
            clip->AddFloatCurve(MakeCurve<float>(curve.keys), path, type, attribute, curve.scriptInstanceID);
            break;
        case AnimationClipCurveDef::kObjectReference:
        {
            dynamic_array<PPtrKeyframe> keys(kMemTempAlloc);
            for (const auto& reference : curve.references)
            {
                PPtrKeyframe& key = keys.emplace_back();
                key.time = reference.first;
                key.value.SetInstanceID(reference.second);
            }
            clip->AddPPtrCurve(keys, path, type, attribute, curve.scriptInstanceID);
            break;
        }
        }
    }
    for (const AnimationClipEventDef& eventDef : def.events)
    {
        AnimationEvent event;
        event.time = eventDef.time;
        event.functionName = eventDef.functionName.c_str();
        event.data = eventDef.data.c_str();
        event.objectReferenceParameter.SetInstanceID(eventDef.objectInstanceID);
        event.floatParameter = eventDef.floatParameter;
        event.intParameter = eventDef.intParameter;
        event.messageOptions = eventDef.messageOptions;
        clip->AddEvent(event);
    }
    clip->ClipWasModified(true);
    if (!def.legacy)
    {
        // The settings are read, changed and written back whole, so the fields not touched here
        // keep their values.
        ClipMuscleSettings settings = clip->GetMuscleSettings();
        // A clip without keys keeps the default second.
        const std::pair<float, float> range = clip->GetRange();
        // A single key gives equal ends and still counts as a range. Keys at 0 and 0.5 give a
        // start of 0 and a stop of 0.5.
        if (range.first <= range.second)
        {
            settings.m_StartTime = range.first;
            settings.m_StopTime = range.second;
        }
        settings.m_LoopTime = def.loopTime;
        // Must come before the runtime data is built, because that data carries its own start,
        // stop and loop values.
        clip->SetMuscleSettings(settings);
        // The player plays an animator clip from its stored runtime data only.
        clip->EnsureMuscleClip();
    }

    return clip;
}
