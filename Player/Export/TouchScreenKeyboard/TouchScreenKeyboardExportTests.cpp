// TrelmEngine.TouchScreenKeyboard through the script API over the platform's keyboard: opening,
// text, status, selection checks, and the record released once, on the main thread, at the end
// of the frame its destroy or finaliser ran in.
#include "Player/Export/TouchScreenKeyboard/TouchScreenKeyboardExport.h"

#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/String.h"
#include "PlatformDependent/iPhonePlayer/Keyboard.h"
#include "PlatformDependent/iPhonePlayer/PlatformCallsIPhone.h"
#include "Runtime/Core/Callbacks/EndOfFrameCallback.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Input/KeyboardRecord.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Scripts/Engine/Core/TouchScreenKeyboard.h"

#include <gtest/gtest.h>

#include <string>

using TrelmEngine::IntRange;
using TrelmEngine::TouchScreenKeyboard;
using TrelmEngine::TouchScreenKeyboardType;

namespace
{
const char* const kOutOfRange = "System.ArgumentOutOfRangeException: Selection is out of range.";

std::string Utf8(Tarnix::String* text)
{
    if (text == nullptr)
        return "<null>";
    std::string out(text->GetUtf8Length(), '\0');
    text->ToUtf8(out.data(), out.size() + 1);
    return out;
}

class TouchScreenKeyboardExportTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallIPhonePlatformHooks();
        EndOfFrameCallback::TriggerAll();
        m_LiveBefore = GetLiveKeyboardRecordCount();
    }
    void TearDown() override
    {
        if (KeyboardDelegate* keyboard = KeyboardDelegate::ExistingInstance())
            keyboard->hideUIDelayed();
        IPhoneKeyboardTakeShowRequest();
        NSRunLoop::mainRunLoop().reset();
        EndOfFrameCallback::TriggerAll();
        SetPlatformHooks(PlatformHooks{});
    }

    static TouchScreenKeyboard* Open(const char* text, int32_t limit = 0)
    {
        return TouchScreenKeyboard::Open(Tarnix::String::New(text), TouchScreenKeyboardType::Default, true, false, false, false,
                                         Tarnix::String::New("hint"), limit);
    }

    int m_LiveBefore = 0;
};

// Handles nothing refers to once this returns.
__attribute__((noinline)) void DropKeyboards(int count)
{
    for (int i = 0; i < count; ++i)
        TouchScreenKeyboard::Open(Tarnix::String::New("dropped"), TouchScreenKeyboardType::Default, true, false, false);
}
} // namespace

TEST_F(TouchScreenKeyboardExportTests, TheFiveArgumentOpenFillsTheRecordWithTheDefaults)
{
    TouchScreenKeyboard* keyboard =
        TouchScreenKeyboard::Open(Tarnix::String::New("abc"), TouchScreenKeyboardType::EmailAddress, false, true, true);
    const KeyboardRecord* record = static_cast<const KeyboardRecord*>(keyboard->m_Ptr);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->keyboardType, 7);
    EXPECT_EQ(record->autocorrection, 0);
    EXPECT_EQ(record->multiline, 1);
    EXPECT_EQ(record->secure, 1);
    EXPECT_EQ(record->alert, 0);
    EXPECT_TRUE(record->placeholder.empty());
    EXPECT_EQ(record->characterLimit, 0);
    EXPECT_EQ(Utf8(keyboard->GetText()), "abc");
    EXPECT_TRUE(TouchScreenKeyboard::GetSupportedOnPlatform());
    keyboard->SetCharacterLimit(4);
    EXPECT_EQ(record->characterLimit, 4);
    keyboard->Destroy();
}

TEST_F(TouchScreenKeyboardExportTests, StatusDoneAndCancelFollowThePlatform)
{
    TouchScreenKeyboard* keyboard = Open("start");
    EXPECT_EQ(keyboard->GetStatus(), 0);
    EXPECT_FALSE(keyboard->GetDone());
    EXPECT_TRUE(keyboard->GetActive());
    keyboard->SetText(Tarnix::String::New("typed"));
    EXPECT_EQ(Utf8(keyboard->GetText()), "typed");
    KeyboardDelegate::Instance()->textInputDone();
    EXPECT_EQ(keyboard->GetStatus(), 1);
    EXPECT_TRUE(keyboard->GetDone());
    EXPECT_FALSE(keyboard->GetWasCanceled());
    KeyboardDelegate::Instance()->textInputCancel();
    EXPECT_TRUE(keyboard->GetWasCanceled());
    EXPECT_EQ(Utf8(keyboard->GetText()), "start") << "a cancel reads the initial text";
    keyboard->SetActive(true);
    EXPECT_TRUE(KeyboardDelegate::Instance()->field()->isFirstResponder());
    keyboard->Destroy();
}

