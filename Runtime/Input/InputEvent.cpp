/*
 * Manages the one owned pointer in an otherwise flat event record. Copies take the fields bytewise
 * and then put in a duplicate of the command name, so no two records free the same block.
 */
#include "Runtime/Input/InputEvent.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <cstring>

namespace
{
    char* DuplicateCommandName(const char* name)
    {
        if (name == nullptr)
            return nullptr;
        // The extra byte is for the terminator; an empty name therefore still gets a block and
        // stays distinct from null.
        const size_t size = strlen(name) + 1;
        char* copy = static_cast<char*>(AllocateLabelled(size, 1, kMemNewDelete, kAllocateOptionNone, __FILE__, __LINE__));
        if (copy != nullptr)
            std::memcpy(copy, name, size);
        return copy;
    }

    void FreeCommandName(char* name)
    {
        if (name != nullptr)
            FreeLabelled(name, kMemNewDelete);
    }
}

InputEvent::InputEvent(const InputEvent& other)
{
    // This leaves the source's pointer in the new record until the next line replaces it.
    std::memcpy(static_cast<void*>(this), &other, sizeof(InputEvent));
    m_CommandName = DuplicateCommandName(other.m_CommandName);
}

InputEvent::~InputEvent()
{
    FreeCommandName(m_CommandName);
}

void InputEvent::Init(int displayIndex)
{
    // Needs m_CommandName to be null or owned already, which is why the default constructor nulls
    // it before calling Init.
    FreeCommandName(m_CommandName);
    m_Type = kEventIgnore;
    m_MousePosition[0] = m_MousePosition[1] = 0.0f;
    m_Delta[0] = m_Delta[1] = 0.0f;
    m_Button = 0;
    m_Modifiers = 0;
    m_Pressure = 0.0f;
    m_ClickCount = 0;
    m_Character = 0;
    m_KeyCode = 0;
    m_DisplayIndex = displayIndex;
    m_CommandName = nullptr;
    m_Flags = 0;
}

void InputEvent::Assign(const InputEvent& other)
{
    // Duplicate before freeing: other may be this record (or hold this record's name).
    char* const name = DuplicateCommandName(other.m_CommandName);
    // The memcpy overwrites the pointer, so the old name is kept here to be freed last.
    char* const old = m_CommandName;
    if (this != &other)
        std::memcpy(static_cast<void*>(this), &other, sizeof(InputEvent));
    m_CommandName = name;
    FreeCommandName(old);
}

void InputEvent::SetCommandName(const char* name)
{
    // Duplicating first lets a caller pass the record's own current name.
    char* const copy = DuplicateCommandName(name);
    FreeCommandName(m_CommandName);
    m_CommandName = copy;
}
