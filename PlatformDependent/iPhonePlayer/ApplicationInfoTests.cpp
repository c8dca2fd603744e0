#include "PlatformDependent/iPhonePlayer/ApplicationInfo.h"

#include "Platform/Foundation/NSBundle.h"
#include "PlatformDependent/iPhonePlayer/BundlePathScopeTestSupport.h"
#include "PlatformDependent/iPhonePlayer/SystemQueries.h"
#include "TestSupport/Core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
    class ApplicationInfoTests : public ::testing::Test
    {
    protected:
        // A profile in its signed envelope, with the given entries inside its dictionary.
        void WriteProfile(const std::string& entries)
        {
            m_Bundle.Write("embedded.mobileprovision",
                           std::string("\x30\x82signature<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>") + entries + "</dict></plist>\x01\x02");
        }
        void WriteInfo(const std::string& entries)
        {
            m_Bundle.Write("Info.plist", "<plist version=\"1.0\"><dict>" + entries + "</dict></plist>");
            SystemQueriesOverride::Reset();
        }

        ScratchFolder m_Bundle;
        BundlePathScope m_Scope{ m_Bundle.Path() };
    };

    const char* kDevices = "<key>ProvisionedDevices</key><array><string>00008030-001A</string></array>";
}

TEST_F(ApplicationInfoTests, TheInstallModeFollowsTheProfile)
{
    struct Case
    {
        const char* name;
        std::string entries; // "-": no profile at all
        int32_t mode;
        const char* installer;
    };
    const Case cases[] = {
        { "no profile", "-", kInstallModeStore, "Apple Store" },
        { "empty device list", "<key>ProvisionedDevices</key><array/>", kInstallModeStore, "Apple Store" },
        { "developer", std::string(kDevices) + "<key>Entitlements</key><dict><key>get-task-allow</key><true/></dict>", kInstallModeDeveloper, "" },
        { "ad hoc", std::string(kDevices) + "<key>Entitlements</key><dict><key>get-task-allow</key><false/></dict>", kInstallModeAdHoc, "" },
        { "ad hoc without entitlements", kDevices, kInstallModeAdHoc, "" },
        { "enterprise", "<key>ProvisionsAllDevices</key><true/>" + std::string(kDevices), kInstallModeEnterprise, "" },
        { "all devices false", "<key>ProvisionsAllDevices</key><false/>", kInstallModeStore, "Apple Store" },
        { "devices not a list", "<key>ProvisionedDevices</key><string>x</string>", kInstallModeStore, "Apple Store" },
    };
    for (const Case& c : cases)
    {
        if (c.entries == "-")
            std::remove((m_Bundle.Path() + "/embedded.mobileprovision").c_str());
        else
            WriteProfile(c.entries);
        ApplicationInfo info;
        EXPECT_EQ(c.mode, IPhoneGetInstallMode(info)) << c.name;
        EXPECT_STREQ(c.installer, IPhoneGetInstallerName(info).c_str()) << c.name;
    }
}

TEST_F(ApplicationInfoTests, TheModeIsComputedOnce)
{
    ApplicationInfo info;
    EXPECT_EQ(kInstallModeStore, IPhoneGetInstallMode(info));
    WriteProfile("<key>ProvisionsAllDevices</key><true/>");
    EXPECT_EQ(kInstallModeStore, IPhoneGetInstallMode(info)) << "kept";
    ApplicationInfo known;
    known.installMode = kInstallModeAdHoc;
    EXPECT_EQ(kInstallModeAdHoc, IPhoneGetInstallMode(known));
}

TEST_F(ApplicationInfoTests, IdentityComesFromTheInfoFile)
{
    WriteInfo("<key>CFBundleIdentifier</key><string>com.example.capsules</string><key>CFBundleVersion</key><string>41</string>"
              "<key>CFBundleShortVersionString</key><string>1.4.2</string>");
    ApplicationInfo info;
    EXPECT_STREQ("com.example.capsules", IPhoneGetBundleIdentifier(info).c_str());
    EXPECT_STREQ("41", IPhoneGetBundleVersion(info).c_str());
    EXPECT_STREQ("1.4.2", IPhoneGetApplicationVersion(info).c_str());
    WriteInfo("<key>CFBundleIdentifier</key><string>other</string>");
    EXPECT_STREQ("com.example.capsules", IPhoneGetBundleIdentifier(info).c_str()) << "cached in the record";
    EXPECT_STREQ("1.4.2", IPhoneGetApplicationVersion(info).c_str());

    WriteInfo("<key>CFBundleVersion</key><string>7</string>");
    ApplicationInfo noShort;
    EXPECT_STREQ("7", IPhoneGetApplicationVersion(noShort).c_str()) << "no short version: the bundle version";
    EXPECT_STREQ("", IPhoneGetBundleIdentifier(noShort).c_str());

    std::remove((m_Bundle.Path() + "/Info.plist").c_str());
    SystemQueriesOverride::Reset();
    ApplicationInfo bare;
    EXPECT_STREQ("", IPhoneGetBundleIdentifier(bare).c_str());
    EXPECT_STREQ("", IPhoneGetBundleVersion(bare).c_str());
    EXPECT_STREQ("", IPhoneGetApplicationVersion(bare).c_str());
    EXPECT_EQ(nullptr, NSBundle::mainBundle().infoDictionary());
    WriteInfo("<key>CFBundleIdentifier</key><integer>5</integer>");
    EXPECT_EQ("", NSBundle::mainBundle().bundleIdentifier()) << "no text";
    EXPECT_NE(nullptr, NSBundle::mainBundle().infoDictionary());
}