TEST_F(TouchScreenKeyboardExportTests, ASelectionOutsideTheTextIsRefused)
{
    TouchScreenKeyboard* keyboard = Open("hello");
    keyboard->SetSelection(IntRange{ 2, 3 });
    const IntRange selection = keyboard->GetSelection();
    EXPECT_EQ(selection.start, 2);
    EXPECT_EQ(selection.length, 3);
    EXPECT_EQ(ExportTest::RaisedBy([&] { keyboard->SetSelection(IntRange{ 3, 3 }); }), kOutOfRange);
    EXPECT_EQ(ExportTest::RaisedBy([&] { keyboard->SetSelection(IntRange{ 0x7fffffff, 0x7fffffff }); }), kOutOfRange) << "no overflow";
    keyboard->Destroy();
    // Destroyed: the start is checked before the text is read, which now refuses the handle.
    EXPECT_EQ(ExportTest::RaisedBy([&] { keyboard->SetSelection(IntRange{ -1, 0 }); }), kOutOfRange);
    EXPECT_EQ(ExportTest::RaisedBy([&] { keyboard->SetSelection(IntRange{ 0, 0 }); }), ExportTest::kSelfRefused);
}

TEST_F(TouchScreenKeyboardExportTests, ADestroyedHandleIsNotDoneAndRefusesItsCalls)
{
    TouchScreenKeyboard* keyboard = Open("x");
    KeyboardDelegate::Instance()->textInputDone();
    keyboard->Destroy();
    EXPECT_EQ(keyboard->m_Ptr, nullptr);
    EXPECT_FALSE(keyboard->GetDone());
    EXPECT_FALSE(keyboard->GetWasCanceled());
    EXPECT_EQ(ExportTest::RaisedBy([&] { keyboard->GetText(); }), ExportTest::kSelfRefused);
    EXPECT_EQ(ExportTest::RaisedBy([&] { keyboard->GetStatus(); }), ExportTest::kSelfRefused);
    EXPECT_EQ(ExportTest::RaisedBy([&] { keyboard->SetCharacterLimit(1); }), ExportTest::kSelfRefused);
    keyboard->Destroy(); // a second destroy frees nothing (the sanitiser sees a double free)
    EXPECT_EQ(GetLiveKeyboardRecordCount(), m_LiveBefore + 1) << "released at the end of the frame";
    EndOfFrameCallback::TriggerAll();
    EXPECT_EQ(GetLiveKeyboardRecordCount(), m_LiveBefore);
}

TEST_F(TouchScreenKeyboardExportTests, TheFinaliserReleasesTheRecordAtTheEndOfTheFrame)
{
    DropKeyboards(16);
    EXPECT_EQ(GetLiveKeyboardRecordCount(), m_LiveBefore + 16);
    Scripting::CollectGarbage();
    Tarnix::Finalizers::RunPending();
    EXPECT_EQ(GetLiveKeyboardRecordCount(), m_LiveBefore + 16) << "nothing is freed inside the pump";
    EndOfFrameCallback::TriggerAll();
    // The collector scans the stack conservatively: most, not necessarily all, are dead.
    EXPECT_LT(GetLiveKeyboardRecordCount(), m_LiveBefore + 8);
}

TEST_F(TouchScreenKeyboardExportTests, WithoutThePlatformTheKeyboardReadsCancelled)
{
    SetPlatformHooks(PlatformHooks{});
    TouchScreenKeyboard* keyboard = Open("ignored");
    EXPECT_EQ(keyboard->GetStatus(), 2);
    EXPECT_TRUE(keyboard->GetWasCanceled());
    EXPECT_FALSE(keyboard->GetActive());
    EXPECT_EQ(Utf8(keyboard->GetText()), "");
    const IntRange selection = keyboard->GetSelection();
    EXPECT_EQ(selection.start, 0);
    EXPECT_EQ(selection.length, 0);
    keyboard->Destroy();
}
