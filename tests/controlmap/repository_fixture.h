#pragma once
// The repository's tests run in a private data folder: its control folder,
// map files written as a user or another process would leave them, and the
// folder read back as the next process reads it.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "controlmap/configurations_file.h"
#include "controlmap/control_map_repository.h"
#include "controlmap/refcounted_singleton.h"
#include "support/temp_folder.h"

namespace ostinar::test {

using Repository = RefCountedSingleton<ControlMapRepository>;

inline juce::File juceFile(const std::filesystem::path& path) {
    return juce::File(juce::String(path.string()));
}

class ControlMapRepositoryTest : public TempFolderTest {
protected:
    void SetUp() override {
        ASSERT_EQ(Repository::liveReferences(), 0);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { EXPECT_EQ(Repository::liveReferences(), 0); }

    Repository::Reference open() {
        Repository::Reference repository = Repository::getInstance();
        repository->setFolder(juceFile(folder_));
        return repository;
    }
    void writeMap(const std::string& name, const std::string& idAttribute, int controller = 7,
                  int param = 6) {
        writeBytes(folder_ / (name + ".xml"), "<map name=\"inner name\"" + idAttribute +
                                                  "><map name=\"map\"><control type=\"cc\" id=\"" +
                                                  std::to_string(controller) + "\"><entry param=\"" +
                                                  std::to_string(param) +
                                                  "\" min=\"0.5\" max=\"0.6\"/></control></map></map>");
    }
    void writeDefault(const std::string& name) {
        writeConfigurationsProperty(juceFile(folder_ / "configurations.props"), "default",
                                    juce::String(name));
    }
    std::string defaultOnDisk() const {
        return readConfigurationsProperty(juceFile(folder_ / "configurations.props"), "default")
            .toStdString();
    }
    static std::string currentName(Repository::Reference& r) {
        return r->current() ? r->current()->getName().toStdString() : "<none>";
    }

    struct MapFile {
        std::string name;  // the file's name without ".xml"
        int id;
    };
    // Every map file of the folder, read as the next process would read it.
    void readMapFiles(std::vector<MapFile>& files) const {
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            if (entry.path().extension() != ".xml") continue;
            ControlMap map(-1, {});
            std::string problem;
            ASSERT_TRUE(map.readControlMapFile(juceFile(entry.path()), problem)) << entry.path();
            files.push_back({entry.path().stem().string(), map.getId()});
        }
    }
    // The files' ids with the file holding each; no id may stand in two.
    static std::map<int, std::string> idOwners(const std::vector<MapFile>& files) {
        std::map<int, std::string> owners;
        for (const MapFile& file : files) {
            const auto [at, fresh] = owners.emplace(file.id, file.name);
            EXPECT_TRUE(fresh) << "id " << file.id << " is both " << at->second << " and " << file.name;
        }
        return owners;
    }

    ScopedEnv xdg_{"XDG_DATA_HOME", temp_.c_str()};
    std::filesystem::path folder_ = temp_ / "Corvane" / "Ostinar" / "control";
};

}  // namespace ostinar::test
