#include "Runtime/BaseClasses/InstanceIDMap.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/IntegerHash.h"

namespace
{
    const uint32_t kEmptyTag = 0xFFFFFFFFu;
    const uint32_t kDeletedTag = 0xFFFFFFFEu;

    // {tag, key} as one word: tag in the low half, so the bucket keeps the layout tag, key, value.
    uint64_t Pack(uint32_t tag, int32_t key) { return uint64_t(tag) | (uint64_t(uint32_t(key)) << 32); }
    uint32_t TagOf(uint64_t word) { return uint32_t(word); }
    int32_t KeyOf(uint64_t word) { return int32_t(uint32_t(word >> 32)); }
    uint32_t HashTag(int32_t key) { return JenkinsIntegerHash(uint32_t(key)) & ~3u; }
}

struct InstanceIDMap::Bucket
{
    std::atomic<uint64_t> tagAndKey;
    std::atomic<Object*> value;
};
static_assert(sizeof(std::atomic<uint64_t>) == 8 && sizeof(std::atomic<Object*>) == 8, "16-byte buckets");

// A bucket array and its mask in one block, so a reader loads both with one pointer.
struct InstanceIDMap::Table
{
    uint32_t mask;
    Table* nextRetired;

    Bucket* Buckets() { return reinterpret_cast<Bucket*>(this + 1); }
    const Bucket* Buckets() const { return reinterpret_cast<const Bucket*>(this + 1); }
};

InstanceIDMap::InstanceIDMap(MemLabelId label, uint32_t bucketCount)
    : m_Label(label), m_Table(nullptr), m_Readers(0), m_Retired(nullptr), m_LiveCount(0), m_FreeCount(0)
{
    m_Table.store(AllocateTable(bucketCount), std::memory_order_relaxed);
    m_FreeCount = bucketCount * 2 / 3;
}

InstanceIDMap::~InstanceIDMap()
{
    TRELM_FREE(m_Label, m_Table.load(std::memory_order_relaxed));
    while (m_Retired != nullptr)
    {
        Table* next = m_Retired->nextRetired;
        TRELM_FREE(m_Label, m_Retired);
        m_Retired = next;
    }
}

InstanceIDMap::Table* InstanceIDMap::AllocateTable(uint32_t bucketCount)
{
    static_assert(sizeof(Table) % alignof(Bucket) == 0, "buckets follow the header");
    Table* table = static_cast<Table*>(TRELM_MALLOC(m_Label, sizeof(Table) + sizeof(Bucket) * bucketCount));
    table->mask = bucketCount - 1;
    table->nextRetired = nullptr;
    Bucket* buckets = table->Buckets();
    for (uint32_t i = 0; i < bucketCount; ++i)
    {
        new (&buckets[i].tagAndKey) std::atomic<uint64_t>(Pack(kEmptyTag, 0));
        new (&buckets[i].value) std::atomic<Object*>(nullptr);
    }
    return table;
}

Object* InstanceIDMap::Find(int32_t instanceID) const
{
    // Counted before the table is loaded: a writer that sees no reader after publishing a new
    // table knows every later reader loads the new one.
    m_Readers.fetch_add(1, std::memory_order_seq_cst);
    const Table* table = m_Table.load(std::memory_order_seq_cst);
    const Bucket* buckets = table->Buckets();
    const uint32_t tag = HashTag(instanceID);
    const uint64_t wanted = Pack(tag, instanceID);

    Object* result = nullptr;
    uint32_t index = tag & table->mask;
    for (uint32_t step = 1;;)
    {
        const uint64_t word = buckets[index].tagAndKey.load(std::memory_order_acquire);
        if (word == wanted)
        {
            Object* value = buckets[index].value.load(std::memory_order_acquire);
            // Unchanged around the value read: the value belongs to this key. Else look again.
            if (buckets[index].tagAndKey.load(std::memory_order_relaxed) == wanted)
            {
                result = value;
                break;
            }
            continue;
        }
        if (TagOf(word) == kEmptyTag)
            break;
        index = (index + step++) & table->mask;
    }
    m_Readers.fetch_sub(1, std::memory_order_release);
    return result;
}

