// The audio playables' script values: each is one handle after the box header, registered in the
// audio module's image with GetHandle and Equals, and two values are equal only with the same
// node and the same version.
#include "Scripts/Engine/Audio/AudioPlayables.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Field.h"
#include "Platform/Tarnix/Image.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Named, not anonymous: test files are compiled together.
namespace AudioPlayablesTesting
{
using TrelmEngine::Playables::PlayableHandle;

// Hides the value type behind two functions, so that one loop can check both types although they
// share no base.
struct Kind
{
    const char* name;
    Tarnix::Class* klass;
    // Wraps a handle in the value and reads it back, which shows whether the field kept it intact.
    std::function<PlayableHandle(PlayableHandle)> handleOf;
    std::function<bool(PlayableHandle, PlayableHandle)> equal;
};

template<class P>
Kind KindOf(const char* name)
{
    // The lambdas capture nothing; P is fixed by the template, so each Kind stays bound to its own
    // value type after it is returned.
    return {name, P::StaticClass(), [](PlayableHandle handle) { return P{handle}.GetHandle(); },
            [](PlayableHandle a, PlayableHandle b) { return P{a}.Equals(P{b}); }};
}

TEST(AudioPlayablesTests, BothValuesHoldOneHandleAndCompareByNodeAndVersion)
{
    // Two locals give two distinct node addresses. Both hold 0, so a comparison of the pointed-to
    // ints instead of the pointers would fail the "another node" case.
    int node = 0;
    int otherNode = 0;
    const PlayableHandle handle{&node, 4};
    const Kind kinds[] = {KindOf<TrelmEngine::Audio::AudioClipPlayable>("AudioClipPlayable"),
                          KindOf<TrelmEngine::Audio::AudioMixerPlayable>("AudioMixerPlayable")};
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(kind.name);
        // An ASSERT, because the checks below dereference klass.
        ASSERT_NE(nullptr, kind.klass);
        EXPECT_EQ(kind.klass, Tarnix::Image::Find("TrelmEngine.AudioModule.dll")->FindClass("TrelmEngine.Audio", kind.name))
            << "the registered class, not a pending one";
        EXPECT_EQ(int32_t(sizeof(PlayableHandle)), kind.klass->GetValueSize());
        ASSERT_NE(nullptr, kind.klass->FindField("m_Handle"));
        // Offsets count from the start of the boxed object, so the field is at 16 although
        // m_Handle is the first member of the C++ struct.
        EXPECT_EQ(16, kind.klass->FindField("m_Handle")->GetOffset()) << "the one field, after the box header";
        // The second argument is the parameter count: none for GetHandle, one for Equals.
        EXPECT_NE(nullptr, kind.klass->FindOwnMethod("GetHandle", 0));
        EXPECT_NE(nullptr, kind.klass->FindOwnMethod("Equals", 1));

        EXPECT_TRUE(PlayableHandle::CompareVersion(handle, kind.handleOf(handle)));
        // The first row matches {&node, 4} fully, the next two change one part each, so a
        // comparison that ignored either the node or the version would fail one of them.
        const struct
        {
            const char* what;
            PlayableHandle other;
            bool equal;
        } cases[] = {
            {"same node and version", {&node, 4}, true},
            {"same node, another version", {&node, 6}, false},
            {"another node, same version", {&otherNode, 4}, false},
            {"the null handle", PlayableHandle::GetNull(), false},
        };
        for (const auto& c : cases)
            EXPECT_EQ(c.equal, kind.equal(handle, c.other)) << c.what;
        // A default-built handle must count as null as well, and two nulls are equal.
        EXPECT_TRUE(kind.equal(PlayableHandle::GetNull(), PlayableHandle{})) << "two null values";
    }
}
} // namespace AudioPlayablesTesting
