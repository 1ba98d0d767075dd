#!/usr/bin/env python3
"""Generates the parameter registry tables of the plug-in from the design notes.

Reads the parameter table (id, slot, internal name, host short name), the
internal-name list (used here only as a cross-check of the table) and the
long-name list, and writes:

  plugin/params/parameter_table_data.cpp   one row per stored id 0..798 and
                                           the name index sorted for lookup
  plugin/params/long_names_data.cpp        long names of ids 0..1028
  plugin/params/parameter_names.h          a constant per internal name, and
                                           for every family of names that
                                           differ only in their last number a
                                           function of that number

Usage: tools/gen/params.py [DOCS_DIR]
DOCS_DIR defaults to ../shared/spec next to the repository.
"""

import re
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
DEFAULT_DOCS = REPO.parent / "shared" / "spec"
OUT_DIR = REPO / "plugin" / "params"

STORED_COUNT = 799
HOST_COUNT = 344
SLOT_COUNT = 818
MAX_CONTROL_ID = 1028

UNNAMED_IDS = {243, 244, 356, 456, 460, 464}
SELECTOR_IDS = {696, 697, 698}
COMMAND_IDS = {358, 359} | set(range(368, 379))
MIXER_SWITCH_IDS = set(range(526, 573))  # link, clip and invert rows
CABLE_IDS = (set(range(573, 696)) | set(range(699, 707)) | set(range(710, 718))
             | set(range(719, 722)) | set(range(725, 750, 4)) | set(range(753, 758))
             | set(range(762, 798)))

# Filter 1's second and third FM amounts have no long name of their own in the
# notes; they follow the other filters' pattern.
EXTRA_LONG_NAMES = {44: "Amount FM2 Filter1", 45: "Amount FM3 Filter1"}


def fail(message):
    sys.exit(f"params.py: {message}")


def section(docs, file_name, title):
    """Text of the chapter whose heading ends with ': <title>'."""
    text = (docs / file_name).read_text(encoding="utf-8")
    lines = text.splitlines()
    start = None
    for i, line in enumerate(lines):
        if line.startswith("# ") and line.rstrip().endswith(": " + title):
            start = i
            break
    if start is None:
        fail(f"no chapter '{title}' in {file_name}")
    end = len(lines)
    for j in range(start + 1, len(lines)):
        if lines[j].startswith("# "):
            end = j
            break
    return lines[start:end]


ROW = re.compile(r'^\| (\d+) \| (\d+) \| (none|"([A-Z0-9_]+)") \|(?: "([^"]*)" \|)?\s*$')


def parse_table(lines):
    rows = {}
    for line in lines:
        if not line.startswith("| ") or not line[2].isdigit():
            continue
        m = ROW.match(line)
        if not m:
            fail(f"unreadable table row: {line}")
        pid, slot = int(m.group(1)), int(m.group(2))
        if pid in rows:
            fail(f"id {pid} listed twice")
        rows[pid] = {"slot": slot, "key": m.group(4), "short": m.group(5)}
    return rows


def expand_run(first, last):
    """'A1_X … A5_X' -> A1_X, A2_X, ..., A5_X (exactly one number differs)."""
    split_a = re.split(r"(\d+)", first)
    split_b = re.split(r"(\d+)", last)
    if len(split_a) != len(split_b):
        fail(f"cannot expand {first} … {last}")
    diff = [i for i, (a, b) in enumerate(zip(split_a, split_b)) if a != b]
    if len(diff) != 1 or diff[0] % 2 == 0:
        fail(f"cannot expand {first} … {last}")
    i = diff[0]
    out = []
    for n in range(int(split_a[i]), int(split_b[i]) + 1):
        parts = list(split_a)
        parts[i] = str(n)
        out.append("".join(parts))
    return out


def expand_names(items):
    out = []
    for item in items:
        item = item.strip()
        if "…" in item:
            first, last = [s.strip() for s in item.split("…")]
            out.extend(expand_run(first, last))
        elif item in ("(none)", "(empty)"):
            out.append(None)
        else:
            out.append(item)
    return out


NAME_LINE = re.compile(r"^- (\d+)[–-](\d+)(?:, for ([a-z]) = (\d+) to (\d+))?: (.*)$")


