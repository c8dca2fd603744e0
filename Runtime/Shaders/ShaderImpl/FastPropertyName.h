#pragma once
// FastPropertyName: a shader property name held as a 32-bit id. Names of the device's built-in
// parameters get fixed ids (top bits 01 vectors, 10 matrices, 11 textures, position in the low
// 30 bits); every other name the next ordinary id (0, 1, 2, ... in first-seen order; the empty
// name is 0). -1 is "<noninit>". Any thread once the registry exists (engine start-up). Before
// that (or after StaticCleanup), Init of an object of static storage queues it for the next
// StaticInitialize (static constructors, literal names); any other object stays -1.

#include <cstdint>

struct FastPropertyName
{
    int32_t index = -1;

    // The name's id into index.
    void Init(const char* name);
    // The text of index; "<noninit>" for -1 and for ids no name has. Valid until StaticCleanup.
    const char* GetName() const;
    bool IsValid() const { return index != -1; }

    static void StaticInitialize();
    static void StaticCleanup();
};

// Interns the name and returns its property id (FastPropertyName::index of an object that is not
// of static storage: -1 while there is no registry).
int32_t GetPropertyId(const char* name);

// CRC-32 of the name's bytes, low 28 bits (the animation binding's key of a property).
uint32_t ComputePropertyNameHash(const char* name);
// The id of the interned name whose hash is hash (the last in name order when several), else -1.
void FindPropertyIdByNameHash(uint32_t hash, int32_t& id);
