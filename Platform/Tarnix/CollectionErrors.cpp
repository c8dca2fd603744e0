// Exceptions the collection templates raise, out of line so the templates stay small.
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"

namespace Tarnix
{
// This raise and the one for a duplicate key go through RaiseNew with a message alone; the two
// argument errors use RaiseWithParameter, which also takes the name of the offending parameter.
void RaiseCollectionModified()
{
    RaiseNew(InvalidOperationException::StaticClass(), "Collection was modified; enumeration operation may not execute.");
}

void RaiseArgumentOutOfRange(const char* parameterName)
{
    RaiseWithParameter(ArgumentOutOfRangeException::StaticClass(),
                       "Index was out of range. Must be non-negative and less than the size of the collection.", parameterName);
}

void RaiseArgumentNull(const char* parameterName)
{
    RaiseWithParameter(ArgumentNullException::StaticClass(), "Value cannot be null.", parameterName);
}

void RaiseDuplicateKey()
{
    RaiseNew(ArgumentException::StaticClass(), "An item with the same key has already been added.");
}

void RaiseKeyNotFound()
{
    RaiseNew(KeyNotFoundException::StaticClass(), "The given key was not present in the dictionary.");
}

// Gives 3 for a minimum of 3 or less, zero and negatives included. The table skips many primes, so
// the answer is not always the nearest one: 90 gives 107, although 97 is prime.
int32_t HashPrimeAtLeast(int32_t minimum)
{
    static const int32_t kPrimes[] = {3, 7, 11, 17, 23, 29, 37, 47, 59, 71, 89, 107, 131, 163, 197, 239, 293, 353, 431, 521,
                                      631, 761, 919, 1103, 1327, 1597, 1931, 2333, 2801, 3371, 4049, 4861, 5839, 7013, 8419,
                                      10103, 12143, 14591, 17519, 21023, 25229, 30293, 36353, 43627, 52361, 62851, 75431,
                                      90523, 108631, 130363, 156437, 187751, 225307, 270371, 324449, 389357, 467237,
                                      560689, 672827, 807403, 968897, 1162687, 1395263, 1674319, 2009191, 2411033,
                                      2893249, 3471899, 4166287, 4999559, 5999471, 7199369};
    // The entries ascend, so the first that fits is the smallest that fits.
    for (int32_t prime : kPrimes)
        if (prime >= minimum)
            return prime;
    // Beyond the table: the next odd number without a divisor.
    for (int32_t candidate = minimum | 1;; candidate += 2)
    {
        bool prime = true;
        // Odd divisors suffice because the candidate is odd. Dividing instead of squaring the
        // divisor keeps the test from overflowing, and the search ends by INT32_MAX at the latest,
        // which is itself prime.
        for (int32_t divisor = 3; prime && divisor <= candidate / divisor; divisor += 2)
            prime = candidate % divisor != 0;
        if (prime)
            return candidate;
    }
}
} // namespace Tarnix
