#include "Runtime/Interfaces/IAnimatorSkinMatrices.h"

#include <atomic>

namespace
{
// Read by renderers on job workers while the main thread may set it at start-up or clean-up.
std::atomic<CalculateAnimatorSkinMatricesFunc> s_Function{ nullptr };
} // namespace

CalculateAnimatorSkinMatricesFunc GetCalculateAnimatorSkinMatrices()
{
    return s_Function.load(std::memory_order_acquire);
}

void SetCalculateAnimatorSkinMatrices(CalculateAnimatorSkinMatricesFunc function)
{
    s_Function.store(function, std::memory_order_release);
}
