// What the scan of the control folder mends, and that the mends reach the
// disk, so that every later start reads the folder the same way; and which
// configuration a "default" naming no file selects.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "controlmap/control_map_repository.h"
#include "support/temp_folder.h"
#include "tests/controlmap/repository_fixture.h"
#include "tests/presets/capturing_logger.h"

namespace ostinar {
namespace {

using test::ControlMapRepositoryTest;
using test::juceFile;
using test::Repository;

// A map file whose root may be named otherwise than the file and may lack an id.
std::string mapText(const std::string& rootName, const std::string& idAttribute, int controller = 7) {
    return "<map name=\"" + rootName + "\"" + idAttribute + "><map name=\"map\"><control type=\"cc\" id=\"" +
           std::to_string(controller) + "\"><entry param=\"6\" min=\"0\" max=\"1\"/></control></map></map>";
}

class ControlMapScanTest : public ControlMapRepositoryTest {
protected:
    // Each configuration's id as a start reads it.
    std::map<std::string, int> idsOfAStart() {
        std::map<std::string, int> ids;
        Repository::Reference repository = open();
        for (const juce::String& name : repository->names())
            ids[name.toStdString()] = repository->get(name)->getId();
        return ids;
    }
    // Each file's id and root name as the files hold them.
    std::map<std::string, std::pair<int, std::string>> files() const {
        std::map<std::string, std::pair<int, std::string>> read;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            if (entry.path().extension() != ".xml") continue;
            ControlMap map(-1, {});
            std::string problem;
            EXPECT_TRUE(map.readControlMapFile(juceFile(entry.path()), problem)) << problem;
            read[entry.path().stem().string()] = {map.getId(), map.getName().toStdString()};
        }
        return read;
    }
};

TEST_F(ControlMapScanTest, RepairsTheScanMakesReachTheDiskSoEveryMapKeepsItsIdAcrossStarts) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // file name, text
    };
    const std::vector<Case> cases = {
        {"a copied map file", {{"A", mapText("A", " id=\"3\"")}, {"B", mapText("B", " id=\"3\"")}}},
        {"five copies and a map after them",
         {{"M0", mapText("M0", " id=\"3\"")},
          {"M1", mapText("M1", " id=\"3\"")},
          {"M2", mapText("M2", " id=\"3\"")},
          {"M3", mapText("M3", " id=\"3\"")},
          {"M4", mapText("M4", " id=\"3\"")},
          {"M5", mapText("M5", " id=\"0\"")}}},
        {"files without ids",
         {{"a", mapText("a", "")}, {"b", mapText("b", "")}, {"c", mapText("c", " id=\"0\"")}}},
        {"a root named otherwise",
         {{"Foo", mapText("Bar", " id=\"1\"")}, {"Other", mapText("Other", " id=\"2\"")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        for (const auto& [name, text] : c.files) test::writeBytes(folder_ / (name + ".xml"), text);
        const std::map<std::string, int> first = idsOfAStart();
        ASSERT_EQ(first.size(), c.files.size());
        for (int start = 2; start <= 3; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            std::map<int, std::string> owners;
            for (const auto& [name, file] : files()) {
                EXPECT_EQ(file.second, name) << "the root takes the file's name";
                EXPECT_EQ(file.first, first.at(name)) << name << " holds the id the first start gave it";
                const auto [at, fresh] = owners.emplace(file.first, name);
                EXPECT_TRUE(fresh) << "id " << file.first << " is both " << at->second << " and " << name;
            }
            EXPECT_EQ(idsOfAStart(), first);
        }
    }
}

// Another process saved the copy in the meantime: its file stands, and the
// copy is mended again by a later start.
TEST_F(ControlMapScanTest, ARepairIsNeverWrittenOverAFileChangedSinceTheScan) {
    test::writeBytes(folder_ / "A.xml", mapText("A", " id=\"3\""));
    test::writeBytes(folder_ / "B.xml", mapText("B", " id=\"3\""));
    const std::string saved = mapText("B", " id=\"3\"", 9);
    test::CapturingLogger log;
    {
        Repository::Reference repository = open();
        EXPECT_NE(repository->get("B")->getId(), 3);
        test::writeBytes(folder_ / "B.xml", saved);
    }
    EXPECT_EQ(test::readBytes(folder_ / "B.xml"), saved);
    EXPECT_EQ(log.countContaining("another process changed it"), 1);
    const std::map<std::string, int> ids = idsOfAStart();
    EXPECT_EQ(ids.at("A"), 3);
    EXPECT_NE(ids.at("B"), 3);
    EXPECT_EQ(files().at("B").first, ids.at("B"));
}

// As a removal passes the default on to the next configuration by name, so
// does a start that finds the default's file gone (a removal cut short).
TEST_F(ControlMapScanTest, ADefaultNamingNoFileSelectsTheNextConfigurationByName) {
    for (const char* name : {"a", "c", "e"})
        test::writeBytes(folder_ / (std::string(name) + ".xml"), mapText(name, ""));
    const std::vector<std::pair<std::string, std::string>> selected = {
        {"a", "a"}, {"c", "c"}, {"b", "c"}, {"d", "e"}, {"f", "a"}, {"", "a"}, {"A", "a"},
    };
    for (const auto& [preferred, expected] : selected) {
        writeDefault(preferred);
        Repository::Reference repository = open();
        ASSERT_NE(repository->current(), nullptr);
        EXPECT_EQ(repository->current()->getName().toStdString(), expected)
            << "default \"" << preferred << "\"";
    }
}

}  // namespace
}  // namespace ostinar
