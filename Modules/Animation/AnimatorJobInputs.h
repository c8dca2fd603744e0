#pragma once
// The inputs of an animator's frame job. Nearly every animator has one output, so the first input
// lives inside the job and only the rest go to the heap: a pass walks its jobs several times, and
// each first input read from a block of its own cost a cache line an animator on every walk.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

template<class Input>
class AnimatorJobInputs
{
public:
    explicit AnimatorJobInputs(MemLabelId label) : m_Rest(label) {}

    size_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    const Input& operator[](size_t i) const { return i == 0 ? m_First : m_Rest[i - 1]; }
    Input& operator[](size_t i) { return i == 0 ? m_First : m_Rest[i - 1]; }

    void push_back(const Input& input)
    {
        if (m_Count == 0)
            m_First = input;
        else
            m_Rest.push_back(input);
        ++m_Count;
    }
    void push_front(const Input& input)
    {
        if (m_Count != 0)
            m_Rest.insert(m_Rest.begin(), m_First);
        m_First = input;
        ++m_Count;
    }
    // The heap part keeps its room for the next frame.
    void clear()
    {
        m_Rest.clear();
        m_Count = 0;
    }

    template<class Owner, class Value>
    class Iterator
    {
    public:
        Iterator(Owner* owner, size_t i) : m_Owner(owner), m_Index(i) {}
        Value& operator*() const { return (*m_Owner)[m_Index]; }
        Value* operator->() const { return &(*m_Owner)[m_Index]; }
        Iterator& operator++()
        {
            ++m_Index;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_Index != other.m_Index; }
        bool operator==(const Iterator& other) const { return m_Index == other.m_Index; }

    private:
        Owner* m_Owner;
        size_t m_Index;
    };
    using iterator = Iterator<AnimatorJobInputs, Input>;
    using const_iterator = Iterator<const AnimatorJobInputs, const Input>;
    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, m_Count); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_Count); }

private:
    Input m_First{};
    size_t m_Count = 0;
    dynamic_array<Input> m_Rest;
};
