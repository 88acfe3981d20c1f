#pragma once
// The crash-safety loop: a child process works on a device's profiles (saving, adding, copying,
// importing, deleting, renaming, resetting, selecting) and is killed with SIGKILL at a random
// moment, again and again. After every kill the folder is checked as the next start finds it:
// every file parses; a list rebuilt from the files alone (as after a lost "ProfileList.ini") holds
// only profiles the list had; and once loaded, the list and the files agree, names included, with
// no temporary or half-done file left.

#include "TestFolder.h"

#include "profiles/AtomicFile.h"
#include "profiles/CKeyboardProfiledata.h"
#include "profiles/JsonFileIO.h"
#include "profiles/ProfileList.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace t47::test {

struct CrashLoopFigures
{
    int kills = 0;
    int filesChecked = 0;
    int tempFilesLeft = 0;      ///< temporary files the kills left (removed at the next start)
    int namesRepaired = 0;      ///< profile files whose name the list had changed when the kill came
    int halfDoneOperations = 0; ///< profile files waiting to be named or removed when the kill came
    int problems = 0;
};

class CrashLoop
{
  public:
    static constexpr int kMaxProfiles = 12;
    static constexpr int kMaxKillDelayMicroseconds = 20000;

    CrashLoop()
    {
        std::filesystem::create_directories(deviceFolder_);
        // The real factory profile: large enough that a kill often lands inside a write.
        const auto factory = ReadFileBytes(std::filesystem::path(T47_SOURCE_DIR) / "data/DefaultData/keyboard.Json");
        WriteText(factoryPath_, factory.value_or(R"({ "Device": [ { "LightInfo": { "SelectItem": 1 } } ] })"));
        WriteText(importPath_, R"({ "profilename": "x", "profileUUID": "y", "Device": [ {} ] })");
    }

    CrashLoopFigures Run(int kills, unsigned seed)
    {
        std::mt19937 random(seed);
        CrashLoopFigures figures;
        for (int round = 0; round < kills && figures.problems < kMaxProblems; ++round) {
            KillChildAtRandom(random(), std::uniform_int_distribution<int>(0, kMaxKillDelayMicroseconds)(random));
            ++figures.kills;
            Check(figures);
        }
        return figures;
    }

  private:
    static constexpr int kMaxProblems = 5;