def parse_name_list(lines):
    names = {}
    for line in lines:
        m = NAME_LINE.match(line)
        if not m:
            continue
        lo, hi = int(m.group(1)), int(m.group(2))
        items = m.group(6).split(", ")
        seq = []
        if m.group(3):
            letter = m.group(3)
            for n in range(int(m.group(4)), int(m.group(5)) + 1):
                seq.extend(expand_names([re.sub(rf"(?<=[A-Z0-9_]){letter}(?![a-z])", str(n), it)
                                         for it in items]))
        else:
            seq = expand_names(items)
        if len(seq) != hi - lo + 1:
            fail(f"name list {lo}-{hi} expands to {len(seq)} names")
        for k, name in enumerate(seq):
            names[lo + k] = name
    return names


LONG_ITEM = re.compile(r'^(\d+) "([^"]*)"$')


def parse_long_names(lines):
    names = {}
    started = False
    for line in lines:
        if line.startswith("Long names, grouped by module"):
            started = True
            continue
        if started and line.startswith("Display texts"):
            break
        if not started or not line.startswith("- "):
            continue
        body = line.split("): ", 1)[1].rstrip(".")
        for item in body.split("; "):
            m = LONG_ITEM.match(item.strip())
            if m:
                names[int(m.group(1))] = m.group(2)
            elif "see Left to the implementer" not in item:
                fail(f"unreadable long name: {item}")
    for pid, name in EXTRA_LONG_NAMES.items():
        if pid in names:
            fail(f"long name of {pid} is given; drop it from EXTRA_LONG_NAMES")
        names[pid] = name
    return names


def check(rows, name_list):
    if sorted(rows) != list(range(STORED_COUNT)):
        fail("the table does not cover ids 0..798 exactly once")
    slots = [r["slot"] for r in rows.values()]
    if len(set(slots)) != STORED_COUNT or max(slots) >= SLOT_COUNT:
        fail("slots are not distinct or out of range")
    for pid, r in rows.items():
        if (r["short"] is not None) != (pid < HOST_COUNT):
            fail(f"id {pid}: short name presence is wrong")
        if (r["key"] is None) != (pid in UNNAMED_IDS):
            fail(f"id {pid}: key presence is wrong")
        expected = None if pid in SELECTOR_IDS else r["key"]
        if name_list.get(pid, "missing") != expected:
            fail(f"id {pid}: name lists disagree ({r['key']} / {name_list.get(pid, 'missing')})")
    keys = [r["key"] for r in rows.values() if r["key"]]
    if len(set(keys)) != len(keys):
        fail("internal names are not unique")


def c_string(text):
    return "nullptr" if text is None else '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def kind_of(pid):
    if pid in UNNAMED_IDS:
        return "ParameterKind::Unnamed"
    if pid in SELECTOR_IDS:
        return "ParameterKind::Selector"
    if pid in CABLE_IDS:
        return "ParameterKind::Cable"
    if pid in COMMAND_IDS:
        return "ParameterKind::Command"
    return "ParameterKind::Number"


def key_slot(rows, pid):
    # Preset files carry the chorus dry and wet levels crosswise.
    if pid == 286:
        return rows[287]["slot"]
    if pid == 287:
        return rows[286]["slot"]
    return rows[pid]["slot"]


HEADER = "// Generated by tools/gen/params.py from the design notes; do not edit by hand.\n"


