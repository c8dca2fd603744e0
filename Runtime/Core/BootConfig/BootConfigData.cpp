/*
 * Builds a linked list of keys, each with its own list of values, from config text and
 * command-line arguments, and answers look-ups by scanning it. The Init functions empty the store
 * first and apply the command line last, so options override the text. Insertions go through
 * FindOrCreate, which keeps a key from appearing twice. Keys, values and records are separate
 * allocations under the store's label, and a pointer from GetValue lasts only until that key is
 * Set or the store is cleared.
 */
#include "Runtime/Core/BootConfig/BootConfigData.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

struct BootConfigData::Value
{
    Value* next;
    char* text;
};

// Both value pointers are null while the key has no values; the last one lets a value be added
// without walking the list.
struct BootConfigData::Entry
{
    Entry* next;
    char* key;
    Value* first;
    Value* last;
};

namespace
{
    const size_t kStackBufferSize = 1999;   // files shorter than this are read on the stack

    BootConfigData s_BootConfig;

    void ClearBootConfig(void*)
    {
        s_BootConfig.Clear();
    }

    RegisterRuntimeInitializeAndCleanup s_BootConfigCleanup(nullptr, &ClearBootConfig);

    inline bool IsBlank(char c)
    {
        return c == ' ' || c == '\t';
    }

    // Besides the terminator this takes whitespace other than blank and tab, so '\r' ends a line
    // as '\n' does. The cast is needed because isspace is undefined for negative char values.
    inline bool IsLineEnd(char c)
    {
        return c == 0 || (isspace(static_cast<unsigned char>(c)) && !IsBlank(c));
    }

    // key[0, length) equals text, ASCII case-insensitively.
    bool KeyEquals(const char* text, const char* key, size_t length)
    {
        // The second test rejects a mere prefix: "play" matches four characters of a stored
        // "player", but text[4] is 'e'. It runs only after the first has matched, so it does not
        // read past a shorter text.
        return StrNICmp(text, key, length) == 0 && text[length] == 0;
    }

    // The memory comes back raw, with no constructor run, so the caller has to set each field.
    template<typename T>
    T* AllocateRecord(MemLabelId label)
    {
        return static_cast<T*>(TRELM_MALLOC_ALIGNED(label, sizeof(T), alignof(T)));
    }
}

BootConfigData& GetBootConfigData()
{
    return s_BootConfig;
}

