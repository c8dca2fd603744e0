/*
 * Runs one fixed series of checks on an animator supplied by a Subject: name hashes against zlib's
 * CRC-32, parameters by id, the exception each call raises on a destroyed animator, and playback
 * by name. The parameter check expects the initial values of the Subject and leaves others behind
 * (-2.25, false and 7), so a second run needs a fresh Subject. The playback check reads back the
 * hash of the last Play, which ties the script class to the engine side.
 */
#include "Scripts/Engine/Animation/AnimatorApiTestFixture.h"

#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>

namespace AnimatorApiRows
{
namespace
{
using TrelmEngine::Animator;

int32_t Hash(const char* text) { return Animator::StringToHash(Tarnix::String::New(text)); }

// The standard CRC-32 of the UTF-8 bytes, read as a signed integer.
int32_t ZlibHash(const char* text)
{
    // The inner call yields zlib's starting value. strlen counts bytes, not characters, and leaves
    // out the terminator.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text), static_cast<uInt>(std::strlen(text)));
    // uLong can be wider than 32 bits, so the value is cut to uint32_t first and then read as
    // signed: 0xFFFFFFFF becomes -1.
    return static_cast<int32_t>(static_cast<uint32_t>(crc));
}

void CheckHashes()
{
    EXPECT_EQ(0, Animator::StringToHash(nullptr));
    // The entry written with escapes has characters of more than one UTF-8 byte, so a hash taken
    // over characters instead of bytes would fail on it.
    for (const char* text : {"", "Speed", "Base Layer.Run", "\xc3\xa9t\xc3\xa9 \xe2\x98\x83", "a much longer state name of many words"})
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(ZlibHash(text), Hash(text));
        EXPECT_EQ(Hash(text), Hash(text));
    }
}

void CheckParameters(Animator& animator)
{
    const int32_t speed = Hash(kFloatName);
    const int32_t grounded = Hash(kBoolName);
    const int32_t lives = Hash(kIntName);
    const int32_t missing = Hash("Missing");
    EXPECT_EQ(kFloatValue, animator.GetFloatID(speed));
    EXPECT_TRUE(animator.GetBoolID(grounded));
    EXPECT_EQ(kIntValue, animator.GetIntegerID(lives));

    // An unknown id or one of another type changes nothing and raises nothing.
    const std::function<void()> ignored[] = {
        [&] { animator.SetFloatID(missing, 9.0f); },  [&] { animator.SetBoolID(missing, true); }, [&] { animator.SetIntegerID(missing, 9); },
        [&] { animator.SetFloatID(grounded, 9.0f); }, [&] { animator.SetIntegerID(speed, 9); },  [&] { animator.SetBoolID(lives, false); },
    };
    // RaisedException gives null when nothing was thrown, so each row must end quietly; the reads
    // below then show that it also changed nothing.
    for (const auto& set : ignored)
        EXPECT_EQ(nullptr, ScriptingTest::RaisedException(set));
    EXPECT_EQ(kFloatValue, animator.GetFloatID(speed));
    EXPECT_TRUE(animator.GetBoolID(grounded));
    EXPECT_EQ(kIntValue, animator.GetIntegerID(lives));
    // Still zero after the writes to this id above, so a set does not create a parameter.
    EXPECT_EQ(0.0f, animator.GetFloatID(missing));
    EXPECT_FALSE(animator.GetBoolID(missing));
    EXPECT_EQ(0, animator.GetIntegerID(missing));

    // Each new value differs from both the starting value and zero, so a dropped write or a
    // missing parameter cannot pass for success. -2.25 is exact in binary, which makes the plain
    // float comparison sound.
    animator.SetFloatID(speed, -2.25f);
    animator.SetBoolID(grounded, false);
    animator.SetIntegerID(lives, 7);
    EXPECT_EQ(-2.25f, animator.GetFloatID(speed));
    EXPECT_FALSE(animator.GetBoolID(grounded));
    EXPECT_EQ(7, animator.GetIntegerID(lives));
}

void CheckDestroyed(Subject& subject)
{
    Animator* animator = subject.Destroyed();
    Tarnix::String* name = Tarnix::String::New(kFloatName);
    // The lambdas capture the animator and the name by reference; both live until the loop below
    // has run them.
    const struct
    {
        const char* call;
        std::function<void()> run;
    } calls[] = {
        {"GetFloatID", [&] { animator->GetFloatID(1); }},
        {"SetFloatID", [&] { animator->SetFloatID(1, 1.0f); }},
        {"GetBoolID", [&] { animator->GetBoolID(1); }},
        {"SetBoolID", [&] { animator->SetBoolID(1, true); }},
        {"GetIntegerID", [&] { animator->GetIntegerID(1); }},
        {"SetIntegerID", [&] { animator->SetIntegerID(1, 1); }},
        {"SetTriggerString", [&] { animator->SetTriggerString(name); }},
        {"SetTriggerID", [&] { animator->SetTriggerID(1); }},
        {"ResetTriggerString", [&] { animator->ResetTriggerString(name); }},
        {"GetAnimatorStateInfo", [&] { animator->GetAnimatorStateInfo(0); }},
        {"GetNextAnimatorStateInfo", [&] { animator->GetNextAnimatorStateInfo(0); }},
        {"GetAnimatorTransitionInfo", [&] { animator->GetAnimatorTransitionInfo(0); }},
        {"IsInTransition", [&] { animator->IsInTransition(0); }},
        {"get_parameters", [&] { animator->GetParameters(); }},
        {"Play", [&] { animator->Play(name, 0, 0.0f); }},
        {"get_hasBoundPlayables", [&] { animator->GetHasBoundPlayables(); }},
        {"Update", [&] { animator->Update(0.1f); }},
    };
    for (const auto& row : calls)
    {
        SCOPED_TRACE(row.call);
        // Taken afresh for each row, so work done by one call is reported under that call's name
        // and does not spoil the next.
        const int32_t work = subject.EngineWork();
        EXPECT_NE(nullptr, ScriptingTest::RaisedAs<Tarnix::NullReferenceException>(row.run));
        EXPECT_EQ(work, subject.EngineWork()) << "no engine work before the check";
    }
}
} // namespace

// Each check sits in its own block so that its trace label ends with it.
void CheckAnimatorRows(Subject& subject)
{
    {
        SCOPED_TRACE("StringToHash");
        CheckHashes();
    }
    {
        SCOPED_TRACE("parameters by id");
        CheckParameters(*subject.Live());
    }
    {
        SCOPED_TRACE("a destroyed animator");
        CheckDestroyed(subject);
    }
    {
        SCOPED_TRACE("Play by state name");
        subject.Live()->Play(Tarnix::String::New("Base Layer.Run"), 0, 0.5f);
        // Compared twice: with StringToHash, which Play uses, and with zlib's result, which does
        // not depend on the script class.
        EXPECT_EQ(Hash("Base Layer.Run"), subject.PlayedStateHash());
        EXPECT_EQ(ZlibHash("Base Layer.Run"), subject.PlayedStateHash());
    }
}
} // namespace AnimatorApiRows
