#!/usr/bin/env python3
"""Language tables (LCINFO) of the parameter database.

Sources:
  data/src/lcinfo/*.tsv      the rows: list, key, row, Chinese text, English text
  data/src/lcinfo-needs.tsv  what the program reads: row counts per key and list,
                             given texts, labels compared by text, option forms

Usage:
  gen_lcinfo.py                 check the rows against the needs and write
                                data/20-lcinfo.sql
  gen_lcinfo.py --check         check only, also that data/20-lcinfo.sql is
                                what the rows give (exit status 1 on any fault)
  gen_lcinfo.py --index FILE    rewrite lcinfo-needs.tsv from the page-key index
                                (the Markdown table of every page key)

Rows of one key are numbered from 0 in the order the pages index them. The
SQL numbers rows with `seq` from 0 per list and language; keys follow each
other in code-point order, the rows of a key in row order.
"""

import argparse
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
ROWS_DIR = ROOT / "data" / "src" / "lcinfo"
NEEDS = ROOT / "data" / "src" / "lcinfo-needs.tsv"
OUT_SQL = ROOT / "data" / "20-lcinfo.sql"

LISTS = ("I", "S")
LANGS = ("CH", "EG")
KEY_MAX = 40    # bytes in GBK, the width of the original record's key field
TEXT_MAX = 350  # bytes in GBK, the width of its text field
CHUNK = 400     # rows per INSERT statement

# --------------------------------------------------------------------------
# Page-key index -> needs


# Keys whose counts the summary table gives in words.
COUNT_OVERRIDES = {
    "FuncTree": {"I": 41, "S": 31},
    "IIAR": {"I": 134, "S": 23},
    # page 88 / trigger dialog 65 on the inverter list, page 67 / dialog 81
    # on the servo-PLC list
    "OSC": {"I": 88, "S": 81},
    # the whole list is walked; rows 0-19 are used
    "MANUAL": {"I": 20, "S": 20},
    # the page reads 10 rows but labels 1114-1123 take rows 1-10
    "IMWMC": {"I": 11},
}

# Keys whose list the index leaves open: kept in both lists.
LIST_OVERRIDES = {"IOSCIO": "IS"}

# Rows compared by text (the tree's page lookup, the parity look-up).
DISTINCT = [("FuncTree", "I", 0, 40), ("FuncTree", "S", 0, 30),
            ("COMSET", "I", 10, 12), ("COMSET", "S", 10, 12)]

# Rows that must read "value:meaning" (the option editors; the scope's
# channel objects, whose name after the first ':' is kept).
FORMS = [("IPARASET2_QX71", "I", 2, 1112), ("IPARASET2_VT17Z", "I", 2, 170),
         ("OSC", "I", 22, 28), ("OSC", "I", 32, 54), ("OSC", "I", 65, 87),
         ("OSC", "S", 52, 64)]

# Given template texts that the rows deliberately do not repeat, with the
# reason.
TEMPLATE_EXCEPTIONS = {
    # The trigger dialog's inverter variant samples in units of 10 us; the
    # template text names the servo unit.
    ("OSC", "I", 59): "*10us（单次采样时间）*1000（点）=",
}

LIST_WORDS = (("both", "IS"), ("inverter", "I"), ("servo-PLC", "S"), ("not given", "IS"))


def parse_rows_cell(cell):
    """'3', '1, 2, 3', '13-22', '0-4' -> list of row numbers, or None."""
    cell = cell.strip()
    out = []
    for part in cell.split(","):
        part = part.strip()
        m = re.fullmatch(r"(\d+)\s*-\s*(\d+)", part)
        if m:
            a, b = int(m.group(1)), int(m.group(2))
            if b < a:
                return None
            out.extend(range(a, b + 1))
        elif re.fullmatch(r"\d+", part):
            out.append(int(part))
        else:
            return None
    return out


