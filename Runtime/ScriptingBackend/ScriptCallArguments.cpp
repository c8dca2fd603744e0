/*
 * Fills three parallel arrays with one slot per argument: a type code, an 8-byte cell and the
 * pointer the runtime receives. By-value arguments are copied into their cell and the pointer aims
 * at it; strings, objects and arrays put the reference itself in the pointer slot, and structs and
 * out references put the caller's address there. Each add takes its slot through Next, which
 * enforces the limit. Since pointers can aim into the record itself, a copy repeats the adds
 * instead of copying the arrays.
 */
#include "Runtime/ScriptingBackend/ScriptCallArguments.h"

#include "Runtime/Logging/LogTiers.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstdlib>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Scripting/ScriptingInvocation"

ScriptCallArguments::ScriptCallArguments() : m_Count(0)
{
    memset(m_Cells, 0, sizeof(m_Cells));
    memset(m_Arguments, 0, sizeof(m_Arguments));
    memset(m_Types, 0, sizeof(m_Types));
}

ScriptCallArguments::ScriptCallArguments(const ScriptCallArguments& other) : ScriptCallArguments()
{
    CopyFrom(other);
}

ScriptCallArguments& ScriptCallArguments::operator=(const ScriptCallArguments& other)
{
    // CopyFrom resets m_Count before it reads the source, so copying a record onto itself would
    // leave it with no arguments.
    if (this != &other)
        CopyFrom(other);
    return *this;
}

int ScriptCallArguments::Next(ArgumentType type)
{
    // Past the end every array would be overrun: refused in every build.
    if (m_Count >= kMaxArguments)
    {
        TRELM_FATAL("A script call takes at most 12 arguments");
    }
    m_Types[m_Count] = type;
    return m_Count++;
}

void ScriptCallArguments::AddCell(ArgumentType type, const void* value, int bytes)
{
    int index = Next(type);
    // Clears all 8 bytes first: a 1- or 4-byte value leaves the rest of the cell alone, and a
    // reused slot may still hold an older, wider value.
    m_Cells[index] = 0;
    memcpy(&m_Cells[index], value, bytes);
    m_Arguments[index] = &m_Cells[index];
}

void ScriptCallArguments::AddPointer(ArgumentType type, void* pointer)
{
    int index = Next(type);
    m_Arguments[index] = pointer;
}

void ScriptCallArguments::AddBoolean(bool value)
{
    // Stored as exactly 0 or 1, because GetBooleanAt takes no value but 1 for true.
    uint8_t byte = value ? 1 : 0;
    AddCell(kBoolean, &byte, 1);
}

void ScriptCallArguments::AddInt(int32_t value) { AddCell(kInt, &value, 4); }
void ScriptCallArguments::AddFloat(float value) { AddCell(kFloat, &value, 4); }
void ScriptCallArguments::AddEnum(int32_t value) { AddCell(kEnum, &value, 4); }
void ScriptCallArguments::AddInt64(int64_t value) { AddCell(kInt64, &value, 8); }
// Copies the pointer's own 8 bytes into the cell, so the runtime gets the address of that copy.
// AddOutReference differs: there the given address is itself what the runtime gets.
void ScriptCallArguments::AddIntPtr(void* value) { AddCell(kIntPtr, &value, 8); }
void ScriptCallArguments::AddUInt64(uint64_t value) { AddCell(kUInt64, &value, 8); }

void ScriptCallArguments::AddString(const char* utf8)
{
    AddString(Scripting::NewString(utf8));
}

void ScriptCallArguments::AddString(ScriptingStringPtr string)
{
    int index = Next(kString);
    ScriptingReferenceWrapper::Assign(&m_Arguments[index], reinterpret_cast<ScriptingObjectPtr>(string));
}

void ScriptCallArguments::AddObject(ScriptingObjectPtr object)
{
    int index = Next(kObject);
    ScriptingReferenceWrapper::Assign(&m_Arguments[index], object);
}

void ScriptCallArguments::AddArray(ScriptingArrayPtr array)
{
    int index = Next(kArray);
    ScriptingReferenceWrapper::Assign(&m_Arguments[index], reinterpret_cast<ScriptingObjectPtr>(array));
}

void ScriptCallArguments::AddStruct(void* address) { AddPointer(kStruct, address); }
void ScriptCallArguments::AddOutReference(void* address) { AddPointer(kOutReference, address); }

bool ScriptCallArguments::GetBooleanAt(int index) const
{
    return *reinterpret_cast<const uint8_t*>(&m_Cells[index]) == 1;
}

void ScriptCallArguments::AdjustArgumentsToMatchMethod(ScriptingMethodPtr method)
{
    // Only ever shortens the list. Two arguments for a one-parameter method become one; one
    // argument for a two-parameter method stays one, and ParametersMatch then returns false.
    int parameters = Scripting::GetMethodParamCount(method);
    if (parameters < m_Count)
        m_Count = parameters;
}

bool ScriptCallArguments::ParametersMatch(ScriptingMethodPtr method) const
{
    return Scripting::GetMethodParamCount(method) == m_Count;
}

void ScriptCallArguments::CopyFrom(const ScriptCallArguments& other)
{
    // The adds below start again at slot 0 and overwrite what the record held before.
    m_Count = 0;
    for (int i = 0; i < other.m_Count; ++i)
    {
        const ArgumentType type = ArgumentType(other.m_Types[i]);
        switch (type)
        {
            case kBoolean:
                // Goes through GetBooleanAt, so a cell whose first byte a method set to 2 becomes
                // 0 in the copy.
                AddBoolean(other.GetBooleanAt(i));
                break;
            case kInt:
            case kFloat:
            case kEnum:
                AddCell(type, &other.m_Cells[i], 4);
                break;
            case kString:
                // Picks the overload for an existing managed string, so both records refer to the
                // same string and no text is converted again.
                AddString(static_cast<ScriptingStringPtr>(other.m_Arguments[i]));
                break;
            case kObject:
            case kArray:
            {
                int index = Next(type);
                ScriptingReferenceWrapper::Assign(&m_Arguments[index], static_cast<ScriptingObjectPtr>(other.m_Arguments[i]));
                break;
            }
            case kStruct:
            case kOutReference:
                // Both records end up with the same address, so the caller's memory has to outlive
                // the copy as well.
                AddPointer(type, other.m_Arguments[i]);
                break;
            default:
                // The remaining codes, kValue64, kInt64, kIntPtr and kUInt64, fill their whole
                // cell and are copied as raw bytes.
                AddCell(type, &other.m_Cells[i], 8);
                break;
        }
    }
}
