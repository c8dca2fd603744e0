#include "Runtime/Misc/ComponentRequirement.h"

#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
    // The core module's pairs, in its record's order (the module registration hands the same
    // table to the runtime callback registry).
    const ComponentRequirementPair kCoreRequirements[] = {
        { "Camera", "Transform" }, { "FlareLayer", "Camera" },
        { "TrailRenderer", "Transform" }, { "LineRenderer", "Transform" },
        { "Renderer", "Transform" }, { "Light", "Transform" }, { "MeshFilter", "Transform" },
        { "MeshRenderer", "Transform" }, { "GUIElement", "Transform" }, { "GUILayer", "Camera" },
        { "SpriteRenderer", "Transform" },
    };

    // The pairs of modules that do not register their own lists yet.
    const ComponentRequirementPair kEngineRequirements[] = {
        { "ParticleSystem", "Transform" }, { "ParticleSystemRenderer", "Transform" },
        { "AudioListener", "Transform" }, { "AudioSource", "Transform" },
        { "Grid", "Transform" }, { "GridLayout", "Transform" },
        { "Rigidbody", "Transform" }, { "Collider", "Transform" }, { "CharacterController", "Transform" },
        { "MeshCollider", "Transform" }, { "CapsuleCollider", "Transform" }, { "BoxCollider", "Transform" },
        { "SphereCollider", "Transform" },
        { "Rigidbody2D", "Transform" }, { "Collider2D", "Transform" }, { "EdgeCollider2D", "Transform" },
        { "BoxCollider2D", "Transform" }, { "PolygonCollider2D", "Transform" },
        { "Tilemap", "Transform" },
        { "Canvas", "RectTransform" },
    };

    struct ModuleList
    {
        const ComponentRequirementPair* pairs;
        size_t count;
    };

    struct ResolvedPair
    {
        const TypeRecord* requiring;
        const TypeRecord* required;
    };

    struct RequirementTables
    {
        explicit RequirementTables(MemLabelId label) : modules(label), resolved(label) {}

        dynamic_array<ModuleList> modules;
        dynamic_array<ResolvedPair> resolved;
        bool built = false;
    };

    RuntimeStatic<RequirementTables> s_Tables(kMemBaseObject, "Misc", "ComponentRequirement");

    void AddResolved(RequirementTables& tables, const ComponentRequirementPair* pairs, size_t count)
    {
        const TypeManager& types = GetTypeManager();
        for (size_t i = 0; i < count; ++i)
        {
            const TypeRecord* requiring = types.FindTypeByName(pairs[i].requiringClass);
            const TypeRecord* required = types.FindTypeByName(pairs[i].requiredClass);
            if (requiring != nullptr && required != nullptr && requiring->IsNumbered() && required->IsNumbered())
                tables.resolved.push_back(ResolvedPair{ requiring, required });
        }
    }

    RequirementTables& BuiltTables()
    {
        RequirementTables& tables = *s_Tables.Get();
        if (!tables.built)
        {
            tables.resolved.clear();
            AddResolved(tables, kCoreRequirements, sizeof(kCoreRequirements) / sizeof(kCoreRequirements[0]));
            AddResolved(tables, kEngineRequirements, sizeof(kEngineRequirements) / sizeof(kEngineRequirements[0]));
            for (const ModuleList& module : tables.modules)
                AddResolved(tables, module.pairs, module.count);
            tables.built = true;
        }
        return tables;
    }
}

namespace ComponentRequirement
{
const ComponentRequirementPair* GetCoreRequirements(size_t& count)
{
    count = sizeof(kCoreRequirements) / sizeof(kCoreRequirements[0]);
    return kCoreRequirements;
}

void RegisterModuleRequirements(const ComponentRequirementPair* pairs, size_t count)
{
    RequirementTables& tables = *s_Tables.Get();
    tables.modules.push_back(ModuleList{ pairs, count });
    tables.built = false;
}

void FindRequiredComponents(const TypeRecord* type, dynamic_array<const TypeRecord*>& required)
{
    if (type == nullptr || !type->IsNumbered())
        return;
    for (const ResolvedPair& pair : BuiltTables().resolved)
    {
        if (type->IsDerivedFrom(pair.requiring))
            required.push_back(pair.required);
    }
}
}
