#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

// Constant initialisation: the record is valid before any static constructor runs.
constinit GlobalCallbacks GlobalCallbacks::s_Instance;

GlobalCallbacks& GlobalCallbacks::Get()
{
    return s_Instance;
}
