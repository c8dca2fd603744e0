// The canvas writer: refused values (a canvas's, a group's alpha), and an overlay canvas with a nested overriding canvas and
// a camera canvas written into a scene file and read back by the player's checked reader.
#include "Tools/DataBuilder/CanvasWriter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Transform/RectTransform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/WriteReferenceScope.h"
#include "Tools/DataBuilder/WriteRemapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Each row spoils one field of otherwise default values, so the reason returned can only belong to
// that field. The same text must come from the check and, behind the object's name, from the log.
TEST(CanvasWriterTests, ValuesTheCanvasWouldChangeAreRefusedAndNothingIsAdded)
{
    struct Row
    {
        // A lambda without captures converts to this plain function pointer, so a row can hold its
        // change directly.
        void (*change)(UI::CanvasStoredValues&);
        const char* reason;
    };
    const Row rows[] = {
        { [](UI::CanvasStoredValues& v) { v.renderMode = 3; }, "the render mode must be 0 (overlay), 1 (camera) or 2 (world)" },
        { [](UI::CanvasStoredValues& v) { v.planeDistance = std::nanf(""); }, "the plane distance must be finite" },
        { [](UI::CanvasStoredValues& v) { v.sortingBucketNormalizedSize = 1.5f; }, "the sorting bucket size must be 0 to 1" },
        { [](UI::CanvasStoredValues& v) { v.additionalShaderChannelsFlag = 32; }, "the additional shader channels must be 0 to 31" },
    };
    // One panel serves all rows, so a canvas left behind by any of them would be found after the
    // loop.
    GameObject& panel = GameObjectUtility::CreateGameObjectWithComponents("Panel", "Transform", nullptr);
    for (const Row& row : rows)
    {
        UI::CanvasStoredValues values;
        row.change(values);
        EXPECT_EQ(row.reason, std::string(CheckCanvasValues(values).c_str()));
        // A new capture per row, so the count of 1 covers this row's AddCanvas call alone.
        TestLogCapture log;
        EXPECT_EQ(nullptr, AddCanvas(panel, values));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(std::string("The canvas of 'Panel' is not written: ") + row.reason, log.Messages()[0]);
    }
    EXPECT_EQ(nullptr, panel.FindComponentByTypeIndex(UI::Canvas::GetTypeStatic()));
    // The defaults must pass, or the rows above could be refused for a field they did not change.
    EXPECT_TRUE(CheckCanvasValues(UI::CanvasStoredValues()).empty());
    GameObjectUtility::DestroyObjectFully(&panel);
}

TEST(CanvasWriterTests, AGroupAlphaOutside0To1IsRefused)
{
    GameObject& panel = GameObjectUtility::CreateGameObjectWithComponents("Panel", "RectTransform", nullptr);
    // One value above the range, one below, and NaN, which a plain alpha < 0 || alpha > 1 test
    // would let through.
    for (float alpha : { 1.5f, -0.25f, std::nanf("") })
    {
        CanvasGroupStoredValues values;
        values.alpha = alpha;
        TestLogCapture log;
        EXPECT_EQ(nullptr, AddCanvasGroup(panel, values)) << alpha;
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("The canvas group of 'Panel' is not written: the alpha must be 0 to 1", log.Messages()[0]);
    }
    EXPECT_EQ(nullptr, panel.FindComponentByTypeIndex(UI::CanvasGroup::GetTypeStatic()));
    GameObjectUtility::DestroyObjectFully(&panel);
}

