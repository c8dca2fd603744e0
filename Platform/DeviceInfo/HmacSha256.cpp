/*
 * Computes SHA-256 over data fed in pieces of arbitrary size, and builds HMAC-SHA256 from two such
 * runs. Add gathers bytes into a 64-byte block and folds it into the running hash as soon as it is
 * full; Finish sends the padding through the same path and writes out the hash. A state serves one
 * message: Finish leaves it altered and nothing resets it.
 */
#include "Platform/DeviceInfo/HmacSha256.h"

#include <cstring>

namespace
{
    // One constant for each of the 64 rounds, fixed by the algorithm; changing any of them changes
    // the digests.
    const uint32_t kRoundConstants[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be,
        0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa,
        0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85,
        0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3,
        0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f,
        0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
    };

    // bits must lie between 1 and 31, since 0 would shift left by the full 32, which is undefined.
    // The calls here use 2 to 25.
    uint32_t RotateRight(uint32_t value, int bits) { return (value >> bits) | (value << (32 - bits)); }

    class Sha256State
    {
    public:
        void Add(const void* data, size_t size)
        {
            const uint8_t* bytes = static_cast<const uint8_t*>(data);
            m_Length += uint64_t(size);
            while (size > 0)
            {
                // Takes what still fits in the block: 100 bytes into an empty state become 64,
                // compressed at once, and 36 left waiting.
                const size_t take = size < 64 - m_Filled ? size : 64 - m_Filled;
                std::memcpy(m_Block + m_Filled, bytes, take);
                m_Filled += take;
                bytes += take;
                size -= take;
                // Compressing at once keeps m_Filled between 0 and 63 outside this loop, so Finish
                // has room for its first padding byte.
                if (m_Filled == 64)
                {
                    Compress();
                    m_Filled = 0;
                }
            }
        }

        void Finish(uint8_t digest[kSha256Bytes])
        {
            // Taken before the padding, because Add counts padding bytes into m_Length as well.
            const uint64_t bits = m_Length * 8;
            const uint8_t one = 0x80, zero = 0;
            Add(&one, 1);
            // Stops 8 bytes short of a full block to leave room for the length. A 3-byte message
            // stands at 4 after the 0x80 and gets 52 zeros; with 60 bytes waiting, the zeros first
            // complete that block and then run to 56 in the next.
            while (m_Filled != 56)
                Add(&zero, 1);
            uint8_t length[8];
            for (int i = 0; i < 8; ++i)
                length[i] = uint8_t(bits >> (56 - 8 * i));
            // These 8 bytes fill the block and trigger the last Compress, so m_Hash is final only
            // after this call.
            Add(length, 8);
            for (int i = 0; i < 8; ++i)
                for (int b = 0; b < 4; ++b)
                    digest[i * 4 + b] = uint8_t(m_Hash[i] >> (24 - 8 * b));
        }

    private:
        void Compress()
        {
            uint32_t w[64];
            for (int i = 0; i < 16; ++i)
                w[i] = uint32_t(m_Block[i * 4]) << 24 | uint32_t(m_Block[i * 4 + 1]) << 16 | uint32_t(m_Block[i * 4 + 2]) << 8 | m_Block[i * 4 + 3];
            for (int i = 16; i < 64; ++i)
            {
                const uint32_t s0 = RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
                const uint32_t s1 = RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
                w[i] = w[i - 16] + s0 + w[i - 7] + s1;
            }
            uint32_t a = m_Hash[0], b = m_Hash[1], c = m_Hash[2], d = m_Hash[3], e = m_Hash[4], f = m_Hash[5], g = m_Hash[6], h = m_Hash[7];
            for (int i = 0; i < 64; ++i)
            {
                const uint32_t t1 = h + (RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25)) + ((e & f) ^ (~e & g)) + kRoundConstants[i] + w[i];
                const uint32_t t2 = (RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
                // The order matters: each variable takes its neighbour's old value before that
                // neighbour is overwritten, so e has to read d before d takes c.
                h = g;
                g = f;
                f = e;
                e = d + t1;
                d = c;
                c = b;
                b = a;
                a = t1 + t2;
            }
            // Added to the previous hash rather than replacing it, which chains the blocks
            // together; the sums wrap at 32 bits as the algorithm requires.
            m_Hash[0] += a;
            m_Hash[1] += b;
            m_Hash[2] += c;
            m_Hash[3] += d;
            m_Hash[4] += e;
            m_Hash[5] += f;
            m_Hash[6] += g;
            m_Hash[7] += h;
        }

        uint32_t m_Hash[8] = { 0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19 };
        uint8_t m_Block[64] = {};
        // Bytes of m_Block that are waiting for compression; anything beyond them is left over
        // from earlier blocks.
        size_t m_Filled = 0;
        uint64_t m_Length = 0;
    };
}

void Sha256(const void* data, size_t size, uint8_t digest[kSha256Bytes])
{
    Sha256State state;
    state.Add(data, size);
    state.Finish(digest);
}

void HmacSha256(const void* key, size_t keySize, const void* message, size_t messageSize, uint8_t mac[kSha256Bytes])
{
    // A key longer than the block is replaced by its digest.
    uint8_t block[64] = {};
    // A 65-byte key becomes its 32-byte digest followed by 32 zeros, while a 64-byte key is used
    // as it is. An empty key leaves the block all zero and its pointer is not read.
    if (keySize > sizeof(block))
        Sha256(key, keySize, block);
    else if (keySize > 0)
        std::memcpy(block, key, keySize);
    uint8_t pad[64];
    for (size_t i = 0; i < sizeof(pad); ++i)
        pad[i] = block[i] ^ 0x36;
    uint8_t inner[kSha256Bytes];
    Sha256State innerState;
    innerState.Add(pad, sizeof(pad));
    innerState.Add(message, messageSize);
    innerState.Finish(inner);
    // Derived again from block, not from the pad just used, which already carries the 0x36.
    for (size_t i = 0; i < sizeof(pad); ++i)
        pad[i] = block[i] ^ 0x5c;
    Sha256State outerState;
    outerState.Add(pad, sizeof(pad));
    outerState.Add(inner, sizeof(inner));
    outerState.Finish(mac);
}
