#pragma once
// The scene's pair filter: which shape pairs interact and with which pair flags. Filter word 0
// holds the layer (low 8 bits) and the contact-report requests (kit pair flags << 8); word 2
// the collider's state bits (Collider). Called by the kit for every new shape pair.

#include "Platform/PhysicsKit/PhysicsKit.h"

uint16_t PhysicsPairFilter(PhysicsKit::FilterObjectAttributes attributes0, PhysicsKit::FilterData data0,
    PhysicsKit::FilterObjectAttributes attributes1, PhysicsKit::FilterData data1, uint16_t& pairFlags,
    const void* constantBlock, uint32_t constantBlockSize);
