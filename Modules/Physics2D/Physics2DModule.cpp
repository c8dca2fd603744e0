/*
 * Plugs the 2-D physics into the engine through one descriptor, which hands over class
 * registration, load and unload functions, component requirements and two per-frame cells. Loading
 * creates the manager and puts it in the IPhysics2D slot; the cells read that slot on each call
 * and forward to whatever it holds. Unloading empties the slot and deletes the manager. A
 * file-local flag pairs load with unload, so a repeated call of either does nothing.
 */
#include "Modules/Physics2D/Physics2DModule.h"

#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/ComponentRequirement.h"

#include <iterator>

namespace
{
    // True from a load until the matching unload. It tracks the module's own state and not the
    // slot's, which others can change; after an unload a new load builds a fresh manager.
    bool s_Initialized = false;

    // The cells ask the slot: a caller may have swapped the interface since loading.
    void FixedUpdateCell(const ModuleFrame& frame)
    {
        IPhysics2D* physics = GetIPhysics2D();
        // With an empty slot, as after unloading, or while the world isn't playing, the step is
        // skipped and not made up for later.
        if (physics != nullptr && frame.worldPlaying)
            physics->FixedUpdate();
    }

    void UpdateCell(const ModuleFrame& frame)
    {
        IPhysics2D* physics = GetIPhysics2D();
        if (physics != nullptr && frame.worldPlaying)
            physics->Update();
    }

    const ModuleCell kCells[] = {
        {"FixedUpdate/Physics2DFixedUpdate", &FixedUpdateCell},
        {"PreUpdate/Physics2DUpdate", &UpdateCell},
    };

    // Reads the slot at call time, so the result changes with loading, unloading and swapping and
    // shouldn't be cached.
    const void* InterfaceSlot() { return GetIPhysics2D(); }
}

namespace
{
    // The pairs of classes this build registers (those of the left-out classes are dropped).
    const ComponentRequirementPair kPhysics2DPairs[] = {
        { "Rigidbody2D", "Transform" }, { "Collider2D", "Transform" }, { "EdgeCollider2D", "Transform" }, { "BoxCollider2D", "Transform" },
        { "PolygonCollider2D", "Transform" } };
}

// Both counts come from std::size of their arrays, so a new cell or requirement pair needs only
// its array entry.
const ModuleDescriptor kPhysics2DModule = {.name = "Physics2D",
                                           .linkedRank = 6,
                                           .requirements = kPhysics2DPairs,
                                           .requirementCount = std::size(kPhysics2DPairs),
                                           .registerTypes = &RegisterPhysics2DTypes,
                                           .load = &InitializePhysics2DModule,
                                           .unload = &CleanupPhysics2DModule,
                                           .interfaceSlot = &InterfaceSlot,
                                           .cells = kCells,
                                           .cellCount = std::size(kCells)};

void RegisterPhysics2DTypes()
{
    TypeManager& types = GetTypeManager();
    TypeRegistration rigidbody = MakeObjectTypeRegistration<Rigidbody2D>("Rigidbody2D", "", "Physics2D", 50);
    rigidbody.initCallback = &Rigidbody2D::InitializeClass;
    types.RegisterType(rigidbody);
    // Registered as abstract: it serves as a base type, and only concrete colliders such as the
    // box are meant to be created.
    TypeRegistration collider = MakeObjectTypeRegistration<Collider2D>("Collider2D", "", "Physics2D", 53, kTypeIsAbstract);
    collider.initCallback = &Collider2D::InitializeClass;
    types.RegisterType(collider);
    types.RegisterType(MakeObjectTypeRegistration<EdgeCollider2D>("EdgeCollider2D", "", "Physics2D", 68));
    TypeRegistration box = MakeObjectTypeRegistration<BoxCollider2D>("BoxCollider2D", "", "Physics2D", 61);
    box.initCallback = &BoxCollider2D::InitializeClass;
    types.RegisterType(box);
    TypeRegistration polygon = MakeObjectTypeRegistration<PolygonCollider2D>("PolygonCollider2D", "", "Physics2D", 60);
    polygon.initCallback = &PolygonCollider2D::InitializeClass;
    types.RegisterType(polygon);
    TypeRegistration settings = MakeObjectTypeRegistration<Physics2DSettings>("Physics2DSettings", "", "Physics2D", 19);
    settings.initCallback = &Physics2DSettings::InitializeClass;
    settings.cleanupCallback = &Physics2DSettings::CleanupClass;
    types.RegisterType(settings);
    types.RegisterType(MakeObjectTypeRegistration<PhysicsMaterial2D>("PhysicsMaterial2D", "", "Physics2D", 62));
}

void InitializePhysics2DModule()
{
    if (s_Initialized)
        return;
    s_Initialized = true;
    // The memory label appears twice: once for the allocation itself and once as the constructor's
    // argument. The delete in the cleanup has to name the same label.
    SetIPhysics2D(TRELM_NEW(PhysicsManager2D, kMemPhysics2D)(kMemPhysics2D));
}

void CleanupPhysics2DModule()
{
    if (!s_Initialized)
        return;
    s_Initialized = false;
    // The pointer is fetched first and the slot emptied before the delete, so code that asks the
    // slot during the manager's destruction finds null and not a half-destroyed object.
    PhysicsManager2D* manager = GetPhysicsManager2D();
    SetIPhysics2D(nullptr);
    TRELM_DELETE(manager, kMemPhysics2D);
}
