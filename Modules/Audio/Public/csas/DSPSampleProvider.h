#pragma once
// A DSP node's sample-provider slots: arrays of counted references to AudioSampleProvider
// objects, which the node's job reads during a mix. Storing a provider takes a reference and
// enables its queue; releasing an entry disables the queue and drops the reference (the last one
// destroys the provider). The mixing thread only, between blocks.

#include <cstdint>

class AudioSampleProvider;
struct DSPNode;
struct DSPSampleProviderArrayDescription;

namespace DSPSampleProviderSlots
{
// The node's arrays from their descriptions: a non-array slot holds one empty entry, an array
// its initial size of empty entries.
void Create(DSPNode& node, const DSPSampleProviderArrayDescription* arrays, int32_t count);
// Stores provider (may be null) at index of the array; an index outside it is an error.
void Set(DSPNode& node, int32_t arrayIndex, int32_t index, AudioSampleProvider* provider);
// Negative index: appends; within the array: inserts before index; else an error.
void Insert(DSPNode& node, int32_t arrayIndex, int32_t index, AudioSampleProvider* provider);
// Negative index: releases and empties the whole array; else releases and removes that entry.
void Remove(DSPNode& node, int32_t arrayIndex, int32_t index);
// Releases every entry of every array and frees the arrays.
void Destroy(DSPNode& node);
// Releases whatever the entry holds and empties it.
void Release(AudioSampleProvider*& entry);
} // namespace DSPSampleProviderSlots
