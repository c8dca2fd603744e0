#pragma once
// DSPCommandBlock: the front end that fills a DSP graph's command blocks for engine code and
// tests. Each call appends one command; Complete (or the destructor) sends them to the mixing
// side as one batch, executed at the start of the next mix. Handles returned name objects the
// mixing side makes then. Main thread.

#include "Modules/Audio/Public/csas/DSPGraph.h"

#include <cstdint>
#include <new>
#include <type_traits>

class DSPCommandBlock
{
public:
    explicit DSPCommandBlock(DSPGraph& graph);
    ~DSPCommandBlock();
    DSPCommandBlock(const DSPCommandBlock&) = delete;
    DSPCommandBlock& operator=(const DSPCommandBlock&) = delete;

    void Complete();

    // A node running a copy of job (IAudioJob<Job>), with its parameters and provider arrays
    // (the descriptions are copied).
    template<class Job>
    AudioHandle CreateNode(const Job& job, const DSPParameterDescription* parameters = nullptr, int32_t parameterCount = 0,
        const DSPSampleProviderArrayDescription* providerArrays = nullptr, int32_t providerArrayCount = 0)
    {
        void* data = AllocateJobData(sizeof(Job), alignof(Job));
        new (data) Job(job);
        return CreateNode(data, IAudioJob<Job>::TypeIdentity(), IAudioJob<Job>::Functions(), parameters, parameterCount, providerArrays, providerArrayCount);
    }
    void AddInputPort(const AudioHandle& node, int32_t channels, int32_t format);
    void AddOutputPort(const AudioHandle& node, int32_t channels, int32_t format);
    void DestroyNode(const AudioHandle& node);

    // The connection's handle; the mixing side frees it when the connection goes.
    AudioHandle Connect(const AudioHandle& source, int32_t outputPort, const AudioHandle& destination, int32_t inputPort);
    void Disconnect(const AudioHandle& connection);
    void DisconnectNodes(const AudioHandle& source, int32_t outputPort, const AudioHandle& destination, int32_t inputPort);
    // interpolationLength samples of linear ramp from the current value (0: at once).
    void SetAttenuation(const AudioHandle& connection, float value, uint32_t interpolationLength = 0);
    void SetAttenuation(const AudioHandle& connection, const float value[4], uint32_t interpolationLength = 0);
    void AddAttenuationKey(const AudioHandle& connection, uint64_t dspClock, float value, bool sustain = false);

    template<class Job>
    void SetParameter(const AudioHandle& node, int32_t index, float value, uint32_t interpolationLength = 0)
    {
        SetParameter(node, IAudioJob<Job>::TypeIdentity(), index, value, interpolationLength);
    }
    template<class Job>
    void AddParameterKey(const AudioHandle& node, int32_t index, uint64_t dspClock, float value, bool sustain = false)
    {
        AddParameterKey(node, IAudioJob<Job>::TypeIdentity(), index, dspClock, value, sustain);
    }
    // Job::Update(const Update&) runs on the node's job data between blocks; request (optional,
    // DSPGraph::CreateUpdateRequest) hears the outcome.
    template<class Job, class Update>
    void UpdateJob(const AudioHandle& node, const Update& update, const AudioHandle& request = AudioHandle())
    {
        static_assert(std::is_trivially_copyable_v<Update>, "update data travels as bytes");
        void* data = AllocateJobData(sizeof(Update), alignof(Update));
        new (data) Update(update);
        UpdateJob(node, data, IAudioJob<Job>::TypeIdentity(),
            [](void* job, const void* updateData) { static_cast<Job*>(job)->Update(*static_cast<const Update*>(updateData)); }, request);
    }

    // The provider registered under providerID (none when 0 or unknown) into a node's slot.
    void SetSampleProvider(const AudioHandle& node, uint32_t providerID, int32_t arrayIndex, int32_t index);
    void InsertSampleProvider(const AudioHandle& node, uint32_t providerID, int32_t arrayIndex, int32_t index);
    void RemoveSampleProvider(const AudioHandle& node, int32_t arrayIndex, int32_t index);

private:
    static void* AllocateJobData(size_t size, size_t alignment);
    AudioHandle CreateNode(void* jobData, const void* jobType, const DSPJobFunctions* functions, const DSPParameterDescription* parameters,
        int32_t parameterCount, const DSPSampleProviderArrayDescription* providerArrays, int32_t providerArrayCount);
    void AddPort(const AudioHandle& node, int32_t channels, int32_t format, bool input);
    void SetParameter(const AudioHandle& node, const void* jobType, int32_t index, float value, uint32_t interpolationLength);
    void AddParameterKey(const AudioHandle& node, const void* jobType, int32_t index, uint64_t dspClock, float value, bool sustain);
    void UpdateJob(const AudioHandle& node, void* updateData, const void* jobType, DSPJobUpdateFunction update, const AudioHandle& request);
    void AddSampleProvider(const AudioHandle& node, uint32_t providerID, int32_t arrayIndex, int32_t index, bool insert);
    template<class Payload>
    Payload* Add(uint32_t type, size_t extraBytes = 0);

    DSPGraph& m_Graph;
    AudioHandle m_Block;
};
