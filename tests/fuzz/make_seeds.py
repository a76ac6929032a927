#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets from the golden cases and the
examples: the data files as they are for the reader and the whole run, each
data file in the byte forms of the trio and near search targets, the names
of the data files (and some hostile ones) in the byte form of the report
names target, and the numbers of the expected output files (with zeros,
infinities, the extremes of the range and known ties) for the number formats.

Run from anywhere: python3 tests/fuzz/make_seeds.py
"""
import math
import pathlib
import re
import shutil
import struct

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
MAX_LOCI = 50


def data_files():
    for case in sorted((ROOT / "tests" / "golden").iterdir()):
        if (case / "data.csv").is_file():
            yield case.name, case / "data.csv"
    for example in sorted((ROOT / "examples").glob("*.csv")):
        yield "example_" + example.stem, example


def number(field):
    """A "%d" conversion: None without a number."""
    m = re.match(r"\s*([+-]?\d+)", field)
    return int(m.group(1)) if m else None


def trio_form(text, seed):
    """The bytes the trio target builds a data set from (see trio_search_check.cpp)."""
    lines = text.split("\n")
    header = lines[0].split(",")
    loci = 0
    while 2 + 2 * loci < len(header) and header[2 + 2 * loci].strip() and loci < MAX_LOCI:
        loci += 1
    clones = []
    for line in lines[1:]:
        fields = line.rstrip("\r").split(",")
        if len(fields) < 2 or not fields[1]:
            break
        clones.append(fields)
    if not clones:
        return None
    loci = min(loci, 8)
    pairs = max(loci, max((len(f) - 2) // 2 for f in clones))
    extra = min(pairs - loci, 2)
    pairs = loci + extra
    sizes = []
    for k in range(pairs):
        found = set()
        for f in clones:
            for v in f[2 + 2 * k:4 + 2 * k]:
                n = number(v)
                if n is not None and n > 0:
                    found.add(n)
        sizes.append(sorted(found))
    distinct = min(max([len(s) for s in sizes] + [2]), 17)
    # Run settings: threads and held limit vary, no planted failure.
    # Every other seed asks for the 64 clones of which one lacks most loci.
    grow = 0x0C if seed % 2 else 0
    out = bytearray([0x20 + seed % 16, seed, seed * 11 % 256, loci, extra | grow | ((distinct - 2) << 4)])
    for f in clones[:12]:
        out.append(0x40 if (number(f[0]) or 0) < 0 else 0)
        for k in range(pairs):
            for v in (f[2 + 2 * k:4 + 2 * k] + ["", ""])[:2]:
                n = number(v)
                if n is None or n == -1:
                    out.append(0xFF)
                elif n < 0:
                    out.append(0xF8 + min(-n - 2, 7))
                elif n == 0:
                    out.append(0xF0)
                else:
                    out.append(sizes[k].index(n) % distinct)
    return bytes(out)


def clone_lines(text):
    lines = text.split("\n")
    header = lines[0].split(",")
    loci = 0
    while 2 + 2 * loci < len(header) and header[2 + 2 * loci].strip() and loci < MAX_LOCI:
        loci += 1
    clones = []
    for line in lines[1:]:
        fields = line.rstrip("\r").split(",")
        if len(fields) < 2 or not fields[1]:
            break
        clones.append(fields)
    return header, loci, clones


def allele_byte(field, sizes, distinct):
    n = number(field)
    if n is None or n == -1:
        return 0xFF
    if n < 0:
        return 0xF8 + min(-n - 2, 7)
    if n == 0:
        return 0xF0
    return sizes.index(n) % distinct


def near_form(text, seed):
    """The bytes the near search target builds a data set from (see near_search_check.cpp)."""
    header, loci, clones = clone_lines(text)
    if not clones:
        return None
    loci = min(loci, 10)
    extra = 1 if max((len(f) - 2) // 2 for f in clones) > loci else 0
    pairs = loci + extra
    sizes = [sorted({n for f in clones for v in f[2 + 2 * k:4 + 2 * k] if (n := number(v)) is not None and n > 0})
             for k in range(pairs)]
    wanted = min(max([len(s) for s in sizes] + [2]), 11)
    # Every third seed grows to some sixty-six clones.
    grow = seed % 3 == 0
    shape = next(s for s in range(256) if s % 11 == loci and (s >> 4) % 2 == extra and
                 ((s & 0xF0) == 0xF0) == grow and 2 + ((s >> 5) & 3) * 3 >= wanted or s == 255)
    distinct = 2 + ((shape >> 5) & 3) * 3
    out = bytearray([seed * 29 % 256, shape, seed * 7 % 256])
    for f in clones[:10]:
        out.append(0)
        for k in range(pairs):
            for v in (f[2 + 2 * k:4 + 2 * k] + ["", ""])[:2]:
                out.append(allele_byte(v, sizes[k], distinct))
    return bytes(out)


HOSTILE_NAMES = [b"<script>alert(1)</script>", b"a & b", b"\"quoted\" 'too'", b"tab\there", b"cr\rlf\nend", b"%s%n%x",
                 b"\xc3\xa9t\xc3\xa9 \xe2\x82\xac", b"\xff\xfe\xc0\xaf", b"</td></tr><tr>", b"]]>--><!--", b"\\N \\G",
                 b"&lt;already&gt;", b""]


def name_bytes(name):
    name = name[:39]
    return bytes([len(name)]) + name


def names_form(text, seed):
    """The bytes the report names target builds a data set from (see report_names_check.cpp)."""
    header, loci, clones = clone_lines(text)
    loci = min(loci, 6)
    hostile = HOSTILE_NAMES[seed % len(HOSTILE_NAMES):] + HOSTILE_NAMES[:seed % len(HOSTILE_NAMES)]
    # Every other seed is drawn; names alternate between the file's and hostile ones.
    out = bytearray([(seed % 8) | (0x38 if seed % 2 else 0), loci])
    for k in range(loci):
        name = header[2 + 2 * k].encode(errors="replace")
        out += name_bytes(name if k % 2 else hostile[k % len(hostile)] + name)
        if k == loci - 1:
            out.append(1 if name.endswith(b"\r") else 0)
    for i, f in enumerate(clones[:8]):
        name = f[1].encode(errors="replace")
        out.append(0x80 if i % 5 == 4 else 0)
        out += name_bytes(hostile[i % len(hostile)] if i % 2 else name)
        for k in range(loci):
            for v in (f[2 + 2 * k:4 + 2 * k] + ["", ""])[:2]:
                n = number(v)
                out.append(0xFF if n is None or n == -1 else 0xF8 if n < 0 else 0xF0 if n == 0 else n % 3)
    # One very long name.
    if seed % 3 == 0:
        out += bytes([0x00, 0xFD]) + b"<&\"\t\r\xff%s"
    return bytes(out)


# Values at the edges of the number formats: zeros, infinities, the smallest
# and largest doubles, ties of the rounding and carries into a new digit.
EDGE_VALUES = [0.0, -0.0, math.inf, -math.inf, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
            0.015625, 0.123455, 0.5, 1.0, 1.5e-120, 0.360564050693, -0.000004, 123456.789, 9.9999999999999995,
            0.95, 2.0 ** -49, 2.0 ** 64, 2.0 ** 63 + 2048.0]
NAN_BITS = [0xFFF8000000000000, 0x7FF8000000000000, 0x7FF0000000000001, 0xFFF4000000000000]


def number_records(values, bits_list=()):
    out = bytearray()
    for i, v in enumerate(values):
        out += bytes([0, (i * 2 + 1) % 256, i * 37 % 256]) + struct.pack("<d", v)
    for i, b in enumerate(bits_list):
        out += bytes([0, i * 2 % 256, i * 53 % 256]) + struct.pack("<Q", b)
    return bytes(out)


def printed_numbers(case):
    values = []
    for name in ("data.stat", "data.lik"):
        path = case / name
        if path.is_file():
            for m in re.finditer(r"-?\d+\.\d+(?:e[+-]\d+)?", path.read_text(errors="replace")):
                values.append(float(m.group(0)))
    return values


def fresh(folder):
    path = HERE / "corpus" / folder
    if path.exists():
        shutil.rmtree(path)
    path.mkdir(parents=True)
    return path


def main():
    reader, trio, formats = fresh("reader"), fresh("trio_search"), fresh("number_formats")
    near, names = fresh("near_searches"), fresh("report_names")
    report_cases = [(case.name, case / "data.csv") for case in sorted((ROOT / "tests" / "golden_report").iterdir())
                    if (case / "data.csv").is_file()]
    for seed, (name, path) in enumerate(list(data_files()) + report_cases):
        text = path.read_text(errors="replace")
        for folder, form in ((near, near_form(text, seed)), (names, names_form(text, seed))):
            if form is not None:
                (folder / name).write_bytes(form)
    run = HERE / "corpus" / "run"
    run.mkdir(parents=True, exist_ok=True)
    for seed, (name, path) in enumerate(data_files()):
        shutil.copyfile(path, reader / (name + ".csv"))
        shutil.copyfile(path, run / (name + ".csv"))
        form = trio_form(path.read_text(errors="replace"), seed)
        if form is not None:
            (trio / name).write_bytes(form)
    for case in sorted((ROOT / "tests" / "golden").iterdir()):
        values = sorted(set(printed_numbers(case)))
        # Two values a seed: inputs stay short.
        for i in range(0, min(len(values), 8), 2):
            (formats / f"{case.name}_{i // 2}").write_bytes(number_records(values[i:i + 2]))
    for i in range(0, len(EDGE_VALUES), 2):
        (formats / f"edge_values_{i // 2}").write_bytes(number_records(EDGE_VALUES[i:i + 2]))
    for i in range(0, len(NAN_BITS), 2):
        (formats / f"not_a_number_{i // 2}").write_bytes(number_records([], NAN_BITS[i:i + 2]))


if __name__ == "__main__":
    main()
