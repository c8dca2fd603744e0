#pragma once
// GlobalGameManagersWriter: lays out "globalgamemanagers" as the player loads it, each global
// manager at local identifier slot + 1 (slots in ascending order, empty slots left out). The
// build settings are stamped with the engine's version and an empty authentication token: a
// build credential never goes into the player's data. One thread.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Object;
class WriteRemapper;

class GlobalGameManagersWriter
{
public:
    // dataFolder: the folder the player's data lives in (see SerializedFileWriter).
    explicit GlobalGameManagersWriter(const char* dataFolder);

    // Puts manager into slot (0-19). A build settings manager is stamped here. False (logged)
    // for a slot outside the global range or one already filled.
    bool SetManager(int slot, Object& manager);

    // The whole file into bytes; false (logged) when a manager no longer exists, or when memory
    // was refused. With a placement, references to the objects it places in the data files
    // (script assets, ...) become external references to those files; without one, or to an
    // object it places nowhere, they are stored as null.
    bool Write(dynamic_array<uint8_t>& bytes, const WriteRemapper* placement = nullptr) const;

private:
    const char* m_DataFolder;
    int32_t m_Managers[ManagerContext::kGlobalManagerCount]; // instance IDs, 0 for none
};
