#pragma once
// What a native audio plug-in library and the engine share: the effect definitions a library
// publishes through TrelmGetAudioEffectDefinitions, their parameter definitions, and the effect
// state every plug-in callback gets. Plain records in a fixed byte layout; a plug-in library
// includes only this header.

#include <cstddef>
#include <cstdint>

struct AudioEffectHostData;
struct SpatializerData;
struct AmbisonicData;
struct EffectDescription;

// The state of one plug-in unit (128 bytes; the plug-in sees the first structSize of them).
struct EffectState
{
    enum Flags : uint32_t
    {
        kFlagHostUpdated = 1u << 0,
        kFlagHostPlayerPaused = 1u << 1,
        // The mixer group the unit sits in is muted (or another group is soloed).
        kFlagMuted = 1u << 2,
        kFlagSideChainTarget = 1u << 3
    };
    static constexpr uint32_t kHostFlagMask = kFlagHostUpdated | kFlagHostPlayerPaused;
    static constexpr int32_t kStructSize = 80;
    static constexpr uint32_t kHostApiVersion = 0x10402;

    int32_t structSize;
    uint32_t sampleRate;
    uint64_t currentDspTick;
    uint64_t previousDspTick;
    float* sideChainBuffer;
    void* effectData;
    uint32_t flags;
    uint32_t reserved0;
    AudioEffectHostData* hostData;
    SpatializerData* spatializerData;
    uint32_t dspBufferLength;
    uint32_t hostApiVersion;
    AmbisonicData* ambisonicData;
    // The engine's own from here: the description the unit was made from (one reference).
    EffectDescription* description;
    uint8_t reserved1[40];
};
static_assert(sizeof(EffectState) == 128, "the plug-ins' layout");
static_assert(offsetof(EffectState, flags) == 40, "the plug-ins' layout");
static_assert(offsetof(EffectState, ambisonicData) == EffectState::kStructSize - 8, "the plug-ins' layout");

// Every plug-in callback answers 0 for success; anything else is an error of the plug-in.
using AudioPluginCreateCallback = int32_t (*)(EffectState* state);
using AudioPluginReleaseCallback = int32_t (*)(EffectState* state);
using AudioPluginResetCallback = int32_t (*)(EffectState* state);
using AudioPluginProcessCallback = int32_t (*)(EffectState* state, float* in, float* out, uint32_t length, int32_t inChannels, int32_t outChannels);
using AudioPluginSetPositionCallback = int32_t (*)(EffectState* state, uint32_t position);
using AudioPluginSetFloatParameterCallback = int32_t (*)(EffectState* state, int32_t index, float value);
using AudioPluginGetFloatParameterCallback = int32_t (*)(EffectState* state, int32_t index, float* value, char* valueText);

// One parameter of an effect (64 bytes).
struct AudioPluginParameterDefinition
{
    char name[16];
    char label[16];
    const char* description;
    float min;
    float max;
    float defaultValue;
    uint32_t reserved[3];
};
static_assert(sizeof(AudioPluginParameterDefinition) == 64, "the plug-ins' layout");

// One effect a library publishes (read only to the engine).
struct AudioPluginEffectDefinition
{
    enum Flags : uint64_t
    {
        kSideChainTarget = 1,
        kSpatializer = 2,
        kAmbisonicDecoder = 4,
        // As a source's spatializer its input connection stays at gain 1.
        kSpatializerKeepsInputGain = 8,
        // Without spatializer data of its own its state points at the listener-level block.
        kUsesListenerData = 16
    };

    uint32_t reserved[4];
    uint32_t version;
    uint32_t numParameters;
    uint64_t flags;
    char name[32];
    AudioPluginCreateCallback create;
    AudioPluginReleaseCallback release;
    AudioPluginResetCallback reset;
    AudioPluginProcessCallback process;
    AudioPluginSetPositionCallback setPosition;
    const AudioPluginParameterDefinition* parameters;
    AudioPluginSetFloatParameterCallback setFloatParameter;
    AudioPluginGetFloatParameterCallback getFloatParameter;
    void* reserved1;
};
static_assert(sizeof(AudioPluginEffectDefinition) == 136, "the plug-ins' layout");
static_assert(offsetof(AudioPluginEffectDefinition, name) == 32, "the plug-ins' layout");
static_assert(offsetof(AudioPluginEffectDefinition, parameters) == 104, "the plug-ins' layout");

// The one function a library exports to publish its effects: their count, and the array of
// pointers to their definitions through definitions (which the library keeps alive).
#define TRELM_AUDIO_EFFECT_DEFINITIONS_SYMBOL "TrelmGetAudioEffectDefinitions"
using TrelmGetAudioEffectDefinitionsFunction = int32_t (*)(const AudioPluginEffectDefinition* const** definitions);
