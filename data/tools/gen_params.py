#!/usr/bin/env python3
"""Build the parameter-table SQL of the parameter database from readable tables.

Reads data/src/ipara/*.tsv (inverter tables, records IPARA) and
data/src/spara/*.tsv (servo tables, records SPARA), checks every record, and
writes

    data/30-ipara.sql         INSERTs into table ipara, per getter
    data/40-spara.sql         INSERTs into table spara, per getter
    data/drive-defaults.tsv   register map with the default raw values, for the
                              simulated drives

Each TSV file is one base table and gives two getters: its Chinese getter and
its English twin ("_EG").  Lines starting with '#' are comments, except
'#@ key value' directives: getter, getter_eg, model, nodefault_eg.  The first
other line names the columns.

Usage:
    python3 data/tools/gen_params.py            write the outputs
    python3 data/tools/gen_params.py --check    fail when an output is stale

Exit status 0 on success, 1 on a check failure (every problem is listed).
"""

import argparse
import glob
import os
import re
import sys
from decimal import Decimal, InvalidOperation

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.normpath(os.path.join(HERE, '..'))
SRC = os.path.join(DATA, 'src')

# Text widths of the fixed records (bytes in code page 936, terminator included).
IPARA_WIDTH = {'code': 20, 'name': 100, 'value': 40, 'minimum': 100, 'maximum': 40, 'def': 40,
               'decimals': 20, 'unit': 20, 'mode': 100, 'grp': 20}
SPARA_WIDTH = {'code': 20, 'name': 100, 'text3': 40, 'unit': 20, 'ctrlmode': 20, 'minimum': 40,
               'maximum': 40, 'def': 40, 'mode': 40, 'grp': 20}

I_MODES = {'随时修改': 'Anytime', '停机修改': 'Stop to modify', '只读': 'Read-only', '厂家修改': 'Factory-only'}
S_MODES = {'立即生效': 'Effective at once', '停机生效': 'Effective after stop',
           '重新上电': 'Effective after power-on', '只读': 'read only'}
I_NODEF = ('根据机型', 'Subject to inverter model', 'subject to model')
S_NOVALUE = ('—', '-')
TWO = ('两参数', 'Two-parameter')
FOUR = ('四参数', 'Four-parameter')
RESERVED = ('保留', 'Reserved')
SERVO_GROUPS = ('FC', 'Speed', 'Torque', 'Pos', 'Ter', 'Com', 'Ass', 'Motor', 'HSC')

I_COLUMNS = ('code', 'name_ch', 'name_en', 'minimum', 'maximum', 'default', 'decimals', 'unit', 'mode',
             'editor', 'sim')
S_COLUMNS = ('code', 'name_ch', 'name_en', 'unit', 'ctrlmode', 'minimum', 'maximum', 'default', 'mode',
             'size', 'signed', 'sim')

# bits an inverter bit-mask editor can hold, by editor kind
MASK_BITS = {3: 13, 4: 10, 5: 4}


class Problems:
    def __init__(self):
        self.items = []

    def add(self, where, text):
        self.items.append('%s: %s' % (where, text))


# ---------------------------------------------------------------------------
# number texts

def leading_int(text):
    """Leading decimal integer of a text: white space, optional sign, digits; none = 0."""
    m = re.match(r'\s*([+-]?)(\d*)', text)
    if not m.group(2):
        return 0
    v = int(m.group(2))
    return -v if m.group(1) == '-' else v


def decimal_of(text):
    if not re.fullmatch(r'-?\d+(\.\d+)?', text):
        return None
    try:
        return Decimal(text)
    except InvalidOperation:
        return None


def inverter_default_value(text, decimals):
    """Image value of an inverter default text (None = no value)."""
    if text in I_NODEF:
        return None
    d = int(decimals)
    if d == 0:
        return leading_int(text)
    p = text.find('.')
    if p < 0:
        return leading_int(text) * 10 ** d
    if p == 0:
        text = '0' + text  # '.5' is 0.5
        p = 1
    frac = text[p + 1:p + 1 + d]
    return leading_int(text[:p]) * 10 ** d + leading_int(frac) * 10 ** (d - len(frac)) if frac else \
        leading_int(text[:p]) * 10 ** d


