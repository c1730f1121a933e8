#!/usr/bin/python3
"""Generates src/normalizer/telecom/msisdn_prefixes.cc, the MSISDN prefix table.

Usage (Debian: apt-get install python3-phonenumbers; the build itself needs nothing of it):

    /usr/bin/python3 tools/gen_msisdn_table.py > src/normalizer/telecom/msisdn_prefixes.cc

The rows come from the carrier prefix data and the region metadata of the phonenumbers package
(libphonenumber's data, Apache License 2.0). The table has a fixed layout that the rest of the
program relies on: the country codes, the number of rows of each and their order (LAYOUT below),
a handful of fixed rows (PINNED) and a few keys that must stay absent (the excluded() rules).
Within that layout every row is a real carrier prefix of the package, a refinement of one (the
prefix p split into p0..p9 with the same operator, used where a country code has fewer real
prefixes than rows), or a "<country> (mob)" row named below.
"""

import random
import re
import sys
import unicodedata

import phonenumbers
from phonenumbers import PhoneMetadata
from phonenumbers.carrierdata import CARRIER_DATA
from phonenumbers.geodata.locale import LOCALE_DATA

# Country codes in table order with the number of rows of each.
LAYOUT = """
1 66, 1868 15, 1876 71,
20 10, 212 2, 213 15, 216 14, 218 6, 220 2, 221 4, 223 15, 224 11, 225 25, 226 2, 228 26, 229 5,
231 5, 232 2, 233 9, 234 18, 237 8, 241 6, 243 8, 244 1, 250 3, 251 1, 254 1, 255 3, 256 15,
258 1, 261 1, 262 3, 263 5, 264 3, 265 1, 266 4, 267 1, 27 22, 297 12, 298 30,
30 7, 31 49, 32 39, 33 223, 34 160, 350 5, 351 7, 352 19, 353 2, 354 5, 355 4, 356 2, 357 4,
358 26, 359 5, 36 4, 370 165, 371 282, 372 180, 373 3, 374 3, 375 8, 376 4, 377 4, 378 1, 380 12,
381 9, 382 6, 385 7, 386 19, 387 1, 389 1, 39 13, 39319 1,
40 18, 41 77, 420 39, 421 22, 423 12, 43 19, 44 497, 45 209, 46 282, 47 335, 48 293, 49 26,
501 1, 502 54, 503 2, 504 7, 505 21, 506 6, 507 6, 509 21, 51 1, 52 1, 54 1, 55 350, 56 2, 57 1,
58 2, 590 1, 591 2, 593 6, 594 1, 595 1, 596 1, 598 1, 599 25,
60 1, 61 8, 62 1, 63 24, 64 1, 65 2, 66 2070, 673 6,
7 418,
81 4, 82 4, 84 22, 852 6, 855 24, 856 1, 86 17, 880 3, 882 1, 886 3,
90 19, 91 1719, 92 3, 93 7, 94 1, 960 2, 961 7, 962 5, 963 1, 964 2, 965 11, 966 1, 967 2, 968 2,
970 4, 971 4, 972 13, 973 17, 974 5, 976 5, 977 1, 98 1, 992 4, 993 2, 994 2, 995 5, 996 3
"""
RUNS = [(code, int(count)) for code, count in
        (item.split() for item in LAYOUT.replace("\n", " ").split(",") if item.strip())]
ROW_COUNT = 8539

# Rows that stand in the table as given, whatever the package says.
PINNED = [
    ("1", "", "US", ""),
    ("1", "204", "CA", "RogersWireless"),
    ("1", "289", "CA", "RogersWireless"),
    ("1", "289300", "CA", "Canada (mob) - Wind"),
    ("1868", "27", "TT", "Trinidad and Tobago (mob)"),
    ("39", "3", "IT", "Italy (mob)"),
    ("39319", "", "", "Italy (mob) - Premium"),
    ("41", "86074279", "CH", "Switzerland (mob)"),
    ("44", "70", "GB", "United Kingdom (mob) - personal numbers"),
    ("44", "77", "GB", "United Kingdom (mob)"),
    ("44", "776", "GB", "United Kingdom (mob) - Vodafone"),
    ("44", "7761", "GB", "United Kingdom (mob) - O2"),
    ("7", "701", "KZ", "K'CELL"),
]

