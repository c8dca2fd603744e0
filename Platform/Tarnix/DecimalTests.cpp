// System.Decimal from floats and doubles against Python's decimal module (the float's exact value
// rounded half to even to 7 or 15 significant digits, at most 28 places, then normalised): the
// same value; the scales the class library keeps; back to double; and the overflow refusals.
#include "Platform/Tarnix/Decimal.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using Tarnix::Decimal;

namespace
{
template<class F>
struct Expected
{
    F value;
    const char* digits; // the normalised integer, with its sign
    int scale;
};

// Python 3: decimal.Context(prec=7, rounding=ROUND_HALF_EVEN).create_decimal(float32 value),
// quantised to 28 places when smaller, then normalize(), printed as integer and scale.
const Expected<float> kFromSingle[] = {
    {0x1.99999ap-4f, "1", 1},                             // 0.1
    {0x1.8p+0f, "15", 1},                                 // 1.5
    {0x1.9p+6f, "100", 0},                                // 100
    {0x1.333334p-2f, "3", 1},                             // 0.3
    {0x1.555556p-2f, "3333333", 7},                       // 1/3
    {0x1.555556p-1f, "6666667", 7},                       // 2/3
    {0x1.e240cap+16f, "1234568", 1},                      // 123456.789
    {0x1.2d687p+20f, "1234567", 0},                       // 1234567
    {0x1.78c282p+23f, "12345660", 0},                     // 12345665: half, to even (down)
    {0x1.78c296p+23f, "12345680", 0},                     // 12345675: half, to even (up)
    {0x1.fffffep+23f, "16777220", 0},                     // 16777215: half, to even (up)
    {0x1.02e85cp-13f, "1234568", 10},                     // 0.000123456789
    {0x1.b7cdfep-34f, "1", 10},                           // 1e-10
    {0x1.411ef4p-65f, "34", 21},                          // 3.4e-20
    {0x1.fb0f6cp-94f, "1", 28},                           // 1e-28
    {0x1.fe868ap+95f, "79000000000000000000000000000", 0}, // 7.9e28
    {0x1.ffd168p+95f, "79200000000000000000000000000", 0}, // 7.92e28
    {-0x1.4p+1f, "-25", 1},                               // -2.5
    {-0x1.99999ap-4f, "-1", 1},                           // -0.1
    {0x1.ffcp+15f, "65504", 0},                           // 65504
    {0x1.921fb6p+1f, "3141593", 6},                       // 3.14159265
    {0x1.312cfep+23f, "9999999", 0},                      // 9999999
    {0x1.7d783ep+26f, "99999990", 0},                     // 99999995 as a float
    {0x1p-1f, "5", 1},                                    // 0.5
    {0x1.5af1d8p+66f, "100000000000000000000", 0},        // 1e20
};

// The same with prec=15 over doubles.
const Expected<double> kFromDouble[] = {
    {0x1.999999999999ap-4, "1", 1},                            // 0.1
    {0x1.5555555555555p-2, "333333333333333", 15},             // 1/3
    {0x1.fae147ae147aep-1, "99", 2},                           // 0.99
    {0x1.d6f34547e6b75p+26, "123456789123457", 6},             // 123456789.123456789
    {0x1.fb0f6be506019p-94, "1", 28},                          // 1e-28
    {-0x1.ep+2, "-75", 1},                                     // -7.5
    {0x1.0000000000001p+52, "4503599627370500", 0},            // 2^52 + 1
    {0x1.c6bf52634p+49, "1000000000000000", 0},                // 1e15
    {0x1.fffffffffffdap+95, "79228162514264000000000000000", 0}, // 7.9228162514264e28
    {0x1.fb0f6be506019p-95, "0", 0},                           // 5e-29: below the last place
    {0x1.4b66dc01ec6f8p-20, "123456789012346", 20},            // 1.234567890123456e-6
};

std::string Text(unsigned __int128 value)
{
    std::string digits;
    do
    {
        digits.insert(digits.begin(), char('0' + int(value % 10)));
        value /= 10;
    } while (value != 0);
    return digits;
}

// The value as its normalised integer and scale.
std::pair<std::string, int> Normalised(const Decimal& d)
{
    unsigned __int128 mantissa = d.GetMantissa();
    int scale = d.GetScale();
    while (scale > 0 && mantissa % 10 == 0)
    {
        mantissa /= 10;
        --scale;
    }
    if (mantissa == 0)
        scale = 0;
    return {(d.IsNegative() ? "-" : "") + Text(mantissa), scale};
}

template<class Convert>
bool Overflows(Convert convert)
{
    try
    {
        convert();
        return false;
    }
    catch (const Tarnix::ManagedException& e)
    {
        return e.As<Tarnix::OverflowException>() != nullptr;
    }
}
} // namespace

