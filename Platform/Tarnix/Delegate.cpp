/*
 * Binds, compares, combines and calls delegates. A single delegate holds one target and method and
 * has no invocation list; a combined one holds an array of single delegates. GetInvocationCount
 * and GetInvocation hide that difference, so Equals, Invoke, Combine and Remove walk the parts in
 * the same way. Combine and Remove collect parts into a temporary array and hand it to Build,
 * leaving both operands unchanged.
 */
#include "Platform/Tarnix/Delegate.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Hooks.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/Method.h"

#include <functional>

namespace Tarnix
{
namespace
{
bool SameCall(const Delegate* a, const Delegate* b)
{
    return a->m_Target == b->m_Target && a->m_Method == b->m_Method;
}

// Picks the smallest form for the parts: none gives null, one gives back that existing part, and
// more give a new combined object. A lone part is thus shared with the delegate it came from, not
// copied.
MulticastDelegate* Build(Class* klass, Delegate* const* parts, int32_t count)
{
    if (count == 0)
        return nullptr;
    if (count == 1)
        return static_cast<MulticastDelegate*>(parts[0]);
    auto* result = static_cast<MulticastDelegate*>(klass->NewObject());
    ArrayOf<Delegate*>* list = ArrayOf<Delegate*>::New(count);
    if (!result || !list)
        Raise(GetOutOfMemoryException());
    for (int32_t i = 0; i < count; ++i)
        list->Data()[i] = parts[i];
    // A combined delegate also shows the target and method of its last part, so [A, B, C] reports
    // C; GetHashCode relies on this.
    result->m_Target = parts[count - 1]->m_Target;
    result->m_Method = parts[count - 1]->m_Method;
    result->m_InvocationList = list;
    return result;
}
} // namespace

Delegate* Delegate::Create(Class* delegateClass, Object* target, const Method* method)
{
    if (!delegateClass || !delegateClass->HasParent(MulticastDelegate::StaticClass()) || !method ||
        (method->IsInstance() && (!target || !target->GetClass()->IsSubclassOf(method->GetClass(), true))))
    {
        TARNIX_LOG_ERROR("Tarnix: cannot bind a delegate of %s to %s", delegateClass ? delegateClass->GetFullName() : "null",
                         method ? method->GetName() : "null");
        return nullptr;
    }
    Delegate* result = static_cast<Delegate*>(delegateClass->NewObject());
    if (!result)
        return nullptr;
    // A target passed with a static method is dropped, so two delegates of one class for that
    // method compare equal whatever was passed.
    result->m_Target = method->IsInstance() ? target : nullptr;
    result->m_Method = method;
    return result;
}

bool Delegate::Equals(Object* other)
{
    if (!other || other->GetClass() != GetClass())
        return false;
    auto* a = static_cast<MulticastDelegate*>(this);
    auto* b = static_cast<MulticastDelegate*>(other);
    int32_t count = a->GetInvocationCount();
    if (count != b->GetInvocationCount())
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (!SameCall(a->GetInvocation(i), b->GetInvocation(i)))
            return false;
    return true;
}

// Hashes the object's own target and method, which for a combined delegate are those of the last
// part. Equal lists end in the same call and so hash alike, while [A, B] and [C, B] are unequal
// but share a hash.
int32_t Delegate::GetHashCode()
{
    return static_cast<int32_t>(std::hash<const void*>()(m_Method) ^ std::hash<const void*>()(m_Target));
}

int32_t MulticastDelegate::GetInvocationCount() const
{
    return m_InvocationList ? m_InvocationList->GetLength() : 1;
}

Delegate* MulticastDelegate::GetInvocation(int32_t index) const
{
    if (!m_InvocationList)
        return index == 0 ? const_cast<MulticastDelegate*>(this) : nullptr;
    return index >= 0 && index < m_InvocationList->GetLength() ? m_InvocationList->Data()[index] : nullptr;
}

Object* MulticastDelegate::Invoke(void* const* arguments, Exception** exception)
{
    Object* result = nullptr;
    int32_t count = GetInvocationCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Delegate* part = GetInvocation(i);
        result = Tarnix::Invoke(part->GetMethod(), part->m_Target, arguments, exception);
        if (exception && *exception)
            return nullptr;
    }
    return result;
}

MulticastDelegate* MulticastDelegate::Combine(MulticastDelegate* a, MulticastDelegate* b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    if (a->GetClass() != b->GetClass())
        RaiseNew(ArgumentException::StaticClass(), "Delegates must be of the same type.");
    int32_t countA = a->GetInvocationCount();
    int32_t countB = b->GetInvocationCount();
    // Operands are flattened: [A, B] + [C] copies three single parts and nests no list.
    ArrayOf<Delegate*>* parts = ArrayOf<Delegate*>::New(countA + countB);
    if (!parts)
        Raise(GetOutOfMemoryException());
    for (int32_t i = 0; i < countA; ++i)
        parts->Data()[i] = a->GetInvocation(i);
    for (int32_t i = 0; i < countB; ++i)
        parts->Data()[countA + i] = b->GetInvocation(i);
    return Build(a->GetClass(), parts->Data(), countA + countB);
}

MulticastDelegate* MulticastDelegate::Remove(MulticastDelegate* a, MulticastDelegate* b)
{
    if (!a || !b)
        return a;
    int32_t countA = a->GetInvocationCount();
    int32_t countB = b->GetInvocationCount();
    // Trying start positions from the highest down finds the last occurrence. With a = [A, B, A,
    // B, C] and b = [A, B], start 3 fails, start 2 matches and A, B, C remain. If b is longer than
    // a, start is negative at once and a comes back.
    for (int32_t start = countA - countB; start >= 0; --start)
    {
        bool match = true;
        for (int32_t i = 0; i < countB && match; ++i)
            match = SameCall(a->GetInvocation(start + i), b->GetInvocation(i));
        if (!match)
            continue;
        ArrayOf<Delegate*>* parts = ArrayOf<Delegate*>::New(countA - countB);
        if (!parts)
            Raise(GetOutOfMemoryException());
        int32_t kept = 0;
        for (int32_t i = 0; i < countA; ++i)
            if (i < start || i >= start + countB)
                parts->Data()[kept++] = a->GetInvocation(i);
        return Build(a->GetClass(), parts->Data(), kept);
    }
    return a;
}
} // namespace Tarnix