    void KillChildAtRandom(unsigned childSeed, int delayMicroseconds)
    {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            WorkUntilKilled(childSeed, ready[1]);
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child did not start";
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(delayMicroseconds));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with status " << status;
    }

    // The child: what a user clicking through the profile bar and the editors does, without pause.
    [[noreturn]] void WorkUntilKilled(unsigned seed, int readyPipe)
    {
        std::mt19937 random(seed);
        ProfileList list;
        list.SetDeviceKind(1);
        list.SetFolders(deviceFolder_, factoryPath_);
        list.LoadProfileList();
        const char byte = 1;
        if (::write(readyPipe, &byte, 1) != 1)
            ::_exit(2);
        for (int step = 0;; ++step) {
            const int count = static_cast<int>(list.State().items.size());
            switch (std::uniform_int_distribution<int>(0, 7)(random)) {
            case 0:
                if (count < kMaxProfiles)
                    list.AddProfile();
                break;
            case 1:
                if (count < kMaxProfiles)
                    list.CopyProfile();
                break;
            case 2:
                if (count < kMaxProfiles)
                    list.ImportProfile(importPath_);
                break;
            case 3:
                list.DeleteProfile();
                break;
            case 4:
                list.RenameProfile("name " + std::to_string(seed % 1000) + "-" + std::to_string(step));
                break;
            case 5:
                list.SelectProfile(std::uniform_int_distribution<int>(0, count - 1)(random), true);
                break;
            case 6:
                list.ResetProfile();
                break;
            default: {
                // The device saves an edit into the selected profile.
                CKeyboardProfiledata document;
                document.SetDefaultProfilePath(factoryPath_);
                document.SetProfilePath(list.GetCurrentProfilePath());
                document.LoadProfile(list.GetCurrentProfilePath());
                LightSetting light = document.ReadLightInfo();
                light.brightness = static_cast<int>(random() % 5);
                document.WriteLightInfo(light);
                document.Save();
                break;
            }
            }
        }
    }

    static std::set<std::string> ListedUuids(const Json::Value& list)
    {
        std::set<std::string> uuids;
        for (const Json::Value& entry : list["profilelist"])
            uuids.insert(entry["profileUUID"].asString());
        return uuids;
    }

    static bool EndsWith(const std::string& text, const std::string& tail)
    {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }

    void Problem(CrashLoopFigures& figures, const std::string& what)
    {
        ++figures.problems;
        ADD_FAILURE() << "after kill " << figures.kills << ": " << what;
    }

    void Check(CrashLoopFigures& figures)
    {
        // Every file parses (temporary files excepted: they are what a kill leaves mid-write).
        const Json::Value listBefore = readjsonFile(deviceFolder_ / "ProfileList.ini");
        for (const auto& entry : std::filesystem::directory_iterator(deviceFolder_)) {
            const std::string name = entry.path().filename().string();
            if (IsAtomicTempFileName(name)) {
                ++figures.tempFilesLeft;
                continue;
            }
            ++figures.filesChecked;
            if (!readjsonFile(entry.path()).isObject())
                Problem(figures, name + " does not parse");
            if (EndsWith(name, ".pending") || EndsWith(name, ".deleted"))
                ++figures.halfDoneOperations;
            if (EndsWith(name, ".Json")) {
                const Json::Value document = readjsonFile(entry.path());
                for (const Json::Value& listed : listBefore["profilelist"]) {
                    if (listed["profileUUID"].asString() + ".Json" == name &&
                        listed["profilename"] != document["profilename"])
                        ++figures.namesRepaired;
                }
            }
        }
        if (!listBefore.isObject())
            Problem(figures, "the list does not parse");

        CheckRebuiltList(figures, ListedUuids(listBefore));
        CheckLoadedFolder(figures);
    }

    // The list lost: what is rebuilt from the files holds only profiles the list had.
    void CheckRebuiltList(CrashLoopFigures& figures, const std::set<std::string>& listed)
    {
        std::error_code error;
        std::filesystem::remove_all(rebuildFolder_, error);
        std::filesystem::copy(deviceFolder_, rebuildFolder_, error);
        std::filesystem::remove(rebuildFolder_ / "ProfileList.ini", error);
        std::set<std::string> fromFiles;
        for (const auto& entry : std::filesystem::directory_iterator(rebuildFolder_)) {
            if (entry.path().extension() == ".Json")
                fromFiles.insert(entry.path().stem().string());
        }
        ProfileList rebuilt;
        rebuilt.SetDeviceKind(1);
        rebuilt.SetFolders(rebuildFolder_, factoryPath_);
        rebuilt.LoadProfileList();
        const Json::Value list = readjsonFile(rebuildFolder_ / "ProfileList.ini");
        for (const std::string& uuid : ListedUuids(list)) {
            if (fromFiles.count(uuid) != 0 && listed.count(uuid) == 0)
                Problem(figures, "the rebuilt list brings back " + uuid + ", which the list did not have");
        }
    }

    // The next start: the list and the files agree.
    void CheckLoadedFolder(CrashLoopFigures& figures)
    {
        ProfileList list;
        list.SetDeviceKind(1);
        list.SetFolders(deviceFolder_, factoryPath_);
        list.LoadProfileList();
        const Json::Value file = readjsonFile(deviceFolder_ / "ProfileList.ini");
        const std::set<std::string> listed = ListedUuids(file);
        if (file["profilelist"].size() != list.State().items.size() || listed.size() != list.State().items.size())
            Problem(figures, "the list file and the bar differ, or the list names a file twice");
        std::set<std::string> profileFiles;
        for (const auto& entry : std::filesystem::directory_iterator(deviceFolder_)) {
            const std::string name = entry.path().filename().string();
            if (EndsWith(name, ".Json"))
                profileFiles.insert(entry.path().stem().string());
            else if (name != "ProfileList.ini")
                Problem(figures, "left after the start: " + name);
        }
        if (profileFiles != listed)
            Problem(figures, "the profile files are not those the list names");
        for (const Json::Value& entry : file["profilelist"]) {
            const Json::Value document = readjsonFile(deviceFolder_ / (entry["profileUUID"].asString() + ".Json"));
            if (document["profilename"] != entry["profilename"] || document["profileUUID"] != entry["profileUUID"])
                Problem(figures, "profile " + entry["profileUUID"].asString() + " is named otherwise than in the list");
        }
    }

    TestFolder root_;
    std::filesystem::path deviceFolder_ = root_ / "keyboard";
    std::filesystem::path rebuildFolder_ = root_ / "rebuilt";
    std::filesystem::path factoryPath_ = root_ / "keyboard-factory.Json";
    std::filesystem::path importPath_ = root_ / "game.json";
};

inline void PrintFigures(const CrashLoopFigures& figures)
{
    std::printf("crash loop: %d kills, %d files checked, %d temporary files left by kills, %d half-done "
                "operations, %d names repaired, %d problems\n",
                figures.kills, figures.filesChecked, figures.tempFilesLeft, figures.halfDoneOperations,
                figures.namesRepaired, figures.problems);
}

} // namespace t47::test
