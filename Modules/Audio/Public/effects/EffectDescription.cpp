/*
 * Copies a plug-in's effect definition into storage the engine owns, so its names, parameter
 * definitions and description texts no longer depend on the plug-in's memory. The constructor
 * gathers all texts first and sets the pointers into them last. Creation hands out the first
 * reference, and the release that drops the count to zero deletes the object.
 */
#include "Modules/Audio/Public/effects/EffectDescription.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <cstring>

namespace
{
    template <size_t N>
    void CopyName(char (&to)[N], const char* from, size_t fromSize)
    {
        // At most N - 1 characters are taken, so a zero always follows: 20 characters into
        // char[16] keep 15, and "Gain" is followed by 12 zeros.
        const size_t length = strnlen(from, std::min(fromSize, N - 1));
        std::memcpy(to, from, length);
        std::memset(to + length, 0, N - length);
    }
}

EffectDescription::EffectDescription(const AudioPluginEffectDefinition& source)
    : definition(source), parameters(kMemAudio), kitParameters(kMemAudio), texts(kMemAudio)
{
    CopyName(definition.name, source.name, sizeof(source.name));
    // A count without definitions to read is none.
    const uint32_t count = source.parameters != nullptr ? source.numParameters : 0;
    definition.numParameters = count;
    parameters.resize_uninitialized(count);
    if (count != 0)
        std::memcpy(parameters.data(), source.parameters, size_t(count) * sizeof(AudioPluginParameterDefinition));
    kitParameters.resize_initialized(count);
    // Offsets rather than pointers are kept while texts grows, since an insert may move its
    // buffer. The descriptions "Mix" and "" get offsets 0 and 4.
    dynamic_array<size_t> textOffsets(kMemTempAlloc);
    textOffsets.resize_initialized(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const AudioPluginParameterDefinition& parameter = parameters[i];
        AudioKit::DspParameterDescription& kit = kitParameters[i];
        kit.min = parameter.min;
        kit.max = parameter.max;
        kit.defaultValue = parameter.defaultValue;
        CopyName(kit.name, parameter.name, sizeof(parameter.name));
        CopyName(kit.label, parameter.label, sizeof(parameter.label));
        textOffsets[i] = texts.size();
        const char* text = parameter.description != nullptr ? parameter.description : "";
        texts.insert(texts.end(), text, text + std::strlen(text) + 1);
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        parameters[i].description = texts.data() + textOffsets[i];
        kitParameters[i].description = texts.data() + textOffsets[i];
    }
    definition.parameters = parameters.data();
}

EffectDescription* CreateEffectDescription(const AudioPluginEffectDefinition& definition)
{
    return TRELM_NEW(EffectDescription, kMemAudio)(definition);
}

void RetainEffectDescription(EffectDescription& description)
{
    description.references.fetch_add(1, std::memory_order_relaxed);
}

void ReleaseEffectDescription(EffectDescription* description)
{
    // fetch_sub returns the count before the drop, so 1 marks the last holder.
    if (description != nullptr && description->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        TRELM_DELETE(description, kMemAudio);
}