def parse_index(path):
    text = path.read_text(encoding="utf-8")
    lines = text.splitlines()

    # Summary table: | `KEY` | lists | rows read | Parts |
    counts = {}
    for line in lines:
        m = re.match(r"\|\s*`([^`]+)`\s*\|([^|]*)\|([^|]*)\|", line)
        if not m:
            continue
        key, lists_cell, rows_cell = m.group(1), m.group(2).strip(), m.group(3).strip()
        lists = next((code for word, code in LIST_WORDS if lists_cell.startswith(word)), None)
        if lists is None:
            sys.exit(f"index: unknown list text for {key}: {lists_cell!r}")
        lists = LIST_OVERRIDES.get(key, lists)
        if key in COUNT_OVERRIDES:
            per_list = dict(COUNT_OVERRIDES[key])
        else:
            m2 = re.match(r"(\d+)", rows_cell)
            if not m2:
                sys.exit(f"index: no row count for {key}: {rows_cell!r}")
            per_list = {lst: int(m2.group(1)) for lst in lists}
        counts[key] = per_list
    if not counts:
        sys.exit("index: no summary table found")

    # Given texts: the row tables "| row | use | Chinese given | English given |"
    # under each "### KEY"; a sub-heading "Inverter list" / "Servo-PLC list"
    # narrows the list for keys whose layouts differ.
    texts = []
    key = None
    sub = None
    in_table = False
    for line in lines:
        if line.startswith("### "):
            key, sub, in_table = line[4:].strip(), None, False
            continue
        if key is None:
            continue
        if line.startswith("Inverter list"):
            sub = "I"
        elif line.startswith("Servo-PLC list"):
            sub = "S"
        if line.startswith("| row | use | Chinese given | English given |"):
            in_table = True
            continue
        if not line.startswith("|"):
            in_table = False
            continue
        if not in_table or line.startswith("|---"):
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 4:
            continue
        rows = parse_rows_cell(cells[0])
        if rows is None:
            continue
        lists = sub or "".join(sorted(counts.get(key, {})))
        for lang, cell in (("CH", cells[2]), ("EG", cells[3])):
            kind = "tmpl" if cell.startswith("tmpl") else "required" if cell.startswith("required") else None
            if kind is None:
                continue
            quoted = re.findall(r"\"([^\"]*)\"", cell)
            if len(quoted) != len(rows):
                continue  # prose ("then ... each"); nothing exact to hold
            for row, value in zip(rows, quoted):
                for lst in lists:
                    if (key, lst, row) in TEMPLATE_EXCEPTIONS and lang == "CH":
                        value = TEMPLATE_EXCEPTIONS[(key, lst, row)]
                    texts.append((key, lst, row, lang, value, kind))
    return counts, texts


def write_needs(counts, texts):
    out = ["# What the program reads from the language tables. Derived from the page-key",
           "# index by data/tools/gen_lcinfo.py --index; do not edit by hand.",
           "# rows      key  list  minimum-rows",
           "# text      key  list  row  lang  text  (tmpl|required)",
           "# distinct  key  list  first-row  last-row   texts must differ per language",
           "# form      key  list  first-row  last-row   texts read \"value:meaning\""]
    for key in sorted(counts):
        for lst in LISTS:
            if lst in counts[key]:
                out.append(f"rows\t{key}\t{lst}\t{counts[key][lst]}")
    for key, lst, row, lang, value, kind in sorted(texts, key=lambda t: (t[0], t[1], t[2], t[3])):
        out.append(f"text\t{key}\t{lst}\t{row}\t{lang}\t{value}\t{kind}")
    for key, lst, a, b in DISTINCT:
        out.append(f"distinct\t{key}\t{lst}\t{a}\t{b}")
    for key, lst, a, b in FORMS:
        out.append(f"form\t{key}\t{lst}\t{a}\t{b}")
    NEEDS.write_text("\n".join(out) + "\n", encoding="utf-8")


# --------------------------------------------------------------------------
# Needs and rows


def read_needs():
    needs = {"rows": {}, "text": [], "distinct": [], "form": []}
    for n, line in enumerate(NEEDS.read_text(encoding="utf-8").split("\n"), 1):
        if not line or line.startswith("#"):
            continue
        f = line.split("\t")
        if f[0] == "rows" and len(f) == 4:
            needs["rows"][(f[1], f[2])] = int(f[3])
        elif f[0] == "text" and len(f) == 7:
            needs["text"].append((f[1], f[2], int(f[3]), f[4], f[5], f[6]))
        elif f[0] in ("distinct", "form") and len(f) == 5:
            needs[f[0]].append((f[1], f[2], int(f[3]), int(f[4])))
        else:
            sys.exit(f"{NEEDS.name}:{n}: bad line")
    return needs


def read_rows(errors):
    """-> {(list, key): [(ch, eg), ...]} with rows in index order."""
    found = {}
    for path in sorted(ROWS_DIR.glob("*.tsv")):
        for n, line in enumerate(path.read_text(encoding="utf-8").split("\n"), 1):
            if not line or line.startswith("#") or line.startswith("list\t"):
                continue
            where = f"{path.name}:{n}"
            f = line.split("\t")
            if len(f) != 5:
                errors.append(f"{where}: expected 5 fields, found {len(f)}")
                continue
            lst, key, row, ch, eg = f
            if lst not in LISTS:
                errors.append(f"{where}: list {lst!r} is not I or S")
                continue
            if not re.fullmatch(r"\d+", row):
                errors.append(f"{where}: row {row!r} is not a number")
                continue
            if not ch or not eg:
                errors.append(f"{where}: empty text")
            found.setdefault((lst, key), {})
            if int(row) in found[(lst, key)]:
                errors.append(f"{where}: row {row} of {key} ({lst}) given twice")
            found[(lst, key)][int(row)] = (ch, eg, where)
    rows = {}
    for (lst, key), by_row in found.items():
        if sorted(by_row) != list(range(len(by_row))):
            missing = sorted(set(range(max(by_row) + 1)) - set(by_row))
            errors.append(f"{key} ({lst}): rows not numbered 0..n-1, missing {missing[:10]}")
        rows[(lst, key)] = [by_row[r] for r in sorted(by_row)]
    return rows


