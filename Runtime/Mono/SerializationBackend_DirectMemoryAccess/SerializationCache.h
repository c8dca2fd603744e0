#pragma once
// SerializationCache: the command lists of every script class, built on first use and shared
// by all threads. Lookups take no lock; two threads building one class at once end with one
// record (the loser frees its copy). Records live until Clear.
//
// A transfer holds a SerializationCache::ReadScope while it uses a record: a table replaced by
// an insert, and the records Clear drops, are freed only when no scope is open.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

struct ClassSerializationCommands;

namespace SerializationCache
{
    // Null for a null class. Any thread attached to the script runtime.
    const ClassSerializationCommands* Get(ScriptingClassPtr klass);
    // Drops every record (the script classes are going away); freed once no reader is open.
    void Clear();
    size_t GetRecordCount();

    class ReadScope
    {
    public:
        ReadScope();
        ~ReadScope();
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

    private:
        bool m_Active;
        alignas(void*) unsigned char m_Storage[sizeof(void*)]; // the cache's own scope

    };
}
