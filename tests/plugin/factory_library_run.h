#pragma once
// A data folder of the test's own holding the factory library, and a folder
// beside it that ostinar-host runs in.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plugin_test_support.h"
#include "tools/factory-presets/factory_library.h"

namespace ostinar::test {

class FactoryLibraryRun : public PrivateDataFolder {
protected:
    void SetUp() override {
        PrivateDataFolder::SetUp();
        dir = (root / "run").string();
        std::filesystem::create_directories(dir);
        std::string error;
        ASSERT_TRUE(factory::writeFactoryLibrary(dataFolder(), error)) << error;
    }

    std::string dir;
};

}  // namespace ostinar::test
