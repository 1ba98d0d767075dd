// The factory presets that show the filters, the LFO, the step sequencer and
// the bus effects, each measured on what makes it the sound it is: the bass's
// filter envelope, the pad's sweep and echoes, the sequence's steps. Each
// design is handed to the instrument's exported entry as a host restores a
// state.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "factory_rig.h"
#include "plugin/params/curves.h"
#include "plugin/params/parameter_names.h"
#include "plugin_test_support.h"
#include "sound_measures.h"

namespace ostinar::test {
namespace {

class FactorySounds : public PrivateDataFolder {
protected:
    // The named design's record, handed to the instance as its state.
    static ProgramRecord load(Instrument& synth, std::string_view name) {
        ProgramRecord record{};
        const factory::PresetDesign* design = factoryDesign(name);
        EXPECT_NE(design, nullptr) << name;
        std::string error;
        if (design) {
            EXPECT_TRUE(factory::buildPresetRecord(*design, record, error)) << error;
        }
        synth.setState(record);
        return record;
    }

    static double centroidAt(const std::vector<float>& x, double fromS, std::size_t n) {
        return spectralCentroid(x, frameAt(fromS), n, kFactoryRate);
    }
};

// Each note opens the filter and lets it close again while the note is held:
// bright at the attack, a few harmonics of a low note once settled, the
// filter following the keys so that every note keeps that balance.
TEST_F(FactorySounds, FilterBassOpensOnEachNoteAndSettlesDarkWithItsEnergyLow) {
    Instrument synth;
    load(synth, "Filter_Bass");
    synth.render(0.1);
    for (int note : {36, 43, 48}) {
        SCOPED_TRACE(note);
        const double on = synth.now();
        synth.noteOn(note);
        synth.render(1.0);
        synth.noteOff(note);
        synth.render(0.6);
        const double attack = centroidAt(synth.left, on + 0.005, 2048);
        const double settled = centroidAt(synth.left, on + 0.5, 16384);
        EXPECT_GT(attack, 2.5 * settled);
        EXPECT_GT(settled, 1.3 * noteHz(note));
        EXPECT_LT(settled, 4.0 * noteHz(note));
        EXPECT_GT(powerShareBelow(synth.left, frameAt(on + 0.3), 16384, kFactoryRate, 500.0), 0.85);
        EXPECT_GT(rms(synth.left, on + 0.3, on + 0.9), 0.05);
    }
}

// The LFO sweeps every voice's filters together: the brightness of a held
// chord rises and falls at the LFO's rate, by more than an octave; the
// chorus, the panning and the delay's two times keep the sides apart.
TEST_F(FactorySounds, SweepPadBrightnessRisesAndFallsAtTheLfoRateAcrossAWideImage) {
    Instrument synth;
    const ProgramRecord record = load(synth, "Sweep_Pad");
    synth.render(0.1);
    const double on = synth.now();
    for (int note : {60, 64, 67}) synth.noteOn(note);
    synth.render(12.5);

    // The brightness every 1024 samples from 2 s on, after the LFO's fade-in.
    constexpr std::size_t kFrame = 2048, kHop = 1024;
    const double hopS = double(kHop) / kFactoryRate;
    std::vector<double> track;
    for (std::size_t at = frameAt(on + 2.0); at + kFrame <= frameAt(on + 12.0); at += kHop)
        track.push_back(spectralCentroid(synth.left, at, kFrame, kFactoryRate));
    const auto [lowest, highest] = std::minmax_element(track.begin(), track.end());
    EXPECT_GT(*highest / *lowest, 2.0);

    // The strongest rate in the track's movement.
    double mean = 0.0;
    for (double c : track) mean += c / double(track.size());
    double bestHz = 0.0, bestPower = -1.0;
    for (double hz = 0.05; hz <= 2.0; hz += 0.002) {
        double re = 0.0, im = 0.0;
        for (std::size_t i = 0; i < track.size(); ++i) {
            const double phase = 2.0 * std::numbers::pi * hz * double(i) * hopS;
            re += (track[i] - mean) * std::cos(phase);
            im += (track[i] - mean) * std::sin(phase);
        }
        if (re * re + im * im > bestPower) bestPower = re * re + im * im, bestHz = hz;
    }
    // The design runs the LFO free, at the rate its knob reads.
    EXPECT_NEAR(bestHz, curveLfoRate(record.value(param::RATE_LFO1)), 0.02);

    const double left = rms(synth.left, on + 3.0, on + 12.0), right = rms(synth.right, on + 3.0, on + 12.0);
    EXPECT_GT(left, 0.05);
    EXPECT_NEAR(20.0 * std::log10(left / right), 0.0, 3.0);
    EXPECT_LT(std::fabs(correlation(synth.left, synth.right, frameAt(on + 3.0), frameAt(on + 12.0))), 0.6);
}

// What the delay adds (the render with its wet level down taken from the
// render as designed) is each side's own sound come back after that side's
// delay time, before any repeat crosses over.
TEST_F(FactorySounds, SweepPadEchoesComeBackAtEachSidesDelayTime) {
    Instrument designed, dry;
    const ProgramRecord record = load(designed, "Sweep_Pad");
    load(dry, "Sweep_Pad");
    dry.setParameter(param::DELAI_WET, 0.0f);
    // A load glides the delay times from where they were (a time constant of
    // 10000 samples): the notes wait until they have arrived.
    const double on = 2.5;
    for (Instrument* synth : {&designed, &dry}) {
        synth->render(on);
        for (int note : {60, 64, 67}) synth->noteOn(note);
        synth->render(1.3);
    }
    struct Side {
        const std::vector<float>& withEchoes;
        const std::vector<float>& without;
        double delayMs;
    };
    const Side sides[] = {
        {designed.left, dry.left, curveLongTime(record.value(param::DELAI_FREQ0))},
        {designed.right, dry.right, curveLongTime(record.value(param::DELAI_FREQ1))},
    };
    for (const Side& side : sides) {
        SCOPED_TRACE(side.delayMs);
        std::vector<float> echoes(side.withEchoes.size());
        for (std::size_t i = 0; i < echoes.size(); ++i) echoes[i] = side.withEchoes[i] - side.without[i];
        // Nothing comes back before the delay time.
        EXPECT_LT(rms(echoes, on, on + side.delayMs / 1000.0 - 0.005),
                  1e-3 * rms(side.without, on, on + 1.0));
        // The lag up to 1 s at which the echoes are most like the sound of the
        // quarter second after the note starts: at the delay time they hold
        // that sound's first pass alone.
        const std::vector<double> r =
            laggedCorrelations(echoes, side.without, frameAt(on), frameAt(0.25), frameAt(1.0));
        std::size_t bestLag = 0;
        for (std::size_t lag = 1; lag < r.size(); ++lag)
            if (std::fabs(r[lag]) > std::fabs(r[bestLag])) bestLag = lag;
        const double bestMs = 1000.0 * double(bestLag) / kFactoryRate, best = std::fabs(r[bestLag]);
        EXPECT_NEAR(bestMs, side.delayMs, 0.25);
        EXPECT_GT(best, 0.95);
    }
}

// The sync lead on every key of the keyboard, and the same patch without its sync cable: each
// note's peak and mean on both outputs.
struct NoteLevel {
    double peak = 0.0, mean = 0.0;
    bool finite = true;
};

std::vector<NoteLevel> keyboardLevels(const factory::PresetDesign& design) {
    Instrument synth;
    ProgramRecord record{};
    std::string error;
    EXPECT_TRUE(factory::buildPresetRecord(design, record, error)) << error;
    synth.setState(record);
    synth.render(0.1);
    std::vector<NoteLevel> levels;
    for (int note = 0; note <= 127; ++note) {
        const std::size_t from = synth.left.size();
        synth.noteOn(note);
        synth.render(0.25);
        synth.noteOff(note);
        synth.render(0.1);
        NoteLevel level;
        double sum = 0.0;
        for (const std::vector<float>* side : {&synth.left, &synth.right})
            for (std::size_t i = from; i < side->size(); ++i) {
                const float x = (*side)[i];
                level.finite = level.finite && std::isfinite(x);
                level.peak = std::max(level.peak, double(std::fabs(x)));
                sum += x;
            }
        level.mean = sum / double(2 * (synth.left.size() - from));
        levels.push_back(level);
    }
    return levels;
}

// Hard sync holds over the whole keyboard, up to the top where the master's cycle is shorter
// than the oscillator's lookahead: every note keeps about the level the patch has without its sync
// cable, with no offset.
TEST_F(FactorySounds, SyncLeadKeepsItsLevelAndCentreOverTheWholeKeyboard) {
    const factory::PresetDesign* design = factoryDesign("Sync_Lead");
    ASSERT_NE(design, nullptr);
    std::vector<factory::CableSetting> cables;
    for (const factory::CableSetting& c : design->cables)
        if (c.input != "IN_SYNC_OSC1") cables.push_back(c);
    ASSERT_EQ(cables.size() + 1, design->cables.size());
    const factory::PresetDesign unsynced{design->name, design->envelopes, design->values, cables};
    const std::vector<NoteLevel> synced = keyboardLevels(*design), free = keyboardLevels(unsynced);
    for (int note = 0; note <= 127; ++note) {
        SCOPED_TRACE(testing::Message() << "note " << note);
        const NoteLevel& s = synced[std::size_t(note)];
        ASSERT_TRUE(s.finite);
        // The synced wave keeps partials of the master that the free one, pinned near the top of
        // the oscillator's range on the highest keys, does not have; there it may pass the free
        // one's level, never by much more than twice what the free patch plays at middle C.
        EXPECT_LT(s.peak, 2.5 * std::max(free[std::size_t(note)].peak, free[60].peak));
        EXPECT_LT(std::fabs(s.mean), 0.01);
    }
}

// A held key starts the pattern at its first step; each step plays its
// interval over the key at four steps a beat of the host's tempo, and
// plucks the filter: bright at the step's start, closed by its end.
// Releasing the key stops the pattern, and the next key starts it afresh.
class LadderSeqTempo : public FactorySounds, public ::testing::WithParamInterface<double> {};

TEST_P(LadderSeqTempo, StepsPlayTheirIntervalsAtTheHostTempoAndPluckTheFilter) {
    const double tempo = GetParam();
    Instrument synth(tempo);
    const ProgramRecord record = load(synth, "Ladder_Seq");
    std::vector<int> pattern;
    for (int step = 1; step <= 8; ++step)
        pattern.push_back(static_cast<int>(
            std::lround((record.value(param::SORTIE1_PAS_SEQUENCEUR(step)) * 2.0f - 1.0f) * 12.0f)));
    const double ticksPerBeat = curveTempoRatio(record.value(param::RATE_LFO_SEQUENCEUR));
    ASSERT_GT(ticksPerBeat, 0.0);
    const double stepS = 60.0 / (tempo * ticksPerBeat);

    synth.render(0.1);
    for (int note : {48, 55}) {
        SCOPED_TRACE(note);
        const double on = synth.now();
        synth.noteOn(note);
        synth.render(12.0 * stepS);
        synth.noteOff(note);
        synth.render(0.4);
        for (int k = 0; k < 12; ++k) {
            SCOPED_TRACE(k);
            const double start = on + k * stepS;
            const double expected = noteHz(note) * std::pow(2.0, pattern[k % 8] / 12.0);
            const double measured = pitch(synth.left, frameAt(start + 0.2 * stepS), frameAt(0.6 * stepS),
                                          kFactoryRate, 60.0, 1000.0);
            // A closing filter bends the waveform a little: within a third of a semitone.
            EXPECT_NEAR(measured / expected, 1.0, 0.02);
            EXPECT_GT(centroidAt(synth.left, start + 0.005, 1024),
                      1.5 * centroidAt(synth.left, start + stepS - 0.03, 1024));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(HostTempos, LadderSeqTempo, ::testing::Values(120.0, 90.0));

}  // namespace
}  // namespace ostinar::test
