#include "Runtime/Misc/LinkedModules.h"

#include "Runtime/Core/Callbacks/RuntimeCallbackRegistry.h"
#include "Runtime/Interfaces/ModuleDescriptor.h"
#include "Runtime/Misc/ComponentRequirement.h"

#include <cstring>
#include <iterator>
#include <utility>

namespace
{
    // The animation module's six component types, each needing a Transform, are none this build
    // registers: they have no class name here, and the requirement table passes over them.
    const ComponentRequirementPair kAnimationPairs[] = {
        { nullptr, "Transform" }, { nullptr, "Transform" }, { nullptr, "Transform" },
        { nullptr, "Transform" }, { nullptr, "Transform" }, { nullptr, "Transform" } };
    const ComponentRequirementPair kAudioPairs[] = { { "AudioListener", "Transform" }, { "AudioSource", "Transform" } };
    const ComponentRequirementPair kGridPairs[] = { { "Grid", "Transform" }, { "Grid", "Transform" }, { "GridLayout", "Transform" } };
    const ComponentRequirementPair kParticleSystemPairs[] = {
        { "ParticleSystem", "Transform" }, { "ParticleSystemRenderer", "Transform" }, { "ParticleSystemRenderer", "Transform" } };
    const ComponentRequirementPair kPhysicsPairs[] = {
        { "Rigidbody", "Transform" }, { "Collider", "Transform" }, { "CharacterController", "Transform" }, { "MeshCollider", "Transform" },
        { "CapsuleCollider", "Transform" }, { "BoxCollider", "Transform" }, { "SphereCollider", "Transform" } };
    const ComponentRequirementPair kPhysics2DPairs[] = {
        { "Rigidbody2D", "Transform" }, { "Collider2D", "Transform" }, { "EdgeCollider2D", "Transform" }, { "BoxCollider2D", "Transform" },
        { "PolygonCollider2D", "Transform" } };
    const ComponentRequirementPair kTilemapPairs[] = { { "Tilemap", "Transform" }, { "Tilemap", "Transform" } };
    const ComponentRequirementPair kUIPairs[] = { { "Canvas", "RectTransform" } };

    struct LinkedModule
    {
        ModuleComponentRequirements record;
        bool initialized;
        int initializations;
        LinkedModuleWork work;
    };

    // Registration order. Text rendering's three pairs all name classes this build never
    // registers.
    LinkedModule s_Modules[kLinkedModuleCount] = {
        { { "Animation", kAnimationPairs, std::size(kAnimationPairs) }, false, 0, {} },
        { { "Audio", kAudioPairs, std::size(kAudioPairs) }, false, 0, {} },
        { { "Grid", kGridPairs, std::size(kGridPairs) }, false, 0, {} },
        { { "ParticleSystem", kParticleSystemPairs, std::size(kParticleSystemPairs) }, false, 0, {} },
        { { "Physics", kPhysicsPairs, std::size(kPhysicsPairs) }, false, 0, {} },
        { { "Physics2D", kPhysics2DPairs, std::size(kPhysics2DPairs) }, false, 0, {} },
        { { "TextRendering", nullptr, 0 }, false, 0, {} },
        { { "Tilemap", kTilemapPairs, std::size(kTilemapPairs) }, false, 0, {} },
        { { "UI", kUIPairs, std::size(kUIPairs) }, false, 0, {} },
        { { "TrelmConnect", nullptr, 0 }, false, 0, {} },
        { { "TrelmAnalytics", nullptr, 0 }, false, 0, {} },
        { { "IMGUI", nullptr, 0 }, false, 0, {} },
        { { "ImageConversion", nullptr, 0 }, false, 0, {} },
        { { "JSONSerialize", nullptr, 0 }, false, 0, {} },
        { { "TrelmWebRequest", nullptr, 0 }, false, 0, {} },
        { { "TNet", nullptr, 0 }, false, 0, {} },
        { { "RoruzEzizud", nullptr, 0 }, false, 0, {} },
        { { "Input", nullptr, 0 }, false, 0, {} },
        { { "XR", nullptr, 0 }, false, 0, {} },
        { { "VR", nullptr, 0 }, false, 0, {} },
        { { "TLS", nullptr, 0 }, false, 0, {} },
        { { "PerformanceReporting", nullptr, 0 }, false, 0, {} },
        { { "TrelmRemoteSettings", nullptr, 0 }, false, 0, {} },
    };

    // One function of each kind per module: the callback lists hold each function once.
    template<size_t Index>
    void InitializeModule()
    {
        LinkedModule& module = s_Modules[Index];
        if (module.initialized)
            return;
        module.initialized = true;
        ++module.initializations;
        if (module.work.initialize != nullptr)
            module.work.initialize();
    }
    template<size_t Index>
    void ModuleIntermediate()
    {
    }
    template<size_t Index>
    void CleanupModule()
    {
        LinkedModule& module = s_Modules[Index];
        if (!module.initialized)
            return;
        module.initialized = false;
        if (module.work.cleanup != nullptr)
            module.work.cleanup();
    }

    template<size_t... Index>
    void RegisterAll(RuntimeCallbackRegistry& registry, std::index_sequence<Index...>)
    {
        (registry.RegisterModule(&s_Modules[Index].record, &InitializeModule<Index>, &ModuleIntermediate<Index>, &CleanupModule<Index>), ...);
    }
}

void RegisterLinkedModules(RuntimeCallbackRegistry& registry)
{
    RegisterAll(registry, std::make_index_sequence<kLinkedModuleCount>());
    // The requirement table is process-wide: its lists go in once, whatever registry comes.
    static bool s_PairsHandedOver = false;
    if (s_PairsHandedOver)
        return;
    s_PairsHandedOver = true;
    for (const LinkedModule& module : s_Modules)
        if (module.record.count > 0)
            ComponentRequirement::RegisterModuleRequirements(module.record.pairs, module.record.count);
}

const char* GetLinkedModuleName(size_t index)
{
    return index < kLinkedModuleCount ? s_Modules[index].record.moduleName : nullptr;
}

namespace
{
    LinkedModule* FindLinkedModule(const char* moduleName)
    {
        for (LinkedModule& module : s_Modules)
            if (moduleName != nullptr && strcmp(module.record.moduleName, moduleName) == 0)
                return &module;
        return nullptr;
    }
}

bool SetLinkedModuleWork(const char* moduleName, const LinkedModuleWork& work)
{
    LinkedModule* module = FindLinkedModule(moduleName);
    if (module == nullptr)
        return false;
    module->work = work;
    return true;
}

bool JoinLinkedModuleWork(const ModuleDescriptor& module)
{
    if (module.name == nullptr || FindLinkedModule(module.name) == nullptr)
        return false;
    if (module.load == nullptr && module.unload == nullptr)
        return true;
    LinkedModuleWork work;
    work.initialize = module.load;
    work.cleanup = module.unload;
    return SetLinkedModuleWork(module.name, work);
}

bool IsLinkedModuleInitialized(const char* moduleName)
{
    const LinkedModule* module = FindLinkedModule(moduleName);
    return module != nullptr && module->initialized;
}

int GetLinkedModuleInitializationCount(const char* moduleName)
{
    const LinkedModule* module = FindLinkedModule(moduleName);
    return module != nullptr ? module->initializations : 0;
}