// The source is a slice that need not be terminated, as when Parse passes part of a line; the
// extra byte holds the terminator.
char* BootConfigData::CopyText(const char* text, size_t length)
{
    char* copy = static_cast<char*>(TRELM_MALLOC_ALIGNED(m_Label, length + 1, 1));
    memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

BootConfigData::Entry* BootConfigData::Find(const char* key, size_t keyLength) const
{
    for (Entry* entry = m_First; entry != nullptr; entry = entry->next)
    {
        if (KeyEquals(entry->key, key, keyLength))
            return entry;
    }
    return nullptr;
}

BootConfigData::Entry* BootConfigData::FindOrCreate(const char* key, size_t keyLength)
{
    if (Entry* entry = Find(key, keyLength))
        return entry;
    Entry* entry = AllocateRecord<Entry>(m_Label);
    entry->next = nullptr;
    entry->key = CopyText(key, keyLength);
    entry->first = nullptr;
    entry->last = nullptr;
    if (m_Last != nullptr)
        m_Last->next = entry;
    else
        m_First = entry;
    m_Last = entry;
    return entry;
}

// A length of 0 still adds a value, the empty string, which GetValue tells apart from a missing
// one.
void BootConfigData::AppendValue(Entry* entry, const char* value, size_t valueLength)
{
    Value* record = AllocateRecord<Value>(m_Label);
    record->next = nullptr;
    record->text = CopyText(value, valueLength);
    if (entry->last != nullptr)
        entry->last->next = record;
    else
        entry->first = record;
    entry->last = record;
}

void BootConfigData::ClearValues(Entry* entry)
{
    for (Value* value = entry->first; value != nullptr;)
    {
        // Read before the record that holds it is freed.
        Value* next = value->next;
        TRELM_FREE(m_Label, value->text);
        TRELM_FREE(m_Label, value);
        value = next;
    }
    entry->first = nullptr;
    entry->last = nullptr;
}

void BootConfigData::Clear()
{
    for (Entry* entry = m_First; entry != nullptr;)
    {
        Entry* next = entry->next;
        ClearValues(entry);
        TRELM_FREE(m_Label, entry->key);
        TRELM_FREE(m_Label, entry);
        entry = next;
    }
    // The clean-up callback and the destructor can both clear the static store; with null ends the
    // second pass finds nothing to free.
    m_First = nullptr;
    m_Last = nullptr;
}

void BootConfigData::Append(const char* key, const char* value)
{
    Entry* entry = FindOrCreate(key, strlen(key));
    if (value != nullptr)
        AppendValue(entry, value, strlen(value));
}

void BootConfigData::Set(const char* key, const char* value)
{
    Entry* entry = FindOrCreate(key, strlen(key));
    ClearValues(entry);
    if (value != nullptr)
        AppendValue(entry, value, strlen(value));
}

bool BootConfigData::HasKey(const char* key) const
{
    return Find(key, strlen(key)) != nullptr;
}

const char* BootConfigData::GetValue(const char* key, size_t index) const
{
    const Entry* entry = Find(key, strlen(key));
    if (entry == nullptr)
        return nullptr;
    const Value* value = entry->first;
    // An index past the last value runs the pointer to null, which ends the walk early.
    for (; value != nullptr && index > 0; --index)
        value = value->next;
    return value != nullptr ? value->text : nullptr;
}

// With "-mode a b -mode c" the second "-mode" discards a and b, so the key ends with c alone. Only
// one dash is stripped: "--mode" sets the key "-mode".
void BootConfigData::ApplyCommandLine(const char* const* argv, int argc)
{
    const char* key = "";
    for (int i = 0; i < argc; ++i)
    {
        const char* argument = argv[i];
        if (argument == nullptr)
            continue;
        if (argument[0] == '-' && argument[1] != 0 && !isdigit(static_cast<unsigned char>(argument[1])))
        {
            key = argument + 1;
            // Setting null keeps the key but empties it, so an option without arguments still
            // answers HasKey.
            Set(key, nullptr);
        }
        else
            Append(key, argument);
    }
}

// The text "a = 1\nb\n2\nc" gives a the value 1, b the value 2 and c none. A key that occurs on
// several lines collects their values in order.
void BootConfigData::Parse(const char* p)
{
    for (;;)
    {
        // Also skips empty lines, indentation and the '\n' of a "\r\n" whose '\r' ended the value
        // before.
        while (*p != 0 && isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (*p == 0)
            return;

        const char* key = p;
        while (*p != '=' && !IsLineEnd(*p))
            ++p;
        const char* keyEnd = p;
        while (keyEnd > key && IsBlank(keyEnd[-1]))
            --keyEnd;
        // The key may be empty, as for a line that starts with '='. The entry is made before the
        // end check, so a final bare key is still recorded.
        Entry* entry = FindOrCreate(key, size_t(keyEnd - key));
        if (*p == 0)
            return;   // a key at the very end of the text has no value

        ++p;   // the '=' or the line break that ended the key
        while (IsBlank(*p))
            ++p;
        // Only a line end stops the value, so "a=b=c" stores "b=c" under a.
        const char* value = p;
        while (!IsLineEnd(*p))
            ++p;
        const char* valueEnd = p;
        while (valueEnd > value && IsBlank(valueEnd[-1]))
            --valueEnd;
        AppendValue(entry, value, size_t(valueEnd - value));
        // Stepping on from the terminator would leave the text.
        if (*p == 0)
            return;
        ++p;
    }
}

void BootConfigData::InitFromText(const char* const* argv, int argc, const char* text)
{
    Clear();
    Parse(text);
    ApplyCommandLine(argv, argc);
}

void BootConfigData::InitFromArgs(const char* const* argv, int argc)
{
    Clear();
    ApplyCommandLine(argv, argc);
}

bool BootConfigData::InitFromFile(const char* const* argv, int argc, const char* path)
{
    FILE* file = fopen(path, "rb");
    if (file == nullptr)
        return false;
    // Only a regular file has a size to read: a directory opens too, and reports a huge one.
    struct stat info;
    // Stays -1 unless each check below passes; ftell also gives -1 on failure, so one test covers
    // them all.
    long size = -1;
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && fseek(file, 0, SEEK_END) == 0)
        size = ftell(file);
    if (size < 0 || fseek(file, 0, SEEK_SET) != 0)
    {
        fclose(file);
        return false;
    }

    char stackBuffer[kStackBufferSize];
    char* buffer = stackBuffer;
    // 1998 bytes and the terminator just fill the stack buffer; a file of 1999 goes to the heap
    // with 2000.
    if (size_t(size) >= kStackBufferSize)
        buffer = static_cast<char*>(AllocateLabelled(size_t(size) + 1, 16, kMemTempAlloc, kAllocateOptionMayFail, __FILE__, __LINE__));
    const bool complete = buffer != nullptr && fread(buffer, 1, size_t(size), file) == size_t(size);
    fclose(file);
    if (complete)
    {
        buffer[size] = 0;
        // The store copies what it keeps, so the buffer may go afterwards.
        InitFromText(argv, argc, buffer);
    }
    if (buffer != stackBuffer)
        TRELM_FREE(kMemTempAlloc, buffer);
    return complete;
}

bool BootConfigData::InitFromFileFormatted(const char* const* argv, int argc, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // The string is held in a local so that its characters outlive the call below.
    const core::string path = VFormat(format, arguments);
    va_end(arguments);
    return InitFromFile(argv, argc, path.c_str());
}
