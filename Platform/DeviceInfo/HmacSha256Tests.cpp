// SHA-256 against the examples of FIPS 180-2 (appendix B) and HMAC-SHA256 against RFC 4231's
// test cases 1, 2 and 6 (the last with a key longer than the block).
#include "Platform/DeviceInfo/HmacSha256.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // Two characters per byte, high nibble first, make 64 lowercase characters of a digest; the
    // expected strings use the same case, as the comparison needs.
    std::string Hex(const uint8_t digest[kSha256Bytes])
    {
        static const char kDigits[] = "0123456789abcdef";
        std::string text;
        for (size_t i = 0; i < kSha256Bytes; ++i)
        {
            // For 0xba the shift gives 11, 'b', and the mask 10, 'a': the start of the "abc"
            // digest.
            text += kDigits[digest[i] >> 4];
            text += kDigits[digest[i] & 15];
        }
        return text;
    }
}

TEST(HmacSha256Tests, DigestsMatchThePublishedExamples)
{
    // The lengths reach different paddings of the 64-byte block: 56 bytes leave no room for the
    // 0x80 byte and the 8-byte length (56 + 9 = 65), so a second block follows; 1000000 bytes are
    // exactly 15625 blocks, so the padding fills one of its own.
    const struct { std::string message; const char* digest; } cases[] = {
        { "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
        { "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0" },
    };
    for (const auto& c : cases)
    {
        uint8_t digest[kSha256Bytes];
        Sha256(c.message.data(), c.message.size(), digest);
        EXPECT_EQ(c.digest, Hex(digest)) << c.message.size() << " bytes";
    }
}

TEST(HmacSha256Tests, MacsMatchRfc4231)
{
    // Keys of 20 and 4 bytes are padded with zeros to the 64-byte block; the 131-byte key is first
    // hashed to 32 bytes.
    const struct { std::string key, message; const char* mac; } cases[] = {
        { std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7" },
        { "Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843" },
        { std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
          "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54" },
    };
    for (const auto& c : cases)
    {
        uint8_t mac[kSha256Bytes];
        HmacSha256(c.key.data(), c.key.size(), c.message.data(), c.message.size(), mac);
        EXPECT_EQ(c.mac, Hex(mac)) << c.message;
    }
}
