/*
 * Connects the particle system to the engine through one descriptor, which carries type
 * registration, load and unload functions, an interface slot and two update cells. Loading creates
 * a single ParticlesModule and publishes it in the IParticleSystem slot. The cells reach the
 * object through that slot, and clean-up empties the slot before it frees the object. The
 * interface methods forward to static ParticleSystem functions or work on the particle system
 * manager.
 */
#include "Modules/ParticleSystem/ParticlesModule.h"

#include "Modules/ParticleSystem/Bindings/ParticleSystemAnimationBinding.h"
#include "Modules/ParticleSystem/ForceField/ParticleSystemForceField.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/System/ParticleSystemManager.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

#include <iterator>

namespace
{
    // Owned by InitializeParticleModule and CleanupParticleModule. Their null tests on it are what
    // turn a repeated call of either into a no-op.
    ParticlesModule* s_Module = nullptr;

    const void* InterfaceSlot() { return GetIParticleSystem(); }

    // The cells ask the slot: a caller may have swapped the interface since loading.
    void BeginUpdateAllCell(const ModuleFrame&)
    {
        if (IParticleSystem* particles = GetIParticleSystem())
            particles->BeginUpdateAll();
    }

    void EndUpdateAllCell(const ModuleFrame&)
    {
        if (IParticleSystem* particles = GetIParticleSystem())
            particles->EndUpdateAll();
    }

    const ModuleCell kCells[] = {
        {"PreLateUpdate/ParticleSystemBeginUpdateAll", &BeginUpdateAllCell},
        {"PostLateUpdate/ParticleSystemEndUpdateAll", &EndUpdateAllCell},
    };

    const ComponentRequirementPair kParticleSystemPairs[] = {
        { "ParticleSystem", "Transform" }, { "ParticleSystemRenderer", "Transform" }, { "ParticleSystemRenderer", "Transform" } };
}

const ModuleDescriptor kParticleSystemModule = {.name = "ParticleSystem",
                                                .linkedRank = 4,
                                                .requirements = kParticleSystemPairs,
                                                .requirementCount = std::size(kParticleSystemPairs),
                                                .registerTypes = &RegisterParticleSystemTypes,
                                                .load = &InitializeParticleModule,
                                                .unload = &CleanupParticleModule,
                                                .interfaceSlot = &InterfaceSlot,
                                                .cells = kCells,
                                                .cellCount = std::size(kCells)};

void ParticlesModule::SyncAllJobs()
{
    // Without a manager there is no list of playing systems, so there are no jobs to finish.
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    if (manager == nullptr)
        return;
    for (ParticleSystem* system : manager->playing)
        system->SyncJobs(false);
}

void ParticlesModule::SeedAutomaticRandomSeeds(uint32_t seed)
{
    // Reseeds the manager's own generator. With no manager the seed is dropped, not kept for one
    // created later.
    if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
        manager->random.SetSeed(seed);
}

void ParticlesModule::BeginUpdateAll()
{
    ParticleSystem::BeginUpdateAll();
}

void ParticlesModule::EndUpdateAll()
{
    ParticleSystem::EndUpdateAll();
}

void RegisterParticleSystemTypes()
{
    TypeManager& types = GetTypeManager();
    TypeRegistration system = MakeObjectTypeRegistration<ParticleSystem>("ParticleSystem", "", "ParticleSystem", 198);
    // Both callbacks are set before RegisterType, so the registration it receives is already
    // complete.
    system.initCallback = &ParticleSystem::InitializeClass;
    system.cleanupCallback = &ParticleSystem::CleanupClass;
    types.RegisterType(system);
    ParticleSystemRenderer::RegisterClass();
    ParticleSystemForceField::RegisterClass();
    // Lets data that names the property speed be read as simulationSpeed.
    RegisterAllowNameConversion("ParticleSystem", "speed", "simulationSpeed");
}

void InitializeParticleModule()
{
    // A second call keeps the first object, so interface pointers that callers already hold stay
    // valid.
    if (s_Module != nullptr)
        return;
    s_Module = TRELM_NEW(ParticlesModule, kMemParticles)();
    SetIParticleSystem(s_Module);
    RegisterParticleSystemPropertyBinding();
}

void CleanupParticleModule()
{
    if (s_Module == nullptr)
        return;
    // The slot is emptied before the delete below, so GetIParticleSystem cannot hand out the freed
    // object.
    SetIParticleSystem(nullptr);
    DestroyParticleSystemPropertyBinding();
    TRELM_DELETE(s_Module, kMemParticles);
    // Without this reset a later InitializeParticleModule would return early and leave the slot
    // empty.
    s_Module = nullptr;
}
