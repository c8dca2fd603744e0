// The data folder writer's files read back through the persistent manager: an object added to
// its file a second time (a scene builder lists a script asset another builder wrote already)
// is written once, and the objects after it keep the identifiers the writer handed out.
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Mono/TextAsset.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class DataFolderWriterTests : public PersistentFileTest
{
};

TEST_F(DataFolderWriterTests, AnObjectAddedToItsFileAgainIsWrittenOnceAndTheOthersKeepTheirIdentifiers)
{
    TextAsset* first = CreateObjectFromCode<TextAsset>();
    TextAsset* second = CreateObjectFromCode<TextAsset>();
    first->SetName("first");
    second->SetName("second");
    {
        DataFolderWriter folder(m_Scratch.Path().c_str());
        EXPECT_EQ(1, folder.Add(*first, "texts.assets"));
        EXPECT_EQ(1, folder.Add(*first, "texts.assets")) << "the identifier it has";
        EXPECT_EQ(2, folder.Add(*second, "texts.assets"));
        EXPECT_EQ(0, folder.Add(*second, "other.assets")) << "one file an object";
        ASSERT_TRUE(folder.Write());
    }
    Object::DestroyObject(first);
    Object::DestroyObject(second);
    const std::string path = (m_Scratch / "texts.assets").c_str();
    for (const auto& [identifier, name] : {std::pair{1, "first"}, std::pair{2, "second"}})
    {
        Object* read = Object::LoadFromPersistentManager(m_Manager.GetInstanceIDFromPathAndLocalID(path.c_str(), identifier));
        ASSERT_NE(nullptr, read) << identifier;
        EXPECT_EQ(name, std::string(read->GetName())) << identifier;
        // Read objects go with the test's persistent manager.
        Object::DestroyObject(read);
    }
    EXPECT_EQ(nullptr, Object::LoadFromPersistentManager(m_Manager.GetInstanceIDFromPathAndLocalID(path.c_str(), 3))) << "no second copy";
}
} // namespace