bool InstanceIDMap::Insert(int32_t instanceID, Object* object)
{
    FreeRetiredIfUnread();
    if (m_FreeCount == 0)
    {
        const uint32_t bucketCount = GetBucketCount();
        Rebuild(bucketCount * 2 / 3 > 2 * m_LiveCount ? bucketCount : bucketCount * 2);
    }

    Table* table = m_Table.load(std::memory_order_relaxed);
    Bucket* buckets = table->Buckets();
    const uint32_t tag = HashTag(instanceID);
    Bucket* target = nullptr;
    uint32_t index = tag & table->mask;
    for (uint32_t step = 1;; index = (index + step++) & table->mask)
    {
        const uint64_t word = buckets[index].tagAndKey.load(std::memory_order_relaxed);
        const uint32_t bucketTag = TagOf(word);
        if (bucketTag == tag && KeyOf(word) == instanceID)
            return false;
        if (bucketTag == kDeletedTag && target == nullptr)
            target = &buckets[index];
        if (bucketTag == kEmptyTag)
        {
            if (target == nullptr)
            {
                target = &buckets[index];
                --m_FreeCount;
            }
            break;
        }
    }
    target->value.store(object, std::memory_order_relaxed);
    target->tagAndKey.store(Pack(tag, instanceID), std::memory_order_release);
    ++m_LiveCount;
    return true;
}

bool InstanceIDMap::Erase(int32_t instanceID, const Object* object)
{
    FreeRetiredIfUnread();
    Table* table = m_Table.load(std::memory_order_relaxed);
    Bucket* buckets = table->Buckets();
    const uint32_t tag = HashTag(instanceID);
    const uint64_t wanted = Pack(tag, instanceID);
    uint32_t index = tag & table->mask;
    for (uint32_t step = 1;; index = (index + step++) & table->mask)
    {
        const uint64_t word = buckets[index].tagAndKey.load(std::memory_order_relaxed);
        if (word == wanted)
        {
            if (buckets[index].value.load(std::memory_order_relaxed) != object)
                return false;
            buckets[index].tagAndKey.store(Pack(kDeletedTag, instanceID), std::memory_order_release);
            --m_LiveCount;
            return true;
        }
        if (TagOf(word) == kEmptyTag)
            return false;
    }
}

void InstanceIDMap::Rebuild(uint32_t bucketCount)
{
    Table* old = m_Table.load(std::memory_order_relaxed);
    Table* table = AllocateTable(bucketCount);
    Bucket* buckets = table->Buckets();
    const Bucket* oldBuckets = old->Buckets();
    // Entries move by their stored tag; hashes are not recomputed.
    for (uint32_t i = 0; i <= old->mask; ++i)
    {
        const uint64_t word = oldBuckets[i].tagAndKey.load(std::memory_order_relaxed);
        if (TagOf(word) >= kDeletedTag)
            continue;
        uint32_t index = TagOf(word) & table->mask;
        for (uint32_t step = 1; TagOf(buckets[index].tagAndKey.load(std::memory_order_relaxed)) != kEmptyTag; ++step)
            index = (index + step) & table->mask;
        buckets[index].value.store(oldBuckets[i].value.load(std::memory_order_relaxed), std::memory_order_relaxed);
        buckets[index].tagAndKey.store(word, std::memory_order_relaxed);
    }
    m_FreeCount = bucketCount * 2 / 3 - m_LiveCount;

    m_Table.store(table, std::memory_order_seq_cst);
    old->nextRetired = m_Retired;
    m_Retired = old;
    FreeRetiredIfUnread();
}

void InstanceIDMap::FreeRetiredIfUnread()
{
    // A reader that arrives after this check loads the current table, never a retired one.
    if (m_Retired == nullptr || m_Readers.load(std::memory_order_seq_cst) != 0)
        return;
    while (m_Retired != nullptr)
    {
        Table* next = m_Retired->nextRetired;
        TRELM_FREE(m_Label, m_Retired);
        m_Retired = next;
    }
}

uint32_t InstanceIDMap::GetBucketCount() const
{
    return m_Table.load(std::memory_order_relaxed)->mask + 1;
}

uint32_t InstanceIDMap::GetDeletedCount() const
{
    const Table* table = m_Table.load(std::memory_order_relaxed);
    uint32_t deleted = 0;
    for (uint32_t i = 0; i <= table->mask; ++i)
        deleted += TagOf(table->Buckets()[i].tagAndKey.load(std::memory_order_relaxed)) == kDeletedTag;
    return deleted;
}
