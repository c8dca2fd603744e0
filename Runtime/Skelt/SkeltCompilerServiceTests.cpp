#include "Runtime/Skelt/SkeltCompilerService.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <cstring>

#include <string>

namespace
{
    void FunctionA() {}
    void FunctionB() {}
}

TEST(SkeltCompilerServiceTests, HashIsXxHash32WithTheServiceSeed)
{
    EXPECT_EQ(0x02CC5D05u, XXH32("", 0, 0));   // the library's published value
    for (const char* name : { "", "skelt_abort", "TrelmEngine.Transform::get_position_Injected" })
        EXPECT_EQ(XXH32(name, strlen(name), 0x8F37154Bu), SkeltCompilerService::HashName(name)) << name;
}

TEST(SkeltCompilerServiceTests, RegisterInsertsOrReplaces)
{
    SkeltCompilerService service(kMemManager);
    EXPECT_EQ(0, service.GetCompiledJobsEnabled());
    service.Register("TrelmEngine.Transform::get_position_Injected", reinterpret_cast<const void*>(&FunctionA));
    service.Register("TrelmEngine.Transform::set_position_Injected", reinterpret_cast<const void*>(&FunctionB));
    EXPECT_EQ(reinterpret_cast<const void*>(&FunctionA), service.Find("TrelmEngine.Transform::get_position_Injected"));
    EXPECT_EQ(nullptr, service.Find("TrelmEngine.Transform::get_position"));

    service.Register("TrelmEngine.Transform::get_position_Injected", reinterpret_cast<const void*>(&FunctionB));
    EXPECT_EQ(reinterpret_cast<const void*>(&FunctionB), service.Find("TrelmEngine.Transform::get_position_Injected"));
    EXPECT_EQ(2u, service.GetRegisteredCount());

    for (int i = 0; i < 500; ++i)
        service.Register(("Native::Function" + std::to_string(i)).c_str(), reinterpret_cast<const void*>(&FunctionA));
    EXPECT_EQ(502u, service.GetRegisteredCount());
    EXPECT_EQ(reinterpret_cast<const void*>(&FunctionA), service.Find("Native::Function499"));
}

TEST(SkeltCompilerServiceTests, ProcessWideServiceIsCreatedOnFirstUse)
{
    SkeltCompilerService& service = SkeltCompilerService::Get();
    EXPECT_EQ(&service, &SkeltCompilerService::Get());
    EXPECT_EQ(0, service.GetCompiledJobsEnabled());
}