# Fixed row positions (counted from 1) that the generated table must show.
POSITIONS = {1: ("1", ""), 2: ("1", "204"), 7: ("1", "289"), 8: ("1", "289300"),
             1719: ("39", "3"), 1732: ("39319", ""), 1790: ("41", "86074279"),
             1920: ("44", "70"), 6218: ("7", "701")}

# Within a run, the rows outside the pinned ones fall into key intervals (lower, upper), both
# exclusive (None: open), each with its fixed number of rows; by default one interval.
SEGMENTS = {
    "1": [("204", "289", 4), ("289", "289300", 0), ("289300", None, 58)],
    "39": [("3", None, 12)],
    "41": [(None, "86074279", 39), ("86074279", None, 37)],
    "44": [("70", None, 493)],
    "7": [(None, "701", 29), ("701", None, 388)],
}


def begins_or_is_begun(p, text):
    return p != "" and (p.startswith(text) or text.startswith(p))


def excluded(code, p):
    """Keys that must not be rows, so that fixed numbers find (or miss) the rows they do."""
    if code == "1":
        # 1 212... and 1 305... numbers fall to the empty prefix; 186 finds the empty prefix too;
        # nothing longer than 204 begins with it.
        return (begins_or_is_begun(p, "212") or begins_or_is_begun(p, "305") or p in ("8", "86")
                or (p.startswith("204") and p != "204"))
    if code == "1868":
        # 1868 0000000 finds nothing; 1868 27xxxxx finds 27 itself.
        return "0000000".startswith(p) or (p.startswith("27") and p != "27")
    if code == "44":
        # 447 finds nothing; 44 7761xxxxxx finds 7761 and 44 7769xxxxx finds 776.
        return (p in ("", "7") or (p.startswith("7761") and p != "7761")
                or p.startswith("7769"))
    return False


# Where a run has no carrier data at all, its one row is the country's mobile range: the first
# digit of the region metadata's example mobile number.
COUNTRY_RANGE_RUNS = {"52"}

# Non-geographic country codes have no ISO 3166-1 country; ZZ is the user-assigned code that
# CLDR uses for an unknown region.
NON_GEOGRAPHIC_COUNTRY = "ZZ"

MAX_OPERATOR = 39
OPERATOR_CHARS = re.compile(r"[^A-Za-z0-9 &'()+\-./]")
# Letters that Unicode does not decompose into an ASCII letter and a mark.
LETTERS = str.maketrans({"\u0142": "l", "\u0141": "L", "\u00f8": "o", "\u00d8": "O",
                         "\u00e6": "ae", "\u00c6": "AE", "\u00df": "ss", "\u0111": "d",
                         "\u0110": "D", "\u0131": "i", "\u00fe": "th", "\u00f0": "d",
                         "\u2019": "'"})


def ascii_text(text):
    # Some names of the package are UTF-8 read as Latin-1; undo that first.
    try:
        text = text.encode("latin-1").decode("utf-8")
    except (UnicodeEncodeError, UnicodeDecodeError):
        pass
    text = text.translate(LETTERS)
    text = unicodedata.normalize("NFKD", text).encode("ascii", "ignore").decode("ascii")
    text = " ".join(OPERATOR_CHARS.sub(" ", text).split())
    if text.count("(") != text.count(")"):
        text = " ".join(text.replace("(", " ").replace(")", " ").split())
    return text


def country_name(region):
    names = LOCALE_DATA[region]
    name = names["en"]
    while name.startswith("*"):
        name = names[name[1:]]
    return ascii_text(name)


def operator_text(region, carrier):
    if region != NON_GEOGRAPHIC_COUNTRY:
        full = f"{country_name(region)} (mob) - {carrier}"
        if len(full) <= MAX_OPERATOR:
            return full
    return carrier if len(carrier) <= MAX_OPERATOR else None


def mobile_matches(region, national):
    """Whether some mobile number of the region begins with these digits (sampled)."""
    desc = PhoneMetadata.metadata_for_region(region).mobile
    if desc is None or desc.national_number_pattern is None:
        return False
    pattern = re.compile(desc.national_number_pattern)
    rng = random.Random(national)
    for length in desc.possible_length or ():
        if length < len(national):
            continue
        for _ in range(300):
            tail = "".join(rng.choice("0123456789") for _ in range(length - len(national)))
            if pattern.fullmatch(national + tail):
                return True
    return False


