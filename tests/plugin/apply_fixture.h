/*
 * Wires a ParameterApplier to a record, a message, a recording command sink and a fake host, so
 * that a test can set a parameter and read back what was stored, sent and told to the editor.
 * Events and notifications pile up during a test, so a test clears them before it counts again.
 * The record and message also keep their contents from one setParameter call to the next.
 */
#pragma once
// A parameter applier over a zeroed record and message, a recording engine and a
// host that records editor notifications and preset-selection calls.

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "plugin/apply/parameter_applier.h"
#include "plugin/apply/recording_sink.h"
#include "plugin/params/program_record.h"

namespace ostinar::testing {

struct RecordingHost final : ApplierHost {
    std::vector<std::pair<ParameterId, float>> notified;
    double tempo = 120.0;
    struct Selection {
        int32_t bankCount = 0, subBankCount = 0, presetCount = 0;
        int32_t bankIndex = 0, subBankIndex = 0, presetIndex = 0;
    } selection;
    int32_t subBanks = 0;
    int32_t presets = 0;
    bool programChange = false;
    int loads = 0;
    std::vector<std::pair<int32_t, int32_t>> presetCountQueries;

    void notifyEditor(ParameterId id, float value) override { notified.emplace_back(id, value); }
    double hostTempo() const override { return tempo; }
    // The applier writes its results through this object: tests read the new indices and counts
    // from selection afterwards.
    PresetSelectionRef presetSelection() override {
        return {selection.bankCount, selection.subBankCount, selection.presetCount,
                selection.bankIndex, selection.subBankIndex, selection.presetIndex};
    }
    int32_t subBankCountOf(int32_t) override { return subBanks; }
    int32_t presetCountOf(int32_t bank, int32_t subBank) override {
        presetCountQueries.emplace_back(bank, subBank);
        return presets;
    }
    // Reading the request also clears it, so one program change can cause only one load.
    bool takeProgramChangeRequest() override { return std::exchange(programChange, false); }
    int32_t loadCurrentPreset() override {
        ++loads;
        return 0;
    }
};

class ApplyTest : public ::testing::Test {
protected:
    // Zero is not a neutral state: some switches, such as RES_VCA1, are on at 0, so a test that
    // needs them off must store 1.0.
    ApplyTest() { std::memset(&record, 0, sizeof record); }

    // Stores values without applying them (a record prepared by hand).
    void preset(std::initializer_list<std::pair<ParameterId, float>> values) {
        for (const auto& [id, v] : values) record.setValue(id, v);
    }
    // Applies values, then forgets what they sent.
    void prime(std::initializer_list<std::pair<ParameterId, float>> values) {
        for (const auto& [id, v] : values) applier.setParameter(id, v);
        engine.clear();
        host.notified.clear();
    }
    std::vector<RecordingCommandSink::Event> commands() const { return engine.commands(); }
    // The reference points to last_, which the next call overwrites. Finish checking one message
    // before asking for another.
    const ModuleMessage& onlyCommand(int32_t code) {
        const auto cmds = engine.commands();
        EXPECT_EQ(cmds.size(), 1u);
        EXPECT_EQ(cmds.empty() ? -1 : static_cast<int32_t>(cmds[0].code), code);
        last_ = cmds.empty() ? ModuleMessage{} : cmds[0].message;
        return last_;
    }

    ProgramRecord record;
    ModuleMessage message;
    RecordingCommandSink engine;
    RecordingHost host;
    // Declared after the four objects it is built from, because members are initialised in
    // declaration order.
    ParameterApplier applier{record, message, engine, host};

private:
    ModuleMessage last_;
};

}  // namespace ostinar::testing
