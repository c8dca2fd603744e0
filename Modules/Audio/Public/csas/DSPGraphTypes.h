#pragma once
// The DSP graph's records: what node jobs see of a block (DSPJobContext), the job interface of a
// node kind (IAudioJob), and the graph's tables of nodes, connections, parameters and keys.
// The tables belong to the mixing side: commands change them between blocks, node jobs read
// them during a block (each writing only its own node's parameters and its input connections).

#include "Modules/Audio/Public/csas/AudioHandle.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AudioSampleProvider;
class DSPGraph;
struct DSPNode;

// A port: its channel count and format (the speaker-mode number).
struct DSPPortDescription
{
    int32_t channels = 0;
    int32_t format = 0;
};

struct DSPParameterDescription
{
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
};

// Non-array slots start with one empty entry; arrays with initialSize empty entries.
struct DSPSampleProviderArrayDescription
{
    bool isArray = false;
    int32_t initialSize = 0;
};

// ---- what a node job sees of its block (one allocation per node, see DSPGraphMix.cpp) ---------

struct DSPJobPort
{
    int32_t channels;
    int32_t format;
    float* buffer;   // channels x frames, interleaved; null for an output port nothing consumes
    int32_t hasData;
};

struct DSPJobParameter
{
    const float* samples; // one value per frame while keys move it, else null
    float value;          // the block's value (the last frame's)

    // The value at frame f of the block.
    float At(uint32_t f) const { return samples != nullptr ? samples[f] : value; }
};

struct DSPJobContext
{
    uint64_t dspClock;       // the graph's DSP clock at the block's first frame
    uint32_t bufferFrames;   // the graph's configured block length
    uint32_t sampleRate;
    uint32_t frames;         // frames in this block
    DSPJobPort* inputs;
    int32_t inputCount;
    DSPJobPort* outputs;
    int32_t outputCount;
    DSPJobParameter* parameters;
    int32_t parameterCount;
    int32_t* providerArrayStarts; // per provider array: its first entry in providers, -1 when empty
    int32_t providerArrayCount;
    AudioSampleProvider** providers; // a job gives one up by setting its entry to null
    int32_t providerCount;
    DSPNode* node;

    // Sends a node event (copied) to the main thread's handlers of key.
    void PostEvent(int32_t key, const void* data, uint32_t size) const;
};

// ---- node kinds -------------------------------------------------------------------------------

// A node kind's functions. execute runs on a job worker once per block; destroy frees the job
// data's contents when the node goes (mixing thread).
struct DSPJobFunctions
{
    void (*execute)(void* jobData, DSPJobContext& context);
    void (*destroy)(void* jobData);
};

// Applies update data to a node's job data (mixing thread, between blocks).
typedef void (*DSPJobUpdateFunction)(void* jobData, const void* updateData);

// IAudioJob<Job>: a node kind from a class with `void Execute(DSPJobContext&)`. The type identity
// is one address per kind, so a command aimed at another kind is refused.
template<class Job>
struct IAudioJob
{
    static const void* TypeIdentity()
    {
        static const char s_Identity = 0;
        return &s_Identity;
    }
    static const DSPJobFunctions* Functions()
    {
        static const DSPJobFunctions s_Functions = {
            [](void* data, DSPJobContext& context) { static_cast<Job*>(data)->Execute(context); },
            [](void* data) { static_cast<Job*>(data)->~Job(); },
        };
        return &s_Functions;
    }
};

// ---- the graph's tables -----------------------------------------------------------------------

// A value of four components (scalar parameters keep the same value in all four) and its keys.
struct DSPParameter
{
    float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t firstKey = -1;
};

struct DSPParameterKey
{
    int32_t next = -1;
    int32_t inUse = 0;
    uint64_t clock = 0;
    float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

struct DSPConnection
{
    AudioHandle handle;   // null when the record is free
    DSPParameter attenuation;
    int32_t sourceNode = -1;
    int32_t sourcePort = -1;
    int32_t destinationNode = -1;
    int32_t destinationPort = -1;
    int32_t nextOutput = -1; // next in the source's output list
    int32_t nextInput = -1;  // next in the destination's input list
};

struct DSPNode
{
    AudioHandle handle; // null when the record is free
    dynamic_array<int32_t> outputConnectionCounts{kMemAudio};
    int32_t visitCount = 0;
    DSPGraph* graph = nullptr;
    void* jobData = nullptr;
    const void* jobType = nullptr;
    const DSPJobFunctions* functions = nullptr;
    dynamic_array<DSPParameterDescription> parameterDescriptions{kMemAudio};
    dynamic_array<DSPPortDescription> inputPorts{kMemAudio};
    dynamic_array<DSPPortDescription> outputPorts{kMemAudio};
    int32_t firstInput = -1;
    int32_t firstOutput = -1;
    dynamic_array<DSPParameter> parameters{kMemAudio};
    dynamic_array<dynamic_array<AudioSampleProvider*>> providerArrays{kMemAudio};
    // The per-block job memory (DSPGraphMix.cpp) and the shape it was sized for.
    void* jobMemory = nullptr;
    uint64_t jobMemoryShape[6] = {};
    JobFence fence;
    uint32_t jobRunCount = 0; // written by the node's own job only
    // Blocks freed with the node (the job data among them).
    dynamic_array<void*> extraBlocks{kMemAudio};
};

// An update request: named by its handle from the front end, told the outcome by event 4.
struct DSPNodeUpdateRequest
{
    AudioHandle handle;
    void (*callback)(void* userData, AudioHandle request) = nullptr;
    void* userData = nullptr;
    void* updateData = nullptr;
    int32_t failed = 0;
};
