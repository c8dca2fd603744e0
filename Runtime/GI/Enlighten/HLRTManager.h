#pragma once
// The engine's update manager: the kit's threaded CPU update manager whose systems are
// AtlasedSystem objects. Made and freed through the kit allocator; releasing it stops the kit's
// worker and then the thread group in the properties (which the caller still owns).

#include "Platform/Enlighten/UpdateManager.h"

class HLRTManager : public Enlighten::MultithreadCpuUpdateManager
{
public:
    // Null when the kit's allocator refuses.
    static HLRTManager* Create(const Enlighten::UpdateManagerProperties& properties);

    explicit HLRTManager(const Enlighten::UpdateManagerProperties& properties) : Enlighten::MultithreadCpuUpdateManager(properties) {}

protected:
    Enlighten::CpuSystem* NewSystemObject() override;
};
