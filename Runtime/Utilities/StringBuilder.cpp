/*
 * Collects text in a singly linked list of equally sized chunks. Append fills the last chunk and
 * links a new one when it is full, ToString walks the list from the first chunk, and the
 * destructor frees it.
 */
#include "Runtime/Utilities/StringBuilder.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <cstring>

// The chunk's bytes follow its header in the same allocation.
struct StringBuilder::Chunk
{
    Chunk* next;
    size_t used;
    char* Bytes() { return reinterpret_cast<char*>(this + 1); }
};

StringBuilder::StringBuilder(size_t chunkSize, MemLabelId label)
    : m_First(nullptr), m_Last(nullptr), m_ChunkSize(chunkSize > 0 ? chunkSize : 1), m_Length(0), m_Label(label)
{
}

StringBuilder::~StringBuilder()
{
    for (Chunk* chunk = m_First; chunk != nullptr;)
    {
        // The link lives inside the chunk, so it is read before the chunk is freed.
        Chunk* next = chunk->next;
        TRELM_FREE(m_Label, chunk);
        chunk = next;
    }
}

void StringBuilder::Append(const char* bytes, size_t length)
{
    m_Length += length;
    while (length > 0)
    {
        // A chunk is made only when there are bytes to store, so appending nothing allocates
        // nothing and no chunk stays empty.
        if (m_Last == nullptr || m_Last->used == m_ChunkSize)
        {
            Chunk* chunk = static_cast<Chunk*>(TRELM_MALLOC_ALIGNED(m_Label, sizeof(Chunk) + m_ChunkSize, alignof(Chunk)));
            chunk->next = nullptr;
            chunk->used = 0;
            if (m_Last != nullptr)
                m_Last->next = chunk;
            else
                m_First = chunk;
            m_Last = chunk;
        }
        // Room is at least 1 here, so each pass makes progress. With 7-byte chunks and 6 bytes
        // used, 12 bytes are split into 1, 7 and 4.
        const size_t room = m_ChunkSize - m_Last->used;
        const size_t take = length < room ? length : room;
        memcpy(m_Last->Bytes() + m_Last->used, bytes, take);
        m_Last->used += take;
        bytes += take;
        length -= take;
    }
}

void StringBuilder::AppendCString(const char* text)
{
    Append(text, strlen(text));
}

core::string StringBuilder::ToString() const
{
    core::string result(m_Label);
    result.reserve(m_Length);
    for (const Chunk* chunk = m_First; chunk != nullptr; chunk = chunk->next)
        result.append(const_cast<Chunk*>(chunk)->Bytes(), chunk->used);
    return result;
}
