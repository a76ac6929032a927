#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets from the golden cases and the
examples: the data files as they are for the reader and the whole run, each
data file in the trio target's byte form, and the numbers of the expected
output files (with the special values) for the number formats.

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


SPECIALS = [0.0, -0.0, math.inf, -math.inf, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
            0.015625, 0.123455, 0.5, 1.0, 1.5e-120, 0.360564050693, -0.000004, 123456.789, 9.9999999999999995,
            0.95, 2.0 ** -49, 2.0 ** 64, 2.0 ** 63 + 2048.0]
SPECIAL_BITS = [0xFFF8000000000000, 0x7FF8000000000000, 0x7FF0000000000001, 0xFFF4000000000000]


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
    for i in range(0, len(SPECIALS), 2):
        (formats / f"special_{i // 2}").write_bytes(number_records(SPECIALS[i:i + 2]))
    for i in range(0, len(SPECIAL_BITS), 2):
        (formats / f"not_a_number_{i // 2}").write_bytes(number_records([], SPECIAL_BITS[i:i + 2]))


if __name__ == "__main__":
    main()
