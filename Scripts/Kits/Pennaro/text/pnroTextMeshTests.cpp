// Text meshes over a recording mesh surface and the object's engine renderer: setters queue one
// commit a frame, commits touch only what changed, tints, gradient indices, wrapping, the render
// order and the font's material on the renderer, old data, and a font that arrives after the
// first commit; and a commit into the script mesh on the object's mesh filter.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Pennaro/camera/KitCameraTestSupport.h"
#include "Scripts/Kits/Pennaro/camera/pnroCamera.h"
#include "Scripts/Kits/Pennaro/camera/pnroCameraSettings.h"
#include "Scripts/Kits/Pennaro/core/PennaroTestSupport.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/core/pnroUpdateHub.h"
#include "Scripts/Kits/Pennaro/text/TextMeshSurface.h"
#include "Scripts/Kits/Pennaro/text/TextFontsTestSupport.h"
#include "Scripts/Kits/Pennaro/text/pnroFontData.h"
#include "Scripts/Kits/Pennaro/text/pnroTextMesh.h"
#include "Scripts/Kits/Pennaro/text/pnroTextMeshBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace PennaroTextMeshTest
{
using namespace Pennaro;
using namespace PennaroTextTest;
using PennaroTest::Text;
using TE::Color32;
using TE::Vector3;
using Tarnix::Collector;

// Widened to int so that a failed comparison prints numbers; the channels are single bytes, which
// a test log would show as characters.
std::vector<int> Channels(Color32 c)
{
    return {c.r, c.g, c.b, c.a};
}

std::string Utf8Of(Tarnix::String* text)
{
    return Pennaro::Utf8(text);
}

// Records every write; the last arrays stand for the mesh's contents.
class RecordingSurface : public TextMeshSurface
{
public:
    // A mesh counts as existing from the first Write for its text until DestroyMesh, so the
    // recorder answers as a surface with real meshes would.
    bool HasMesh(pnroTextMesh& mesh) override { return meshes.count(&mesh) != 0; }
    void Write(pnroTextMesh& mesh, const TextMeshWrite& write) override
    {
        meshes[&mesh] = true;
        // The write is recorded before the callback runs, so one whose callback destroys the text
        // still shows in the list.
        writes.push_back(write);
        if (onWrite)
            onWrite(mesh);
    }
    void DestroyMesh(pnroTextMesh& mesh) override { meshes.erase(&mesh); }

    // Used as a set: the key being present is what counts, and the bool is never read.
    std::map<pnroTextMesh*, bool> meshes;
    std::vector<TextMeshWrite> writes;
    // Runs inside Write, in the middle of the commit that called it; left empty, it does nothing.
    std::function<void(pnroTextMesh&)> onWrite;
};

// Each test gets a recorder in place of script meshes and a font whose numbers make results easy
// to work out: a line step of 3 and a texel scale of 1. Tests that need the real mesh path pass
// nullptr to SetTextMeshSurface themselves.
class pnroTextMeshTests : public PennaroTest::KitCameraFixture
{
protected:
    void SetUp() override
    {
        KitCameraFixture::SetUp();
        SetTextMeshSurface(&surface);
        font = NewWrapped("mesh font")->AddComponent<pnroFontData>();
        font->lineStep = 3.0f;
        font->fontVersion = 1;
        font->texelScale = {1.0f, 1.0f};
        Collector::StoreReference(&font->fontMaterial, NewMaterial("mesh font"));
        GiveGlyphMap(font, kMapCodes);
    }
    void TearDown() override
    {
        // The base fixture is torn down while the recorder is still installed, so a text destroyed
        // there can still reach it. The pointer is cleared afterwards because the recorder is a
        // member and dies with the fixture.
        KitCameraFixture::TearDown();
        SetTextMeshSurface(nullptr);
    }
    // On an object with a mesh renderer.
    pnroTextMesh* NewText(const char* name, bool withFont = true)
    {
        TE::GameObject* object = NewWrapped(name);
        // The renderer has to be there before the font is set: set_fontAsset puts the font's
        // material on it and raises when there is none. No mesh filter is added, which the
        // recorder does not need.
        object->AddComponent<TE::MeshRenderer>();
        pnroTextMesh* text = object->AddComponent<pnroTextMesh>();
        if (withFont)
            text->set_fontAsset(font);
        // Empties the queue, so that a later Pending() counts just what the test itself has
        // changed. With a font this also commits the new text once, which is why several tests
        // clear the recorded writes afterwards.
        pnroUpdateHub::FlushPending();
        return text;
    }
    int32_t Pending() { return pnroUpdateHub::get_instance()->pendingTextMeshes->Count(); }

    RecordingSurface surface;
    pnroFontData* font = nullptr;
};

TEST_F(pnroTextMeshTests, SettersQueueOneCommitAFrame)
{
    pnroTextMesh* text = NewText("score");
    // A first commit with two characters, so the setters below act on a text that is already built
    // and committed.
    text->set_content(Text("BA"));
    pnroUpdateHub::FlushPending();
    const size_t before = surface.writes.size();
    text->set_content(Text("AB"));
    text->set_tintTop({1, 0, 0, 1});
    text->set_alignment(pnroTextAlignment::AlignMiddleCentre);
    text->set_applyKerning(true);
    text->set_glyphScale({2, 2, 1});
    EXPECT_EQ(1, Pending()) << "five setters, one queued commit";
    EXPECT_EQ(before, surface.writes.size()) << "nothing rebuilt at once";
    pnroUpdateHub::FlushPending();
    EXPECT_EQ(0, text->dirtyFlags);
    EXPECT_EQ(before + 2, surface.writes.size()) << "one commit: geometry, then colours";

    // The queue was emptied by the flush above, so the count of 1 comes from this call alone: the
    // setter does not skip an equal text.
    text->set_content(Text("AB"));
    EXPECT_EQ(1, Pending()) << "the same text still queues";
}

TEST_F(pnroTextMeshTests, TintAloneTouchesOnlyColours)
{
    pnroTextMesh* text = NewText("tinted");
    text->set_content(Text("AB"));
    pnroUpdateHub::FlushPending();
    // The values are copied, not the array pointer: a rebuild at the same length writes into the
    // same array, and comparing that array with itself would prove nothing.
    std::vector<Vector3> positions(text->positions->begin(), text->positions->end());
    surface.writes.clear();
    text->set_tintTop({1, 0, 0, 1});
    text->set_tintBottom({0, 0, 1, 1});
    pnroUpdateHub::FlushPending();
    ASSERT_EQ(1u, surface.writes.size());
    EXPECT_EQ(nullptr, surface.writes[0].positions) << "no vertex write";
    EXPECT_EQ(positions, std::vector<Vector3>(text->positions->begin(), text->positions->end()));
    // Index 2 is in the lower pair of the first glyph's four vertices and index 1 in the upper
    // pair. With the gradient off even the lower pair is red, {1, 0, 0, 1}, although tintBottom is
    // already blue.
    Color32 c = (*text->colours)[2];
    EXPECT_EQ(255, c.r) << "without tintGradient every vertex takes tintTop";
    text->set_tintGradient(true);
    pnroUpdateHub::FlushPending();
    c = (*text->colours)[2];
    EXPECT_EQ(0, c.r);
    EXPECT_EQ(255, c.b) << "the lower pair takes tintBottom";
    EXPECT_EQ(255, (*text->colours)[1].r) << "the upper pair keeps tintTop";
}

TEST_F(pnroTextMeshTests, GradientIndexWrapsIntoTheFontsGradients)
{
    pnroTextMesh* text = NewText("gradients");
    // The index is stored as a C++ remainder, which keeps the sign: 5 % 3 = 2 and -4 % 3 = -1.
    // With a gradient count of 0 there is nothing to divide by, and 5 is stored as given.
    font->gradientCount = 3;
    text->set_gradientIndex(5);
    EXPECT_EQ(2, text->get_gradientIndex());
    text->set_gradientIndex(-4);
    EXPECT_EQ(-1, text->get_gradientIndex());
    font->gradientCount = 0;
    text->set_gradientIndex(5);
    EXPECT_EQ(5, text->get_gradientIndex());
}

TEST_F(pnroTextMeshTests, Wrapping)
{
    pnroTextMesh* text = NewText("wrapped");
    // Advances: a 2, b 2.125, x 2.375, space 1.25 (glyph numbers 8, 9, 11, 2).
    EXPECT_EQ("abab abab", Utf8Of(text->WrapText(Text("abab abab")))) << "wrapping off";
    // Switching wrapping on is not enough: a width of 0 still leaves the text whole.
    text->set_wrapEnabled(true);
    EXPECT_EQ("abab abab", Utf8Of(text->WrapText(Text("abab abab")))) << "width 0";
    // "abab" measures 2 + 2.125 + 2 + 2.125 = 8.25 and fits in 9. With the space it comes to 9.5,
    // so the second word starts a new line. In "abababab" a fifth letter would reach 10.25, so the
    // word is cut after four.
    text->set_wrapWidth(9);
    EXPECT_EQ("abab \nabab", Utf8Of(text->WrapText(Text("abab abab")))) << "the space stays before the break";
    EXPECT_EQ("abab\nabab", Utf8Of(text->WrapText(Text("abababab")))) << "a long word is broken";
    // The expected string is built with its length, 3, because a C string would end at the zero in
    // the middle.
    EXPECT_EQ(std::string("a\0b", 3), Utf8Of(text->WrapText(Text("aQb")))) << "a missing character becomes code 0";
    // The code "^cF00F" is six characters long and adds no width, so the break falls after the
    // same four letters as without it.
    text->set_colourCodes(true);
    EXPECT_EQ("^cF00Fabab\nabab", Utf8Of(text->WrapText(Text("^cF00Fabababab")))) << "codes go through unmeasured";
}

TEST_F(pnroTextMeshTests, RenderOrderSetsTheSortingOrderNowAndTheBoundsAtTheNextBuild)
{
    pnroTextMesh* text = NewText("ordered");
    TE::Renderer* renderer = text->GetComponent<TE::Renderer>();
    text->set_renderOrder(3);
    EXPECT_EQ(3, renderer->GetSortingOrder());
    EXPECT_EQ(3, text->get_renderOrder());
    EXPECT_EQ(3, text->textRecord->renderOrder);
    // Changes the renderer behind the text's back: the getter now answers 5 while the text record
    // still holds 3.
    renderer->SetSortingOrder(5);
    EXPECT_EQ(5, text->get_renderOrder()) << "read from the renderer";
    // Cleared so that writes[0] is the geometry of the build below and not that of the commit made
    // in NewText.
    surface.writes.clear();
    text->set_content(Text("A"));
    pnroUpdateHub::FlushPending();
    ASSERT_FALSE(surface.writes.empty());
    ASSERT_TRUE(surface.writes[0].hasBounds);
    // The bounds centre moves -0.01 in z for each step of render order, and the build takes the
    // order from the record: 3 gives -0.03, where the renderer's own 5 would have given -0.05.
    EXPECT_FLOAT_EQ(-0.03f, surface.writes[0].bounds.GetCenter().z);
}

TEST_F(pnroTextMeshTests, TheRendererDrawsWithTheFontsMaterial)
{
    pnroTextMesh* text = NewText("drawn");
    TE::Renderer* renderer = text->GetComponent<TE::Renderer>();
    ASSERT_TRUE(PennaroTest::Alive(font->liveMaterial));
    EXPECT_EQ(font->liveMaterial, renderer->GetSharedMaterial()) << "set with the font";

    // Replaces the material directly on the renderer, which marks nothing on the text.
    // ForceRebuild puts the font's material back at once, with no flush in between.
    renderer->SetSharedMaterial(NewMaterial("other"));
    text->ForceRebuild();
    EXPECT_EQ(font->liveMaterial, renderer->GetSharedMaterial()) << "a rebuild gives it back";

    // A renderer that goes is looked up again on the next use.
    TE::Object::DestroyImmediate(renderer);
    TE::Renderer* next = text->GetGameObject()->AddComponent<TE::MeshRenderer>();
    // The text must not go on using the destroyed renderer: the sorting order has to land on the
    // new one. The material follows when SyncRendererMaterial is called.
    text->set_renderOrder(2);
    EXPECT_EQ(2, next->GetSortingOrder());
    text->SyncRendererMaterial();
    EXPECT_EQ(font->liveMaterial, next->GetSharedMaterial());
}

TEST_F(pnroTextMeshTests, OldDataIsCopiedOnceOnFirstAccess)
{
    pnroTextMesh* text = NewWrapped("old")->AddComponent<pnroTextMesh>();
    // Version 0 marks the record as not yet converted. The first getter copies the legacy fields
    // into the record and raises the version to 1; the later getters then read the record alone.
    text->textRecord->layoutVersion = 0;
    Collector::StoreReference(&text->legacyContent, Text("legacy"));
    text->legacyCharacterLimit = 7;
    text->legacyWrapWidth = 4;
    EXPECT_EQ("legacy", Utf8Of(text->get_content()));
    EXPECT_EQ(7, text->get_characterLimit());
    EXPECT_EQ(1, text->textRecord->layoutVersion);
    // A change to the old field after the copy must not show, or stale data could overwrite what
    // has been set since.
    Collector::StoreReference(&text->legacyContent, Text("later"));
    EXPECT_EQ("legacy", Utf8Of(text->get_content())) << "version 1 never copies again";
}

TEST_F(pnroTextMeshTests, AFontThatArrivesLateIsCommittedOnItsNextChange)
{
    // Made with a renderer but no font, so that the font set later has somewhere to put its
    // material.
    pnroTextMesh* text = NewText("late", false);
    text->set_content(Text("AB"));
    EXPECT_EQ(1, Pending());
    pnroUpdateHub::FlushPending();
    // The flush takes the text without writing anything and leaves its dirty flags set, so the
    // work is still owed. Setting the font is the change that queues it, and the next flush then
    // commits the content set earlier.
    EXPECT_NE(0, text->dirtyFlags) << "no font: the marks stay";
    EXPECT_TRUE(surface.writes.empty());
    text->set_fontAsset(font);
    EXPECT_EQ(1, Pending()) << "queued again";
    pnroUpdateHub::FlushPending();
    EXPECT_EQ(0, text->dirtyFlags);
    ASSERT_FALSE(surface.writes.empty());
    EXPECT_EQ(2, text->DrawnGlyphCount());
}

TEST_F(pnroTextMeshTests, CountsBoundsAndCollections)
{
    pnroTextMesh* text = NewText("counted");
    text->set_colourCodes(true);
    // "^^" counts as one caret, the six characters of "^cF00F" and the line break count as
    // nothing, and a lone caret at the end counts as itself.
    text->set_content(Text("a^^b^cF00Fx\nab^"));
    EXPECT_EQ(7, text->GlyphCount()) << "a ^ b x a b and the final caret";
    // A text without a font matches the null collection.
    EXPECT_TRUE(NewText("no font", false)->UsesCollection(nullptr));
    // The top left corner of the block sits at the origin, so the block reaches right and down:
    // one line of height 3 has its centre at y = -1.5, and x is half the width.
    text->set_alignment(pnroTextAlignment::AlignTopLeft);
    // The estimate is made for the text passed in, not for the content set above.
    const TE::Bounds bounds = text->EstimateBounds(Text("AB"));
    const float width = StepOf(GlyphOf('A')) + StepOf(GlyphOf('B'));
    EXPECT_FLOAT_EQ(width, bounds.GetSize().x);
    EXPECT_FLOAT_EQ(3.0f, bounds.GetSize().y);
    EXPECT_FLOAT_EQ(0.5f * width, bounds.GetCenter().x);
    EXPECT_FLOAT_EQ(-1.5f, bounds.GetCenter().y);
}

// The arrays are sized by the text within the limit: a text of the same length is rewritten in
// place, another length or limit gets arrays of its own.
TEST_F(pnroTextMeshTests, ATextLengthOrCharacterLimitChangeReallocates)
{
    pnroTextMesh* text = NewText("limited");
    text->set_content(Text("AB"));
    pnroUpdateHub::FlushPending();
    // Kept to compare identity: equal lengths alone would not tell an array reused from a new one
    // of the same size.
    auto* before = text->positions;
    EXPECT_EQ(8, int32_t(before->GetLength()));
    text->set_content(Text("BA"));
    pnroUpdateHub::FlushPending();
    EXPECT_EQ(before, text->positions) << "the same length rewrites in place";
    // Each character takes four vertices and six indices, so three characters give 12 and 18. The
    // limit of 1 below cuts the same text to one cell, 4 vertices.
    text->set_content(Text("ABX"));
    pnroUpdateHub::FlushPending();
    EXPECT_EQ(12, int32_t(text->positions->GetLength()));
    EXPECT_EQ(18, int32_t(surface.writes.back().indices->GetLength()));
    text->set_characterLimit(1);
    pnroUpdateHub::FlushPending();
    EXPECT_EQ(4, int32_t(text->positions->GetLength()));
    // Cutting a text at its limit is normal and logs nothing.
    EXPECT_TRUE(Errors().empty());
}

// A stored limit of 300,000,000 asked for 13,732 MiB for two glyphs; a text past what one mesh
// holds is refused with one error naming the object, under a 1 GiB heap.
TEST_F(pnroTextMeshTests, AStoredCharacterLimitSizesNothingPastTheText)
{
    // Caps the heap for this test, so that arrays sized by the stored limit would fail here
    // instead of quietly taking the memory.
    PennaroTest::HeapCap cap;
    pnroTextMesh* text = NewText("score");
    text->set_characterLimit(300000000);
    text->set_content(Text("AB"));
    pnroUpdateHub::FlushPending();
    // The smaller of limit and text length sets the size: min(300000000, 2) x 4 = 8 vertices.
    EXPECT_EQ(8, int32_t(text->positions->GetLength()));
    // Here the text itself is too long: 16384 characters of four vertices make 65536, and 20000
    // would need 80000. The commit leaves an empty array instead of drawing the first part.
    text->set_content(Text(std::string(20000, 'A').c_str()));
    pnroUpdateHub::FlushPending();
    EXPECT_EQ(0, int32_t(text->positions->GetLength()));
    EXPECT_EQ((std::vector<std::string>{"pnroTextMesh on 'score': a text of 20000 characters under a character limit of 300000000 is more than "
                                        "the 16384 characters one mesh holds; nothing is drawn"}),
              Errors());
}

// A font with an empty glyph slot for "A" stopped the flush at its commit: the score queued after
// it, and all its later changes, were lost. Each commit runs on its own.
TEST_F(pnroTextMeshTests, ACommitThatRaisesLeavesTheRestOfTheBatchToCommit)
{
    pnroTextMesh* broken = NewText("broken");
    pnroTextMesh* score = NewText("score");
    pnroUpdateHub::FlushPending();
    // The character stays in the map with a null glyph, which is not the same as a missing
    // character: using it raises inside the commit.
    font->glyphMap->Set('A', nullptr);
    // The broken text is queued first, so the score's commit comes after the failure in the same
    // flush.
    broken->set_content(Text("A"));
    score->set_content(Text("B"));
    pnroUpdateHub::FlushPending();
    EXPECT_EQ(0, score->dirtyFlags) << "committed after the one that raised";
    EXPECT_EQ(4, int32_t(score->positions->GetLength()));
    EXPECT_EQ((std::vector<std::string>{"pnroUpdateHub: the commit of 'broken' raised System.NullReferenceException: Object reference not set "
                                        "to an instance of an object."}),
              Errors());

    score->set_content(Text("BB"));
    EXPECT_EQ(1, Pending()) << "the score queues again";
    // "B" avoids the null glyph, so this commit goes through and clears the flags that the failed
    // one left behind.
    broken->set_content(Text("B"));
    EXPECT_EQ(2, Pending()) << "so does the one that raised";
    pnroUpdateHub::FlushPending();
    EXPECT_EQ(0, broken->dirtyFlags);
    EXPECT_EQ(8, int32_t(score->positions->GetLength()));
    // Still the one error from the first flush; the second added none.
    EXPECT_EQ(1u, Errors().size());
}

TEST_F(pnroTextMeshTests, ATextMeshDestroyedByItsGeometryWriteStops)
{
    pnroTextMesh* text = NewText("short lived");
    pnroTextMesh* other = NewText("neighbour");
    // With colour codes on, a content change also means a colour write, so this text has a second
    // step to skip. The neighbour has codes off and makes just its geometry write.
    text->set_colourCodes(true);
    text->set_content(Text("AB"));
    other->set_content(Text("X"));
    surface.writes.clear();
    // Destroys the object from inside its own geometry write. The commit has to notice on return
    // and stop, because going on to the colours would write for a dead text.
    surface.onWrite = [&](pnroTextMesh& written) {
        if (&written == text)
            TE::Object::DestroyImmediate(text->GetGameObject());
    };
    pnroUpdateHub::FlushPending();
    EXPECT_FALSE(PennaroTest::Alive(text));
    ASSERT_EQ(2u, surface.writes.size()) << "the destroyed one's geometry without its colours, then the neighbour's geometry";
    EXPECT_NE(nullptr, surface.writes[0].positions);
    EXPECT_EQ(0, other->dirtyFlags);
}

TEST_F(pnroTextMeshTests, ACommitFillsTheScriptMeshOfTheMeshFilter)
{
    // With no surface set, commits go to the script mesh on the object's mesh filter. The object
    // is put together by hand because NewText adds no filter.
    SetTextMeshSurface(nullptr);
    TE::GameObject* object = NewWrapped("script mesh");
    TE::MeshFilter* filter = object->AddComponent<TE::MeshFilter>();
    object->AddComponent<TE::MeshRenderer>();
    pnroTextMesh* text = object->AddComponent<pnroTextMesh>();
    text->set_fontAsset(font);
    text->set_characterLimit(3);
    text->set_colourCodes(true);
    // Eight characters under a limit of 3 give three cells, 3 x 4 = 12 vertices and 3 x 6 = 18
    // indices, although just A and B are drawn.
    text->set_content(Text("A^c00F8B"));
    EXPECT_EQ(nullptr, filter->GetSharedMesh()) << "nothing built before the flush";
    pnroUpdateHub::FlushPending();

    TE::Mesh* mesh = filter->GetSharedMesh();
    ASSERT_TRUE(PennaroTest::Alive(mesh));
    EXPECT_EQ(TE::HideFlags::DontSave, mesh->GetHideFlags());
    EXPECT_EQ(12, mesh->GetVertexCount()) << "four vertices per cell of the limit";
    EXPECT_EQ(18, LengthOf(mesh->GetIndices(0)));
    Tarnix::ArrayOf<Color32>* colours = mesh->GetColors32();
    ASSERT_EQ(12, LengthOf(colours));
    EXPECT_EQ(std::vector<int>({255, 255, 255, 255}), Channels((*colours)[0])) << "A";
    // The second glyph starts at vertex 4. Each hex digit of "00F8" is doubled into a byte: 0, 0,
    // FF = 255 and 88 = 136, the last being alpha.
    EXPECT_EQ(std::vector<int>({0, 0, 255, 136}), Channels((*colours)[4])) << "B after its code";
    EXPECT_EQ(12, LengthOf(mesh->GetUV()));
    const std::vector<Vector3> positions(text->positions->begin(), text->positions->end());
    Tarnix::ArrayOf<Vector3>* vertices = mesh->GetVertices();
    EXPECT_EQ(positions, std::vector<Vector3>(vertices->begin(), vertices->end()));

    // A tint reaches the same mesh; a new content keeps it too.
    text->set_tintTop({1, 0, 0, 1});
    pnroUpdateHub::FlushPending();
    EXPECT_EQ(mesh, filter->GetSharedMesh());
    EXPECT_EQ(std::vector<int>({255, 0, 0, 255}), Channels((*mesh->GetColors32())[0]));

    // Removes the component alone; the object and its filter live on, and the filter must not be
    // left pointing at a destroyed mesh.
    TE::Object::DestroyImmediate(text);
    EXPECT_FALSE(PennaroTest::Alive(mesh)) << "the mesh goes with its text";
    EXPECT_EQ(nullptr, filter->GetSharedMesh());

    // With its whole object, the mesh goes too.
    pnroTextMesh* again = object->AddComponent<pnroTextMesh>();
    again->set_fontAsset(font);
    // No content was set on this second text, yet its commit still makes a mesh, a new one, since
    // the filter was emptied above.
    pnroUpdateHub::FlushPending();
    TE::Mesh* second = filter->GetSharedMesh();
    ASSERT_TRUE(PennaroTest::Alive(second));
    TE::Object::DestroyImmediate(object);
    EXPECT_FALSE(PennaroTest::Alive(second));
}

TEST_F(pnroTextMeshTests, ATextWithoutAMeshFilterFailsItsCommitClearly)
{
    SetTextMeshSurface(nullptr);
    // Made without a font so that the flush in NewText commits nothing. With one, the missing
    // filter would raise there already and log an extra error.
    pnroTextMesh* text = NewText("no filter", false);
    text->set_fontAsset(font);
    text->set_content(Text("A"));
    // The flush catches what a commit raises and logs it with the object's name, so nothing
    // reaches the caller.
    EXPECT_EQ("", PennaroTest::Raised([] { pnroUpdateHub::FlushPending(); })) << "logged, not passed on";
    EXPECT_EQ((std::vector<std::string>{"pnroUpdateHub: the commit of 'no filter' raised System.NullReferenceException: Object reference not set to "
                                        "an instance of an object."}),
              Errors());
}

TEST_F(pnroTextMeshTests, ATextWithoutARendererFailsClearly)
{
    // Adding the component without a renderer is accepted; the failure comes at the first call
    // that needs one. Reading the order fails too, since the getter asks the renderer and does not
    // fall back on the record.
    pnroTextMesh* text = NewWrapped("no renderer")->AddComponent<pnroTextMesh>();
    const std::string nullReference = "System.NullReferenceException: Object reference not set to an instance of an object.";
    EXPECT_EQ(nullReference, PennaroTest::Raised([&] { text->set_fontAsset(font); })) << "its material has nowhere to go";
    EXPECT_EQ(nullReference, PennaroTest::Raised([&] { text->set_renderOrder(1); }));
    EXPECT_EQ(nullReference, PennaroTest::Raised([&] { text->get_renderOrder(); }));
}

TEST_F(pnroTextMeshTests, FitsTheScaleToScreenPixels)
{
    pnroTextMesh* text = NewText("pixel exact");
    font->pixelFitA = 2.0f;
    // Each part keeps its sign and takes the size pixelFitA = 2: -3 becomes -2, 0 becomes 2 and 5
    // becomes 2.
    text->set_glyphScale({-3, 0, 5});
    text->FitScaleToScreenPixels();
    EXPECT_EQ((Vector3{-2, 2, 2}), text->get_glyphScale()) << "no camera: pixelFitA, the signs kept (0 counts as +)";
    EXPECT_TRUE(Errors().empty());

    Screen(960, 640);
    // At 32 pixels per unit a pixel is 1/32 unit, so the size is 2 x 0.5 x 1/32 = 1/32. The x part
    // was -2 after the first call and stays negative.
    NewKitCamera("kit", [](pnroCamera* made) { made->setup->pixelsPerUnit = 32.0f; });
    font->pixelFitB = 0.5f;
    // An old font version is reported in an error but does not stop the rescale.
    font->fontVersion = 0;
    text->FitScaleToScreenPixels();
    EXPECT_FLOAT_EQ(-1.0f / 32.0f, text->get_glyphScale().x) << "pixelFitA x pixelFitB x the kit camera's units per pixel";
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(1u, errors.size()) << "an old font still rescales, with one error";
    EXPECT_NE(std::string::npos, errors[0].find("'pixel exact'")) << errors[0];
}
} // namespace PennaroTextMeshTest
