#pragma once
// AwakeFromLoadQueue: objects loaded or created together, waiting for their AwakeFromLoad call.
// They are kept in 19 rows by class so that what others depend on wakes first: game managers,
// game objects, transforms, assets, components, scripts. Rows are visited 0 to 18.
//
// Lifetime: filled, optionally registered, awoken once and freed by its owner; awaking does not
// empty the rows. Objects destroyed after they were queued are skipped (entries are resolved by
// instance ID at awake time).
//
// Threads: a queue belongs to one thread. Filling may happen on a loading thread; RegisterObjects
// and the awake calls run on the main thread. RegisterObjects is the only operation that locks
// (the object-registry mutex).

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Object;
struct TypeRecord;

class AwakeFromLoadQueue
{
public:
    static constexpr int kRowCount = 19;

    // Fixed rows; the other rows (6, 12, 16, 17) are reached only through the execution-order
    // manager.
    enum Row
    {
        kManagersRow = 0,
        kGameObjectsRow = 1,
        kTransformsRow = 2,
        kTexturesRow = 3,
        kShadersRow = 4,
        kMaterialsRow = 5,
        kAssetsRow = 7,
        kCanvasRow = 8,
        kGridRow = 9,
        kTilemapRow = 10,
        kRigidbodiesRow = 11,
        kColliders2DRow = 13,
        kComponentsRow = 14,
        kAnimatorsRow = 15,
        kScriptsRow = 18
    };

    // The runtime type travels with the entry so rows are chosen without touching the object.
    struct Item
    {
        Object* object;
        int32_t instanceID;
        const TypeRecord* type;
    };

    explicit AwakeFromLoadQueue(MemLabelId label);
    AwakeFromLoadQueue(const AwakeFromLoadQueue&) = delete;
    AwakeFromLoadQueue& operator=(const AwakeFromLoadQueue&) = delete;

    // Room for count entries in all, handed out as rows are first used: a row's first entry
    // reserves what is left of count, the most that row can still get. A load of one class takes
    // one block of its size, and no row grows by doubling; reserving the whole count in each row
    // took 19 times the room.
    void ExpectEntries(size_t count);
    void Add(Object& object);
    bool IsEmpty() const;
    // Empties every row and frees its memory.
    void Clear();
    const dynamic_array<Item>& GetRow(int row) const { return m_Rows[row]; }

    // Inserts every queued object into the registry under one hold of its mutex.
    void RegisterObjects();

    // The loader's repair pass, after registering and before anything walks the objects: every
    // object runs its consistency check (loaded data may name children or components that could
    // not be loaded), with SendMessage refused.
    void CheckConsistencyOfAll();
    // The same for one loaded object taken on its own.
    static void CheckConsistencyOf(int32_t instanceID);

    // The loader's path: each row sorted by ascending instance ID, every object awoken with mode
    // 3; game objects first forget their cached active state and awake with SendMessage refused.
    void AwakeAllSortedByID();
    // Rows in the order their objects were added, except the script row, which is sorted by
    // execution order (equal orders: larger instance ID first).
    void AwakeAll(int mode);

    // For every transform of row 2 that has no hierarchy yet, builds the hierarchy of its root:
    // script code that runs before the awake calls (methods run on load) reads transforms.
    void BuildTransformHierarchies();

    // The row of a class (0..18). Cached per runtime type after the first answer.
    static int RowForType(const TypeRecord* type);

private:
    static constexpr uint64_t kNotRegisteredHere = ~uint64_t(0);

    void AwakeRowSortedByID(int row);
    // The entry's live object, or null once it left the registry. Without a lookup while
    // nothing left the registry since RegisterObjects put every entry there.
    Object* Resolve(const Item& item) const;

    dynamic_array<Item> m_Rows[kRowCount];
    size_t m_Expected = 0;
    size_t m_Added = 0;
    // The registry's unregistration count when RegisterObjects registered every entry.
    uint64_t m_RegisteredAt = kNotRegisteredHere;
};
