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

    // Symmetric: each pair is entered in both directions.
    const ComponentRequirementPair kConflicts[] = {
        { "MeshFilter", "SpriteRenderer" }, { "MeshRenderer", "SpriteRenderer" },
        { "Rigidbody", "Rigidbody2D" }, { "Rigidbody", "Collider2D" },
        { "Collider", "Rigidbody2D" }, { "Collider", "Collider2D" },
    };

    const char* const kAllowMultiple[] = {
        "AudioSource", "MonoBehaviour", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider",
        "BoxCollider2D", "EdgeCollider2D", "PolygonCollider2D",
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
        explicit RequirementTables(MemLabelId label) : modules(label), resolved(label), conflicts(label), allowMultiple(label) {}

        dynamic_array<ModuleList> modules;
        dynamic_array<ResolvedPair> resolved;
        dynamic_array<ResolvedPair> conflicts;
        dynamic_array<const TypeRecord*> allowMultiple;
        bool built = false;
    };

    RuntimeStatic<RequirementTables> s_Tables(kMemBaseObject, "Misc", "ComponentRequirement");

    const TypeRecord* FindRegistered(const char* className)
    {
        const TypeRecord* type = GetTypeManager().FindTypeByName(className);
        return type != nullptr && type->IsNumbered() ? type : nullptr;
    }

    void AddResolved(dynamic_array<ResolvedPair>& table, const ComponentRequirementPair* pairs, size_t count, bool bothWays)
    {
        for (size_t i = 0; i < count; ++i)
        {
            const TypeRecord* first = FindRegistered(pairs[i].requiringClass);
            const TypeRecord* second = FindRegistered(pairs[i].requiredClass);
            if (first == nullptr || second == nullptr)
                continue;
            table.push_back(ResolvedPair{ first, second });
            if (bothWays)
                table.push_back(ResolvedPair{ second, first });
        }
    }

    void FillTables(RequirementTables& tables)
    {
        tables.resolved.clear();
        tables.conflicts.clear();
        tables.allowMultiple.clear();
        AddResolved(tables.resolved, kCoreRequirements, sizeof(kCoreRequirements) / sizeof(kCoreRequirements[0]), false);
        AddResolved(tables.resolved, kEngineRequirements, sizeof(kEngineRequirements) / sizeof(kEngineRequirements[0]), false);
        for (const ModuleList& module : tables.modules)
            AddResolved(tables.resolved, module.pairs, module.count, false);
        AddResolved(tables.conflicts, kConflicts, sizeof(kConflicts) / sizeof(kConflicts[0]), true);
        for (const char* name : kAllowMultiple)
        {
            if (const TypeRecord* type = FindRegistered(name))
                tables.allowMultiple.push_back(type);
        }
        tables.built = true;
    }

    RequirementTables& BuiltTables()
    {
        RequirementTables& tables = *s_Tables.Get();
        if (!tables.built)
            FillTables(tables);
        return tables;
    }

    void FindPaired(const dynamic_array<ResolvedPair>& table, const TypeRecord* type, dynamic_array<const TypeRecord*>& result)
    {
        if (type == nullptr || !type->IsNumbered())
            return;
        for (const ResolvedPair& pair : table)
        {
            if (type->IsDerivedFrom(pair.requiring))
                result.push_back(pair.required);
        }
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

void Initialize()
{
    FillTables(*s_Tables.Get());
}

void FindRequiredComponents(const TypeRecord* type, dynamic_array<const TypeRecord*>& required)
{
    FindPaired(BuiltTables().resolved, type, required);
}

void FindConflictingComponents(const TypeRecord* type, dynamic_array<const TypeRecord*>& conflicting)
{
    FindPaired(BuiltTables().conflicts, type, conflicting);
}

bool AllowsMultipleInclusion(const TypeRecord* type)
{
    for (const TypeRecord* allowed : BuiltTables().allowMultiple)
    {
        if (allowed == type)
            return true;
    }
    return false;
}
}
