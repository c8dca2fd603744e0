#pragma once
// ScriptCallArguments: up to 12 typed arguments for one call into script code, built on the
// calling thread's stack (where the collector sees the references it holds), filled, invoked
// once and dropped. By-value arguments live in the record's own cells, so a copy rebuilds
// its pointers instead of copying them; a thirteenth argument is a fatal error.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstdint>

class ScriptCallArguments
{
public:
    static constexpr int kMaxArguments = 12;

    // Type codes, one per argument.
    enum ArgumentType
    {
        kBoolean = 0,
        kInt = 1,
        kFloat = 2,
        kValue64 = 3,      // an 8-byte value in its cell (no add operation)
        kString = 4,
        kObject = 5,
        kStruct = 6,       // a value type in the caller's memory, passed by its address
        kArray = 7,
        kEnum = 8,
        kInt64 = 9,
        kIntPtr = 10,      // a pointer-sized value passed by value
        kUInt64 = 11,
        kOutReference = 12 // the address of a caller's variable the method fills
    };

    ScriptCallArguments();
    ScriptCallArguments(const ScriptCallArguments& other);
    ScriptCallArguments& operator=(const ScriptCallArguments& other);

    void AddBoolean(bool value);
    void AddInt(int32_t value);
    void AddFloat(float value);
    // UTF-8 text, converted to a new managed string first.
    void AddString(const char* utf8);
    void AddString(ScriptingStringPtr string);
    void AddObject(ScriptingObjectPtr object);
    void AddStruct(void* address);
    void AddArray(ScriptingArrayPtr array);
    void AddEnum(int32_t value);
    void AddInt64(int64_t value);
    void AddIntPtr(void* value);
    void AddUInt64(uint64_t value);
    void AddOutReference(void* address);

    int GetCount() const { return m_Count; }
    int GetTypeAt(int index) const { return m_Types[index]; }
    // True when the first byte of the cell is exactly 1 (a bool the method wrote back).
    bool GetBooleanAt(int index) const;
    // What the runtime receives: one pointer per argument.
    void* const* GetArguments() const { return m_Arguments; }

    // Fewer parameters than arguments: the trailing arguments are dropped.
    void AdjustArgumentsToMatchMethod(ScriptingMethodPtr method);
    bool ParametersMatch(ScriptingMethodPtr method) const;

private:
    int Next(ArgumentType type);
    void AddCell(ArgumentType type, const void* value, int bytes);
    void AddPointer(ArgumentType type, void* pointer);
    void CopyFrom(const ScriptCallArguments& other);

    uint64_t m_Cells[kMaxArguments];
    void* m_Arguments[kMaxArguments];
    int32_t m_Types[kMaxArguments];
    int32_t m_Count;
};