def region_of(code, national):
    # Some codes of the layout are a calling code and the first digits of the national number
    # (1868 is 1 and 868).
    while not phonenumbers.region_codes_for_country_code(int(code)):
        code, national = code[:-1], code[-1] + national
    regions = phonenumbers.region_codes_for_country_code(int(code))
    if regions == ("001",):
        return NON_GEOGRAPHIC_COUNTRY
    main = phonenumbers.region_code_for_country_code(int(code))
    if len(regions) == 1:
        return main
    for region in regions:
        leading = PhoneMetadata.metadata_for_region(region).leading_digits
        if region != main and leading and re.match(leading, national):
            return region
    if mobile_matches(main, national):
        return main
    for region in regions:
        if region != main and mobile_matches(region, national):
            return region
    return main


def carrier_pool():
    """Every carrier prefix of the package, under the longest country code of the layout."""
    codes = [code for code, _ in RUNS]
    pool = {code: {} for code in codes}
    for key in sorted(CARRIER_DATA):
        names = CARRIER_DATA[key]
        owners = [code for code in codes if key.startswith(code)]
        if not owners or "en" not in names:
            continue
        code = max(owners, key=len)
        national = key[len(code):]
        if not national or len(national) > 8 or len(key) > 10:
            continue
        carrier = ascii_text(names["en"])
        if not carrier:
            continue
        region = region_of(code, national)
        text = operator_text(region, carrier)
        if text is None:
            continue
        pool[code][national] = (region, text)
    return pool


def in_segment(p, lower, upper):
    return (lower is None or p > lower) and (upper is None or p < upper)


def key_fits(code, p):
    return len(p) <= 8 and len(code) + len(p) <= 10


def fill_segment(code, candidates, taken, lower, upper, count):
    """Chooses `count` rows of the interval: the shortest real prefixes first; when too few,
    refines chosen prefixes p into p0..p9 (same country and operator), shortest first."""
    inside = sorted((p for p in candidates if in_segment(p, lower, upper)),
                    key=lambda p: (len(p), p))
    chosen = {p: candidates[p] for p in inside[:count]}
    queue = sorted(chosen, key=lambda p: (len(p), p))
    at = 0
    while len(chosen) < count:
        if at == len(queue):
            sys.exit(f"run {code}: cannot fill {count} rows between {lower} and {upper}")
        parent = queue[at]
        at += 1
        for digit in "0123456789":
            child = parent + digit
            if (child in chosen or child in taken or not key_fits(code, child)
                    or not in_segment(child, lower, upper) or excluded(code, child)):
                continue
            chosen[child] = chosen[parent]
            queue.append(child)
            if len(chosen) == count:
                break
    return chosen


def siblings_after(pinned_prefix, root):
    """The prefixes that, with `pinned_prefix` and what sorts before it, cover the block `root`,
    and sort after `pinned_prefix`."""
    rows = []
    for depth in range(len(root), len(pinned_prefix)):
        head, digit = pinned_prefix[:depth], pinned_prefix[depth]
        rows.extend(head + sibling for sibling in "0123456789" if sibling > digit)
    return rows


def build_run(code, count, pool):
    pinned = {p: (country, op) for c, p, country, op in PINNED if c == code}
    candidates = {p: row for p, row in pool.get(code, {}).items()
                  if p not in pinned and not excluded(code, p) and key_fits(code, p)}
    if code == "41":
        # The fixed row 41 86074279 lies in the Swiss voicemail block 860 (metadata pattern
        # 860\d{9}); the rows after it are the rest of that block, a Swiss mobile-related range.
        voicemail = PhoneMetadata.metadata_for_region("CH").voicemail.national_number_pattern
        assert voicemail.startswith("860"), voicemail
        for p in siblings_after("86074279", "860"):
            candidates[p] = ("CH", "Switzerland (mob)")
    if code in COUNTRY_RANGE_RUNS:
        region = phonenumbers.region_code_for_country_code(int(code))
        example = PhoneMetadata.metadata_for_region(region).mobile.example_number
        candidates[example[0]] = (region, f"{country_name(region)} (mob)")
    rows = dict(pinned)
    segments = SEGMENTS.get(code, [(None, None, count - len(pinned))])
    assert sum(n for _, _, n in segments) + len(pinned) == count, code
    for lower, upper, n in segments:
        rows.update(fill_segment(code, candidates, rows, lower, upper, n))
    return [(code, p, rows[p][0], rows[p][1]) for p in sorted(rows)]


