#include "presets/preset_store_settings.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

namespace ostinar {
namespace {

TEST(PresetStoreSettingsTest, ConstructorFillsTheLibraryNamesAndLeavesThePluginsPartEmpty) {
    PresetStoreSettings settings("Ostinar", "ZORM");
    EXPECT_EQ(settings.productName(), "Ostinar");
    EXPECT_EQ(settings.headerString(), "ZORM");
    EXPECT_EQ(settings.rootFolder(), "save");
    EXPECT_EQ(settings.defaultName(), "defaut");
    EXPECT_EQ(settings.midiTemplatePath(), "save\\controlMidi");
    EXPECT_EQ(settings.controlFolderName(), "control");
    EXPECT_EQ(settings.separator(), "\\");
    EXPECT_EQ(settings.cacheFileName(), "kvbt.dat");
    EXPECT_EQ(settings.sessionFileName(), "session.dat");
    EXPECT_EQ(settings.runningPrefix(), "running");
    EXPECT_EQ(settings.modifiedPrefix(), "modified");
    EXPECT_EQ(settings.registryKey(), "");
    EXPECT_EQ(settings.getFileExtension(), "");
    EXPECT_EQ(settings.chooserFilter(), "");
    EXPECT_EQ(settings.firstCode(), 0u);
    EXPECT_EQ(settings.secondCode(), 0u);
    EXPECT_EQ(settings.thirdCode(), 0u);
    EXPECT_EQ(settings.prefCode(), 0u);
}

TEST(PresetStoreSettingsTest, PluginValuesAndACopyTakenBeforeThem) {
    PresetStoreSettings settings("Ostinar", "ZORM");
    PresetStoreSettings early = settings;
    settings.setRegistryKey(kPluginRegistryKey);
    settings.setCodes(kPluginFirstCode, kPluginSecondCode);
    settings.setFileExtension(kPluginFileExtension);
    settings.setChooserFilter(kPluginChooserFilter);
    settings.setPrefCode(kPluginPrefCode);

    EXPECT_EQ(settings.registryKey(), "Software\\Corvane\\Ostinar");
    EXPECT_EQ(settings.getFileExtension(), ".kvb");
    EXPECT_EQ(settings.chooserFilter(), "Ostinar Preset File (*.kvb)|*.kvb||");
    // The two codes lie in memory as the bytes the bank files carry.
    std::uint32_t codes[2] = {settings.firstCode(), settings.secondCode()};
    char bytes[8];
    std::memcpy(bytes, codes, sizeof bytes);
    if constexpr (std::endian::native == std::endian::little) {
        EXPECT_EQ(std::string(bytes, 8), "sotAbvkM");
    }
    EXPECT_EQ(settings.prefCode(), 0x70726566u);
    EXPECT_EQ(settings.thirdCode(), 0u);

    EXPECT_EQ(early.getFileExtension(), "");
    EXPECT_EQ(early.registryKey(), "");
    EXPECT_EQ(early.firstCode(), 0u);
}

}  // namespace
}  // namespace ostinar
