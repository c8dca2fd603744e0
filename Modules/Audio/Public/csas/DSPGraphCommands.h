#pragma once
// The payloads of the DSP graph's commands, as the front end fills them (DSPCommandBlock) and
// ExecuteCommands reads them. Each payload is one TRELM_MALLOC under kMemTempJobAsync, freed
// after execution; arrays a payload carries follow it in the same block.

#include "Modules/Audio/Public/csas/DSPGraphTypes.h"

#include <cstdint>

struct DSPCreateNodeCommand
{
    AudioHandle node;
    void* jobData;   // TRELM_MALLOC under kMemAudio; the node owns it from here
    const void* jobType;
    const DSPJobFunctions* functions;
    const DSPParameterDescription* parameters;
    int32_t parameterCount;
    const DSPSampleProviderArrayDescription* providerArrays;
    int32_t providerArrayCount;
};

struct DSPSetParameterCommand
{
    AudioHandle node;
    const void* jobType;
    int32_t index;
    float value;
    uint32_t interpolationLength;
};

struct DSPAddParameterKeyCommand
{
    AudioHandle node;
    const void* jobType;
    int32_t index;
    uint64_t clock;
    float value;
    int32_t sustain;
};

struct DSPUpdateNodeJobCommand
{
    AudioHandle node;
    void* updateData; // TRELM_MALLOC under kMemAudio; travels on with event 4 or is freed
    const void* jobType;
    DSPJobUpdateFunction update;
    AudioHandle request;
};

struct DSPConnectCommand
{
    AudioHandle connection;
    AudioHandle source;
    int32_t outputPort;
    AudioHandle destination;
    int32_t inputPort;
};

struct DSPDisconnectCommand
{
    AudioHandle connection;
};

struct DSPDisconnectNodesCommand
{
    AudioHandle source;
    int32_t outputPort;
    AudioHandle destination;
    int32_t inputPort;
};

struct DSPSetAttenuationCommand
{
    AudioHandle connection;
    float value[4];
    uint32_t interpolationLength;
};

struct DSPAddAttenuationKeyCommand
{
    AudioHandle connection;
    uint64_t clock;
    float value[4];
    int32_t sustain;
};

struct DSPDestroyNodeCommand
{
    AudioHandle node;
};

struct DSPAddPortCommand
{
    AudioHandle node;
    DSPPortDescription port;
    int32_t input;
};

struct DSPAddSampleProviderCommand
{
    AudioHandle node;
    AudioSampleProvider* provider; // one reference, released after execution (may be null)
    int32_t arrayIndex;
    int32_t index;
    int32_t insert;
};

struct DSPRemoveSampleProviderCommand
{
    AudioHandle node;
    int32_t arrayIndex;
    int32_t index;
};

// Event payloads.
struct DSPUpdateEvent
{
    AudioHandle request;
    void* updateData;
    int32_t failed;
};

struct DSPNodeEvent
{
    AudioHandle node;
    int32_t key;
    uint32_t size;
    // size bytes of event data follow
    const void* Data() const { return this + 1; }
};
