#include "plugin/params/display_text.h"

#include <cmath>

#include "plugin/params/bounded_text.h"
#include "plugin/params/curves.h"
#include "plugin/params/float_to_int.h"
#include "plugin/params/long_names.h"
#include "plugin/params/program_record.h"

namespace ostinar {
namespace {

// The caller's buffer; every rule prints into it through boundedPrint.
struct Out {
    char* text;
    size_t capacity;

    template <typename... Args>
    size_t print(const char* format, Args... args) {
        return boundedPrint(text, capacity, format, args...);
    }
    size_t put(const char* s) { return boundedPrint(text, capacity, "%s", s); }
    size_t empty() { return put(""); }
};

// Thresholds written as fractions or tenths are compared in double precision.
bool below(float x, double threshold) { return static_cast<double>(x) < threshold; }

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
    int i = 0;
    while (i < 9 && !(i == 4 ? x < 0.5f : below(x, kTenths[i]))) ++i;
    return kTexts[i];
}

const char* transposeText(float x) {
    if (below(x, 1.0 / 6.0)) return "Low: 10 octaves below";
    if (below(x, 1.0 / 3.0)) return "2 octaves below";
    if (x < 0.5f) return "1 octave below";
    if (below(x, 2.0 / 3.0)) return "Tuned";
    if (below(x, 5.0 / 6.0)) return "1 octave above";
    return "2 octaves above";
}

const char* filterTypeText(float x, float model) {
    if (!(model < 0.25f)) return "Zorm Vcf";
    static const char* const kTypes[] = {"LowPass 12dB",  "BandPass 12dB",  "Notch",    "HighPass 12dB",
                                         "LowShelf 12dB", "HighShelf 12dB", "Bell 12dB"};
    int i = 0;
    while (i < 6 && !below(x, (i + 1) / 7.0)) ++i;
    return kTypes[i];
}

size_t driverRangeText(Out& out, float x, float mode) {
    if (!(mode < 0.5f)) return out.print("%+d semi-tones", semitoneSteps(x));
    const int t = semitoneSteps(x) + 12;
    const int k = static_cast<int>(std::floor((t - 12) / 2.0));
    return out.print(t % 2 == 0 ? "%+d octaves" : "%+d octaves + fifth", k);
}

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

// The text of a stored id whose value is x.
size_t storedText(Out& out, ParameterId id, float x, const ProgramRecord& record) {
    const auto ms = [&](float v) { return out.print("%.2f ms", static_cast<double>(v)); };
    const auto hz = [&](float v) { return out.print("%.2f Hz", static_cast<double>(v)); };
    const auto db = [&](float v) { return out.print("%.2f dB", static_cast<double>(v)); };
    const auto plain = [&](const char* format, float v) { return out.print(format, static_cast<double>(v)); };

    if (id >= 61 && id <= 159) {
        switch ((id - 61) % 11) {
            case 0:
                return plain("%.2f", curvePulseWidth(x));
            case 1:
                return plain("%.4f", curveFineTune(x));
            case 2:
                return out.empty();  // oscillator frequency
            case 3:
                return out.print("%+d semi-tones", semitoneSteps(x));
            default:
                return plain("%.4f", curveBipolarAmount(x));
        }
    }
    if (id >= 249 && id <= 272) return out.print("%d semi-tones", roundedSemitoneSteps(x));

    switch (id) {
        case 0:
        case 1:
        case 2:
        case 8:
        case 9:
        case 10:
        case 16:
        case 17:
        case 20:
        case 21:
        case 24:
        case 25:
        case 28:
        case 29:
        case 32:
        case 33:
        case 36:
        case 37:
        case 160:
        case 227:
        case 233:
        case 237:
        case 238:
        case 239:
        case 240:
        case 303:
        case 305:
            return ms(curveEnvelopeTime(x));
        case 3:
        case 11:
            return x == 1.0f ? out.put("Note Hold") : ms(curveReleaseTime(x));
        case 18:
        case 22:
        case 26:
        case 30:
        case 34:
        case 38:
            return ms(curveReleaseTime(x));
        case 4:
        case 5:
        case 12:
        case 13:
        case 19:
        case 23:
        case 27:
        case 31:
        case 35:
        case 39:
        case 177:
        case 178:
        case 179:
        case 180:
        case 181:
        case 182:
        case 183:
        case 184:
        case 185:
        case 186:
        case 187:
        case 188:
        case 244:
        case 281:
        case 285:
        case 289:
        case 293:
        case 307:
        case 311:
        case 315:
        case 316:
            return plain("%.2f", x);
        case 292:
            return plain("%.2f ", x);
        case 345:
            return plain("%.4f", x);
        case 243:
            return plain("%.2f", 2.0f * x - 1.0f);
        case 6:
        case 14:
        case 189:
        case 190:
        case 191:
        case 192:
        case 193:
        case 194:
        case 195:
        case 196:
        case 197:
        case 198:
        case 199:
        case 200:
        case 201:
        case 202:
        case 203:
        case 204:
        case 205:
        case 275:
        case 276:
        case 277:
        case 278:
        case 279:
        case 280:
        case 286:
        case 287:
        case 291:
        case 295:
        case 297:
        case 299:
        case 301:
            return db(curveLevelDb(x));
        case 42:
        case 49:
        case 56:
        case 163:
        case 164:
        case 165:
        case 166:
        case 167:
        case 168:
        case 169:
        case 170:
        case 171:
        case 172:
        case 173:
        case 174:
        case 175:
        case 176:
        case 319:
        case 322:
        case 325:
        case 328:
        case 342:
            return db(curveGainDb(x));
        case 7:
        case 15:
        case 43:
        case 44:
        case 45:
        case 46:
        case 50:
        case 51:
        case 52:
        case 53:
        case 57:
        case 58:
        case 59:
        case 60:
        case 206:
        case 207:
        case 208:
        case 209:
        case 210:
        case 211:
        case 212:
        case 213:
        case 214:
        case 215:
        case 216:
        case 217:
        case 218:
        case 219:
        case 220:
        case 221:
        case 228:
        case 229:
        case 234:
        case 235:
        case 242:
        case 308:
        case 309:
        case 312:
        case 313:
        case 314:
        case 317:
        case 330:
        case 331:
        case 332:
        case 333:
        case 334:
        case 335:
        case 336:
        case 337:
        case 338:
        case 339:
        case 340:
        case 341:
            return plain("%.4f", curveBipolarAmount(x));
        case 40:
        case 47:
        case 54:
        case 222:
        case 223:
        case 288:
        case 318:
        case 321:
        case 324:
        case 327:
            return hz(curveCutoff(x));
        case 41:
        case 48:
        case 55:
        case 320:
        case 323:
        case 326:
        case 329:
            return plain("%.2f", curveResonance(x));
        case 225:
        case 231:
            return plain("%.2f", curvePulseWidth(x));
        case 343:
            return plain("%.4f", curveFineTune(x));
        case 226:
        case 232:
        case 707:
        case 708:
            return ms(curveDelayTime(x));
        case 241:
            return ms(curveLongTime(x) * 0.25f);
        case 282:
            return ms(curveChorusDelay(x));
        case 283:
        case 290:
            return hz(curveModRate(x));
        case 284:
            return hz(curveModRate(x) * 0.1f);
        case 302:
        case 304:
            return hz(curveLfoRate(x) * 10.0f);
        case 306:
            return hz(curveRingModRate(x));
        case 469:
        case 476:
        case 483:
        case 490:
            return plain("%.4f", curveKeyFollow(x));
        case 161:
        case 162:
            return out.print("R:%.2f  L:%.2f", static_cast<double>(x), static_cast<double>(1.0f - x));
        case 224:
        case 230: {
            const float sync = record.value(id == 224 ? 385 : 386);
            if (below(sync, 1.0 / 3.0))
                return out.print("%.4f Hz", static_cast<double>(curveLfoRate(x) * 0.05f));
            if (below(sync, 2.0 / 3.0)) return hz(curveLfoRate(x));
            return tempoText(out, x, false);
        }
        case 236:
            return record.value(388) < 0.5f ? tempoText(out, x, false) : hz(curveLfoRate(x));
        case 273:
        case 274:
            // The stereo delay runs on the long-time curve (0..5,000 ms); show what it gets.
            return record.value(384) < 0.5f ? tempoText(out, x, true) : ms(curveLongTime(x));
        case 294:
        case 296:
        case 298:
        case 300: {
            const float range = record.value(758 + (id - 294) / 2);
            return ms(range < 0.5f ? curveFollowerTime(x) * 0.1f : curveFollowerTime(x));
        }
        case 758:
        case 759:
        case 760:
        case 761:
            return out.put(x < 0.5f ? "short" : "long");
        case 310:
            return hz(curveBodeShift(x, bodeShiftRange(record.value(389))));
        case 389:
            return out.print("%d", bodeShiftRange(x));
        case 344:
            return bendRangeText(out, x);
        case 348:
            return out.put(below(x, 1.0 / 3.0) ? "Simple" : below(x, 2.0 / 3.0) ? "Middle" : "Complex");
        case 349:
            return out.put(x < 0.5f ? "6-stages" : "12-stages");
        case 360:
        case 361:
        case 362:
        case 363:
        case 364:
        case 365:
        case 366:
        case 367:
            return out.put(nextStepText(x));
        case 391:
        case 392:
        case 393:
        case 394:
        case 395:
        case 396:
        case 397:
        case 398:
        case 399:
            return out.put(transposeText(x));
        case 409:
        case 410:
        case 411:
            return out.put(filterTypeText(x, record.value(453 + 4 * (id - 409))));
        case 709:
            return out.put(below(x, 1.0 / 3.0) ? "separate" : below(x, 2.0 / 3.0) ? "parallel" : "series");
        default:
            return out.empty();
    }
}

// A composite control of driver d at offset k (0..14) shows what its driver's
// first oscillator shows.
size_t compositeText(Out& out, int driver, int offset, const ProgramRecord& record) {
    const ParameterId firstOsc = 61 + 33 * driver;
    const float mode = record.value(498 + 9 * driver);
    switch (offset) {
        case 2:
            return driverRangeText(out, record.value(firstOsc + 2), mode);
        case 3:
            return out.put(mode < 0.5f ? "octave-fifth" : "semi-tones");
        case 4:
            return storedText(out, firstOsc, record.value(firstOsc), record);
        case 10:
        case 11:
        case 12: {
            const ParameterId id = firstOsc + 4 + (offset - 10);
            return storedText(out, id, record.value(id), record);
        }
        case 13:
        case 14: {
            const ParameterId id = firstOsc + 9 + (offset - 13);
            return storedText(out, id, record.value(id), record);
        }
        default:
            return out.empty();
    }
}

}  // namespace

size_t formatParameterDisplayText(ParameterId id, const ProgramRecord& record, char* text,
                                  size_t capacity) noexcept {
    Out out{text, capacity};
    if (isStoredParameter(id)) return storedText(out, id, record.value(id), record);
    const int driver = compositeDriver(id);
    if (driver >= 0) return compositeText(out, driver, id - kDriverControlBase[driver], record);
    return out.empty();
}

std::string parameterDisplayText(ParameterId id, const ProgramRecord& record) {
    char text[kDisplayTextCapacity];
    const size_t n = formatParameterDisplayText(id, record, text, sizeof(text));
    return std::string(text, n);
}

size_t formatParameterLongName(ParameterId id, char* text, size_t capacity) noexcept {
    Out out{text, capacity};
    return out.put(parameterLongName(id));
}

}  // namespace ostinar
