#pragma once
// The kit system the fuzz targets share: the memory output (pumped by the target), small blocks.
#include "Platform/AudioKit/AudioKit.h"

inline AudioKit::System* FuzzKitSystem()
{
    static AudioKit::System* system = [] {
        AudioKit::System* s = nullptr;
        AudioKit::CreateSystem(&s);
        s->SetOutput(AudioKit::OutputMemory);
        s->SetDSPBufferSize(256, 2);
        s->Init(8, 0, nullptr);
        return s;
    }();
    return system;
}
