#pragma once
// A 16-byte word {pointer, 64-bit tag} that changes only as a whole, by 128-bit compare-and-swap
// (cmpxchg16b, built with -mcx16). x86-64 has no load-linked/store-conditional: the tag is what
// makes a pointer that went away and came back (ABA) compare unequal. Any thread.

#include <cstdint>
#include <cstring>

struct alignas(16) TaggedPointer
{
    void* pointer;
    uint64_t tag;
};

class alignas(16) AtomicTaggedPointer
{
public:
    // Full barrier. On failure expected receives the current value.
    bool CompareExchange(TaggedPointer& expected, TaggedPointer desired)
    {
        const unsigned __int128 wanted = ToBits(expected);
        const unsigned __int128 seen = __sync_val_compare_and_swap(&m_Bits, wanted, ToBits(desired));
        if (seen == wanted)
            return true;
        expected = FromBits(seen);
        return false;
    }

    // One consistent 128-bit read: a compare-and-swap of 0 with 0, which never changes the word.
    TaggedPointer Load() const { return FromBits(__sync_val_compare_and_swap(&m_Bits, 0, 0)); }
#if defined(TRELM_THREAD_SANITIZER)
    // ThreadSanitizer keys synchronisation by address and would not pair a load of the upper
    // half with the 128-bit writes; it gets whole-word loads.
    void* LoadPointer() const { return Load().pointer; }
    uint64_t LoadTag() const { return Load().tag; }
#else
    // One half only; cheap, and atomic for that half.
    void* LoadPointer() const { return __atomic_load_n(&m_Halves[0], __ATOMIC_ACQUIRE); }
    uint64_t LoadTag() const { return reinterpret_cast<uint64_t>(__atomic_load_n(&m_Halves[1], __ATOMIC_ACQUIRE)); }
#endif

    void Store(TaggedPointer value) { Exchange(value); }
    // For a word no other thread writes (nor compare-and-swaps) meanwhile: two half stores,
    // the tag last (release), so a reader that loads the tag first never pairs a new tag with
    // an old pointer.
    void StoreUnshared(TaggedPointer value)
    {
#if defined(TRELM_THREAD_SANITIZER)
        Exchange(value);
#else
        __atomic_store_n(&m_Halves[0], value.pointer, __ATOMIC_RELAXED);
        __atomic_store_n(&m_Halves[1], reinterpret_cast<void*>(value.tag), __ATOMIC_RELEASE);
#endif
    }
    TaggedPointer Exchange(TaggedPointer value)
    {
        TaggedPointer current = {LoadPointer(), LoadTag()};
        while (!CompareExchange(current, value))
        {
        }
        return current;
    }

private:
    static unsigned __int128 ToBits(TaggedPointer value)
    {
        unsigned __int128 bits;
        memcpy(&bits, &value, sizeof(bits));
        return bits;
    }
    static TaggedPointer FromBits(unsigned __int128 bits)
    {
        TaggedPointer value;
        memcpy(&value, &bits, sizeof(value));
        return value;
    }

    // The read is a locked operation on the line, hence mutable.
    union
    {
        mutable unsigned __int128 m_Bits = 0;
        void* m_Halves[2];
    };
};

static_assert(sizeof(AtomicTaggedPointer) == 16, "one double-width word");
