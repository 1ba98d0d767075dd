#!/usr/bin/env python3
"""Plays random MIDI through the real plug-in on every factory preset and checks what comes out.

  python3 tools/soak.py [--build DIR] [--seconds S] [--seed N] [--jobs J] [--peak P]

Writes the factory library into a data folder of its own (a temporary folder, never the user's),
writes one standard MIDI file from the seed (notes over the whole keyboard at any velocity,
overlapping, with controllers, pitch bend and channel pressure between them) and plays it with
ostinar-host on each preset of the library, several presets at once. A preset fails when the host
does not exit cleanly (a sanitizer build stops at its first finding), when its output holds a value
that is not finite, or when its peak passes the limit. Meant for the sanitizer build:
  OSTINAR_BUILD_DIR=build-asan bash tools/build.sh -DOSTINAR_SANITIZE=ON \\
      ostinar_instrument ostinar-host factory-presets
  python3 tools/soak.py --build build-asan
"""
import argparse
import array
import concurrent.futures
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

TICKS_PER_BEAT = 480
SECONDS_PER_BEAT = 0.5  # the file's tempo: 120 beats a minute


def variable_length(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def random_events(rng, seconds):
    """(time in seconds, MIDI bytes) events, every note ended before the end."""
    events = []
    t = 0.0
    while t < seconds - 0.5:
        t += rng.expovariate(12.0)
        kind = rng.random()
        if kind < 0.6:
            note = rng.randrange(128)
            length = min(rng.choice([0.01, 0.05, 0.2, 0.6, 2.0]) * rng.random() + 0.005, seconds - t)
            events.append((t, bytes([0x90, note, rng.randrange(1, 128)])))
            events.append((t + length, bytes([0x80, note, rng.randrange(128)])))
        elif kind < 0.8:
            # Any controller but the channel-mode ones, which reset the instrument rather than play it.
            events.append((t, bytes([0xB0, rng.randrange(120), rng.randrange(128)])))
        elif kind < 0.93:
            bend = rng.randrange(16384)
            events.append((t, bytes([0xE0, bend & 0x7F, bend >> 7])))
        else:
            events.append((t, bytes([0xD0, rng.randrange(128)])))
    events.sort(key=lambda e: e[0])
    return events


def midi_file(events):
    track = bytearray()
    track += b"\x00\xff\x51\x03" + (int(SECONDS_PER_BEAT * 1e6)).to_bytes(3, "big")
    last = 0
    for t, data in events:
        tick = int(round(t / SECONDS_PER_BEAT * TICKS_PER_BEAT))
        track += variable_length(tick - last) + data
        last = tick
    track += b"\x00\xff\x2f\x00"
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS_PER_BEAT)
    return header + b"MTrk" + struct.pack(">I", len(track)) + bytes(track)


def wav_samples(path):
    with open(path, "rb") as f:
        data = f.read()
    at = 12
    while at + 8 <= len(data):
        chunk, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        if chunk == b"data":
            samples = array.array("f")
            samples.frombytes(data[at + 8:at + 8 + size - size % 4])
            return samples
        at += 8 + size + (size & 1)
    return array.array("f")


def presets(data_folder):
    """(program number, name) of the first sub-bank's presets, where a new instance starts."""
    bank = os.path.join(data_folder, "Corvane", "Ostinar", "save", "P0", "B0")
    found = []
    for entry in os.listdir(bank):
        name_file = os.path.join(bank, entry, "NomInstrument")
        if entry.startswith("I") and entry[1:].isdigit() and os.path.isfile(name_file):
            with open(name_file) as f:
                found.append((int(entry[1:]), f.read().strip()))
    return sorted(found)


def play(host, plugin, data_folder, work, midi, seconds, program, name):
    out = os.path.join(work, "program%d.wav" % program)
    env = dict(os.environ, XDG_DATA_HOME=data_folder, HOME=os.path.join(work, "home"))
    # For a sanitizer build, as tools/test.sh --asan runs it: the leak checker
    # stays on and its tracer does not fault at the host's exit.
    env["ASAN_OPTIONS"] = ":".join(filter(None, ["intercept_tls_get_addr=0", os.environ.get("ASAN_OPTIONS")]))
    run = subprocess.run([host, plugin, "--program", str(program), "--midi", midi, "--seconds", str(seconds),
                          "-o", out], env=env, capture_output=True, text=True)
    result = {"program": program, "name": name, "status": run.returncode, "log": run.stderr[-4000:]}
    if run.returncode == 0:
        samples = wav_samples(out)
        result["frames"] = len(samples) // 2
        result["finite"] = all(math.isfinite(x) for x in samples)
        result["peak"] = max((abs(x) for x in samples if math.isfinite(x)), default=0.0)
        result["mean"] = sum(x for x in samples if math.isfinite(x)) / max(len(samples), 1)
        os.remove(out)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="build folder holding the plug-in and the tools")
    parser.add_argument("--seconds", type=float, default=60.0, help="seconds played on each preset")
    parser.add_argument("--seed", type=int, default=1, help="seed of the random MIDI")
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    parser.add_argument("--peak", type=float, default=4.0, help="the largest peak a preset may reach")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    host = os.path.join(build, "tools", "ostinar-host")
    plugin = os.path.join(build, "plugin", "Ostinar.so")
    writer = os.path.join(build, "tools", "factory-presets", "factory-presets")
    with tempfile.TemporaryDirectory(prefix="ostinar-soak-") as work:
        library = os.path.join(work, "library")
        data_folder = os.path.join(work, "data")
        subprocess.run([writer, library], check=True, capture_output=True)
        target = os.path.join(data_folder, "Corvane", "Ostinar")
        os.makedirs(target)
        os.rename(os.path.join(library, "save"), os.path.join(target, "save"))
        midi = os.path.join(work, "soak.mid")
        with open(midi, "wb") as f:
            f.write(midi_file(random_events(random.Random(args.seed), args.seconds)))

        failed = 0
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            runs = [pool.submit(play, host, plugin, data_folder, work, midi, args.seconds, program, name)
                    for program, name in presets(data_folder)]
            for run in runs:
                r = run.result()
                if r["status"] != 0:
                    failed += 1
                    print("%2d %-12s FAILED: the host exited with %d\n%s" % (r["program"], r["name"], r["status"],
                                                                           r["log"]))
                    continue
                bad = not r["finite"] or r["peak"] > args.peak
                failed += bad
                print("%2d %-12s %s %.1f s, peak %.4f, mean %+.5f%s" % (
                    r["program"], r["name"], "FAILED" if bad else "ok", r["frames"] / 44100.0, r["peak"], r["mean"],
                    "" if r["finite"] else ", values not finite"))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
