#pragma once
// BootConfigData: the start-up key/value store filled from "boot.config" in the Data folder and
// the command line. Keys are matched whole, ASCII case-insensitively; an entry keeps the key
// text it was created with and its values in insertion order (an entry may have none).
//
// Filled once on the main thread before engine initialisation, read-only afterwards. The store
// may hold secrets (for example "http-filesystem-apikey"): nothing here logs keys or values,
// and callers must not log the store wholesale.
//
// File syntax: one "key = value" per line; blanks and tabs around key and value are dropped;
// a line without '=' is a key whose value is the next line; a key at the very end of the text
// has no value. Command line (arguments after the executable's path): "-name" starts option
// "name", replacing the file's values for it; every other argument ("-5" and "-" included) is
// a value of the current option (of the empty key "" before the first option).

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>

class BootConfigData
{
public:
    constexpr explicit BootConfigData(MemLabelId label = kMemDefault) : m_First(nullptr), m_Last(nullptr), m_Label(label) {}
    ~BootConfigData() { Clear(); }
    BootConfigData(const BootConfigData&) = delete;
    BootConfigData& operator=(const BootConfigData&) = delete;

    // Reads the file whole and parses it with InitFromText. False, with the store unchanged,
    // when the file cannot be opened, is not a regular file, or cannot be read whole (its size
    // unknown, too large for memory, or the read falls short).
    bool InitFromFile(const char* const* argv, int argc, const char* path);
    bool InitFromFileFormatted(const char* const* argv, int argc, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // Clears the store, parses text, then applies the command line.
    void InitFromText(const char* const* argv, int argc, const char* text);
    // Clears the store and applies the command line.
    void InitFromArgs(const char* const* argv, int argc);
    void Clear();

    // Adds value at the end of key's values, creating the key when absent; a null value only
    // creates the key.
    void Append(const char* key, const char* value);
    // Creates the key when absent, discards its values, then adds value unless it is null.
    void Set(const char* key, const char* value);
    bool HasKey(const char* key) const;
    // The index-th value of key, or null when the key or that value is missing.
    const char* GetValue(const char* key, size_t index = 0) const;

private:
    struct Value;
    struct Entry;

    Entry* Find(const char* key, size_t keyLength) const;
    Entry* FindOrCreate(const char* key, size_t keyLength);
    void AppendValue(Entry* entry, const char* value, size_t valueLength);
    void ClearValues(Entry* entry);
    char* CopyText(const char* text, size_t length);
    void ApplyCommandLine(const char* const* argv, int argc);
    void Parse(const char* text);

    Entry* m_First;
    Entry* m_Last;
    MemLabelId m_Label;
};

// The process-wide store (emptied by the clean-up registry and at process exit).
BootConfigData& GetBootConfigData();
