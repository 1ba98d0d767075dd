// Bank files in the data folder's "autoload" folder are imported when an
// instance is constructed, once per bank name, and play like any preset.
#include <gtest/gtest.h>

#include <string>

#include "preset_fixture.h"

namespace ostinar {
namespace {

std::string record(std::string_view tag, std::string_view data) {
    std::string bytes(tag);
    bytes.push_back(char(data.size() >> 8));
    bytes.push_back(char(data.size() & 0xFF));
    return bytes.append(data);
}

// One sub-bank "Imported" with one preset "Loud" whose VCA 1 volume is 0.77.
std::string bankFile(std::string_view bankName) {
    return record("ZORM", "0000") + record("BANK", bankName) + record("NBSB", "01") +
           record("SBNK", "Imported") + record("NBPR", "01") + record("PRST", "Loud") + record("NBPA", "01") +
           record("PARA", "VOLUME_VCA1") + record("PARV", "7.700000e-001");
}

class BankAutoload : public test::FixturePresets {
protected:
    void SetUp() override {
        FixturePresets::SetUp();
        writeFixtureLibrary({{1}});
    }
    void putAutoload(const std::string& name, const std::string& bytes) {
        writeFile(dataFolder() / "autoload" / name, bytes);
    }
    std::vector<std::string> bankNames() {
        Instance plugin = create();
        EXPECT_TRUE(plugin);
        std::vector<std::string> names;
        for (int b = 0; plugin && b < plugin->bankCountWithAll() - 1; ++b)
            names.push_back(plugin->bankNameOf(b));
        return names;
    }
};

TEST_F(BankAutoload, AFileIsImportedOnceAndItsPresetPlays) {
    putAutoload("Pads.kvb", bankFile("Pads"));
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Bank0", "Pads"}));
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Bank0", "Pads"})) << "a bank of the file's name exists";

    Instance plugin = create();
    ASSERT_TRUE(plugin);
    ASSERT_EQ(plugin->selectPreset(1, 0, 0), 0);
    EXPECT_FLOAT_EQ(plugin->getParameter(test::kMarkerId), 0.77f);
}

TEST_F(BankAutoload, ABankNamedOtherThanItsFileComesAgainUnderANewName) {
    putAutoload("Strings.kvb", bankFile("Bank0"));
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Bank0", "Bank00"}));
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Bank0", "Bank00", "Bank01"}));
}

TEST_F(BankAutoload, ACorruptedOrForeignFileImportsNothing) {
    putAutoload("Broken.kvb", record("ZORM", "0000") + record("XXXX", "Broken"));
    putAutoload("Cut.kvb", bankFile("Cut").substr(0, 40));
    putAutoload("Other.txt", bankFile("Other"));
    EXPECT_EQ(bankNames(), std::vector<std::string>{"Bank0"});
    EXPECT_FALSE(std::filesystem::exists(dataFolder() / "save" / "P1"));
}

}  // namespace
}  // namespace ostinar