def value_text(v, decimals):
    """The list's text of a register value (unsigned) with a decimals text."""
    d = int(decimals)
    if d == 0:
        return str(v)
    return '%d.%0*d' % (v // 10 ** d, d, v % 10 ** d)


def scaled(text, decimals):
    """Exact register value of a decimal text with the given decimals, or None."""
    v = decimal_of(text)
    if v is None:
        return None
    r = v.scaleb(int(decimals))
    if r != r.to_integral_value():
        return None
    return int(r)


def two_param_value(text):
    """(high, low) of a two-parameter text 'd H LL', or None."""
    m = re.fullmatch(r'd (\d)( \d|\d\d)', text)
    if not m:
        return None
    return int(m.group(1)), int(m.group(2).strip())


def two_param_text(high, low):
    return 'd %d%s%d' % (high, ' ' if low < 10 else '', low)


def four_param_value(text, model):
    """16-bit value of a four-parameter text 'bXXXX', or None."""
    if model == 2:
        m = re.fullmatch(r'b(\d{4})', text)
        return int(m.group(1)) if m else None
    m = re.fullmatch(r'b([0-9a-f]{4})', text)
    return int(m.group(1), 16) if m else None


def four_param_text(v, model):
    if model == 2:
        return 'b%04d' % v
    return 'b%04x' % v


def gbk_len(text):
    return len(text.encode('gbk'))


# ---------------------------------------------------------------------------
# codes and registers

def inverter_register(code):
    m = re.fullmatch(r'F([0-9A-F])(\d\d)', code)
    if m:
        return int(m.group(1), 16) * 256 + int(m.group(2))
    m = re.fullmatch(r'H0(\d\d)', code)
    if m:
        return 0x4300 + int(m.group(1))
    return None


def inverter_group(code):
    return 'H' if code.startswith('H0') else code[1]


def inverter_order(code):
    if code.startswith('H0'):
        return (16, int(code[2:]))
    return (int(code[1], 16), int(code[2:]))


def servo_register(code):
    m = re.fullmatch(r'Po(\d{3})', code)
    if m:
        n = int(m.group(1))
        return n if n < 600 else None
    m = re.fullmatch(r'So-(\d\d)', code)
    if m:
        return 800 + int(m.group(1))
    m = re.fullmatch(r'Ho(\d{3})', code)
    if m:
        n = int(m.group(1))
        # the copy stick's Ho groups; 0-49 is also register 600 + n
        for base, reg in ((0, 600), (100, 650), (200, 700), (300, 750)):
            if base <= n < base + 50:
                return reg + n - base
        return None
    m = re.fullmatch(r'PL(\d{3})', code)
    if m:
        n = int(m.group(1))
        return 1000 + n if n < 200 else None
    return None


def servo_group(code):
    if code.startswith('Po'):
        return SERVO_GROUPS[int(code[2:]) // 100]
    if code.startswith('So-'):
        return 'Ass'
    if code.startswith('Ho'):
        return 'Motor'
    return 'HSC'


# ---------------------------------------------------------------------------
# reading

class Table:
    def __init__(self, path, kind):
        self.path, self.kind = path, kind
        self.name = os.path.splitext(os.path.basename(path))[0]
        self.directives = {}
        self.rows = []


def read_table(path, kind, columns, problems):
    t = Table(path, kind)
    header = None
    with open(path, encoding='utf-8') as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip('\n')
            where = '%s:%d' % (os.path.relpath(path, DATA), n)
            if line.startswith('#@'):
                parts = line[2:].strip().split(None, 1)
                if len(parts) != 2:
                    problems.add(where, 'directive without a value')
                else:
                    t.directives[parts[0]] = parts[1]
                continue
            if line.startswith('#') or not line.strip():
                continue
            cells = line.split('\t')
            if header is None:
                header = tuple(cells)
                if header != columns:
                    problems.add(where, 'columns must be %s' % ' '.join(columns))
                    return t
                continue
            if len(cells) != len(columns):
                problems.add(where, 'expected %d cells, found %d' % (len(columns), len(cells)))
                continue
            row = dict(zip(columns, cells))
            row['_where'] = where
            t.rows.append(row)
    for key in ('getter', 'getter_eg', 'model'):
        if key not in t.directives:
            problems.add(os.path.relpath(path, DATA), 'missing directive #@ %s' % key)
    return t


def clean_text(where, field, text, problems):
    if any(ord(c) < 32 or ord(c) == 127 for c in text):
        problems.add(where, '%s holds a control character' % field)
    if text != text.strip():
        problems.add(where, '%s has surrounding blanks' % field)


# ---------------------------------------------------------------------------
# inverter records

def check_inverter(t, problems):
    """Returns [(chinese record, english record, export)] of a checked table."""
    out = []
    codes = set()
    model = int(t.directives.get('model', '-1'))
    nodef_eg = t.directives.get('nodefault_eg', 'Subject to inverter model')
    if nodef_eg not in I_NODEF[1:]:
        problems.add(t.name, 'nodefault_eg must be one of %s' % ', '.join(I_NODEF[1:]))
    last_order = None
    for seq, r in enumerate(t.rows):
        w = r['_where']
        for k in I_COLUMNS:
            clean_text(w, k, r[k], problems)
        code = r['code']
        reg = inverter_register(code)
        if reg is None:
            problems.add(w, 'code %r is not "F" + group 0-9/A-F + two digits or "H0" + two digits' % code)
            continue
        if code in codes:
            problems.add(w, 'code %s repeats' % code)
        codes.add(code)
        order = inverter_order(code)
        if last_order is not None and order <= last_order:
            problems.add(w, 'code %s out of table order' % code)
        last_order = order
        dec = r['decimals']
        if dec not in ('0', '1', '2', '3'):
            problems.add(w, 'decimals %r not "0".."3"' % dec)
            continue
        d = int(dec)
        try:
            ed = int(r['editor'])
        except ValueError:
            ed = 0
        if not 1 <= ed <= 6:
            problems.add(w, 'editor kind %r not 1..6' % r['editor'])
            continue
        mode = r['mode']
        if mode not in I_MODES:
            problems.add(w, 'mode %r not one of %s' % (mode, ', '.join(I_MODES)))
            continue
        if (r['name_ch'] in RESERVED) != (r['name_en'] in RESERVED):
            problems.add(w, 'a reserved name must be reserved in both languages')
        mn, mx, df = r['minimum'], r['maximum'], r['default']
        nodef = df == I_NODEF[0]
        if df in I_NODEF[1:]:
            problems.add(w, 'write the Chinese %s; the English twin is generated' % I_NODEF[0])
        if not nodef and r['sim']:
            problems.add(w, 'sim is only for parameters without a default')
        vmin, vmax = decimal_of(mn), decimal_of(mx)
        if vmin is None or vmax is None:
            problems.add(w, 'minimum and maximum must be decimal numbers')
            continue
        if vmin > vmax:
            problems.add(w, 'minimum %s above maximum %s' % (mn, mx))
        if ed == 1:
            for name, text in (('minimum', mn), ('maximum', mx)):
                v = decimal_of(text)
                if v is not None and not 0 <= v.scaleb(d) <= 65535:
                    problems.add(w, '%s %s does not fit a 16-bit register with %d decimals' % (name, text, d))
        else:
            if d != 0:
                problems.add(w, 'editor kind %d needs decimals "0"' % ed)
            if scaled(mn, 0) is None or scaled(mx, 0) is None:
                problems.add(w, 'editor kind %d needs integer limits' % ed)
                continue
        if ed == 2 and not (0 <= int(mn) <= int(mx) <= 255):
            problems.add(w, 'an option list holds values 0..255 (one byte)')
        if ed in MASK_BITS:
            if int(mn) != 0 or not 0 < int(mx) < (1 << MASK_BITS[ed]):
                problems.add(w, 'bit editor %d: limits 0..(a mask of %d bits)' % (ed, MASK_BITS[ed]))
        if ed == 6:
            x, y = int(mx) % 16, int(mx) // 16
            if int(mn) != 0 or y > 15:
                problems.add(w, 'digit editor: limits 0..(Y*16+X)')
        raw = None
        if nodef:
            if ed != 1:
                problems.add(w, 'only a numeric parameter may lack a default')
            raw = leading_int(r['sim']) if r['sim'] else 0
            if r['sim'] and not (r['sim'].isdigit() and 0 <= int(r['sim']) <= 65535):
                problems.add(w, 'sim must be a 16-bit register value')
        else:
            vdf = decimal_of(df)
            if vdf is None:
                problems.add(w, 'default %r is not a number' % df)
                continue
            exact = scaled(df, d)
            if exact is None:
                problems.add(w, 'default %s has more than %d decimals' % (df, d))
                continue
            if exact != inverter_default_value(df, dec):
                problems.add(w, 'default %s does not convert exactly' % df)
            elif 0 <= exact <= 65535 and value_text(exact, dec) != df:
                # the non-default listing compares texts: a default must read as the
                # list shows its value
                problems.add(w, 'default %s is not written as the list shows it (%s)' % (df, value_text(exact, dec)))
            if not vmin <= vdf <= vmax:
                problems.add(w, 'default %s outside %s..%s' % (df, mn, mx))
            if not 0 <= exact <= 65535:
                problems.add(w, 'default %s does not fit 16 bits' % df)
            raw = exact & 0xFFFF
            if ed == 2 and not int(mn) <= exact <= int(mx):
                problems.add(w, 'option default outside its list')
            if ed in MASK_BITS and exact & ~int(mx):
                problems.add(w, 'default sets bits outside the mask')
            if ed == 6 and not (exact % 16 <= int(mx) % 16 and exact // 16 <= int(mx) // 16):
                problems.add(w, 'default digits outside the digit ranges')
        base = dict(slot=seq, code=code, minimum=mn, maximum=mx, decimals=dec, unit=r['unit'],
                    grp=inverter_group(code), editor=ed)
        ch = dict(base, name=r['name_ch'], value=df, **{'def': df}, mode=mode)
        dfe = nodef_eg if nodef else df
        en = dict(base, name=r['name_en'], value=dfe, **{'def': dfe}, mode=I_MODES[mode])
        for rec, lang in ((ch, 'CH'), (en, 'EG')):
            for field, width in IPARA_WIDTH.items():
                try:
                    n = gbk_len(str(rec[field]))
                except UnicodeEncodeError:
                    problems.add(w, '%s (%s) is not encodable in code page 936' % (field, lang))
                    continue
                if n >= width:
                    problems.add(w, '%s (%s) takes %d bytes, the record holds %d' % (field, lang, n, width - 1))
        flags = []
        if nodef:
            flags.append('nodefault')
        if mode == '只读':
            flags.append('ro')
        if mode == '厂家修改':
            flags.append('factory')
        if mode == '停机修改':
            flags.append('stop')
        export = dict(model=model, code=code, register=reg, size=2, words=[raw], flags=flags)
        out.append((ch, en, export))
    if len(out) > 2048:
        problems.add(t.name, 'more than 2048 records')
    return out


# ---------------------------------------------------------------------------
# servo records

def check_servo(t, problems):
    out = []
    model = int(t.directives.get('model', '-1'))
    if model not in (0, 1, 2):
        problems.add(t.name, 'servo model must be 0, 1 or 2')
    codes, regs = set(), {}
    for seq, r in enumerate(t.rows):
        w = r['_where']
        for k in S_COLUMNS:
            clean_text(w, k, r[k], problems)
        code = r['code']
        reg = servo_register(code)
        if reg is None:
            problems.add(w, 'code %r has no register (Po000-Po599, So-nn, Ho000-049/100-149/200-249/300-349, '
                            'PL000-PL199)' % code)
            continue
        if code in codes:
            problems.add(w, 'code %s repeats' % code)
        codes.add(code)
        try:
            size, signed = int(r['size']), int(r['signed'])
        except ValueError:
            problems.add(w, 'size and signed must be integers')
            continue
        if size not in (2, 4):
            problems.add(w, 'size must be 2 or 4')
        if signed not in (0, 1):
            problems.add(w, 'signed must be 0 or 1')
        if size == 4 and signed:
            problems.add(w, 'the signed flag is only for 16-bit values')
        for rr in ((reg, reg + 1) if size == 4 else (reg,)):
            if rr in regs:
                problems.add(w, 'register %d already used by %s' % (rr, regs[rr]))
            regs[rr] = code
        mode = r['mode']
        if mode not in S_MODES:
            problems.add(w, 'mode %r not one of %s' % (mode, ', '.join(S_MODES)))
            continue
        mn, mx, df = r['minimum'], r['maximum'], r['default']
        novalue = df in S_NOVALUE
        value = None
        if mn in TWO[1:] or mn in FOUR[1:]:
            problems.add(w, 'write the Chinese marker; the English twin is generated')
        if mn in (TWO[0], FOUR[0]):
            if size != 2:
                problems.add(w, 'a composite value is 16-bit')
            if mx not in S_NOVALUE:
                problems.add(w, 'a composite value has no maximum ("—")')
            if not novalue:
                if mn == TWO[0]:
                    hl = two_param_value(df)
                    if hl is None or two_param_text(*hl) != df:
                        problems.add(w, 'two-parameter default %r is not "d H LL"' % df)
                    else:
                        value = hl[0] * 256 + hl[1]
                else:
                    v = four_param_value(df, model)
                    if v is None:
                        problems.add(w, 'four-parameter default %r is not "bXXXX"' % df)
                    else:
                        value = v
                        if model != 2 and not re.fullmatch(r'b\d{4}', df):
                            # the default conversion reads four decimal digits
                            problems.add(w, 'four-parameter default %r must use the digits 0-9' % df)
        else:
            if not re.fullmatch(r'-?\d+', mn) or not re.fullmatch(r'-?\d+', mx):
                problems.add(w, 'minimum and maximum must be integers')
                continue
            lo, hi = int(mn), int(mx)
            if size == 2 and signed and lo > 0x7FFF:
                lo -= 0x10000
            if lo > hi:
                problems.add(w, 'minimum %s above maximum %s' % (mn, mx))
            if size == 2 and not (-32768 <= lo and hi <= 65535):
                problems.add(w, 'limits do not fit 16 bits')
            if size == 4 and not (-2147483648 <= lo and hi <= 2147483647):
                problems.add(w, 'limits do not fit 32 bits')
            if size == 2 and not signed and lo < 0:
                problems.add(w, 'a negative minimum needs the signed flag')
            if not novalue:
                if not re.fullmatch(r'-?\d+', df):
                    problems.add(w, 'default %r is not an integer' % df)
                else:
                    value = int(df)
                    if not lo <= value <= hi:
                        problems.add(w, 'default %s outside %s..%s' % (df, mn, mx))
        if novalue:
            if r['sim'] and not re.fullmatch(r'\d+', r['sim']):
                problems.add(w, 'sim must be a register value')
            words_value = leading_int(r['sim']) if r['sim'] else 0
        else:
            if r['sim']:
                problems.add(w, 'sim is only for parameters without a default')
            words_value = value if value is not None else 0
        if size == 4:
            u = words_value & 0xFFFFFFFF
            words = [u & 0xFFFF, u >> 16]
        else:
            words = [words_value & 0xFFFF]
        mne = mn if mn not in (TWO[0], FOUR[0]) else (TWO[1] if mn == TWO[0] else FOUR[1])
        base = dict(slot=seq, code=code, text3=df, unit=r['unit'], ctrlmode=r['ctrlmode'], maximum=mx,
                    grp=servo_group(code), reg=reg, size=size, int3=signed, **{'def': df})
        ch = dict(base, name=r['name_ch'], minimum=mn, mode=mode)
        en = dict(base, name=r['name_en'], minimum=mne, mode=S_MODES[mode])
        for rec, lang in ((ch, 'CH'), (en, 'EG')):
            for field, width in SPARA_WIDTH.items():
                try:
                    n = gbk_len(str(rec[field]))
                except UnicodeEncodeError:
                    problems.add(w, '%s (%s) is not encodable in code page 936' % (field, lang))
                    continue
                if n >= width:
                    problems.add(w, '%s (%s) takes %d bytes, the record holds %d' % (field, lang, n, width - 1))
        flags = []
        if novalue:
            flags.append('nodefault')
        if mode == '只读':
            flags.append('ro')
        export = dict(model=model, code=code, register=reg, size=size, words=words, flags=flags)
        out.append((ch, en, export))
    if len(out) > 2048:
        problems.add(t.name, 'more than 2048 records')
    return out


# ---------------------------------------------------------------------------
# writing

def sql_text(v):
    if isinstance(v, int):
        return str(v)
    return "'" + v.replace("'", "''") + "'"


I_SQL = ('getter', 'seq', 'slot', 'code', 'name', 'value', 'minimum', 'maximum', 'def', 'decimals', 'unit',
         'mode', 'grp', 'editor')
S_SQL = ('getter', 'seq', 'slot', 'code', 'name', 'text3', 'unit', 'ctrlmode', 'minimum', 'maximum', 'def',
         'mode', 'grp', 'reg', 'size', 'int3')

CHUNK = 200


def sql_for(table, columns, getter_rows):
    out = ['-- Generated by data/tools/gen_params.py from data/src/%s/*.tsv; do not edit.' % table,
           '-- SAMPLE DATA: parameter tables written for this project, not the maker\'s tables.',
           '-- Rebuild: python3 data/tools/gen_params.py (see data/PARAMS.md).', '']
    for getter, rows in getter_rows:
        out.append('-- %s: %d records' % (getter, len(rows)))
        for start in range(0, len(rows), CHUNK):
            part = rows[start:start + CHUNK]
            out.append('INSERT INTO %s (%s) VALUES' % (table, ', '.join(columns)))
            lines = []
            for seq, rec in enumerate(part, start):
                vals = dict(rec, getter=getter, seq=seq)
                lines.append('(' + ', '.join(sql_text(vals[c]) for c in columns) + ')')
            out.append(',\n'.join(lines) + ';')
        out.append('')
    return '\n'.join(out)


def defaults_tsv(exports):
    out = ['# Generated by data/tools/gen_params.py; do not edit.  SAMPLE DATA (see data/PARAMS.md).',
           '# One row per parameter of every base table: the register the parameter lives at and',
           '# the raw 16-bit words its default stands for (low word first for size 4).',
           '\t'.join(('getter', 'getter_eg', 'model', 'code', 'register', 'size', 'words', 'flags'))]
    for getter, getter_eg, rows in exports:
        for e in rows:
            out.append('\t'.join((getter, getter_eg, str(e['model']), e['code'], '0x%04X' % e['register'],
                                  str(e['size']), ','.join(str(x) for x in e['words']),
                                  ','.join(e['flags']))))
    return '\n'.join(out) + '\n'


def build(problems, src=None):
    """Checks the tables under src (default data/src) and returns {output name: text}."""
    src = src or SRC
    outputs = {}
    exports = []
    getters = set()
    for kind, table, columns, check, sqlcols in (
            ('ipara', 'ipara', I_COLUMNS, check_inverter, I_SQL),
            ('spara', 'spara', S_COLUMNS, check_servo, S_SQL)):
        paths = sorted(glob.glob(os.path.join(src, kind, '*.tsv')))
        if not paths:
            problems.add('data/src/%s' % kind, 'no tables')
        getter_rows = []
        for path in paths:
            t = read_table(path, kind, columns, problems)
            recs = check(t, problems)
            g, ge = t.directives.get('getter', ''), t.directives.get('getter_eg', '')
            for name in (g, ge):
                if name in getters:
                    problems.add(t.name, 'getter %s named twice' % name)
                getters.add(name)
            if not recs:
                problems.add(t.name, 'table without records')
            getter_rows.append((g, [c for c, _, _ in recs]))
            getter_rows.append((ge, [e for _, e, _ in recs]))
            exports.append((g, ge, [x for _, _, x in recs]))
        name = '30-ipara.sql' if kind == 'ipara' else '40-spara.sql'
        outputs[name] = sql_for(table, sqlcols, getter_rows)
    outputs['drive-defaults.tsv'] = defaults_tsv(exports)
    return outputs


def main():
    ap = argparse.ArgumentParser(description='Build the parameter-table SQL from data/src.')
    ap.add_argument('--check', action='store_true', help='only verify that the outputs are up to date')
    args = ap.parse_args()
    problems = Problems()
    outputs = build(problems)
    if problems.items:
        for p in problems.items:
            print(p, file=sys.stderr)
        print('%d problem(s); nothing written' % len(problems.items), file=sys.stderr)
        return 1
    stale = []
    for name, text in sorted(outputs.items()):
        path = os.path.join(DATA, name)
        old = None
        if os.path.exists(path):
            with open(path, encoding='utf-8') as f:
                old = f.read()
        if old == text:
            continue
        if args.check:
            stale.append(name)
            continue
        tmp = path + '.tmp'
        with open(tmp, 'w', encoding='utf-8', newline='\n') as f:
            f.write(text)
        os.replace(tmp, path)
        print('wrote data/%s' % name)
    if stale:
        print('stale: %s (run data/tools/gen_params.py)' % ', '.join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