def gbk_len(s):
    try:
        return len(s.encode("gbk"))
    except UnicodeEncodeError as e:
        return f"not representable in GBK ({s[e.start:e.end]!r})"


def check(rows, needs, errors):
    known_keys = {key for key, _ in needs["rows"]}
    for (lst, key), items in sorted(rows.items()):
        if key not in known_keys:
            errors.append(f"{key} ({lst}): no page reads this key")
        n = gbk_len(key)
        if not isinstance(n, int) or n > KEY_MAX:
            errors.append(f"{key}: key {n if not isinstance(n, int) else f'{n} bytes in GBK, at most {KEY_MAX}'}")
        for i, (ch, eg, where) in enumerate(items):
            for lang, t in (("CH", ch), ("EG", eg)):
                n = gbk_len(t)
                if not isinstance(n, int):
                    errors.append(f"{where}: {lang} text of {key} row {i}: {n}")
                elif n > TEXT_MAX:
                    errors.append(f"{where}: {lang} text of {key} row {i}: {n} bytes in GBK, at most {TEXT_MAX}")
                if "\r" in t:
                    errors.append(f"{where}: carriage return in {lang} text")

    for (key, lst), minimum in sorted(needs["rows"].items()):
        have = len(rows.get((lst, key), []))
        if have < minimum:
            errors.append(f"{key} ({lst}): {have} rows, the program reads {minimum}")

    for key, lst, row, lang, value, kind in needs["text"]:
        items = rows.get((lst, key), [])
        if row >= len(items):
            continue  # reported as a row count
        have = items[row][0 if lang == "CH" else 1]
        if have != value:
            errors.append(f"{items[row][2]}: {key} ({lst}) row {row} {lang} must read {value!r} ({kind}), has {have!r}")

    for key, lst, a, b in needs["distinct"]:
        items = rows.get((lst, key), [])[a:b + 1]
        for li, lang in enumerate(LANGS):
            seen = {}
            for r, item in enumerate(items, a):
                t = item[li]
                if t in seen:
                    errors.append(f"{key} ({lst}) {lang}: rows {seen[t]} and {r} both read {t!r}")
                seen.setdefault(t, r)

    for key, lst, a, b in needs["form"]:
        for r, item in enumerate(rows.get((lst, key), [])[a:b + 1], a):
            for li, lang in enumerate(LANGS):
                if not re.match(r"-?\d+:\S", item[li]):
                    errors.append(f"{item[2]}: {key} ({lst}) row {r} {lang} is not \"value:meaning\": {item[li]!r}")


# --------------------------------------------------------------------------
# SQL


def sql_string(s):
    return "'" + s.replace("'", "''") + "'"


def sql_text(rows):
    out = ["-- Language tables (LCINFO): page texts of the inverter list (I) and the",
           "-- servo-PLC list (S) in Chinese (CH) and English (EG).",
           "-- Generated by data/tools/gen_lcinfo.py from data/src/lcinfo/*.tsv; do not edit.",
           ""]
    for lst in LISTS:
        keys = sorted(key for (l, key) in rows if l == lst)
        for li, lang in enumerate(LANGS):
            seq = 0
            for key in keys:
                items = rows[(lst, key)]
                for start in range(0, len(items), CHUNK):
                    chunk = items[start:start + CHUNK]
                    out.append("INSERT INTO lcinfo (list, lang, seq, key, text) VALUES")
                    values = []
                    for item in chunk:
                        values.append(f"({sql_string(lst)},{sql_string(lang)},{seq},{sql_string(key)},{sql_string(item[li])})")
                        seq += 1
                    out.append(",\n".join(values) + ";")
            out.append("")
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--index", type=pathlib.Path, help="rewrite the needs from this page-key index")
    ap.add_argument("--check", action="store_true", help="check only, write nothing")
    args = ap.parse_args()

    if args.index:
        counts, texts = parse_index(args.index)
        write_needs(counts, texts)
        print(f"{NEEDS.relative_to(ROOT)}: {sum(len(c) for c in counts.values())} row counts, {len(texts)} texts")
        return 0

    errors = []
    needs = read_needs()
    rows = read_rows(errors)
    check(rows, needs, errors)
    if errors:
        for e in errors:
            print(e, file=sys.stderr)
        print(f"{len(errors)} fault(s); nothing written", file=sys.stderr)
        return 1
    text = sql_text(rows)
    if args.check:
        # The database is built from the SQL file: it must say what the rows say.
        if not OUT_SQL.exists() or OUT_SQL.read_text(encoding="utf-8") != text:
            print(f"{OUT_SQL.relative_to(ROOT)} differs from data/src/lcinfo/*.tsv: run data/tools/gen_lcinfo.py",
                  file=sys.stderr)
            return 1
    else:
        OUT_SQL.write_text(text, encoding="utf-8")
        total = sum(len(v) for v in rows.values())
        print(f"{OUT_SQL.relative_to(ROOT)}: {total} rows per language, {len(rows)} keys")
    return 0


if __name__ == "__main__":
    sys.exit(main())
