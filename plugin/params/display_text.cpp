/*
 * Turns stored values into the texts the editor shows. A table built at compile time gives each
 * stored id a reading and, where needed, a link to a second id whose value sets the unit or range.
 * A request looks up that entry: number readings go through a format-and-curve row, other readings
 * pick or build a text, and linked ones also read the link from the record. Composite controls are
 * redirected to the first oscillator of their driver. The tables are constant and the output goes
 * to the caller's buffer, so no mutable state is shared between calls.
 */
#include "plugin/params/display_text.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "plugin/params/bounded_text.h"
#include "plugin/params/curves.h"
#include "plugin/params/float_to_int.h"
#include "plugin/params/long_names.h"
#include "plugin/params/parameter_names.h"
#include "plugin/params/program_record.h"

namespace ostinar {
namespace {

// The caller's buffer; every rule prints into it through boundedPrint.
struct Out {
    // Borrowed from the caller and never freed here; it must outlive the Out.
    char* text;
    size_t capacity;

    template <typename... Args>
    size_t print(const char* format, Args... args) {
        return boundedPrint(text, capacity, format, args...);
    }
    // The text is passed as an argument to "%s" rather than as the format, so a percent sign in it
    // is printed as it stands.
    size_t put(const char* s) { return boundedPrint(text, capacity, "%s", s); }
    // Still goes through boundedPrint, so the buffer ends up holding a terminated empty text
    // instead of its old contents.
    size_t empty() { return put(""); }
};

// Thresholds written as fractions or tenths are compared in double precision.
bool below(float x, double threshold) { return static_cast<double>(x) < threshold; }

// Words a tempo ratio. A negative n divides and a positive n multiplies, and inverted swaps the
// two for values that are times rather than rates: n = -4 reads "Tempo/4" normally and "Tempo*4"
// when inverted. Zero is outside the curve's documented steps and prints the bare word.
size_t tempoText(Out& out, float x, bool inverted) {
    const int n = saturatingToInt(curveTempoRatio(x));
    if (n == 0) return out.put("Tempo");
    const bool divide = (n < 0) != inverted;
    return out.print(divide ? "Tempo/%d" : "Tempo*%d", n < 0 ? -n : n);
}

// Index of a value among ten equal tenths (Stop, Step 1..8, Random).
const char* nextStepText(float x) {
    static const char* const kTexts[] = {"Stop",   "Step 1", "Step 2", "Step 3", "Step 4",
                                         "Step 5", "Step 6", "Step 7", "Step 8", "Random"};
    static const double kTenths[] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
    // Stops at the first upper bound that x lies below: 0.35 fails 0.1, 0.2 and 0.3 but is below
    // 0.4, so i = 3 and the text is "Step 3". The i < 9 test comes first because kTenths has only
    // nine entries; 0.9 and up, and NaN, end at "Random".
    int i = 0;
    while (i < 9 && !(i == 4 ? x < 0.5f : below(x, kTenths[i]))) ++i;
    return kTexts[i];
}

// Six equal parts of 0..1, tested from the bottom up, so each test relies on the earlier ones
// having failed. A value of 0.51 is past the middle but below 2/3 and reads "Tuned".
const char* transposeText(float x) {
    if (below(x, 1.0 / 6.0)) return "Low: 10 octaves below";
    if (below(x, 1.0 / 3.0)) return "2 octaves below";
    if (x < 0.5f) return "1 octave below";
    if (below(x, 2.0 / 3.0)) return "Tuned";
    if (below(x, 5.0 / 6.0)) return "1 octave above";
    return "2 octaves above";
}

const char* filterTypeText(float x, float model) {
    // Written as a negated comparison so that a NaN model also lands here. The type value x is
    // ignored for this model.
    if (!(model < 0.25f)) return "Zorm Vcf";
    static const char* const kTypes[] = {"LowPass 12dB",  "BandPass 12dB",  "Notch",    "HighPass 12dB",
                                         "LowShelf 12dB", "HighShelf 12dB", "Bell 12dB"};
    // Sevenths of the range: 0.5 is not below 3/7 but is below 4/7, so i = 3 and the text is
    // "HighPass 12dB". The last entry takes everything from 6/7 up.
    int i = 0;
    while (i < 6 && !below(x, (i + 1) / 7.0)) ++i;
    return kTypes[i];
}

// In semitone mode the step count is printed directly. Below 0.5 the same steps count alternating
// fifths and octaves, two steps to an octave: +3 gives t = 15, k = 1 and "+1 octaves + fifth".
size_t driverRangeText(Out& out, float x, float mode) {
    if (!(mode < 0.5f)) return out.print("%+d semi-tones", semitoneSteps(x));
    const int t = semitoneSteps(x) + 12;
    // Rounds down, not toward zero, because the fifth is added on top of k. For -3 steps t = 9 and
    // -1.5 becomes -2, giving "-2 octaves + fifth"; plain integer division would give -1 and read
    // an octave too high.
    const int k = static_cast<int>(std::floor((t - 12) / 2.0));
    return out.print(t % 2 == 0 ? "%+d octaves" : "%+d octaves + fifth", k);
}

// Whole octaves get their own wording and 1 is the singular; the remaining counts share the plural
// form.
size_t bendRangeText(Out& out, float x) {
    const int n = pitchBendRangeSemitones(x);
    switch (n) {
        case 1:
            return out.print("%d semi-tone", n);
        case 12:
            return out.put("1 octave");
        case 24:
            return out.put("2 octaves");
        case 36:
            return out.put("3 octaves");
        case 48:
            return out.put("4 octaves");
        default:
            return out.print("%d semi-tones", n);
    }
}

// How a stored value reads. The first group prints a number through a curve;
// the second picks a text; the last also reads the stored value that sets its
// unit or range (its link).
enum class Reading : std::uint8_t {
    // The number readings must start at 0 and stay together before None, because their numeric
    // values index kNumberFormats and valueText tells them apart by comparing with None.
    EnvelopeTime,
    ReleaseTime,
    Plain,
    PlainSpaced,
    Plain4,
    Centred,
    LevelDb,
    GainDb,
    Bipolar,
    Cutoff,
    Resonance,
    PulseWidth,
    FineTune,
    DelayTime,
    // Uses the long-time curve at a quarter, so it spans 0..1,250 ms.
    SequencerSustain,
    ChorusDelay,
    ModRate,
    StereoModRate,
    SampleRate,
    RingModRate,
    KeyFollow,
    // Texts.
    None,
    // A release time whose top value, exactly 1, means hold instead of a duration.
    ReleaseOrHold,
    SignedSemitones,
    StepSemitones,
    Pan,
    BendRange,
    BodeRange,
    ShortLong,
    ChorusType,
    PhaserType,
    NextStep,
    Transpose,
    TriggerDelayMode,
    // Read with their link.
    LfoRate,
    SequencerLfoRate,
    EchoTime,
    FollowerTime,
    BodeShift,
    FilterType,
};

// A number's format and curve, scaled after the curve; one row per number
// reading, in the order of the readings.
struct NumberFormat {
    Reading reading;
    const char* format;
    float (*curve)(float);
    // Applied to the curve's result, not to x. SampleRate's factor of 10 turns 0.00625..20 Hz into
    // 0.0625..200 Hz.
    float scale = 1.0f;
};

constexpr float asStored(float x) { return x; }
// Maps 0..1 to -1..+1, so 0.25 shows as -0.50 and the middle as 0.
constexpr float centred(float x) { return 2.0f * x - 1.0f; }

constexpr NumberFormat kNumberFormats[] = {
    {Reading::EnvelopeTime, "%.2f ms", curveEnvelopeTime},
    {Reading::ReleaseTime, "%.2f ms", curveReleaseTime},
    {Reading::Plain, "%.2f", asStored},
    {Reading::PlainSpaced, "%.2f ", asStored},
    {Reading::Plain4, "%.4f", asStored},
    {Reading::Centred, "%.2f", centred},
    {Reading::LevelDb, "%.2f dB", curveLevelDb},
    {Reading::GainDb, "%.2f dB", curveGainDb},
    {Reading::Bipolar, "%.4f", curveBipolarAmount},
    {Reading::Cutoff, "%.2f Hz", curveCutoff},
    {Reading::Resonance, "%.2f", curveResonance},
    {Reading::PulseWidth, "%.2f", curvePulseWidth},
    {Reading::FineTune, "%.4f", curveFineTune},
    {Reading::DelayTime, "%.2f ms", curveDelayTime},
    {Reading::SequencerSustain, "%.2f ms", curveLongTime, 0.25f},
    {Reading::ChorusDelay, "%.2f ms", curveChorusDelay},
    {Reading::ModRate, "%.2f Hz", curveModRate},
    {Reading::StereoModRate, "%.2f Hz", curveModRate, 0.1f},
    {Reading::SampleRate, "%.2f Hz", curveLfoRate, 10.0f},
    {Reading::RingModRate, "%.2f Hz", curveRingModRate},
    {Reading::KeyFollow, "%.4f", curveKeyFollow},
};

// Evaluated by the compiler. The loop catches rows out of order, and the final comparison catches
// a reading added before None without a row, or a row without a reading.
constexpr bool numberFormatsInOrder() {
    for (std::size_t i = 0; i < std::size(kNumberFormats); ++i)
        if (static_cast<std::size_t>(kNumberFormats[i].reading) != i) return false;
    return static_cast<std::size_t>(Reading::None) == std::size(kNumberFormats);
}
static_assert(numberFormatsInOrder(), "one number format per number reading, in order");

// Table entry for one stored id. The initial values mean no text and no link; a link of
// kNoParameter sends the value to valueText, any other to linkedText.
struct Shown {
    Reading reading = Reading::None;
    ParameterId link = kNoParameter;
};

using ShownTable = std::array<Shown, kStoredParameterCount>;

// Replaces the whole entry, link included, so a later call for the same id wins and drops a link
// set earlier.
constexpr void show(ShownTable& t, Reading reading, std::initializer_list<ParameterId> ids) {
    for (ParameterId id : ids) t[static_cast<std::size_t>(id)] = Shown{reading};
}

// Every member 1..count of a family reads the same way.
template <typename Family>
constexpr void showFamily(ShownTable& t, Reading reading, Family family, int count) {
    for (int n = 1; n <= count; ++n) t[static_cast<std::size_t>(family(n))] = Shown{reading};
}

// Member n of a family reads with member n of its link family.
template <typename Family, typename Link>
constexpr void showLinked(ShownTable& t, Reading reading, Family family, Link link, int first, int last) {
    for (int n = first; n <= last; ++n) t[static_cast<std::size_t>(family(n))] = Shown{reading, link(n)};
}

// Runs at compile time to initialise kShown, so an id outside the array stops the build instead of
// writing past the end. Ids not mentioned here keep the None reading and show an empty text.
constexpr ShownTable buildShownTable() {
    using namespace param;
    using R = Reading;
    ShownTable t{};
    showFamily(t, R::EnvelopeTime, TEMPS_ATTAQUE_VCA, 2);
    showFamily(t, R::EnvelopeTime, TEMPS_SLOP_VCA, 2);
    showFamily(t, R::EnvelopeTime, TEMPS_DECAY_VCA, 2);
    showFamily(t, R::EnvelopeTime, TEMPS_ATTAQUE_AUX, 6);
    showFamily(t, R::EnvelopeTime, TEMPS_DECAY_AUX, 6);
    showFamily(t, R::EnvelopeTime, FADE_LFO, 2);
    showFamily(t, R::EnvelopeTime, LISSAGE_SEQUENCEUR, 4);
    showFamily(t, R::EnvelopeTime, SAMPLE_GLIDE, 2);
    show(t, R::EnvelopeTime, {PORTAMENTO});
    showFamily(t, R::ReleaseOrHold, TEMPS_RELEASE_VCA, 2);
    showFamily(t, R::ReleaseTime, TEMPS_RELEASE_AUX, 6);

    showFamily(t, R::Plain, NIVEAU_SLOP_VCA, 2);
    showFamily(t, R::Plain, NIVEAU_SUSTAIN_VCA, 2);
    showFamily(t, R::Plain, NIVEAU_SUSTAIN_AUX, 6);
    // Only bands 2..13 get a quality reading, whereas the band gains further down cover all 14.
    for (int band = 2; band <= 13; ++band) show(t, R::Plain, {RES_QUAL_BANDE(band)});
    show(t, R::Plain,
         {kModulationWheel, CHORUS_PROF, CHORUS_STEREO_PROF, PHASER_RES, PHASER_STEREO_PROF, RINGMOD_DEPTH,
          BODSHIFT_DEPTH, DETUNE_VOIES, FORMANT_VOYELLE});
    show(t, R::PlainSpaced, {PHASER_AMOUNT});
    show(t, R::Plain4, {COARSE_BENDER_FILTRE});
    show(t, R::Centred, {kPitchBendWheel});

    showFamily(t, R::LevelDb, VOLUME_VCA, 2);
    showFamily(t, R::LevelDb, GAIN_SUPERMIXE, 16);
    show(t, R::LevelDb,
         {RES_VOLUME, DELAI_LEVEL0, DELAI_LEVEL1, DELAI_CROSS0, DELAI_CROSS1, DELAI_DRY, DELAI_WET,
          CHORUS_DRY, CHORUS_WET, PHASER_WET});
    showFamily(t, R::LevelDb, SUIVEUR_SEUIL, 4);
    showFamily(t, R::GainDb, GAIN_FILTRE, 3);
    showFamily(t, R::GainDb, RES_GAIN_BANDE, 14);
    showFamily(t, R::GainDb, FORMANT_GAIN, 4);
    show(t, R::GainDb, {VOLUME_GENERAL});

    showFamily(t, R::Bipolar, AMOUNT_AM_VCA, 2);
    showFamily(t, R::Bipolar, AMOUNT_FM1_FILTRE, 3);
    showFamily(t, R::Bipolar, AMOUNT_FM2_FILTRE, 3);
    showFamily(t, R::Bipolar, AMOUNT_FM3_FILTRE, 3);
    showFamily(t, R::Bipolar, AMOUNT_RES_FILTRE, 3);
    showFamily(t, R::Bipolar, GAIN_AM_SUPERMIXE, 16);
    showFamily(t, R::Bipolar, AMOUNT_FM_LFO, 2);
    showFamily(t, R::Bipolar, AMOUNT_PWM_LFO, 2);
    showFamily(t, R::Bipolar, BODSHIFT_FM_AMOUNT, 3);
    showFamily(t, R::Bipolar, FORMANT_FM_AMOUNT, 4);
    showFamily(t, R::Bipolar, FORMANT_GM_AMOUNT, 4);
    showFamily(t, R::Bipolar, FORMANT_RM_AMOUNT, 4);
    show(t, R::Bipolar,
         {AMOUNT_FM_LFO_SEQUENCEUR, RINGMOD_FM_AMOUNT, RINGMOD_DEPTH_AMOUNT, FORMANT_VM_AMOUNT});

    // Seven families times nine oscillators, 63 entries. The braced list deduces a single element
    // type, so a family of another type cannot simply be added to it.
    for (const auto amount : {AMOUNT_FM1_OSC, AMOUNT_FM2_OSC, AMOUNT_FM3_OSC, AMOUNT_FM4_OSC, AMOUNT_FM5_OSC,
                              AMOUNT_PWM1_OSC, AMOUNT_PWM2_OSC})
        showFamily(t, R::Bipolar, amount, 9);
    showFamily(t, R::PulseWidth, WIDTH_OSC, 9);
    showFamily(t, R::FineTune, TUNE_OSC, 9);
    showFamily(t, R::SignedSemitones, ACCORD_OSC, 9);  // the frequency itself reads through its driver
    showFamily(t, R::PulseWidth, WIDTH_LFO, 2);
    show(t, R::FineTune, {TUNE_GENERAL});
    showFamily(t, R::StepSemitones, SORTIE1_PAS_SEQUENCEUR, 8);
    showFamily(t, R::StepSemitones, SORTIE2_PAS_SEQUENCEUR, 8);
    showFamily(t, R::StepSemitones, SORTIE3_PAS_SEQUENCEUR, 8);

    showFamily(t, R::Cutoff, FREQ_FILTRE, 3);
    showFamily(t, R::Cutoff, FORMANT_FREQ, 4);
    show(t, R::Cutoff, {FREQ_NOISE_PASSE_HAUT, FREQ_NOISE_PASSE_BAS, PHASER_SWEEP});
    showFamily(t, R::Resonance, RES_FILTRE, 3);
    showFamily(t, R::Resonance, FORMANT_RES, 4);
    showFamily(t, R::DelayTime, DELAI_LFO, 2);
    show(t, R::DelayTime, {TEMPS1_TRIGG_DELAI1, TEMPS2_TRIGG_DELAI1});
    show(t, R::SequencerSustain, {TEMPS_SUSTAIN_SEQUENCEUR});
    show(t, R::ChorusDelay, {CHORUS_DELAI});
    show(t, R::ModRate, {CHORUS_RATE, PHASER_RATE});
    show(t, R::StereoModRate, {CHORUS_STEREO_RATE});
    showFamily(t, R::SampleRate, SAMPLE_RATE, 2);
    show(t, R::RingModRate, {RINGMOD_FREQ});
    showFamily(t, R::KeyFollow, PENTE_SUIVIT, 4);
    showFamily(t, R::Pan, ROUTAGE_PAN_VCA, 2);
    show(t, R::BendRange, {COARSE_BENDER_OSC});
    show(t, R::BodeRange, {BODSHIFT_RANGE});
    showFamily(t, R::ShortLong, SUIVEUR_MODE, 4);
    show(t, R::ChorusType, {CHORUS_TYPE});
    show(t, R::PhaserType, {PHASER_TYPE});
    showFamily(t, R::NextStep, SUIVANT_PAS_SEQUENCEUR, 8);
    showFamily(t, R::Transpose, RANGE_OSC, 9);
    show(t, R::TriggerDelayMode, {MODE_TRIGG_DELAI1});

    showLinked(t, R::LfoRate, RATE_LFO, SYNC_TEMPO_LFO, 1, 2);
    t[RATE_LFO_SEQUENCEUR] = Shown{R::SequencerLfoRate, SYNC_TEMPO_SEQUENCEUR};
    // Both echo lines, numbered from 0, follow one shared tempo switch, so the link function
    // ignores its argument.
    showLinked(
        t, R::EchoTime, DELAI_FREQ, [](int) { return DELAI_SYNC_TEMPO; }, 0, 1);
    showLinked(t, R::FollowerTime, SUIVEUR_TEMPS, SUIVEUR_MODE, 1, 4);
    t[BODSHIFT_FREQ] = Shown{R::BodeShift, BODSHIFT_RANGE};
    showLinked(t, R::FilterType, TYPE_FILTRE, SELECT_FILTRE, 1, 3);
    return t;
}

constexpr ShownTable kShown = buildShownTable();

// Curve and scale are computed in single precision; only the result is widened for printing.
size_t numberText(Out& out, const NumberFormat& f, float x) {
    return out.print(f.format, static_cast<double>(f.curve(x) * f.scale));
}

// The text of a value whose reading needs nothing else.
size_t valueText(Out& out, Reading reading, float x) {
    using R = Reading;
    // Must come before the switch, which has no cases for the number readings and would return an
    // empty text for them.
    if (reading < R::None) return numberText(out, kNumberFormats[static_cast<std::size_t>(reading)], x);
    switch (reading) {
        case R::ReleaseOrHold:
            // Only exactly 1 counts as hold. Anything else, however close, is printed as a time
            // through the ReleaseTime row, a recursion one level deep.
            return x == 1.0f ? out.put("Note Hold") : valueText(out, R::ReleaseTime, x);
        case R::SignedSemitones:
            return out.print("%+d semi-tones", semitoneSteps(x));
        case R::StepSemitones:
            return out.print("%d semi-tones", roundedSemitoneSteps(x));
        case R::Pan:
            // The stored value is the right share and the left one is its complement: 0.25 prints
            // R:0.25 and L:0.75.
            return out.print("R:%.2f  L:%.2f", static_cast<double>(x), static_cast<double>(1.0f - x));
        case R::BendRange:
            return bendRangeText(out, x);
        case R::BodeRange:
            return out.print("%d", bodeShiftRange(x));
        case R::ShortLong:
            return out.put(x < 0.5f ? "short" : "long");
        case R::ChorusType:
            return out.put(below(x, 1.0 / 3.0) ? "Simple" : below(x, 2.0 / 3.0) ? "Middle" : "Complex");
        case R::PhaserType:
            return out.put(x < 0.5f ? "6-stages" : "12-stages");
        case R::NextStep:
            return out.put(nextStepText(x));
        case R::Transpose:
            return out.put(transposeText(x));
        case R::TriggerDelayMode:
            return out.put(below(x, 1.0 / 3.0) ? "separate" : below(x, 2.0 / 3.0) ? "parallel" : "series");
        default:
            return out.empty();
    }
}

// The text of a value whose unit or range is set by the stored value `link`.
size_t linkedText(Out& out, Reading reading, float x, float link) {
    const auto hz = [&](float v) { return out.print("%.2f Hz", static_cast<double>(v)); };
    const auto ms = [&](float v) { return out.print("%.2f ms", static_cast<double>(v)); };
    using R = Reading;
    switch (reading) {
        case R::LfoRate:  // slow, normal or tempo by the sync switch
            // The slow range is a twentieth of the normal rate, 0.0003125..1 Hz. It prints four
            // decimals because two would show its low end as 0.00.
            if (below(link, 1.0 / 3.0))
                return out.print("%.4f Hz", static_cast<double>(curveLfoRate(x) * 0.05f));
            if (below(link, 2.0 / 3.0)) return hz(curveLfoRate(x));
            return tempoText(out, x, false);
        case R::SequencerLfoRate:
            // The switch runs the other way from the LFO case above: here the lower half means
            // tempo and the upper half a free rate.
            return link < 0.5f ? tempoText(out, x, false) : hz(curveLfoRate(x));
        // Tempo text is inverted because this is a time, not a rate: a ratio of 4 reads "Tempo/4".
        case R::EchoTime:
            // The stereo delay runs on the long-time curve (0..5,000 ms); show what it gets.
            return link < 0.5f ? tempoText(out, x, true) : ms(curveLongTime(x));
        case R::FollowerTime:
            // The short mode divides the curve by ten, giving 0.2..30 ms instead of 2..300 ms.
            return ms(link < 0.5f ? curveFollowerTime(x) * 0.1f : curveFollowerTime(x));
        case R::BodeShift:
            // Decodes the switch with the same function as the BodeRange text, so the frequency
            // and the displayed range number agree.
            return hz(curveBodeShift(x, bodeShiftRange(link)));
        case R::FilterType:
            return out.put(filterTypeText(x, link));
        default:
            return out.empty();
    }
}

// The text of a stored id whose value is x.
size_t storedText(Out& out, ParameterId id, float x, const ProgramRecord& record) {
    // The index is not checked, so callers must pass a stored id.
    const Shown& shown = kShown[static_cast<std::size_t>(id)];
    if (shown.link == kNoParameter) return valueText(out, shown.reading, x);
    // The link is read afresh on each call, so this text can change when only the linked control
    // was moved.
    return linkedText(out, shown.reading, x, record.value(shown.link));
}

// A composite control of driver d at offset k (0..14) shows what its driver's
// first oscillator shows.
size_t compositeText(Out& out, int driver, int offset, const ProgramRecord& record) {
    using namespace param;
    // Drivers count from 0 and oscillators from 1, three to a driver: drivers 0, 1 and 2 give
    // oscillators 1, 4 and 7.
    const int osc = 3 * driver + 1;
    const float mode = record.value(RANGE_ACCORD_OSC(osc));
    // Goes through the same table as the oscillator's own id, so both controls show identical
    // text.
    const auto stored = [&](ParameterId id) { return storedText(out, id, record.value(id), record); };
    switch (offset) {
        case 2:
            // The frequency has no entry in kShown because its wording depends on the driver's
            // mode, so it is formatted here directly.
            return driverRangeText(out, record.value(FREQ_OSC(osc)), mode);
        case 3:
            return out.put(mode < 0.5f ? "octave-fifth" : "semi-tones");
        case 4:
            return stored(WIDTH_OSC(osc));
        case 10:
            return stored(AMOUNT_FM1_OSC(osc));
        case 11:
            return stored(AMOUNT_FM2_OSC(osc));
        case 12:
            return stored(AMOUNT_FM3_OSC(osc));
        case 13:
            return stored(AMOUNT_PWM1_OSC(osc));
        case 14:
            return stored(AMOUNT_PWM2_OSC(osc));
        // Offsets 0, 1 and 5..9 have no text.
        default:
            return out.empty();
    }
}

}  // namespace

size_t formatParameterDisplayText(ParameterId id, const ProgramRecord& record, char* text,
                                  size_t capacity) noexcept {
    Out out{text, capacity};
    // Stored ids are settled first; what remains is either a composite control or has no text. A
    // negative driver means the id belongs to none, and must be ruled out before it indexes
    // kDriverControlBase.
    if (isStoredParameter(id)) return storedText(out, id, record.value(id), record);
    const int driver = compositeDriver(id);
    if (driver >= 0) return compositeText(out, driver, id - kDriverControlBase[driver], record);
    return out.empty();
}

std::string parameterDisplayText(ParameterId id, const ProgramRecord& record) {
    char text[kDisplayTextCapacity];
    const size_t n = formatParameterDisplayText(id, record, text, sizeof(text));
    // Builds the string from the returned length, so the text is not scanned again for its end.
    return std::string(text, n);
}

size_t formatParameterLongName(ParameterId id, char* text, size_t capacity) noexcept {
    Out out{text, capacity};
    return out.put(parameterLongName(id));
}

}  // namespace ostinar