TEST(CanvasWriterTests, CanvasesReadBackFromTheirSceneFile)
{
    UI::CanvasStoredValues overlay;
    overlay.renderMode = 0;
    overlay.sortingOrder = 4;
    overlay.targetDisplay = 1;
    overlay.additionalShaderChannelsFlag = 9;
    UI::CanvasStoredValues nested;
    nested.overrideSorting = true;
    nested.sortingOrder = -2;
    nested.pixelPerfect = true;
    UI::CanvasStoredValues camera;
    camera.renderMode = 1;
    camera.planeDistance = 10;
    camera.sortingBucketNormalizedSize = 0.25f;
    // The order here is also the order of the objects, canvases and identifiers below: index 1 is
    // the nested canvas in all of them.
    const UI::CanvasStoredValues* written[] = { &overlay, &nested, &camera };

    std::vector<GameObject*> objects;
    std::vector<UI::Canvas*> canvases;
    for (const char* name : { "Overlay", "Nested", "CameraCanvas" })
        objects.push_back(&GameObjectUtility::CreateGameObjectWithComponents(name, "Transform", nullptr));
    // The parent is set while both objects still have plain transforms, so AddCanvas has to give
    // rect transforms to objects that are already linked.
    objects[1]->GetTransformPtr()->SetParent(objects[0]->GetTransformPtr());
    for (size_t i = 0; i < objects.size(); ++i)
    {
        canvases.push_back(AddCanvas(*objects[i], *written[i]));
        ASSERT_NE(nullptr, canvases.back());
        // The transform is fetched again, since AddCanvas may have put a rect transform in place
        // of the one the object was created with.
        EXPECT_TRUE(objects[i]->GetTransformPtr()->IsDerivedFrom(UI::RectTransform::GetTypeStatic()));
    }

    WriteRemapper remapper;
    const int32_t level = remapper.AddFile("level0");
    // Each game object and all its components are assigned to level0 before anything is added to
    // the writer, so references between them, such as the nested transform's parent, have a place
    // in the file.
    for (GameObject* object : objects)
    {
        remapper.Assign(object->GetInstanceID(), level);
        for (int i = 0; i < object->GetComponentCount(); ++i)
            remapper.Assign(object->GetComponentPtrAtIndex(i)->GetInstanceID(), level);
    }
    SerializedFileWriter writer("/data/Data");
    std::vector<int64_t> canvasIdentifiers;
    {
        // The scope encloses the AddObject calls and ends before Write.
        WriteReferenceScope scope(remapper, level, writer);
        for (size_t i = 0; i < objects.size(); ++i)
        {
            writer.AddObject(*objects[i]);
            writer.AddObject(*objects[i]->GetTransformPtr());
            canvasIdentifiers.push_back(writer.AddObject(*canvases[i]));
        }
    }
    WrittenFile file;
    ASSERT_TRUE(writer.Write(file.bytes));
    // Destroying the overlay object takes its nested child along, so objects[1] is not destroyed
    // by itself. From here on the pointers in objects and canvases are stale; the loop below uses
    // only the written values and the identifiers.
    GameObjectUtility::DestroyObjectFully(objects[0]);
    GameObjectUtility::DestroyObjectFully(objects[2]);

    // The capture starts after building and writing, so it judges only opening the file and
    // reading from it.
    TestLogCapture log;
    ASSERT_TRUE(file.Open());
    for (size_t i = 0; i < canvasIdentifiers.size(); ++i)
    {
        UI::Canvas& read = *CreateObjectFromCode<UI::Canvas>();
        const TypeTree* tree = nullptr;
        bool withTypeTree = true;
        file->ReadObject(canvasIdentifiers[i], 0, false, &tree, &withTypeTree, read);
        const UI::CanvasStoredValues& values = *written[i];
        // Floats are compared exactly as well, since storing and reading must not change them at
        // all.
        EXPECT_EQ(values.renderMode, read.GetStoredRenderMode()) << i;
        EXPECT_EQ(values.planeDistance, read.GetPlaneDistance()) << i;
        EXPECT_EQ(values.overrideSorting, read.GetOverrideSorting()) << i;
        EXPECT_EQ(values.sortingOrder, read.GetSortingOrder()) << i;
        EXPECT_EQ(values.targetDisplay, read.GetTargetDisplay()) << i;
        EXPECT_EQ(values.additionalShaderChannelsFlag, read.GetAdditionalShaderChannels()) << i;
        EXPECT_EQ(values.sortingBucketNormalizedSize, read.GetSortingBucketNormalizedSize()) << i;
        EXPECT_EQ(values.pixelPerfect, read.GetPixelPerfect()) << i;
        Object::DestroyObject(&read);
    }
    ExpectNothingLogged(log);
}
