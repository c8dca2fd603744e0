#pragma once
// The interface registry native plug-ins reach the engine through: tables of plain functions
// under 128-bit GUIDs. The function tables below are a binary interface for code the engine does
// not compile: their order, arguments and results stay as they are. The registry is made at
// start-up (order -10) and freed at clean-up; its functions are safe from any thread.

#include <cstdint>

// Two halves, high then low; GUIDs order by the high half, then the low.
struct TrelmInterfaceGUID
{
    uint64_t high;
    uint64_t low;
};

inline bool operator<(const TrelmInterfaceGUID& a, const TrelmInterfaceGUID& b)
{
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}

// What a plug-in is handed. A second addition under a GUID keeps the first interface.
struct PluginInterfaceRegistryTable
{
    void* (*LookUpInterface)(const TrelmInterfaceGUID* guid);
    void (*AddInterface)(const TrelmInterfaceGUID* guid, void* interface);
    void* (*LookUpInterfaceByHalves)(uint64_t high, uint64_t low);
    void (*AddInterfaceByHalves)(uint64_t high, uint64_t low, void* interface);
};

// The table over the process's registry (its functions do nothing, or answer null, before
// start-up and after clean-up).
const PluginInterfaceRegistryTable* GetPluginInterfaceRegistry();
