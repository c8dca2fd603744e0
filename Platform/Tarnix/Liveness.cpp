/*
 * Walks the object graph from given roots and reports the objects of a filter class in batches.
 * LivenessBegin creates the walk, any number of root and static calls feed it, and LivenessEnd
 * frees it, after which the pointer is dead. Each feeding call queues objects through Visit and
 * then drains the queue, where Trace reads an object's reference slots and queues what they point
 * to. The visited set lasts for the whole walk, so an object reached from several roots is
 * reported once.
 */
#include "Platform/Tarnix/Liveness.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassFactory.h"
#include "Platform/Tarnix/Field.h"
#include "Platform/Tarnix/MetaAllocator.h"
#include "Platform/Tarnix/Object.h"

#include <unordered_set>
#include <vector>

namespace Tarnix
{
class LivenessWalk
{
public:
    Class* filter = nullptr;
    int32_t maxCount = 0;
    LivenessReport report = nullptr;
    void* userData = nullptr;
    LivenessCallback onEnd = nullptr;
    // Not collector roots: every object in them is reachable from the roots being walked.
    std::unordered_set<const Object*> visited;
    // An explicit stack instead of recursion, so a long chain of objects can't exhaust the
    // thread's stack.
    std::vector<Object*> pending;
    std::vector<Object*> found;

    // Marks an object when it is queued, not when it is traced, so cycles end and no object is
    // queued twice.
    void Visit(Object* object)
    {
        if (object && visited.insert(object).second)
            pending.push_back(object);
    }

    // A value of `klass` whose first field byte is at `value` (field offsets count the header).
    void VisitValue(const Class* klass, const char* value)
    {
        // Each class contributes its own fields, so the parents are walked too. A field at offset
        // sizeof(Object) + 4 is read at value + 4.
        for (const Class* current = klass; current; current = current->GetParent())
            for (const Field* field : current->GetFields())
                if (!field->IsStatic())
                    VisitSlot(field->GetType()->klass, value + field->GetOffset() - static_cast<int32_t>(sizeof(Object)));
    }

    // A reference slot holds a pointer to queue. A value type lies in the slot itself, so its
    // fields are searched in place, recursing through nested values.
    void VisitSlot(const Class* klass, const char* slot)
    {
        if (!klass->IsValueType())
            Visit(*reinterpret_cast<Object* const*>(slot));
        else if (klass->HasReferences())
            VisitValue(klass, slot);
    }

    void Trace(Object* object)
    {
        Class* klass = object->GetClass();
        if (klass->IsArray())
        {
            const Class* element = klass->GetElementClass();
            // Elements without references, such as numbers, can't lead anywhere, so large plain
            // arrays cost nothing.
            if (element->IsValueType() && !element->HasReferences())
                return;
            Array* array = static_cast<Array*>(object);
            int32_t size = element->GetValueSize();
            for (int32_t i = 0; i < array->GetLength(); ++i)
                VisitSlot(element, static_cast<const char*>(array->GetElementAddress(i, size)));
            return;
        }
        if (!klass->HasReferences())
            return;
        VisitValue(klass, reinterpret_cast<const char*>(object) + sizeof(Object));
    }

    void Drain()
    {
        while (!pending.empty())
        {
            Object* object = pending.back();
            pending.pop_back();
            if (object->GetClass()->IsSubclassOf(filter, true))
            {
                found.push_back(object);
                // With a maximum of 1000, 2500 matches arrive as 1000, 1000 and, from the final
                // Flush, 500.
                if (static_cast<int32_t>(found.size()) >= maxCount)
                    Flush();
            }
            Trace(object);
        }
        Flush();
    }

    // The batch is cleared even without a report callback, so it can't grow past the maximum.
    void Flush()
    {
        if (!found.empty() && report)
            report(found.data(), static_cast<int32_t>(found.size()), userData);
        found.clear();
    }
};

LivenessWalk* LivenessBegin(Class* filter, int32_t maxCount, LivenessReport report, void* userData, LivenessCallback onEnd,
                            LivenessCallback onBegin)
{
    LivenessWalk* walk = TARNIX_META_NEW(LivenessWalk);
    walk->filter = filter;
    // Zero or a negative maximum falls back to batches of 1000.
    walk->maxCount = maxCount > 0 ? maxCount : 1000;
    walk->report = report;
    walk->userData = userData;
    walk->onEnd = onEnd;
    // Flush empties the batch at this size, so it never has to grow during the walk.
    walk->found.reserve(static_cast<size_t>(walk->maxCount));
    if (onBegin)
        onBegin();
    return walk;
}

void LivenessFromRoot(Object* root, LivenessWalk* walk)
{
    walk->Visit(root);
    walk->Drain();
}

// Queues the statics of all classes first and drains once. Fields without storage yet are skipped.
void LivenessFromStatics(LivenessWalk* walk)
{
    int32_t count = GetAllClassCount();
    for (int32_t i = 0; i < count; ++i)
    {
        for (const Field* field : GetAllClass(i)->GetFields())
        {
            if (field->IsStatic() && field->GetStaticAddress())
                walk->VisitSlot(field->GetType()->klass, static_cast<const char*>(field->GetStaticAddress()));
        }
    }
    walk->Drain();
}

void LivenessEnd(LivenessWalk* walk)
{
    // Copied out first because the walk is already freed when the callback runs.
    LivenessCallback onEnd = walk->onEnd;
    TARNIX_META_DELETE(walk);
    if (onEnd)
        onEnd();
}
} // namespace Tarnix
