/*
 * Builds and checks the data of the transfer tests. StoreObject walks an object twice, once for
 * its type tree and once for its bytes, and CheckedReadInto needs both, as it reads the bytes by
 * that tree under the same "Base" root.
 */
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/ObjectModel/TransferTestTypes.h"

#include <cstring>

void SetSampleScalars(EveryScalar& scalars)
{
    scalars.b = true;
    scalars.c = 'Q';
    scalars.s8 = -100;
    // Above 127, so a mix-up with the signed type would show as -56; the larger unsigned values
    // pass their signed limits in the same way.
    scalars.u8 = 200;
    scalars.s16 = -30000;
    scalars.u16 = 60000;
    scalars.s32 = -2000000000;
    scalars.u32 = 4000000000u;
    scalars.s64 = -9000000000000000000ll;
    scalars.u64 = 18000000000000000000ull;
    scalars.f = 1.5f;
    scalars.d = -2.25e300;
}

void ExpectSameScalars(const EveryScalar& read, const EveryScalar& written)
{
    EXPECT_EQ(read.b, written.b);
    EXPECT_EQ(read.c, written.c);
    EXPECT_EQ(read.s8, written.s8);
    EXPECT_EQ(read.u8, written.u8);
    EXPECT_EQ(read.s16, written.s16);
    EXPECT_EQ(read.u16, written.u16);
    EXPECT_EQ(read.s32, written.s32);
    EXPECT_EQ(read.u32, written.u32);
    EXPECT_EQ(read.s64, written.s64);
    EXPECT_EQ(read.u64, written.u64);
    EXPECT_EQ(read.f, written.f);
    EXPECT_EQ(read.d, written.d);
}

void ExpectFlagsHeldAsBools(const StoredFlags& back, uint8_t stored)
{
    // 0xEE is neither 0 nor 1, so a byte the copies miss fails the checks. The raw bytes are
    // copied out because comparing bools could hide a held value such as 2.
    uint8_t held[3] = { 0xEE, 0xEE, 0xEE };
    memcpy(&held[0], &back.flag, 1);
    // Leaves the function on a wrong count, before the two-byte copy could run past the array.
    ASSERT_EQ(2u, back.flags.size());
    memcpy(&held[1], back.flags.data(), 2);
    EXPECT_EQ(stored != 0 ? 1 : 0, held[0]) << int(stored);
    EXPECT_EQ(stored != 0 ? 1 : 0, held[1]) << int(stored);
    // A stored 1 gives 0 here, and a stored 2 gives 3, which is expected as 1.
    EXPECT_EQ((stored ^ 1) != 0 ? 1 : 0, held[2]) << int(stored);
}

Stored StoreObject(Object& object)
{
    Stored stored;
    TypeTreeBuilder builder(0, stored.tree, &object, object.GetType()->size);
    builder.OpenField("Base", object.GetType()->className, &object, 0);
    object.TransferTypeTree(builder);
    builder.CloseField();
    SerializeObjectToBytes(object, stored.bytes, 0);
    return stored;
}

uint64_t CheckedReadInto(Object& object, Stored& stored, uint32_t transferFlags)
{
    MemoryCacheReader source(stored.bytes);
    SafeBinaryRead reader;
    reader.Start(stored.tree.Root(), 0, stored.bytes.size(), transferFlags, object.GetMemoryLabel()).InitRead(source, 0, stored.bytes.size());
    reader.OpenField("Base", object.GetType()->className, nullptr, true);
    object.TransferSafeRead(reader);
    reader.CloseField();
    return reader.End();
}
