/*
 * Constant data listing the static modules by name, each with a view of its component requirement
 * pairs. The pair arrays stay private to this file and are reached through the pointer and count
 * in each module's entry. The table's size is fixed by kStaticModuleCount: one entry too many does
 * not compile, while one too few leaves an empty entry at the end.
 */
#include "Runtime/Scripting/StaticModuleList.h"

namespace
{
    // The first name may be null and a pair may occur twice, as Light with Transform does, so
    // readers must test for null and must not expect unique pairs.
    const ComponentRequirementPair kCorePairs[] = {
        { "Camera", "Transform" },        { "FlareLayer", "Camera" },   { nullptr, "Transform" },
        { "TrailRenderer", "Transform" }, { "LineRenderer", "Transform" }, { "Renderer", "Transform" },
        { "Light", "Transform" },         { "Light", "Transform" },     { "MeshFilter", "Transform" },
        { nullptr, "Transform" },         { nullptr, "Transform" },     { "MeshRenderer", "Transform" },
        { "GUIElement", "Transform" },    { nullptr, "Transform" },     { "GUILayer", "Camera" },
        { "SpriteRenderer", "Transform" }, { "SpriteRenderer", "Transform" }, { nullptr, "Transform" },
    };
    const ComponentRequirementPair kAnimationPairs[] = {
        { nullptr, "Transform" }, { nullptr, "Transform" }, { nullptr, "Transform" },
        { nullptr, "Transform" }, { nullptr, "Transform" }, { nullptr, "Transform" },
    };
    // The second name is not the same throughout: the last six pairs name AudioBehaviour.
    const ComponentRequirementPair kAudioPairs[] = {
        { "AudioListener", "Transform" }, { "AudioSource", "Transform" }, { nullptr, "Transform" },
        { nullptr, "AudioBehaviour" },    { nullptr, "AudioBehaviour" },  { nullptr, "AudioBehaviour" },
        { nullptr, "AudioBehaviour" },    { nullptr, "AudioBehaviour" },  { nullptr, "AudioBehaviour" },
    };
    const ComponentRequirementPair kParticleSystemPairs[] = {
        { "ParticleSystem", "Transform" },
        { "ParticleSystemRenderer", "Transform" },
        { "ParticleSystemRenderer", "Transform" },
        { nullptr, "Transform" },
    };

    // Takes the array by reference so that its length is deduced: kAudioPairs gives 9, and an
    // added row is counted without further edits. The result points into the array, which
    // therefore needs static lifetime.
    template<size_t N>
    constexpr ModuleComponentRequirements Pairs(const ComponentRequirementPair (&pairs)[N])
    {
        return { pairs, N };
    }
    // A loop bounded by the count never reads the null pointer.
    constexpr ModuleComponentRequirements kNoPairs = { nullptr, 0 };
}

// The requirement pairs of Grid, Physics, Physics2D, TextRendering, Tilemap and UI come with
// those modules.
const StaticModule kStaticModules[kStaticModuleCount] = {
    { "Core", Pairs(kCorePairs) },
    { "Animation", Pairs(kAnimationPairs) },
    { "Audio", Pairs(kAudioPairs) },
    { "Grid", kNoPairs },
    { "ParticleSystem", Pairs(kParticleSystemPairs) },
    { "Physics", kNoPairs },
    { "Physics2D", kNoPairs },
    { "TextRendering", kNoPairs },
    { "Tilemap", kNoPairs },
    { "UI", kNoPairs },
    { "TrelmConnect", kNoPairs },
    { "TrelmAnalytics", kNoPairs },
    { "IMGUI", kNoPairs },
    { "ImageConversion", kNoPairs },
    { "JSONSerialize", kNoPairs },
    { "TrelmWebRequest", kNoPairs },
    { "Networking", kNoPairs },
    { "AssetBundle", kNoPairs },
    { "Input", kNoPairs },
    { "XR", kNoPairs },
    { "VR", kNoPairs },
    { "TLS", kNoPairs },
    { "PerformanceReporting", kNoPairs },
    { "RemoteSettings", kNoPairs },
};
