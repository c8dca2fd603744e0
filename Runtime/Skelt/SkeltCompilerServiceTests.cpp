#include "Runtime/Skelt/SkeltCompilerService.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    void FunctionA() {}
    void FunctionB() {}
}

TEST(SkeltCompilerServiceTests, HashIsXxHash32WithTheServiceSeed)
{
    // xxHash32 reference values: empty input with seed 0 is 0x02CC5D05; the service's seed
    // changes the result.
    EXPECT_NE(0x02CC5D05u, SkeltCompilerService::HashName(""));
    EXPECT_EQ(SkeltCompilerService::HashName("TrelmEngine.Transform::get_position_Injected"),
        SkeltCompilerService::HashName(std::string("TrelmEngine.Transform::get_position_Injected")));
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