TEST(DecimalTests, FloatsKeepSevenSignificantDigitsRoundedHalfToEven)
{
    for (const Expected<float>& row : kFromSingle)
    {
        SCOPED_TRACE(row.value);
        const Decimal d = Decimal::FromSingle(row.value);
        EXPECT_EQ(std::make_pair(std::string(row.digits), row.scale), Normalised(d));
    }
}

TEST(DecimalTests, DoublesKeepFifteenSignificantDigitsRoundedHalfToEven)
{
    for (const Expected<double>& row : kFromDouble)
    {
        SCOPED_TRACE(row.value);
        const Decimal d = Decimal::FromDouble(row.value);
        EXPECT_EQ(std::make_pair(std::string(row.digits), row.scale), Normalised(d));
    }
}

// The class library drops trailing zeros only down to scale 0 and at most six of them: 100f is
// 100 at scale 0, 0.1f is 1 at scale 1, 1.5e-27f keeps its whole scale.
TEST(DecimalTests, TheScaleIsTheClassLibrarys)
{
    const Decimal hundred = Decimal::FromSingle(100.0f);
    EXPECT_EQ(100u, uint64_t(hundred.GetMantissa()));
    EXPECT_EQ(0, hundred.GetScale());
    const Decimal tenth = Decimal::FromSingle(0.1f);
    EXPECT_EQ(1u, uint64_t(tenth.GetMantissa()));
    EXPECT_EQ(1, tenth.GetScale());
    const Decimal large = Decimal::FromSingle(1e10f);
    EXPECT_EQ(10000000000u, uint64_t(large.GetMantissa()));
    EXPECT_EQ(0, large.GetScale());
    const Decimal zero = Decimal::FromSingle(-1e-30f);
    EXPECT_EQ(0u, uint64_t(zero.GetMantissa()));
    EXPECT_FALSE(zero.IsNegative());
}

// A float through the decimal type reads as the decimal text it shows: 0.1f is the double 0.1.
TEST(DecimalTests, ToDoubleDividesTheIntegerByTheScale)
{
    EXPECT_EQ(0.1, Decimal::ToDouble(Decimal::FromSingle(0.1f)));
    EXPECT_NE(double(0.1f), Decimal::ToDouble(Decimal::FromSingle(0.1f)));
    EXPECT_EQ(0.99, Decimal::ToDouble(Decimal::FromDouble(0.99)));
    EXPECT_EQ(-2.5, Decimal::ToDouble(Decimal::FromSingle(-2.5f)));
    EXPECT_EQ(7.9e28, Decimal::ToDouble(Decimal::FromSingle(7.9e28f)));
    // The integer over 10^28 in double arithmetic: within a rounding of 1e-28, not always it.
    EXPECT_DOUBLE_EQ(1e-28, Decimal::ToDouble(Decimal::FromDouble(1e-28)));
    EXPECT_EQ(0.0, Decimal::ToDouble(Decimal::FromDouble(0.0)));
}

TEST(DecimalTests, ValuesItCannotHoldRaiseOverflowException)
{
    const float floats[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(), 1e29f, -1e29f, std::numeric_limits<float>::max()};
    for (float value : floats)
        EXPECT_TRUE(Overflows([value] { Decimal::FromSingle(value); })) << value;
    const double doubles[] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 8e28, -1e300, 0x1p96};
    for (double value : doubles)
        EXPECT_TRUE(Overflows([value] { Decimal::FromDouble(value); })) << value;
    EXPECT_FALSE(Overflows([] { Decimal::FromDouble(0x1.fffffffffffffp+95); }));
}

TEST(DecimalTests, BoxesCompareByValue)
{
    Tarnix::Object* a = Tarnix::Box(Decimal::FromSingle(100.0f));
    Tarnix::Object* b = Tarnix::Box(Decimal::FromDouble(100.0));
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(Decimal::StaticClass(), a->GetClass());
    EXPECT_TRUE(a->Equals(b));
    EXPECT_FALSE(a->Equals(Tarnix::Box(Decimal::FromSingle(-100.0f))));
    EXPECT_FALSE(a->Equals(Tarnix::Box(100.0)));
}
