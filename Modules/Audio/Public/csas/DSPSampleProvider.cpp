/*
 * Keeps a node's provider references balanced while its slots are filled, shifted and emptied. Set
 * and Insert look up the array, check the index and end in Store, which takes the new reference
 * and turns the queue on; Remove and Destroy go through Release, which turns the queue off first.
 * A bad index is logged and changes nothing. Create has to run first, since the other calls find
 * only the arrays it made.
 */
#include "Modules/Audio/Public/csas/DSPSampleProvider.h"

#include "Modules/Audio/Public/csas/DSPGraphTypes.h"
#include "Modules/Audio/Public/provider/AudioSampleProvider.h"
#include "Runtime/Logging/LogTiers.h"

#define TRELM_LOG_SOURCE "./Modules/Audio/Public/csas/DSPSampleProvider.cpp"

namespace DSPSampleProviderSlots
{
namespace
{
void Store(AudioSampleProvider*& entry, AudioSampleProvider* provider)
{
    // The new reference is taken before the old one is dropped, so storing the provider an entry
    // already holds cannot destroy it: a count of 1 goes to 2 and back to 1.
    if (provider != nullptr)
        provider->AddRef();
    if (entry != nullptr)
        SharedObject::Release(entry);
    entry = provider;
    if (provider != nullptr)
        provider->SetQueueEnabled(true);
}

dynamic_array<AudioSampleProvider*>* FindArray(DSPNode& node, int32_t arrayIndex)
{
    if (arrayIndex < 0 || size_t(arrayIndex) >= node.providerArrays.size())
    {
        TRELM_ERROR("Trying to use sample provider array %d of %d", arrayIndex, int(node.providerArrays.size()));
        return nullptr;
    }
    return &node.providerArrays[arrayIndex];
}
} // namespace

void Release(AudioSampleProvider*& entry)
{
    if (entry == nullptr)
        return;
    // Comes before the drop, because the last reference takes the provider with it.
    entry->SetQueueEnabled(false);
    SharedObject::Release(entry);
}

void Create(DSPNode& node, const DSPSampleProviderArrayDescription* arrays, int32_t count)
{
    node.providerArrays.clear();
    node.providerArrays.reserve(count > 0 ? count : 0, true);
    for (int32_t i = 0; i < count; ++i)
    {
        dynamic_array<AudioSampleProvider*>& array = node.providerArrays.emplace_back(kMemAudio);
        // A plain slot, an array of 3 and an array of -1 get sizes 1, 3 and 0.
        const int32_t size = arrays[i].isArray ? (arrays[i].initialSize > 0 ? arrays[i].initialSize : 0) : 1;
        array.resize_initialized(size, nullptr);
    }
}

void Set(DSPNode& node, int32_t arrayIndex, int32_t index, AudioSampleProvider* provider)
{
    dynamic_array<AudioSampleProvider*>* array = FindArray(node, arrayIndex);
    if (array == nullptr)
        return;
    if (index < 0 || size_t(index) >= array->size())
    {
        TRELM_ERROR("Trying to set provider at index %d in array of size %d", index, int(array->size()));
        return;
    }
    Store((*array)[index], provider);
}

void Insert(DSPNode& node, int32_t arrayIndex, int32_t index, AudioSampleProvider* provider)
{
    dynamic_array<AudioSampleProvider*>* array = FindArray(node, arrayIndex);
    if (array == nullptr)
        return;
    if (index < 0)
    {
        array->push_back(nullptr);
        Store(array->back(), provider);
        return;
    }
    // An index equal to the size is refused, not taken as an append: with 2 entries, 0 and 1
    // insert and 2 is an error.
    if (size_t(index) >= array->size())
    {
        TRELM_ERROR("Trying to insert provider at index %d in array of size %d", index, int(array->size()));
        return;
    }
    array->insert(array->begin() + index, nullptr);
    Store((*array)[index], provider);
}

void Remove(DSPNode& node, int32_t arrayIndex, int32_t index)
{
    dynamic_array<AudioSampleProvider*>* array = FindArray(node, arrayIndex);
    if (array == nullptr)
        return;
    if (index < 0)
    {
        for (AudioSampleProvider*& entry : *array)
            Release(entry);
        array->clear();
        return;
    }
    if (size_t(index) >= array->size())
    {
        TRELM_ERROR("Trying to remove provider at index %d in array of size %d", index, int(array->size()));
        return;
    }
    Release((*array)[index]);
    // Later entries move down by one, so indexes above this one change.
    array->erase(array->begin() + index);
}

void Destroy(DSPNode& node)
{
    for (dynamic_array<AudioSampleProvider*>& array : node.providerArrays)
    {
        for (AudioSampleProvider*& entry : array)
            Release(entry);
    }
    node.providerArrays.clear_dealloc();
}
} // namespace DSPSampleProviderSlots
