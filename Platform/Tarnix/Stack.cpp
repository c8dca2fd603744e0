#include "Platform/Tarnix/Stack.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"

#include <algorithm>
#include <limits>
#include <new>

namespace Tarnix
{
namespace
{
constexpr int32_t kDefaultCapacity = 10;

void RaiseIfEmpty(int32_t size)
{
    if (size == 0)
        RaiseNew(InvalidOperationException::StaticClass(), "Stack empty.");
}

ArrayOf<Object*>* NewItems(int32_t capacity)
{
    ArrayOf<Object*>* items = ArrayOf<Object*>::New(capacity);
    if (!items)
        throw std::bad_alloc();
    return items;
}
} // namespace

Stack* Stack::New()
{
    auto* stack = static_cast<Stack*>(StaticClass()->NewObject());
    if (stack)
        stack->Ctor();
    return stack;
}

void Stack::Ctor()
{
    Ctor(kDefaultCapacity);
}

void Stack::Ctor(int32_t initialCapacity)
{
    if (initialCapacity < 0)
        RaiseWithParameter(ArgumentOutOfRangeException::StaticClass(), "Non-negative number required.", "initialCapacity");
    Collector::StoreReference(&m_Array, NewItems(std::max(initialCapacity, kDefaultCapacity)));
    m_Size = 0;
}

void Stack::Clear()
{
    std::fill(m_Array->begin(), m_Array->begin() + m_Size, nullptr);
    m_Size = 0;
}

Object* Stack::Peek()
{
    RaiseIfEmpty(m_Size);
    return m_Array->Data()[m_Size - 1];
}

Object* Stack::Pop()
{
    RaiseIfEmpty(m_Size);
    Object* item = m_Array->Data()[--m_Size];
    m_Array->Data()[m_Size] = nullptr;
    return item;
}

void Stack::Push(Object* item)
{
    if (m_Size == m_Array->GetLength())
    {
        if (m_Size == std::numeric_limits<int32_t>::max())
            throw std::bad_alloc();
        const int64_t doubled = std::min<int64_t>(int64_t{2} * m_Size, std::numeric_limits<int32_t>::max());
        ArrayOf<Object*>* grown = NewItems(static_cast<int32_t>(doubled));
        std::copy(m_Array->begin(), m_Array->end(), grown->begin());
        Collector::StoreReference(&m_Array, grown);
    }
    Collector::StoreReference(&m_Array->Data()[m_Size], item);
    ++m_Size;
}

void RegisterStack(Image* corlib)
{
    constexpr uint16_t kVirtual = MethodAttributes::Public | MethodAttributes::Virtual;
    constexpr uint16_t kConstructor = MethodAttributes::Public | MethodAttributes::SpecialName | MethodAttributes::RTSpecialName;
    ClassBuilder<Stack>(corlib, "System.Collections", "Stack", TypeAttributes::Public | TypeAttributes::Serializable)
        .Field("_array", &Stack::m_Array, FieldAttributes::Private)
        .Field("_size", &Stack::m_Size, FieldAttributes::Private)
        .Constructor<&Stack::Ctor>()
        .Method(".ctor", static_cast<void (Stack::*)(int32_t)>(&Stack::Ctor), kConstructor)
        .Method("get_Count", &Stack::GetCount, kVirtual)
        .Method("Clear", &Stack::Clear, kVirtual)
        .Method("Peek", &Stack::Peek, kVirtual)
        .Method("Pop", &Stack::Pop, kVirtual)
        .Method("Push", &Stack::Push, kVirtual);
}
} // namespace Tarnix