def check(table):
    assert len(table) == ROW_COUNT
    keys = [(c, p) for c, p, _, _ in table]
    assert keys == sorted(keys) and len(set(keys)) == ROW_COUNT
    assert len({c + p for c, p in keys}) == ROW_COUNT
    runs = []
    for c, _, _, _ in table:
        if not runs or runs[-1][0] != c:
            runs.append([c, 0])
        runs[-1][1] += 1
    assert [tuple(r) for r in runs] == RUNS
    for c, p, country, op in table:
        assert re.fullmatch(r"\d{1,5}", c) and re.fullmatch(r"\d{0,8}", p), (c, p)
        assert len(c) + len(p) <= 10
        assert re.fullmatch(r"[A-Z]{2}|", country), (c, p, country)
        assert len(op) <= MAX_OPERATOR and not OPERATOR_CHARS.search(op), (c, p, op)
    for c, p, country, op in PINNED:
        assert (c, p, country, op) in table
    for position, key in POSITIONS.items():
        assert keys[position - 1] == key, (position, key, keys[position - 1])
    assert [k for k in keys if k[1] == ""] == [("1", ""), ("39319", "")]
    assert [r for r in table if r[2] == ""] == [("39319", "", "", "Italy (mob) - Premium")]
    assert [r for r in table if r[3] == ""] == [("1", "", "US", "")]


def summary(table):
    countries = {r[2] for r in table}
    operators = {r[3] for r in table}
    form = re.compile(r".+ \(mob\)( - .+)?")
    country_form = [r for r in table if form.fullmatch(r[3])]
    bare = [r for r in table if r[3] and not form.fullmatch(r[3])]
    keys = {(r[0], r[1]) for r in table}
    nested = sum(1 for c, p, _, _ in table if any((c, p[:i]) in keys for i in range(len(p))))
    lengths = {}
    for _, p, _, _ in table:
        lengths[len(p)] = lengths.get(len(p), 0) + 1
    return [f"{len(table)} rows, {len(countries)} country texts, {len(operators)} operator texts "
            f"({len({r[3] for r in country_form})} of the form",
            f'"<country> (mob)[ - <operator>]" in {len(country_form)} rows, '
            f"{len({r[3] for r in bare})} bare operator names in {len(bare)} rows);",
            f"{nested} rows with a shorter prefix of their run in the table; rows by prefix length:",
            ", ".join(f"{n}: {count}" for n, count in sorted(lengths.items())) + "."]


def cpp_text(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    pool = carrier_pool()
    table = []
    for code, count in RUNS:
        table.extend(build_run(code, count, pool))
    check(table)
    out = sys.stdout
    out.write(
        "// /usr/bin/python3 tools/gen_msisdn_table.py > src/normalizer/telecom/msisdn_prefixes.cc\n"
        "// Generated by that command; do not edit. Data: carrier prefixes and region metadata of\n"
        f"// the phonenumbers package {phonenumbers.__version__} (libphonenumber data, Apache "
        "License 2.0; see NOTICE).\n"
        + "".join(f"// {line}\n" for line in summary(table)))
    out.write(
        '#include "normalizer/telecom/msisdn_prefixes.h"\n\n'
        "namespace zv::siem::normalizer {\n\n"
        "// clang-format off\n"
        "constinit const MsisdnPrefix kMsisdnPrefixes[kMsisdnPrefixCount] = {\n")
    for code, p, country, op in table:
        out.write(f"    {{{cpp_text(code)}, {cpp_text(p)}, {cpp_text(country)}, {cpp_text(op)}}},\n")
    out.write("};\n// clang-format on\n\n}  // namespace zv::siem::normalizer\n")


if __name__ == "__main__":
    main()