def write_table(rows, out):
    lines = [HEADER, '#include "plugin/params/parameter_table.h"', "", "namespace ostinar {", ""]
    lines.append("const std::array<ParameterInfo, kStoredParameterCount> kParameterTable = {{")
    for pid in range(STORED_COUNT):
        r = rows[pid]
        stored = r["key"] is not None and pid not in COMMAND_IDS and pid not in SELECTOR_IDS
        looked_up = r["key"] is not None and pid not in MIXER_SWITCH_IDS
        lines.append(f"    {{{r['slot']}, {key_slot(rows, pid)}, {c_string(r['key'])}, "
                     f"{c_string(r['short'])}, {kind_of(pid)}, {str(stored).lower()}, "
                     f"{str(looked_up).lower()}}},  // {pid}")
    lines.append("}};")
    lines.append("")
    index = sorted((r["key"], pid) for pid, r in rows.items() if r["key"])
    lines.append("const std::array<NameIndexEntry, kInternalNameCount> kInternalNameIndex = {{")
    for key, pid in index:
        lines.append(f"    {{{c_string(key)}, {pid}}},")
    lines.append("}};")
    lines.append("")
    used = {r["slot"] for r in rows.values()}
    free = [s for s in range(SLOT_COUNT) if s not in used]
    lines.append("const std::array<int, kFreeSlotCount> kFreeSlots = {"
                 + ", ".join(str(s) for s in free) + "};")
    lines.append("")
    lines.append("}  // namespace ostinar")
    out.write_text("\n".join(lines) + "\n", encoding="utf-8")
    return len(index), len(free)


def write_long_names(names, out):
    lines = [HEADER, '#include "plugin/params/long_names.h"', "", "namespace ostinar {", ""]
    lines.append(f"const std::array<LongNameEntry, {len(names)}> kLongNames = {{{{")
    for pid in sorted(names):
        if pid > MAX_CONTROL_ID:
            fail(f"long name for id {pid} beyond the control range")
        lines.append(f"    {{{pid}, {c_string(names[pid])}}},")
    lines.append("}};")
    lines.append("")
    lines.append("}  // namespace ostinar")
    out.write_text("\n".join(lines) + "\n", encoding="utf-8")


def families(rows):
    """Name without its last number (and the underscore before a trailing one)
    -> [(number, id)], for every name sharing that form with others."""
    found = {}
    for pid, r in rows.items():
        key = r["key"]
        numbers = list(re.finditer(r"\d+", key or ""))
        if not numbers:
            continue
        last = numbers[-1]
        name = (key[:last.start()].rstrip("_") if last.end() == len(key)
                else key[:last.start()] + key[last.end():])
        found.setdefault(name, []).append((int(last.group()), pid))
    keys = {r["key"] for r in rows.values()}
    out = {}
    for name, members in sorted(found.items()):
        if len(members) < 2:
            continue
        members.sort()
        numbers = [n for n, _ in members]
        if numbers != list(range(numbers[0], numbers[0] + len(numbers))):
            fail(f"family {name} skips a number: {numbers}")
        if name in keys:
            fail(f"family {name} has the name of a key")
        out[name] = members
    return out


def write_names(rows, out):
    lines = [HEADER.rstrip("\n"), "#pragma once",
             "// Parameter ids by internal name. A family function gives the member of number n;",
             "// a number outside the family does not compile where n is a constant and gives",
             "// kNoParameter at run time.", "",
             '#include "plugin/params/parameter_ids.h"', "", "namespace ostinar::param {", ""]
    for pid in range(STORED_COUNT):
        key = rows[pid]["key"]
        if key:
            lines.append(f"inline constexpr ParameterId {key} = {pid};")
    lines.append("")
    for name, members in families(rows).items():
        ids = [pid for _, pid in members]
        first = members[0][0]
        lines.append(f"constexpr ParameterId {name}(int n) {{ return familyMember(n, {first}, {{{', '.join(map(str, ids))}}}); }}")
    lines.append("")
    lines.append("}  // namespace ostinar::param")
    out.write_text("\n".join(lines) + "\n", encoding="utf-8")


def main():
    docs = Path(sys.argv[1]) if len(sys.argv) > 1 else DEFAULT_DOCS
    rows = parse_table(section(docs, "piece-01.md", "Parameter table"))
    name_list = parse_name_list(section(docs, "piece-02.md", "Internal parameter names"))
    check(rows, name_list)
    long_names = parse_long_names(section(docs, "piece-01.md", "Parameter long names and display texts"))
    n_index, n_free = write_table(rows, OUT_DIR / "parameter_table_data.cpp")
    write_long_names(long_names, OUT_DIR / "long_names_data.cpp")
    write_names(rows, OUT_DIR / "parameter_names.h")
    print(f"{len(rows)} ids, {n_index} internal names, {n_free} free slots, "
          f"{len(long_names)} long names")


if __name__ == "__main__":
    main()
