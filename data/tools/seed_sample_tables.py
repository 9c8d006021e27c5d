#!/usr/bin/env python3
"""Seed writer for the SAMPLE parameter tables in data/src/.

The maker's real parameter tables are not available.  This script wrote the
first version of the readable sample tables (data/src/ipara/*.tsv and
data/src/spara/*.tsv) from the facts the program relies on: the codes and
ranges of the setting pages, the option lists of the list editors, the
linked-range rules, the copy-stick decimal lists, the register layout of the
servo drives.  The TSV files are the source of truth from then on: edit them
directly and run data/tools/gen_params.py.  Running this script again
overwrites them only with --force.

    python3 data/tools/seed_sample_tables.py --force
"""

import argparse
import os
import sys
from decimal import Decimal

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.normpath(os.path.join(HERE, '..', 'src'))

RW, STOP, RO, FACT = '随时修改', '停机修改', '只读', '厂家修改'
NODEF = '根据机型'


def fmt(v, d):
    """Text of v with d decimals (half up)."""
    q = Decimal(1).scaleb(-d) if d else Decimal(1)
    return str(Decimal(str(v)).quantize(q, rounding='ROUND_HALF_UP'))


class P:
    """One inverter parameter record of a sample table."""

    def __init__(self, code, ch, en, unit='', dec=0, mn=0, mx=65535, df=0,
                 mode=RW, ed=1, sim='', raw_limits=False):
        self.code, self.ch, self.en, self.unit = code, ch, en, unit
        self.dec = dec
        self.mode, self.ed, self.sim = mode, ed, sim
        if raw_limits:
            self.mn, self.mx = str(mn), str(mx)
        else:
            self.mn, self.mx = fmt(mn, dec), fmt(mx, dec)
        self.df = df if isinstance(df, str) and not _isnum(df) else fmt(df, dec)

    def copy(self, **kw):
        n = P.__new__(P)
        n.__dict__.update(self.__dict__)
        for k, v in kw.items():
            setattr(n, k, v)
        return n


def _isnum(s):
    try:
        Decimal(s)
        return True
    except Exception:
        return False


def sel(code, ch, en, mn, mx, df=None, mode=RW):
    """An option parameter (editor kind 2)."""
    if df is None:
        df = mn
    return P(code, ch, en, '', 0, mn, mx, df, mode, 2)


def order_key(code):
    if code.startswith('H0'):
        return (16, int(code[2:]))
    return (int(code[1], 16), int(code[2:]))


# ---------------------------------------------------------------------------
# Option catalogue of the inverter list editor: code -> (min, max) by model.
# 'd' is the default entry; a model key gives that model's entry; None means
# the model has no entry (empty list).
CAT = {
    'F106': {'d': (0, 6), 101: (0, 6), 102: (0, 6), 103: (0, 6), 104: (0, 6), 105: (2, 2), 106: (0, 9)},
    'F600': {'d': (0, 3)},
    'F107': {'d': (0, 2), 101: (0, 1), 102: (0, 1), 106: (0, 1)},
    'FA23': {'d': (0, 2)},
    'FA07': {'d': (0, 1)},
    'F119': {'d': (0, 1), 107: (0, 2)},
    'F137': {'d': (0, 4), 101: (0, 3), 105: (0, 2), 107: (0, 2)},
    'F139': {'d': (1, 6)},
    'F154': {'d': (0, 2), 105: (0, 1), 106: (0, 4)},
    'F156': {'d': (0, 1)},
    'F159': {'d': (0, 1)},
    'F160': {'d': (0, 1), 100: (0, 22), 103: (0, 22), 104: (0, 22)},
    'F200': {'d': (0, 4), 106: (0, 1)},
    'F201': {'d': (0, 4), 106: (0, 1)},
    'F202': {'d': (0, 4), 101: (0, 2), 102: (0, 2), 105: (0, 2), 106: (0, 4)},
    'F203': {'d': (0, 10), 106: (0, 6)},
    'F204': {'d': (0, 6), 103: (0, 5), 104: (0, 5)},
    'F205': {'d': (0, 1)},
    'F207': {'d': (0, 7), 100: (0, 8), 107: (0, 8), 101: (0, 6), 104: (0, 6), 105: (0, 6)},
    'F208': {'d': (0, 5), 106: (0, 2)},
    'F209': {'d': (0, 2), 101: (0, 1), 105: (0, 1)},
    'F219': {'d': (0, 1)}, 'F228': {'d': (0, 1)},
    'F233': {'d': (0, 2)}, 'F234': {'d': (0, 2)},
    'F235': {'d': (0, 3)}, 'F237': {'d': (0, 1)}, 'F238': {'d': (0, 3)},
    'F239': {'d': (0, 3)}, 'F247': {'d': (0, 1)}, 'F262': {'d': (0, 1)},
    'F264': {'d': (0, 1)},
    'F300': {'d': (0, 45), 101: (0, 40), 103: (0, 45), 104: (0, 45), 105: (0, 23), 107: (0, 45)},
    'F303': {'d': (0, 1)}, 'F306': {'d': (0, 1)},
    'F314': {'d': None, 106: (1, 2)}, 'F315': {'d': None, 106: (1, 2)},
    'F316': {'d': (0, 61), 103: (0, 61), 105: (0, 35), 106: (0, 16), 107: (0, 61)},
    'F541': {'d': None, 105: (0, 35)},
    'F324': {'d': (0, 1)}, 'F327': {'d': (0, 1)}, 'F335': {'d': (0, 1)},
    'F135': {'d': (0, 2)}, 'F421': {'d': (1, 2)}, 'F422': {'d': (0, 1)},
    'F423': {'d': (0, 2)}, 'F427': {'d': (0, 1)},
    'F431': {'d': (0, 10), 101: (0, 8), 102: (0, 8), 104: (0, 15), 105: (0, 6), 107: (0, 8)},
    'F438': {'d': (0, 1)}, 'F453': {'d': (0, 8)},
    'F460': {'d': (0, 1), 106: (0, 3)},
    'F500': {'d': (0, 2), 105: (0, 4), 106: (0, 3)},
    'F503': {'d': (0, 1)}, 'F507': {'d': (0, 1)}, 'F508': {'d': (0, 1)},
    'F526': {'d': (0, 2)}, 'F560': {'d': (0, 2)},
    'F549': {'d': (0, 1)}, 'F580': {'d': (0, 1)},
    'F607': {'d': (0, 5), 107: (0, 1)},
    'F610': {'d': None, 106: (0, 1)},
    'F613': {'d': (0, 2)}, 'F614': {'d': (0, 2)},
    'F620': {'d': None, 106: (0, 1)},
    'F622': {'d': (0, 1)}, 'F631': {'d': (0, 3)}, 'F638': {'d': (0, 2)},
    'F640': {'d': (0, 1), 106: (0, 1)},
    'F643': {'d': (0, 4), 103: (0, 3), 107: (0, 3)},
    'F644': {'d': (0, 6), 104: (0, 2), '103v114': (0, 2)},
    'F645': {'d': (0, 35), 103: (0, 33), 104: (0, 33)},
    'F647': {'d': (0, 10)}, 'F649': {'d': (0, 2)}, 'F657': {'d': (0, 2)},
    'F671': {'d': (0, 10)}, 'F677': {'d': (0, 2)},
    'F700': {'d': (0, 1), 106: (0, 3)},
    'F702': {'d': (0, 3)},
    'F725': {'d': (1, 2), 105: (0, 1), 106: (0, 1)},
    'F901': {'d': (1, 3), 106: (1, 3)},
    'F916': {'d': (1, 2)},
    'FA02': {'d': (1, 7), 101: (1, 2), 104: (1, 7), 107: (1, 7)},
    'FA13': {'d': (1, 2)},
    'F856': {'d': None, 106: (1, 2)},
    'F735': {'d': None, 106: (0, 1)},
    'F741': {'d': (0, 4), 107: (0, 4)}, 'F758': {'d': (0, 4)},
    'F749': {'d': None, 106: (0, 2)},
    'F753': {'d': (0, 1), 106: (0, 1)},
    'FE12': {'d': (0, 1), 106: None},
    'F761': {'d': (0, 1)}, 'F800': {'d': (0, 2)}, 'F840': {'d': (0, 1)},
    'F852': {'d': None, 106: (0, 1)},
    'F854': {'d': (0, 1), 106: (0, 1)},
    'F869': {'d': None, 106: (0, 1)}, 'F879': {'d': None, 106: (0, 1)},
    'F880': {'d': None, 106: (0, 4)},
    'F903': {'d': (0, 2)}, 'F904': {'d': (0, 6)},
    'F907': {'d': None, 106: (0, 6)},
    'F912': {'d': (0, 1)}, 'F913': {'d': (0, 1), 104: (0, 2)},
    'F915': {'d': (0, 2)}, 'F917': {'d': (0, 2), 103: (0, 3), 104: (0, 3)},
    'F926': {'d': (0, 6)}, 'F929': {'d': (0, 3)},
    'FA00': {'d': (0, 2), 107: (0, 0)},
    'FA01': {'d': (0, 4), 103: (0, 4), 107: (0, 4)},
    'FA06': {'d': (0, 1)}, 'FA24': {'d': (0, 1)}, 'FA26': {'d': (0, 3)},
    'FA33': {'d': (0, 1)}, 'FA34': {'d': (0, 3)}, 'FA36': {'d': (0, 1)},
    'FA59': {'d': (0, 2)}, 'FA67': {'d': (0, 1)}, 'FA84': {'d': (0, 1)},
    'FA85': {'d': (0, 1)},
    'FB00': {'d': None, 106: (0, 5)}, 'FB30': {'d': None, 106: (0, 1)},
    'FC00': {'d': (0, 2), 106: (0, 1)},
    'FC06': {'d': (0, 5), 101: (0, 4), 103: (0, 5), 106: (0, 2)},
    'FC14': {'d': (0, 5), 101: (0, 4), 103: (0, 5)},
    'FC22': {'d': (0, 5), 101: (0, 5), 103: (0, 5), 106: (0, 1)},
    'FC24': {'d': (0, 5), 101: (0, 5), 103: (0, 2), 106: (0, 1)},
    'FC28': {'d': (0, 5), 101: (0, 5), 103: (0, 5)},
    'FC33': {'d': (0, 5), 101: (0, 5), 103: (0, 5)},
    'FC08': {'d': None, 106: (0, 1)}, 'FC11': {'d': None, 106: (0, 1)},
    'FE19': {'d': (0, 2)}, 'F329': {'d': (0, 1)}, 'FA41': {'d': (0, 3)},
    'F678': {'d': (0, 1)}, 'F224': {'d': (0, 1)}, 'F861': {'d': (0, 1)},
    'F927': {'d': (0, 1)},
}
# codes sharing one entry
for _c in ('F122', 'F123', 'F212', 'F213', 'F214', 'F220', 'F222', 'F236', 'F359',
           'F458', 'F477', 'F515', 'F518', 'F624', 'F523', 'F615', 'F724', 'F726',
           'F727', 'F737', 'F740', 'F743', 'F747', 'F751', 'F760', 'F866', 'F899',
           'F911', 'FA18', 'FA71', 'FA78', 'FC36', 'FC48'):
    CAT[_c] = {'d': (0, 1)}
for _c in ('F301', 'F302', 'FF00', 'FF01'):
    CAT[_c] = CAT['F300']
for _c in ('F317', 'F318', 'F319', 'F320', 'F321', 'F322', 'F323', 'FF05', 'FF06', 'FF07', 'FF08'):
    CAT[_c] = CAT['F316']
for _c in ('F542', 'F543', 'F544', 'F545', 'F546'):
    CAT[_c] = CAT['F541']
CAT['F325'] = CAT['F324']
CAT['F336'] = CAT['F337'] = CAT['F335']
CAT['F432'] = CAT['F431']
CAT['F439'] = CAT['F438']
CAT['F461'] = CAT['F460']
for _c in ('F550', 'F551', 'F552', 'F553', 'F554', 'F555', 'F556', 'F573', 'F574',
           'F575', 'F576', 'F577', 'F578', 'F579'):
    CAT[_c] = CAT['F549']
for _c in ('F630', 'F750', 'F755', 'F874', 'FC26', 'FC32'):
    CAT[_c] = CAT['F610']
CAT['F506'] = CAT['FA06']
CAT['F524'] = CAT['FA24']
CAT['F512'] = CAT['FA33']
for _c in ('FA37', 'F536', 'F537', 'F538', 'F539', 'F540'):
    CAT[_c] = CAT['FA36']
CAT['FB60'] = CAT['FB30']


def cat_range(code, model, version_key=None):
    e = CAT[code]
    if version_key and version_key in e:
        return e[version_key]
    if model in e:
        return e[model]
    return e['d']


# ---------------------------------------------------------------------------
# General inverter parameters (models 100-107).  Ranges and defaults follow the
# setting pages; option parameters take their range from the catalogue.

def general_params():
    L = []
    a = L.append
    # group 1
    a(P('F100', '用户密码', 'User password', '', 0, 0, 9999, 8))
    a(P('F101', '保留', 'Reserved', '', 0, 0, 0, 0, RO))
    a(P('F102', '变频器额定电流', 'Inverter rated current', 'A', 1, 0.1, 6553.5, NODEF, RO, sim='300'))
    a(P('F103', '变频器功率', 'Inverter power', 'kW', 1, 0.1, 6553.5, NODEF, RO, sim='150'))
    a(P('F104', '电压等级', 'Voltage class', '', 0, 0, 999, NODEF, RO, sim='10'))
    a(P('F105', '软件版本号', 'Software version', '', 2, 1.00, 65.35, NODEF, RO))
    a(sel('F106', '控制方式', 'Control mode', 0, 6, 2, STOP))
    a(sel('F107', '密码有效选择', 'Password valid', 0, 2, 0))
    a(P('F108', '设置用户密码', 'Set user password', '', 0, 0, 9999, 8))
    a(P('F109', '起动频率', 'Start frequency', 'Hz', 2, 0, 10, 0))
    a(P('F110', '起动频率保持时间', 'Start frequency hold time', 's', 1, 0, 999.9, 0))
    a(P('F111', '上限频率', 'Upper limit frequency', 'Hz', 2, 0.5, 650, 50))
    a(P('F112', '下限频率', 'Lower limit frequency', 'Hz', 2, 0, 650, 0.5))
    a(P('F113', '目标频率', 'Target frequency', 'Hz', 2, 0, 650, 50))
    a(P('F114', '第一加速时间', 'First acceleration time', 's', 1, 0.1, 3000, 20))
    a(P('F115', '第一减速时间', 'First deceleration time', 's', 1, 0.1, 3000, 20))
    a(P('F116', '第二加速时间', 'Second acceleration time', 's', 1, 0.1, 3000, 50))
    a(P('F117', '第二减速时间', 'Second deceleration time', 's', 1, 0.1, 3000, 50))
    a(P('F118', '转折频率', 'Base frequency', 'Hz', 2, 15, 650, 50, STOP))
    a(sel('F119', '加减速时间参考值', 'Acceleration/deceleration time reference', 0, 1, 0))
    a(P('F120', '正反转切换死区时间', 'Forward/reverse dead time', 's', 1, 0, 3000, 0))
    a(P('F121', '保留', 'Reserved', '', 0, 0, 0, 0))
    a(sel('F122', '反转禁止', 'Reverse running forbidden', 0, 1, 0, STOP))
    a(sel('F123', '负频率切换选择', 'Negative frequency switching', 0, 1, 0))
    a(P('F124', '点动频率', 'Jog frequency', 'Hz', 2, 0, 650, 5))
    a(P('F125', '点动加速时间', 'Jog acceleration time', 's', 1, 0.1, 3000, 20))
    a(P('F126', '点动减速时间', 'Jog deceleration time', 's', 1, 0.1, 3000, 20))
    a(P('F127', '跳跃频率A', 'Skip frequency A', 'Hz', 2, 0, 650, 0))
    a(P('F128', '跳跃宽度A', 'Skip width A', 'Hz', 2, 0, 2.5, 0))
    a(P('F129', '跳跃频率B', 'Skip frequency B', 'Hz', 2, 0, 650, 0))
    a(P('F130', '跳跃宽度B', 'Skip width B', 'Hz', 2, 0, 2.5, 0))
    a(P('F131', '运行显示项目', 'Running display items', '', 0, 0, 8191, 15, RW, 3))
    a(P('F132', '停机显示项目', 'Stop display items', '', 0, 0, 1023, 6, RW, 4))
    a(P('F133', '被拖动系统传动比', 'Drive ratio of driven system', '', 2, 0.1, 200, 1))
    a(P('F134', '传动轮半径', 'Transmission wheel radius', 'm', 3, 0.001, 1, 0.001))
    a(sel('F135', '显示精度选择', 'Display precision', 0, 2, 0))
    a(P('F136', '转差补偿', 'Slip compensation', '%', 0, 0, 10, 0))
    a(sel('F137', '转矩补偿方式', 'Torque compensation mode', 0, 4, 0, STOP))
    a(P('F138', '直线型补偿', 'Linear compensation', '', 0, 1, 20, 5))
    a(sel('F139', '次方型补偿', 'Square compensation', 1, 6, 1))
    a(P('F140', '电压补偿拐点频率', 'Voltage compensation corner frequency', 'Hz', 2, 0, 650, 1))
    a(P('F141', '电压补偿1', 'Voltage compensation 1', '%', 0, 0, 30, 0))
    a(P('F142', '自定义频率点F2', 'User frequency point F2', 'Hz', 2, 0, 650, 5))
    a(P('F143', '自定义电压点V2', 'User voltage point V2', '%', 0, 0, 100, 13))
    a(P('F144', '自定义频率点F3', 'User frequency point F3', 'Hz', 2, 0, 650, 10))
    a(P('F145', '自定义电压点V3', 'User voltage point V3', '%', 0, 0, 100, 24))
    a(P('F146', '自定义频率点F4', 'User frequency point F4', 'Hz', 2, 0, 650, 20))
    a(P('F147', '自定义电压点V4', 'User voltage point V4', '%', 0, 0, 100, 45))
    a(P('F148', '自定义频率点F5', 'User frequency point F5', 'Hz', 2, 0, 650, 30))
    a(P('F149', '自定义电压点V5', 'User voltage point V5', '%', 0, 0, 100, 63))
    a(P('F150', '自定义频率点F6', 'User frequency point F6', 'Hz', 2, 0, 650, 40))
    a(P('F151', '自定义电压点V6', 'User voltage point V6', '%', 0, 0, 100, 81))
    a(P('F152', '转折频率对应输出电压', 'Output voltage at base frequency', '%', 0, 10, 100, 100))
    a(P('F153', '载波频率', 'Carrier frequency', 'Hz', 0, 800, 16000, 4000))
    a(sel('F154', '自动电压调整', 'Automatic voltage regulation', 0, 2, 0))
    a(P('F155', '数字辅助频率设定', 'Digital auxiliary frequency', 'Hz', 2, 0, 650, 0))
    a(sel('F156', '数字辅助频率极性', 'Digital auxiliary frequency polarity', 0, 1, 0))
    a(P('F157', '辅助频率读取', 'Auxiliary frequency reading', 'Hz', 2, 0, 650, 0, RO))
    a(P('F158', '保留', 'Reserved', '', 0, 0, 0, 0))
    a(sel('F159', '随机载波选择', 'Random carrier selection', 0, 1, 0))
    a(sel('F160', '恢复出厂值', 'Restore factory values', 0, 1, 0))
    # group 2
    a(sel('F200', '起动指令来源', 'Start command source', 0, 4, 4))
    a(sel('F201', '停机指令来源', 'Stop command source', 0, 4, 4))
    a(sel('F202', '方向给定方式', 'Direction setting mode', 0, 4, 2))
    a(sel('F203', '主频率来源X', 'Main frequency source X', 0, 10, 0))
    a(sel('F204', '辅助频率来源Y', 'Auxiliary frequency source Y', 0, 6, 0))
    a(sel('F205', '辅助频率Y范围选择', 'Auxiliary frequency Y range selection', 0, 1, 0))
    a(P('F206', '辅助频率Y范围', 'Auxiliary frequency Y range', '%', 0, 0, 100, 100))
    a(sel('F207', '频率源选择', 'Frequency source selection', 0, 7, 0))
    a(sel('F208', '端子二线/三线运转控制', 'Two-wire/three-wire terminal control', 0, 5, 0, STOP))
    a(sel('F209', '电机停机方式选择', 'Motor stop mode', 0, 2, 0))
    a(P('F210', '频率显示精度', 'Frequency display precision', 'Hz', 2, 0.01, 2, 0.01))
    a(P('F211', '数字调速速率', 'Digital speed control rate', 'Hz/s', 2, 0.01, 100, 5))
    a(sel('F212', '状态记忆', 'State memory', 0, 1, 0))
    a(sel('F213', '上电自起动', 'Auto start after power on', 0, 1, 0))
    a(sel('F214', '复位自起动', 'Auto start after reset', 0, 1, 0))
    a(P('F215', '自起动延时时间', 'Auto start delay', 's', 1, 0.1, 3000, 60))
    a(P('F216', '故障复位次数', 'Fault reset times', '', 0, 0, 5, 0))
    a(P('F217', '故障复位延时时间', 'Fault reset delay', 's', 1, 0, 10, 3))
    a(sel('F219', '写EEPROM选择', 'Write EEPROM', 0, 1, 1))
    a(sel('F220', '频率记忆选择', 'Frequency memory', 0, 1, 0))
    a(sel('F222', '计数记忆选择', 'Count memory', 0, 1, 0))
    a(sel('F224', '目标频率低于下限时', 'Target below lower limit', 0, 1, 0))
    a(sel('F228', '应用宏选择', 'Application macro', 0, 1, 0))
    a(P('F229', '面板显示选择', 'Panel display selection', '', 0, 0, 20, 0))
    a(sel('F233', '停电再起动选择', 'Restart after power failure', 0, 2, 0))
    a(sel('F234', '频率叠加方式', 'Frequency superposition', 0, 2, 0))
    a(sel('F235', '转矩模式切换', 'Torque mode switch', 0, 3, 0))
    a(sel('F236', '点动优先', 'Jog priority', 0, 1, 0))
    a(sel('F237', '面板停机有效', 'Panel stop valid', 0, 1, 0))
    a(sel('F238', '摆频方式', 'Swing frequency mode', 0, 3, 0))
    a(sel('F239', '摆频幅度控制', 'Swing amplitude control', 0, 3, 0))
    a(P('F240', '预置频率', 'Preset frequency', 'Hz', 2, 0, 650, 5))
    a(P('F242', '摆频上限频率', 'Swing upper frequency', 'Hz', 2, 0, 650, 50))
    a(P('F243', '摆频下限频率', 'Swing lower frequency', 'Hz', 2, 0, 650, 5))
    a(sel('F247', '摆频停机记忆', 'Swing stop memory', 0, 1, 0))
    a(P('F252', '突跳频率', 'Jump frequency', 'Hz', 2, 0, 650, 5))
    a(sel('F262', '计数器复位', 'Counter reset', 0, 1, 0))
    a(sel('F264', '计数到达处理', 'Count reached action', 0, 1, 0))
    a(P('F275', '第二预置频率', 'Second preset frequency', 'Hz', 2, 0, 650, 5))
    a(P('F277', '第三加速时间', 'Third acceleration time', 's', 1, 0.1, 3000, 5))
    a(P('F278', '第三减速时间', 'Third deceleration time', 's', 1, 0.1, 3000, 5))
    a(P('F279', '第四加速时间', 'Fourth acceleration time', 's', 1, 0.1, 3000, 8))
    a(P('F280', '第四减速时间', 'Fourth deceleration time', 's', 1, 0.1, 3000, 8))
    # group 3
    a(sel('F300', '继电器输出RLY', 'Relay output RLY', 0, 45, 1))
    a(sel('F301', 'DO1输出', 'DO1 output', 0, 45, 14))
    a(sel('F302', 'DO2输出', 'DO2 output', 0, 45, 5))
    a(sel('F303', 'DO输出类型', 'DO output type', 0, 1, 0))
    a(P('F304', 'S曲线开始段比例', 'S-curve start proportion', '%', 1, 2, 50, 30))
    a(P('F305', 'S曲线结束段比例', 'S-curve end proportion', '%', 1, 2, 50, 30))
    a(sel('F306', '加减速方式', 'Acceleration/deceleration mode', 0, 1, 0))
    a(P('F307', '特征频率1', 'Characteristic frequency 1', 'Hz', 2, 0, 650, 10))
    a(P('F308', '特征频率2', 'Characteristic frequency 2', 'Hz', 2, 0, 650, 20))
    a(P('F309', '特征频率宽度', 'Characteristic frequency width', '%', 0, 0, 100, 50))
    a(P('F310', '特征电流', 'Characteristic current', 'A', 1, 0, 1000, NODEF, sim='15'))
    a(P('F312', '频率到达阈值', 'Frequency reached threshold', 'Hz', 2, 0, 5, 0))
    a(P('F314', '频率检出上限', 'Frequency detection high', 'Hz', 2, 0, 650, 50))
    a(P('F315', '频率检出下限', 'Frequency detection low', 'Hz', 2, 0, 650, 0))
    for i, df in enumerate((11, 9, 15, 16, 7, 8, 0, 0)):
        a(sel('F%d' % (316 + i), 'DI%d端子功能' % (i + 1), 'DI%d terminal function' % (i + 1), 0, 61, df, STOP))
    a(sel('F324', '自由停机端子逻辑', 'Free stop terminal logic', 0, 1, 0))
    a(sel('F325', '外部急停端子逻辑', 'External emergency stop terminal logic', 0, 1, 0))
    a(sel('F327', '停机方式选择', 'Stop mode selection', 0, 1, 0))
    a(sel('F329', '端子滤波', 'Terminal filter', 0, 1, 0))
    a(P('F331', '监视模拟量AI1', 'Analog monitor AI1', '', 0, 0, 65535, 0, RO))
    a(P('F332', '监视模拟量AI2', 'Analog monitor AI2', '', 0, 0, 65535, 0, RO))
    a(P('F333', '监视模拟量AI3', 'Analog monitor AI3', '', 0, 0, 65535, 0, RO))
    a(sel('F335', '继电器输出模拟', 'Relay output simulation', 0, 1, 0))
    a(sel('F336', 'DO1输出模拟', 'DO1 output simulation', 0, 1, 0))
    a(sel('F337', 'DO2输出模拟', 'DO2 output simulation', 0, 1, 0))
    a(P('F340', '端子取反选择', 'Terminal negation selection', '', 0, 0, 255, 0, RW, 4))
    a(sel('F359', '端子控制优先', 'Terminal control priority', 0, 1, 0))
    a(P('F360', '输出端子取反', 'Output terminal negation', '', 0, 0, 7, 0, RW, 5))
    # group 4: analog inputs
    ai = [
        ('F400', 'AI1通道输入下限', 'AI1 input lower limit', 'V', 2, 0, 10, 0.01),
        ('F401', 'AI1输入下限对应设定', 'AI1 setting at lower limit', '', 2, 0, 2, 1),
        ('F402', 'AI1通道输入上限', 'AI1 input upper limit', 'V', 2, 0, 10, 10),
        ('F403', 'AI1输入上限对应设定', 'AI1 setting at upper limit', '', 2, 1, 2, 2),
        ('F404', 'AI1通道比例增益K1', 'AI1 proportional gain K1', '', 1, 0, 10, 1),
        ('F405', 'AI1滤波时间常数', 'AI1 filter time constant', 's', 2, 0.01, 10, 0.1),
        ('F406', 'AI2通道输入下限', 'AI2 input lower limit', 'V', 2, 0, 10, 0.01),
        ('F407', 'AI2输入下限对应设定', 'AI2 setting at lower limit', '', 2, 0, 2, 1),
        ('F408', 'AI2通道输入上限', 'AI2 input upper limit', 'V', 2, 0, 10, 10),
        ('F409', 'AI2输入上限对应设定', 'AI2 setting at upper limit', '', 2, 1, 2, 2),
        ('F410', 'AI2通道比例增益K2', 'AI2 proportional gain K2', '', 1, 0, 10, 1),
        ('F411', 'AI2滤波时间常数', 'AI2 filter time constant', 's', 2, 0.01, 10, 0.1),
        ('F412', 'AI3通道输入下限', 'AI3 input lower limit', 'V', 2, 0, 10, 0.05),
        ('F413', 'AI3输入下限对应设定', 'AI3 setting at lower limit', '', 2, 0, 2, 1),
        ('F414', 'AI3通道输入上限', 'AI3 input upper limit', 'V', 2, 0, 10, 10),
        ('F415', 'AI3输入上限对应设定', 'AI3 setting at upper limit', '', 2, 1, 2, 2),
        ('F416', 'AI3通道比例增益K3', 'AI3 proportional gain K3', '', 1, 0, 10, 1),
        ('F417', 'AI3滤波时间常数', 'AI3 filter time constant', 's', 2, 0.01, 10, 0.1),
    ]
    for c, ch, en, u, d, mn, mx, df in ai:
        a(P(c, ch, en, u, d, mn, mx, df))
    a(P('F418', 'AI1通道0Hz电压死区', 'AI1 0 Hz dead zone', 'V', 2, 0, 0.5, 0))
    a(P('F419', 'AI2通道0Hz电压死区', 'AI2 0 Hz dead zone', 'V', 2, 0, 0.5, 0))
    a(P('F420', 'AI3通道0Hz电压死区', 'AI3 0 Hz dead zone', 'V', 2, 0, 0.5, 0))
    a(sel('F421', '面板电位器选择', 'Panel potentiometer selection', 1, 2, 1))
    a(sel('F422', '电位器选择', 'Potentiometer selection', 0, 1, 0))
    a(sel('F423', 'AO1输出范围选择', 'AO1 output range', 0, 2, 1))
    a(P('F424', 'AO1最低输出对应频率', 'AO1 frequency at lowest output', 'Hz', 2, 0, 650, 0.05))
    a(P('F425', 'AO1最高输出对应频率', 'AO1 frequency at highest output', 'Hz', 2, 0, 650, 50))
    a(P('F426', 'AO1输出补偿', 'AO1 output compensation', '%', 0, 0, 120, 100))
    a(sel('F427', 'AO2输出范围选择', 'AO2 output range', 0, 1, 0))
    a(P('F428', 'AO2最低输出对应频率', 'AO2 frequency at lowest output', 'Hz', 2, 0, 650, 0.05))
    a(P('F429', 'AO2最高输出对应频率', 'AO2 frequency at highest output', 'Hz', 2, 0, 650, 50))
    a(P('F430', 'AO2输出补偿', 'AO2 output compensation', '%', 0, 0, 120, 100))
    a(sel('F431', 'AO1模拟输出信号选择', 'AO1 analog output signal', 0, 10, 0))
    a(sel('F432', 'AO2模拟输出信号选择', 'AO2 analog output signal', 0, 10, 1))
    a(sel('F438', 'AI1输入类型', 'AI1 input type', 0, 1, 0))
    a(sel('F439', 'AI2输入类型', 'AI2 input type', 0, 1, 0))
    a(P('F440', '脉冲输入最小频率', 'Pulse input minimum frequency', 'kHz', 2, 0, 50, 0))
    a(P('F441', '脉冲最小频率对应设定', 'Setting at minimum pulse frequency', '', 2, 0, 2, 1))
    a(P('F442', '脉冲输入最大频率', 'Pulse input maximum frequency', 'kHz', 2, 0, 50, 10))
    a(P('F443', '脉冲最大频率对应设定', 'Setting at maximum pulse frequency', '', 2, 0, 2, 2))
    a(P('F446', '脉冲输入0Hz频率死区', 'Pulse input 0 Hz dead zone', 'kHz', 2, 0, 50, 0))
    a(sel('F453', 'AO3输出信号选择', 'AO3 output signal', 0, 8, 0))
    a(sel('F458', '模拟量断线检测', 'Analog loss detection', 0, 1, 0))
    a(sel('F460', 'AI1通道输入方式选择', 'AI1 input mode', 0, 1, 0))
    a(sel('F461', 'AI2通道输入方式选择', 'AI2 input mode', 0, 1, 0))
    pts = (('F462', 'AI1插入点A1的电压值', 'AI1 point A1 voltage', 'V', 2.0),
           ('F463', 'AI1插入点A1对应设定', 'AI1 point A1 setting', '', 1.2),
           ('F464', 'AI1插入点A2的电压值', 'AI1 point A2 voltage', 'V', 5.0),
           ('F465', 'AI1插入点A2对应设定', 'AI1 point A2 setting', '', 1.5),
           ('F466', 'AI1插入点A3的电压值', 'AI1 point A3 voltage', 'V', 8.0),
           ('F467', 'AI1插入点A3对应设定', 'AI1 point A3 setting', '', 1.8),
           ('F468', 'AI2插入点B1的电压值', 'AI2 point B1 voltage', 'V', 2.0),
           ('F469', 'AI2插入点B1对应设定', 'AI2 point B1 setting', '', 1.2),
           ('F470', 'AI2插入点B2的电压值', 'AI2 point B2 voltage', 'V', 5.0),
           ('F471', 'AI2插入点B2对应设定', 'AI2 point B2 setting', '', 1.5),
           ('F472', 'AI2插入点B3的电压值', 'AI2 point B3 voltage', 'V', 8.0),
           ('F473', 'AI2插入点B3对应设定', 'AI2 point B3 setting', '', 1.8))
    for c, ch, en, u, df in pts:
        a(P(c, ch, en, u, 2, 0, 10 if u == 'V' else 2, df))
    a(sel('F477', '曲线选择', 'Curve selection', 0, 1, 0))
    a(P('F478', '曲线插入点频率', 'Curve point frequency', 'Hz', 2, 0, 650, 50))
    # group 5: multi-step speed
    a(sel('F500', '段速类型选择', 'Stage speed type', 0, 2, 1))
    a(P('F501', '自动循环段数', 'Stages of automatic cycle', '', 0, 2, 8, 7))
    a(P('F502', '自动循环次数', 'Number of automatic cycles', '', 0, 0, 9999, 0))
    a(sel('F503', '循环运行结束后状态', 'State after cycling', 0, 1, 0))
    for i in range(15):
        a(P('F%d' % (504 + i), '第%d段速度' % (i + 1), 'Stage %d speed' % (i + 1), 'Hz', 2, 0, 650,
            (5, 10, 15, 20, 25, 30, 35, 40, 5, 10, 15, 20, 25, 30, 35)[i]))
    for i in range(15):
        a(P('F%d' % (519 + i), '第%d段加速时间' % (i + 1), 'Stage %d acceleration time' % (i + 1), 's', 1, 0.1, 3000, 20))
    for i in range(15):
        a(P('F%d' % (534 + i), '第%d段减速时间' % (i + 1), 'Stage %d deceleration time' % (i + 1), 's', 1, 0.1, 3000, 20))
    for i in range(8):
        a(sel('F%d' % (549 + i), '第%d段运行方向' % (i + 1), 'Stage %d direction' % (i + 1), 0, 1, 0))
    for i in range(8):
        a(P('F%d' % (557 + i), '第%d段运行时间' % (i + 1), 'Stage %d running time' % (i + 1), 's', 1, 0.1, 3000, 1))
    for i in range(8):
        a(P('F%d' % (565 + i), '第%d段停机时间' % (i + 1), 'Stage %d stop time' % (i + 1), 's', 1, 0, 3000, 0))
    for i in range(7):
        a(sel('F%d' % (573 + i), '第%d段运行方向' % (i + 9), 'Stage %d direction' % (i + 9), 0, 1, 0))
    a(sel('F580', '段速模式切换', 'Stage speed mode switch', 0, 1, 0))
    # group 6
    a(sel('F600', '直流制动功能选择', 'DC braking function', 0, 3, 0))
    a(P('F601', '直流制动起始频率', 'DC braking start frequency', 'Hz', 2, 0.2, 50, 1))
    a(P('F602', '起动前直流制动效率', 'DC braking efficiency before start', '%', 0, 0, 250, 10))
    a(P('F603', '停机直流制动效率', 'DC braking efficiency at stop', '%', 0, 0, 100, 10))
    a(P('F604', '起动前制动持续时间', 'Braking time before start', 's', 2, 0, 30, 0.5))
    a(P('F605', '停机制动持续时间', 'Braking time at stop', 's', 2, 0, 30, 0.5))
    a(sel('F607', '失速调节功能选择', 'Stall adjustment function', 0, 5, 0))
    a(P('F608', '失速电流调节起始值', 'Stall current adjustment start', '%', 0, 60, 200, 160))
    a(P('F611', '动态制动阈值', 'Dynamic braking threshold', 'V', 0, 200, 2000, 700))
    a(P('F612', '动态制动占空比', 'Dynamic braking duty', '%', 0, 0, 100, 80))
    a(sel('F613', '转速追踪使能', 'Speed tracking enable', 0, 2, 0))
    a(sel('F614', '转速追踪方式', 'Speed tracking mode', 0, 2, 0))
    a(P('F615', '转速追踪快慢', 'Speed tracking rate', '', 0, 1, 100, 20))
    a(sel('F622', '动态制动方式', 'Dynamic braking mode', 0, 1, 0))
    a(sel('F624', '制动电阻检测', 'Braking resistor detection', 0, 1, 0))
    a(sel('F631', '直流母线调节', 'DC bus regulation', 0, 3, 0))
    a(P('F632', '直流母线调节目标电压', 'DC bus regulation target', 'V', 0, 200, 2000, 700))
    a(sel('F638', '参数拷贝使能', 'Parameter copy enable', 0, 2, 0))
    a(P('F639', '机型代码', 'Model code', '', 0, 0, 65535, NODEF, RO))
    a(sel('F640', '风扇控制', 'Fan control', 0, 1, 0))
    a(P('F641', '低频振荡抑制增益', 'Low-frequency oscillation suppression', '', 0, 0, 100, 0))
    a(sel('F643', '上电参数初始化', 'Parameter initialisation at power on', 0, 4, 0))
    a(sel('F644', '键盘功能选择', 'Keypad function', 0, 6, 0))
    a(sel('F645', '面板显示选择', 'Panel display item', 0, 35, 0))
    a(sel('F647', '点动方式选择', 'Jog mode', 0, 10, 0))
    a(sel('F649', '面板按键锁定', 'Panel key lock', 0, 2, 0))
    a(P('F656', '停机直流制动等待时间', 'DC braking waiting time at stop', 's', 2, 0, 30, 0))
    a(sel('F657', '瞬停不停功能', 'Momentary power loss ride-through', 0, 2, 0))
    a(P('F660', '瞬停降频点电压', 'Ride-through voltage', 'V', 0, 100, 1000, 450))
    a(P('F661', '瞬停恢复电压', 'Ride-through recovery voltage', 'V', 0, 100, 1000, 480))
    a(sel('F671', '电压过调制', 'Voltage overmodulation', 0, 10, 0))
    a(P('F673', '电流限幅下限', 'Current limit low', '%', 0, 0, 300, 50))
    a(P('F674', '电流限幅上限', 'Current limit high', '%', 0, 0, 300, 150))
    a(sel('F677', '过压失速选择', 'Overvoltage stall', 0, 2, 0))
    a(sel('F678', '过流失速选择', 'Overcurrent stall', 0, 1, 0))
    # group 7: protections
    a(sel('F700', '端子自由停机方式选择', 'Terminal free stop mode', 0, 1, 0))
    a(P('F701', '自由停机和可编程端子动作延时', 'Free stop and terminal action delay', 's', 1, 0, 60, 0))
    a(sel('F702', '风扇控制方式', 'Fan control mode', 0, 3, 0))
    a(P('F704', '变频器过载预报警系数', 'Inverter overload pre-alarm coefficient', '%', 0, 50, 100, 80))
    a(P('F705', '电机过载预报警系数', 'Motor overload pre-alarm coefficient', '%', 0, 50, 100, 80))
    a(P('F706', '变频器过载系数', 'Inverter overload coefficient', '%', 0, 120, 190, 150))
    a(P('F707', '电机过载系数', 'Motor overload coefficient', '%', 0, 20, 100, 100))
    for i in range(3):
        b = 708 + i
        a(P('F%d' % b, '最近第%d次故障类型' % (i + 1), 'Fault type %d' % (i + 1), '', 0, 0, 255, 0, RO))
    for i in range(3):
        b = 711 + 3 * i
        a(P('F%d' % b, '第%d次故障时输出频率' % (i + 1), 'Output frequency at fault %d' % (i + 1), 'Hz', 2, 0, 650, 0, RO))
        a(P('F%d' % (b + 1), '第%d次故障时输出电流' % (i + 1), 'Output current at fault %d' % (i + 1), 'A', 1, 0, 6553.5, 0, RO))
        a(P('F%d' % (b + 2), '第%d次故障时母线电压' % (i + 1), 'Bus voltage at fault %d' % (i + 1), 'V', 0, 0, 65535, 0, RO))
    for i in range(4):
        a(P('F%d' % (720 + i), '保护记录%d' % (i + 1), 'Protection record %d' % (i + 1), '', 0, 0, 65535, 0, RO))
    a(sel('F724', '输入缺相使能', 'Input phase loss enable', 0, 1, 1))
    a(sel('F725', '欠压保护方式', 'Undervoltage protection mode', 1, 2, 1))
    a(sel('F726', '过热使能', 'Overheat enable', 0, 1, 1))
    a(sel('F727', '输出缺相使能', 'Output phase loss enable', 0, 1, 0))
    a(P('F728', '输入缺相滤波常数', 'Input phase loss filter constant', '', 0, 1, 60, 5))
    a(P('F729', '欠压滤波常数', 'Undervoltage filter constant', '2ms', 0, 1, 3000, 5))
    a(P('F730', '过热保护滤波常数', 'Overheat filter constant', '', 1, 0.1, 60, 5))
    a(P('F732', '欠压保护电压阈值', 'Undervoltage threshold', 'V', 0, 300, 1300, 380))
    a(sel('F737', '过流保护OC1使能', 'Overcurrent OC1 enable', 0, 1, 1))
    a(P('F738', '过流保护OC1保护系数', 'OC1 protection coefficient', '', 2, 0.5, 3, 2.5))
    a(sel('F740', '过流保护OC2使能', 'Overcurrent OC2 enable', 0, 1, 0))
    a(sel('F741', '模拟量断线保护', 'Analog input loss protection', 0, 4, 0))
    a(P('F742', '断线保护判断阈值', 'Analog input loss threshold', '%', 0, 1, 100, 50))
    a(sel('F743', '掉载保护使能', 'Load loss protection enable', 0, 1, 0))
    a(P('F745', '过热预报警阈值', 'Overheat pre-alarm threshold', '%', 0, 0, 100, 80))
    a(sel('F747', '载波自动调整使能', 'Automatic carrier adjustment', 0, 1, 1))
    a(sel('F751', '对地短路检测', 'Ground short detection', 0, 1, 0))
    a(sel('F753', '过载保护方式', 'Overload protection mode', 0, 1, 0))
    a(P('F754', '零电流检测阈值', 'Zero-current threshold', '%', 0, 0, 200, 5))
    a(P('F755', '零电流持续时间', 'Zero-current duration', 's', 1, 0, 60, 0.5))
    a(sel('F758', '模拟量断线动作', 'Analog loss action', 0, 4, 0))
    a(sel('F760', '接地保护使能', 'Ground protection enable', 0, 1, 0))
    a(sel('F761', 'PTC保护使能', 'PTC protection enable', 0, 1, 0))
    a(P('F770', '第二版本号', 'Second version number', '', 0, 0, 65535, NODEF, RO))
    # group 8: motor
    a(sel('F800', '电机参数测量', 'Motor parameter measurement', 0, 2, 0, STOP))
    a(P('F801', '电机额定功率', 'Motor rated power', 'kW', 1, 0.1, 1000, NODEF, STOP, sim='150'))
    a(P('F802', '电机额定电压', 'Motor rated voltage', 'V', 0, 1, 1300, NODEF, STOP, sim='380'))
    a(P('F803', '电机额定电流', 'Motor rated current', 'A', 1, 0.2, 6553.5, NODEF, STOP, sim='303'))
    a(P('F804', '电机极数', 'Motor poles', '', 0, 2, 100, 4, STOP))
    a(P('F805', '电机额定转速', 'Motor rated speed', 'rpm', 0, 1, 30000, 1460, STOP))
    a(P('F806', '异步电机定子电阻', 'Async motor stator resistance', 'ohm', 3, 0.001, 65.53, NODEF, STOP, sim='1554'))
    a(P('F807', '异步电机转子电阻', 'Async motor rotor resistance', 'ohm', 3, 0.001, 65.53, NODEF, STOP, sim='1162'))
    a(P('F808', '异步电机漏感抗', 'Async motor leakage inductance', 'mH', 2, 0.01, 655.3, NODEF, STOP, sim='737'))
    a(P('F809', '异步电机互感抗', 'Async motor mutual inductance', 'mH', 1, 0.1, 6553, NODEF, STOP, sim='1373'))
    a(P('F810', '电机额定频率', 'Motor rated frequency', 'Hz', 2, 1, 650, 50, STOP))
    a(P('F813', '速度环比例增益KP1', 'Speed loop KP1', '', 0, 1, 100, 30))
    a(P('F814', '速度环积分增益KI1', 'Speed loop KI1', '', 2, 0.01, 10, 0.5))
    a(P('F815', '速度环比例增益KP2', 'Speed loop KP2', '', 0, 1, 100, 20))
    a(P('F816', '速度环积分增益KI2', 'Speed loop KI2', '', 2, 0.01, 10, 1))
    a(P('F817', 'PI切换频率1', 'PI switching frequency 1', 'Hz', 2, 0, 650, 5))
    a(P('F818', 'PI切换频率2', 'PI switching frequency 2', 'Hz', 2, 0, 650, 10))
    a(sel('F840', '电机参数自学习方式', 'Motor self-learning mode', 0, 1, 0))
    a(P('F844', '异步电机空载电流', 'Async motor no-load current', 'A', 1, 0.1, 6553.5, NODEF, STOP, sim='100'))
    a(P('F851', '编码器线数', 'Encoder line count', '', 0, 1, 9999, 1000, STOP))
    a(P('F852', '保留', 'Reserved', '', 0, 0, 65535, 0, RO))
    a(P('F853', '保留', 'Reserved', '', 0, 0, 65535, 0, RO))
    a(sel('F854', '编码器相序', 'Encoder phase sequence', 0, 1, 0, STOP))
    a(sel('F861', '编码器断线保护', 'Encoder loss protection', 0, 1, 0))
    a(sel('F866', '编码器类型', 'Encoder type', 0, 1, 0))
    a(P('F870', '同步电机反电动势', 'Sync motor back EMF', 'mV/rpm', 1, 0.1, 999.9, 100, STOP))
    a(P('F871', '同步电机D轴电感', 'Sync motor D-axis inductance', 'mH', 2, 0.01, 655.3, 10, STOP))
    a(P('F872', '同步电机Q轴电感', 'Sync motor Q-axis inductance', 'mH', 2, 0.01, 655.3, 10, STOP))
    a(P('F873', '同步电机定子电阻', 'Sync motor stator resistance', 'ohm', 3, 0.001, 65.53, 1, STOP))
    # group 9: communication
    a(sel('F899', '通讯协议选择', 'Communication protocol', 0, 1, 0))
    a(P('F900', '通讯地址', 'Communication address', '', 0, 1, 247, 1))
    a(sel('F901', '通讯方式', 'Communication mode', 1, 3, 2))
    a(P('F902', '停止位', 'Stop bits', '', 0, 1, 2, 2))
    a(sel('F903', '奇偶校验选择', 'Parity', 0, 2, 0))
    a(sel('F904', '波特率', 'Baud rate', 0, 6, 3))
    a(P('F905', '通讯超时时间', 'Communication timeout', 's', 1, 0, 3000, 0))
    a(sel('F911', '通讯应答', 'Communication reply', 0, 1, 0))
    a(sel('F912', '通讯故障动作', 'Communication fault action', 0, 1, 0))
    a(sel('F913', '通讯比例给定', 'Communication proportional setting', 0, 1, 0))
    a(P('F914', '通讯格式设定', 'Communication format', '', 0, 0, 17, 0, RW, 6))
    a(sel('F915', '通讯读写权限', 'Communication access', 0, 2, 0))
    a(sel('F916', '主从模式', 'Master/slave mode', 1, 2, 1))
    a(sel('F917', '从机频率给定方式', 'Slave frequency setting', 0, 2, 0))
    a(sel('F926', '扩展卡类型', 'Extension card type', 0, 6, 0))
    a(sel('F927', '扩展卡使能', 'Extension card enable', 0, 1, 0))
    a(sel('F929', '总线类型', 'Bus type', 0, 3, 0))
    # group A: PID and pressure
    a(sel('FA00', 'PID供水模式', 'PID water supply mode', 0, 2, 0))
    a(sel('FA01', 'PID调节目标给定源', 'PID target source', 0, 4, 0))
    a(sel('FA02', 'PID调节反馈给定源', 'PID feedback source', 1, 7, 1))
    a(P('FA03', '最大限定压力', 'Maximum pressure', '%', 1, 0, 100, 70))
    a(P('FA04', '数字设定压力', 'Digital pressure setting', '%', 1, 0, 100, 50))
    a(P('FA05', '最小限定压力', 'Minimum pressure', '%', 1, 0, 100, 15))
    a(sel('FA06', 'PID极性', 'PID polarity', 0, 1, 0))
    a(sel('FA07', '休眠功能选择', 'Sleep function', 0, 1, 0))
    a(P('FA09', '休眠频率', 'Sleep frequency', 'Hz', 2, 0, 650, 5))
    a(P('FA10', '休眠延时时间', 'Sleep delay', 's', 1, 0, 500, 15))
    a(P('FA11', '唤醒延时时间', 'Wake-up delay', 's', 1, 0, 3000, 3))
    a(P('FA12', 'PID上限频率', 'PID upper frequency', 'Hz', 2, 0, 650, 50))
    a(sel('FA13', 'PID调节器选择', 'PID regulator', 1, 2, 1))
    a(sel('FA18', '压力目标改变', 'Pressure target change', 0, 1, 0))
    a(sel('FA23', '水位控制', 'Water level control', 0, 2, 0))
    a(sel('FA24', '定时轮换', 'Timed rotation', 0, 1, 0))
    a(sel('FA26', '缺水保护方式', 'Water shortage protection', 0, 3, 0))
    a(sel('FA33', '消防模式', 'Fire mode', 0, 1, 0))
    a(sel('FA34', '压力单位', 'Pressure unit', 0, 3, 0))
    a(sel('FA36', '1#泵启动', 'Pump 1 start', 0, 1, 0))
    a(sel('FA37', '2#泵启动', 'Pump 2 start', 0, 1, 0))
    a(sel('FA41', 'PID切换', 'PID switch', 0, 3, 0))
    a(P('FA42', 'PID下限频率', 'PID lower frequency', 'Hz', 2, 0, 650, 10))
    a(P('FA43', '压力目标上限', 'Pressure target high', '%', 2, 0, 100, 20))
    a(P('FA50', '远传压力表量程', 'Remote gauge range', '%', 1, 0, 100, 100))
    a(P('FA51', '压力偏差上限', 'Pressure deviation high', '%', 1, 0, 100, 60))
    a(P('FA52', '压力偏差下限', 'Pressure deviation low', '%', 1, 0, 100, 40))
    a(P('FA55', '缺水判断压力', 'Water shortage pressure', '%', 1, 0, 100, 10))
    a(sel('FA59', '应急消防模式', 'Emergency fire mode', 0, 2, 0))
    a(P('FA60', '消防运行频率', 'Fire mode frequency', 'Hz', 2, 0, 650, 50))
    a(sel('FA67', '管网冲洗', 'Pipe flushing', 0, 1, 0))
    a(sel('FA71', '防冻功能', 'Anti-freeze function', 0, 1, 0))
    a(sel('FA78', '自检功能', 'Self check function', 0, 1, 0))
    a(sel('FA84', '压力显示滤波', 'Pressure display filter', 0, 1, 0))
    a(sel('FA85', '压力传感器断线保护', 'Pressure sensor loss protection', 0, 1, 0))
    # group C: torque control
    a(sel('FC00', '速度/转矩控制选择', 'Speed/torque control selection', 0, 2, 0, STOP))
    a(sel('FC06', '转矩给定通道', 'Torque reference channel', 0, 5, 0))
    a(P('FC07', '转矩给定系数', 'Torque reference coefficient', '', 3, 0, 3, 3))
    a(P('FC09', '转矩给定命令值', 'Torque reference command', '%', 1, 0, 300, 100))
    a(sel('FC14', '偏置转矩给定通道', 'Bias torque channel', 0, 5, 0))
    a(P('FC15', '偏置转矩系数', 'Bias torque coefficient', '', 3, 0, 0.5, 0.5))
    a(P('FC16', '偏置转矩截止频率', 'Bias torque cut-off frequency', '%', 1, 0, 100, 10))
    a(P('FC17', '偏置转矩命令值', 'Bias torque command', '%', 1, 0, 50, 10))
    a(sel('FC22', '正向速度限制通道', 'Forward speed limit channel', 0, 5, 0))
    a(sel('FC24', '反向速度限制通道', 'Reverse speed limit channel', 0, 5, 0))
    a(sel('FC28', '电动转矩上限通道', 'Motoring torque limit channel', 0, 5, 0))
    a(P('FC29', '电动转矩上限系数', 'Motoring torque limit coefficient', '', 3, 0, 3, 3))
    a(P('FC30', '电动转矩上限', 'Motoring torque limit', '%', 1, 0, 300, 200))
    a(sel('FC33', '再生转矩上限通道', 'Regenerative torque limit channel', 0, 5, 0))
    a(P('FC34', '再生转矩上限系数', 'Regenerative torque limit coefficient', '', 3, 0, 3, 3))
    a(P('FC35', '再生转矩上限', 'Regenerative torque limit', '%', 1, 0, 300, 200))
    a(sel('FC36', '转矩模式加减速', 'Torque mode ramp', 0, 1, 0))
    a(sel('FC48', '转矩控制停机方式', 'Torque control stop mode', 0, 1, 0))
    a(P('FC49', '失速电流调节上限', 'Stall current adjustment limit', '%', 0, 60, 250, 180))
    a(P('FC50', '速度限制下限', 'Speed limit low', 'Hz', 2, 0, 650, 0))
    a(P('FC51', '速度限制上限', 'Speed limit high', 'Hz', 2, 0, 650, 50))
    # group D: factory
    a(P('FD00', '厂家参数1', 'Factory parameter 1', '', 0, 0, 65535, 0, FACT))
    a(P('FD01', '厂家参数2', 'Factory parameter 2', '', 0, 0, 65535, 0, FACT))
    a(P('FD02', '厂家参数3', 'Factory parameter 3', '', 0, 0, 65535, 0, FACT))
    # group E: motor 2
    a(P('FE00', '电机2控制方式及电机选择', 'Motor 2 control mode and motor selection', '', 0, 0, 50, 0, STOP, 6))
    a(P('FE01', '电机2额定功率', 'Motor 2 rated power', 'kW', 1, 0.1, 1000, NODEF, STOP, sim='150'))
    a(P('FE02', '电机2额定电压', 'Motor 2 rated voltage', 'V', 0, 1, 1300, NODEF, STOP, sim='380'))
    a(P('FE03', '电机2额定电流', 'Motor 2 rated current', 'A', 1, 0.2, 6553.5, NODEF, STOP, sim='303'))
    a(P('FE04', '电机2极数', 'Motor 2 poles', '', 0, 2, 100, 4, STOP))
    a(P('FE05', '电机2额定转速', 'Motor 2 rated speed', 'rpm', 0, 1, 30000, 1460, STOP))
    a(P('FE06', '电机2定子电阻', 'Motor 2 stator resistance', 'ohm', 3, 0.001, 65.53, NODEF, STOP, sim='1554'))
    a(P('FE07', '电机2转子电阻', 'Motor 2 rotor resistance', 'ohm', 3, 0.001, 65.53, NODEF, STOP, sim='1162'))
    a(P('FE08', '电机2漏感抗', 'Motor 2 leakage inductance', 'mH', 2, 0.01, 655.3, NODEF, STOP, sim='737'))
    a(P('FE09', '电机2互感抗', 'Motor 2 mutual inductance', 'mH', 1, 0.1, 6553, NODEF, STOP, sim='1373'))
    a(P('FE10', '电机2额定频率', 'Motor 2 rated frequency', 'Hz', 2, 1, 650, 50, STOP))
    a(P('FE11', '电机2空载电流', 'Motor 2 no-load current', 'A', 1, 0.1, 6553.5, NODEF, STOP, sim='100'))
    a(sel('FE12', '电机2过载保护', 'Motor 2 overload protection', 0, 1, 0))
    a(P('FE17', '电机2PI切换频率1', 'Motor 2 PI switching frequency 1', 'Hz', 2, 0, 650, 5))
    a(P('FE18', '电机2PI切换频率2', 'Motor 2 PI switching frequency 2', 'Hz', 2, 0, 650, 10))
    a(sel('FE19', '电机切换方式', 'Motor switching mode', 0, 2, 0))
    a(P('FE51', '电机2编码器线数', 'Motor 2 encoder line count', '', 0, 1, 9999, 1000, STOP))
    a(P('FE52', '保留', 'Reserved', '', 0, 0, 65535, 0, RO))
    a(P('FE53', '保留', 'Reserved', '', 0, 0, 65535, 0, RO))
    a(P('FE54', '电机2编码器相序', 'Motor 2 encoder phase sequence', '', 0, 0, 1, 0, STOP))
    a(P('FE70', '电机2反电动势', 'Motor 2 back EMF', 'mV/rpm', 1, 0.1, 999.9, 100, STOP))
    a(P('FE71', '电机2D轴电感', 'Motor 2 D-axis inductance', 'mH', 2, 0.01, 655.3, 10, STOP))
    a(P('FE72', '电机2Q轴电感', 'Motor 2 Q-axis inductance', 'mH', 2, 0.01, 655.3, 10, STOP))
    a(P('FE73', '电机2定子电阻(同步)', 'Motor 2 sync stator resistance', 'ohm', 3, 0.001, 65.53, 1, STOP))
    # group F: extension terminals
    a(sel('FF00', '扩展继电器RLYA输出', 'Extension relay RLYA output', 0, 45, 0))
    a(sel('FF01', '扩展继电器RLYB输出', 'Extension relay RLYB output', 0, 45, 0))
    for i, n in enumerate('ABCD'):
        a(sel('FF%02d' % (5 + i), 'DI%s端子功能' % n, 'DI%s terminal function' % n, 0, 61, 0, STOP))
    a(P('FF09', '扩展端子取反', 'Extension terminal negation', '', 0, 0, 15, 0, RW, 5))
    return L


# bit masks read by the bit editors, by model
def mask(bits):
    return sum(1 << b for b in bits)


def f131_max(m):
    return mask(range(9)) if m == 107 else mask(range(10)) if m == 105 else mask(range(13))


def f132_max(m):
    if m in (105, 107):
        return mask(range(7))
    if m == 104:
        return mask(range(6))
    return mask(range(10))


def f340_max(m):
    if m in (105, 107):
        return mask(range(7))
    if m == 104:
        return mask(range(6))
    return mask(range(8))


# codes present only on some models
ONLY = {
    'F851': {100, 105, 106}, 'F854': {100, 105, 106}, 'F861': {100, 105, 106}, 'F866': {100, 105, 106},
    'FE00': {100, 105, 106}, 'FE01': {100, 105, 106}, 'FE02': {100, 105, 106}, 'FE03': {100, 105, 106},
    'FE04': {100, 105, 106}, 'FE05': {100, 105, 106}, 'FE06': {100, 105, 106}, 'FE07': {100, 105, 106},
    'FE08': {100, 105, 106}, 'FE09': {100, 105, 106}, 'FE10': {100, 105, 106}, 'FE11': {100, 105, 106},
    'FE12': {100, 105}, 'FE17': {100, 105, 106}, 'FE18': {100, 105, 106}, 'FE19': {100, 105, 106},
    'FE51': {100, 105, 106}, 'FE52': {100, 105, 106}, 'FE53': {100, 105, 106}, 'FE54': {100, 105, 106},
    'F852': {100, 105}, 'F853': {100, 105, 106}, 'FE70': {100, 105, 106}, 'FE71': {100, 105, 106},
    'FE72': {100, 105, 106}, 'FE73': {100, 105, 106},
}


def specialise(p, m, vkey=None):
    """The record of general parameter p on model m, or None when absent."""
    c = p.code
    if c in ONLY and m not in ONLY[c]:
        return None
    q = p.copy()
    if p.ed == 2:
        if c not in CAT:
            raise SystemExit('no catalogue entry for %s' % c)
        r = cat_range(c, m, vkey)
        if r is None:
            return None
        q.mn, q.mx = str(r[0]), str(r[1])
        df = int(q.df)
        if not r[0] <= df <= r[1]:
            q.df = str(r[0])
    if c == 'F131':
        q.mx = str(f131_max(m))
    elif c == 'F132':
        q.mx = str(f132_max(m))
    elif c == 'F340':
        q.mx = str(f340_max(m))
    # model-dependent ranges of the setting pages
    if c == 'F706' and m in (101, 102):
        q.mn, q.mx, q.df = '100', '150', '120'
    if c == 'F728' and m == 101:
        q.dec, q.mn, q.mx, q.df = 1, '0.1', '60.0', '0.5'
    if c in ('F602', 'F603') and m == 107:
        q.mx, q.df = '15', '5'
    if c == 'F206' and m == 107:
        q.mx = '150'
    if c in ('F813', 'F815') and m == 101:
        q.dec, q.mn, q.mx = 2, '0.00', '20.00'
        q.df = '15.00'
    if c == 'F103' and m == 101:
        q.dec, q.mn, q.mx, q.sim = 2, '0.01', '655.35', '1500'
    if c == 'F404' and m == 107:
        q.dec, q.mn, q.mx, q.df = 2, '0.00', '10.00', '1.00'
    if c in ('F401', 'F403') and (m == 107 or vkey == 'new'):
        q.dec = 3
        q.mn, q.mx, q.df = fmt(q.mn, 3), fmt(q.mx, 3), fmt(q.df, 3)
    if c in ('F407', 'F409', 'F413', 'F415') and vkey == 'new':
        q.dec = 3
        q.mn, q.mx, q.df = fmt(q.mn, 3), fmt(q.mx, 3), fmt(q.df, 3)
    # model 106: the torque analog inputs (pedal curves)
    if m == 106:
        ped = {'F400': ('0.00', '10.00', '0.10'), 'F401': ('0.00', '1.00', '0.00'),
               'F402': ('0.00', '10.00', '10.00'), 'F403': ('0.00', '1.00', '1.00'),
               'F405': ('0.01', '4.99', '4.00'), 'F406': ('0.00', '10.00', '0.00'),
               'F407': ('0.00', '1.00', '0.00'), 'F408': ('0.00', '10.00', '10.00'),
               'F409': ('0.00', '1.00', '1.00'), 'F411': ('0.01', '4.99', '4.00'),
               'F462': ('0.00', '10.00', '3.00'), 'F463': ('0.00', '1.00', '0.50'),
               'F464': ('0.00', '10.00', '5.00'), 'F465': ('0.00', '1.00', '0.70'),
               'F466': ('0.00', '10.00', '8.00'), 'F467': ('0.00', '1.00', '0.90'),
               'F468': ('0.00', '10.00', '3.00'), 'F469': ('0.00', '1.00', '0.50'),
               'F470': ('0.00', '10.00', '5.00'), 'F471': ('0.00', '1.00', '0.70'),
               'F472': ('0.00', '10.00', '8.00'), 'F473': ('0.00', '1.00', '0.90')}
        if c in ped:
            q.mn, q.mx, q.df = ped[c]
    # motor parameters: model 102 always uses the high power class
    if m == 102 and c in ('F806', 'F807', 'FE06', 'FE07'):
        q.unit, q.dec, q.mn, q.mx, q.sim = 'm ohm', 1, '0.1', '6553.0', '155'
    if m == 102 and c in ('F808', 'FE08'):
        q.dec, q.mn, q.mx, q.sim = 3, '0.001', '65.530', '737'
    if m == 102 and c in ('F809', 'FE09'):
        q.dec, q.mn, q.mx, q.sim = 2, '0.01', '655.30', '1373'
    return q


def model_extras(m, vkey=None):
    """Parameters that only some models have."""
    L = []
    a = L.append
    if m == 106:
        a(sel('F610', '能耗制动使能', 'Dynamic braking enable', 0, 1, 0))
        a(sel('F620', '母线欠压处理', 'Bus undervoltage handling', 0, 1, 0))
        a(sel('F630', '转矩提升使能', 'Torque boost enable', 0, 1, 0))
        a(P('F734', '电机过温阈值', 'Motor overtemperature threshold', 'degC', 0, 0, 200, 150))
        a(sel('F735', '电机过温保护', 'Motor overtemperature protection', 0, 1, 1))
        a(sel('F749', '旋变故障处理', 'Resolver fault handling', 0, 2, 0))
        a(sel('F750', '电机温度检测', 'Motor temperature detection', 0, 1, 1))
        a(P('F752', '过温降额起点', 'Overtemperature derating start', 'degC', 0, 0, 100, 80))
        for i in range(23):
            a(P('F%d' % (771 + i), '故障记录%d' % (i + 1), 'Fault record %d' % (i + 1), '', 0, 0, 65535, 0, RO))
        a(P('F827', '弱磁起始频率', 'Field weakening start frequency', 'Hz', 2, 0, 650, 40))
        a(sel('F852', '旋变使能', 'Resolver enable', 0, 1, 1))
        a(sel('F856', '旋变方向', 'Resolver direction', 1, 2, 1))
        a(sel('F869', '零位自学习', 'Zero position self-learning', 0, 1, 0))
        a(sel('F874', '同步电机弱磁使能', 'Sync motor field weakening enable', 0, 1, 1))
        a(sel('F879', '电机类型', 'Motor type', 0, 1, 1))
        a(sel('F880', '电流环模式', 'Current loop mode', 0, 4, 0))
        a(sel('F907', '通讯波特率', 'Communication baud rate', 0, 6, 3))
        a(sel('FB00', '弱磁曲线选择', 'Field weakening curve selection', 0, 5, 0))
        exc = (1.40, 1.30, 1.20, 1.10, 1.00, 1.00, 1.00, 1.00, 1.00, 0.95, 0.93, 0.85, 0.78, 0.73,
               0.69, 0.65, 0.62, 0.57, 0.59, 0.60, 0.73, 0.73, 0.73, 0.73, 0.73, 0.73, 0.73, 0.73, 0.73)
        fwd = (5.00,) * 10 + (4.80, 4.60, 4.50, 4.20, 4.00, 3.70, 3.50, 3.00, 2.50, 2.00, 1.50) + (1.00,) * 8
        rev = (5.00, 5.00, 5.00, 4.00, 3.00, 1.50, 1.00, 0.60, 0.40) + (0.30,) * 20
        for i in range(29):
            sp = (i + 1) * 250
            a(P('FB%02d' % (1 + i), '%drpm励磁给定系数' % sp, 'Excitation coefficient at %d rpm' % sp, '', 2, 0, 3, exc[i]))
        a(sel('FB30', '正转转矩曲线使能', 'Forward torque curve enable', 0, 1, 1))
        for i in range(29):
            sp = (i + 1) * 250
            a(P('FB%02d' % (31 + i), '%drpm正转转矩系数' % sp, 'Forward torque coefficient at %d rpm' % sp, '', 2, 0, 8, fwd[i]))
        a(sel('FB60', '反转转矩曲线使能', 'Reverse torque curve enable', 0, 1, 1))
        for i in range(29):
            sp = (i + 1) * 250
            a(P('FB%02d' % (61 + i), '%drpm反转转矩系数' % sp, 'Reverse torque coefficient at %d rpm' % sp, '', 2, 0, 8, rev[i]))
        a(sel('FC08', '转矩模式切换', 'Torque mode switching', 0, 1, 0))
        a(sel('FC11', '转矩方向', 'Torque direction', 0, 1, 0))
        a(sel('FC26', '转矩限幅使能', 'Torque limit enable', 0, 1, 1))
        a(sel('FC32', '再生限幅使能', 'Regenerative limit enable', 0, 1, 1))
    if m == 104:
        a(P('FA29', '压力传感器量程', 'Pressure sensor range', '%', 1, '0.0', '100.0', 100, raw_limits=True))
        a(P('FA45', '压力控制死区', 'Pressure dead zone', '%', 1, '0.00', '1.25', 0.5, raw_limits=True))
        a(P('FA49', '压力报警上限', 'Pressure alarm high', '%', 1, 0, 100, 90))
        a(P('FA58', '压力启泵值', 'Pump start pressure', '%', 1, 0, 100, 45))
        a(P('FA68', '压力停泵值', 'Pump stop pressure', '%', 1, 0, 100, 75))
        a(P('FA69', '压力偏差报警值', 'Pressure deviation alarm', '%', 1, 0, 100, 20))
        a(P('FA80', '压力报警下限', 'Pressure alarm low', '%', 1, 0, 100, 5))
        for i in range(11):
            c = 'H0%02d' % i
            if i == 5:
                a(P(c, '管网压力设定', 'Pipe network pressure setting', '%', 1, 0, 100, 50))
            elif i == 9:
                a(P(c, '夜间压力设定', 'Night pressure setting', '%', 1, 0, 100, 40))
            else:
                a(P(c, '供水参数H0%02d' % i, 'Water supply parameter H0%02d' % i, '', 0, 0, 100, 0))
    return L


def model_changes(m, L, vkey=None):
    """Changes to the general set that a model's list makes (drops, kinds)."""
    out = []
    for p in L:
        c = p.code
        # model 106: these protection parameters are numeric, limited by others
        if m == 106 and c == 'F751':
            p = P('F751', '电机过温报警值', 'Motor overtemperature alarm', 'degC', 0, 0, 200, 120)
        if m == 106 and c == 'F755':
            p = sel('F755', '零电流检测使能', 'Zero-current detection enable', 0, 1, 0)
        if m == 106 and c in ('F314', 'F315'):
            p = sel(c, {'F314': '频率检出方式', 'F315': '频率检出对象'}[c],
                    {'F314': 'Frequency detection mode', 'F315': 'Frequency detection object'}[c], 1, 2, 1)
        if m == 105 and c in ('F541', 'F542', 'F543', 'F544', 'F545', 'F546'):
            n = int(c[2:]) - 40
            p = sel(c, '扩展端子X%d功能' % n, 'Extension terminal X%d function' % n, 0, 35, 0, STOP)
        # without the multi-step speed page these codes are switches on models 105
        # and 106 (the stage frequencies only on 106: the list's linked ranges need
        # them numeric on 105)
        if (m == 106 and c in ('F506', 'F507', 'F508', 'F512', 'F515', 'F518')) or \
                (m in (105, 106) and c in ('F523', 'F524', 'F526', 'F536', 'F537', 'F538', 'F539', 'F540',
                                           'F560')):
            r = cat_range(c, m)
            p = sel(c, '段速功能%s' % c, 'Stage function %s' % c, r[0], r[1], r[0])
        out.append(p)
    return out


# ---------------------------------------------------------------------------
# Model 200 (VT17-Z)

LIST1 = set('F110 F120 F215 F217 F310 F404 F405 F410 F411 F416 F417 F557 F558 F559 F560 F561 '
            'F562 F563 F564 F565 F566 F567 F568 F569 F570 F571 F572 F604 F605 F606 F610 F614 '
            'F615 F620 F621 F701 F712 F715 F718 F730 F731 F749 F825 F826 Fa29 Fb30 Fb31 Fb32 '
            'Fb48 Fb55 Fb59 Fc30 Fc35 Fc36'.split())
LIST2 = set('F109 F118 F124 F125 F126 F127 F128 F129 F130 F133 F140 F142 F144 F146 F148 F150 '
            'F155 F157 F210 F211 F304 F307 F308 F312 F327 F401 F403 F407 F409 F413 F415 F418 '
            'F419 F420 F435 F504 F505 F506 F507 F508 F509 F510 F511 F512 F513 F514 F515 F516 '
            'F517 F518 F601 F613 F628 F629 F711 F714 F717 F756 F758 F759 F820 F827 Fa12 Fa13 '
            'Fa14 Fa16 Fa17 Fa18 Fa19 Fa21 Fa22 Fa23 Fa24 Fa81 Fa82 Fb02 Fb03 Fb04 Fb05 Fb10 '
            'Fb13 Fb16 Fb17 Fb18 Fb22 Fb23 Fb25 Fb41 Fb43 Fb50 Fb62 Fb67 Fb70 Fb71 Fb74 Fb81 '
            'Fb82 Fc21 Fc22 Fc24 Fc26 Fc27'.split())
LIST2 |= {'Fa%02d' % i for i in range(32, 53)} | {'Fa%02d' % i for i in range(54, 76)}
LIST3 = set('F116 F117 F134 F828 Fb14 Fb15 Fb35 Fb69 Fc37'.split()) | {'F%d' % i for i in range(519, 549)}


def stick_decimals(code):
    """Decimals that the copy stick uses for a model-200 code outside the table."""
    t = code if code[1].isdigit() else 'F' + code[1].lower() + code[2:]
    if t in LIST1:
        return 1
    if t in LIST2:
        return 2
    if t in LIST3:
        return 3
    return None


def vt17z_params():
    G = {p.code: p for p in general_params()}
    L = []

    def take(code, **kw):
        p = G[code].copy()
        for k, v in kw.items():
            setattr(p, k, v)
        L.append(p)

    def num(code, ch, en, unit, dec, mn, mx, df, mode=RW):
        L.append(P(code, ch, en, unit, dec, mn, mx, df, mode))

    def opt(code, ch, en, mn, mx, df=None, mode=RW):
        L.append(sel(code, ch, en, mn, mx, df, mode))

    take('F100')
    take('F105')
    take('F109')
    take('F110')
    take('F111')
    take('F112')
    take('F113')
    num('F114', '加速时间', 'Acceleration time', 's', 3, 0.001, 32, 20)
    num('F115', '减速时间', 'Deceleration time', 's', 3, 0.001, 32, 20)
    num('F116', '第二加速时间', 'Second acceleration time', 's', 3, 0.001, 32, 5)
    num('F117', '第二减速时间', 'Second deceleration time', 's', 3, 0.001, 32, 5)
    take('F118')
    num('F119', '加减速时间单位', 'Acceleration time unit', '', 0, 0, 1, 0)
    take('F120')
    take('F121')
    num('F122', '反转禁止', 'Reverse running forbidden', '', 0, 0, 1, 0, STOP)
    num('F123', '负频率切换选择', 'Negative frequency switching', '', 0, 0, 1, 0)
    take('F124')
    num('F125', '点动加速时间', 'Jog acceleration time', 's', 3, 0.001, 32, 20)
    num('F126', '点动减速时间', 'Jog deceleration time', 's', 3, 0.001, 32, 20)
    for c in ('F127', 'F128', 'F129', 'F130'):
        take(c)
    L.append(P('F131', '运行显示项目', 'Running display items', '', 0, 0, 511, 15, RW, 4))
    L.append(P('F132', '停机显示项目', 'Stop display items', '', 0, 0, 511, 6, RW, 4))
    take('F133')
    take('F134')
    for c in ('F140', 'F142', 'F144', 'F146', 'F148', 'F150', 'F155', 'F157'):
        take(c)
    opt('F200', '起动指令来源', 'Start command source', 0, 4, 4)
    opt('F201', '停机指令来源', 'Stop command source', 0, 4, 4)
    opt('F202', '方向给定方式', 'Direction setting mode', 0, 2, 2)
    opt('F203', '主频率来源', 'Main frequency source', 0, 12, 0)
    opt('F208', '端子运转控制', 'Terminal run control', 0, 5, 0, STOP)
    opt('F209', '停机方式', 'Stop mode', 0, 1, 0)
    take('F210')
    take('F211')
    take('F229')
    num('F212', '转矩给定通道', 'Torque reference channel', '', 0, 0, 3, 0)
    take('F215')
    take('F217')
    opt('F219', '写EEPROM选择', 'Write EEPROM', 0, 1, 1)
    opt('F300', '继电器输出', 'Relay output', 0, 29, 1)
    opt('F301', 'DO1输出', 'DO1 output', 0, 29, 14)
    take('F304')
    take('F307')
    take('F308')
    take('F310', dec=1)
    take('F312')
    for i in range(6):
        opt('F%d' % (316 + i), 'DI%d端子功能' % (i + 1), 'DI%d terminal function' % (i + 1), 0, 46,
            (11, 9, 15, 16, 7, 8)[i], STOP)
    opt('F324', '自由停机端子逻辑', 'Free stop terminal logic', 0, 1, 0)
    opt('F325', '外部急停端子逻辑', 'External emergency stop terminal logic', 0, 1, 0)
    take('F327', ed=1, dec=2, mn='0.00', mx='10.00', df='0.00', ch='DO延时时间', en='DO delay time', unit='s')
    num('F400', 'AI1输入下限', 'AI1 input lower limit', 'V', 2, 0, 10, 0)
    num('F401', 'AI1下限对应设定', 'AI1 setting at lower limit', '', 2, 0, 1, 0)
    num('F402', 'AI1输入上限', 'AI1 input upper limit', 'V', 2, 0, 10, 10)
    num('F403', 'AI1上限对应设定', 'AI1 setting at upper limit', '', 2, 0, 1, 1)
    num('F404', 'AI1比例增益', 'AI1 gain', '', 1, 0, 10, 1)
    num('F405', 'AI1滤波时间', 'AI1 filter time', 's', 1, 0.1, 10, 0.1)
    num('F406', 'AI2输入下限', 'AI2 input lower limit', 'V', 2, 0, 10, 0)
    num('F407', 'AI2下限对应设定', 'AI2 setting at lower limit', '', 2, 0, 1, 0)
    num('F408', 'AI2输入上限', 'AI2 input upper limit', 'V', 2, 0, 10, 10)
    num('F409', 'AI2上限对应设定', 'AI2 setting at upper limit', '', 2, 0, 1, 1)
    num('F410', 'AI2比例增益', 'AI2 gain', '', 1, 0, 10, 1)
    num('F411', 'AI2滤波时间', 'AI2 filter time', 's', 1, 0.1, 10, 0.1)
    num('F412', 'AI3输入下限', 'AI3 input lower limit', 'V', 2, 0, 10, 0)
    num('F413', 'AI3下限对应设定', 'AI3 setting at lower limit', '', 2, 0, 1, 0)
    num('F414', 'AI3输入上限', 'AI3 input upper limit', 'V', 2, 0, 10, 10)
    num('F415', 'AI3上限对应设定', 'AI3 setting at upper limit', '', 2, 0, 1, 1)
    num('F416', 'AI3比例增益', 'AI3 gain', '', 1, 0, 10, 1)
    num('F417', 'AI3滤波时间', 'AI3 filter time', 's', 1, 0.1, 10, 0.1)
    for c in ('F418', 'F419', 'F420'):
        take(c)
    opt('F423', 'AO1输出范围', 'AO1 output range', 0, 1, 0)
    take('F424')
    take('F425')
    opt('F427', 'AO2输出范围', 'AO2 output range', 0, 1, 0)
    take('F428')
    take('F429')
    opt('F431', 'AO1输出信号', 'AO1 output signal', 0, 11, 0)
    opt('F432', 'AO2输出信号', 'AO2 output signal', 0, 11, 1)
    num('F435', 'AO滤波时间', 'AO filter time', 's', 2, 0, 10, 0.1)
    for c in ['F%d' % i for i in range(504, 519)]:
        take(c)
    for c in ['F%d' % i for i in range(519, 549)]:
        take(c, dec=3, mn='0.001', mx='32.000', df='5.000')
    for c in ['F%d' % i for i in range(557, 573)]:
        take(c)
    take('F601')
    take('F604', dec=1, mn='0.0', mx='30.0', df='0.5')
    take('F605', dec=1, mn='0.0', mx='30.0', df='0.5')
    num('F606', '制动电流', 'Braking current', '%', 1, 0, 150, 50)
    num('F610', '制动电阻阈值', 'Braking resistor threshold', 'V', 1, 0, 800, 680)
    num('F613', '转速追踪增益', 'Speed tracking gain', '', 2, 0, 10, 1)
    num('F614', '转速追踪时间', 'Speed tracking time', 's', 1, 0, 10, 1)
    num('F615', '转速追踪电流', 'Speed tracking current', '%', 1, 0, 200, 100)
    num('F620', '过压调节增益', 'Overvoltage regulation gain', '', 1, 0, 100, 10)
    num('F621', '欠压调节增益', 'Undervoltage regulation gain', '', 1, 0, 100, 10)
    num('F628', '电流环比例增益', 'Current loop P gain', '', 2, 0, 10, 1)
    num('F629', '电流环积分增益', 'Current loop I gain', '', 2, 0, 10, 0.5)
    opt('F638', '参数拷贝使能', 'Parameter copy enable', 0, 2, 0)
    take('F639')
    opt('F640', '风扇控制', 'Fan control', 0, 1, 0)
    take('F701')
    opt('F702', '风扇控制方式', 'Fan control mode', 0, 2, 0)
    opt('F704', '电机过热保护方式选择', 'Motor overheat protection mode', 0, 1, 1)
    for c in ('F708', 'F709', 'F710', 'F711', 'F712', 'F714', 'F715', 'F717', 'F718'):
        p = G[c].copy() if c in G else None
        if p is None:
            continue
        d = stick_decimals(c)
        if d is not None and d != p.dec:
            p.dec, p.mn, p.mx, p.df = d, fmt(p.mn, d), fmt(p.mx, d), fmt(p.df, d)
        L.append(p)
    num('F713', '第1次故障时母线电压', 'Bus voltage at fault 1', 'V', 0, 0, 65535, 0, RO)
    num('F716', '第2次故障时母线电压', 'Bus voltage at fault 2', 'V', 0, 0, 65535, 0, RO)
    opt('F727', '输出缺相使能', 'Output phase loss enable', 0, 1, 0)
    take('F730')
    num('F731', '过热报警温度', 'Overheat alarm temperature', 'degC', 1, 0, 150, 85)
    pid = ((735, '压力控制上升段Kp1', 'Pressure rise Kp1', 260), (736, '压力控制上升段Ki1', 'Pressure rise Ki1', 80),
           (737, '压力控制上升段Kd1', 'Pressure rise Kd1', 100), (738, '压力控制下降段Kp1', 'Pressure fall Kp1', 200),
           (739, '压力控制下降段Ki1', 'Pressure fall Ki1', 100), (740, '压力控制下降段Kd1', 'Pressure fall Kd1', 100),
           (741, '压力控制上升段Kp2', 'Pressure rise Kp2', 260), (742, '压力控制上升段Ki2', 'Pressure rise Ki2', 80),
           (743, '压力控制上升段Kd2', 'Pressure rise Kd2', 100), (744, '压力控制下降段Kp2', 'Pressure fall Kp2', 200),
           (745, '压力控制下降段Ki2', 'Pressure fall Ki2', 100), (746, '压力控制下降段Kd2', 'Pressure fall Kd2', 100))
    for n, ch, en, df in pid:
        num('F%d' % n, ch, en, '', 0, 0, 9999, df)
    num('F748', '故障记录扩展', 'Extended fault record', '', 0, 0, 65535, 0, RO)
    num('F749', '电机过温阈值', 'Motor overtemperature threshold', 'degC', 1, 0, 200, 150)
    num('F756', '泵控压力滤波', 'Pump pressure filter', 's', 2, 0, 10, 0.1)
    num('F758', '压力上升斜率', 'Pressure rise slope', '', 2, 0, 100, 1)
    num('F759', '压力下降斜率', 'Pressure fall slope', '', 2, 0, 100, 1)
    num('F760', '压力稳定区', 'Pressure stable zone', '', 0, 0, 100, 0)
    take('F770')
    num('F800', '参数辨识方式', 'Identification method', '', 0, 0, 2, 0, STOP)
    num('F801', '电机额定功率', 'Motor rated power', 'kW', 1, 0.4, 315, 20, STOP)
    num('F802', '电机额定电压', 'Motor rated voltage', 'V', 0, 220, 460, 380, STOP)
    num('F803', '电机额定电流', 'Motor rated current', 'A', 1, 0.1, 6500, 43, STOP)
    num('F804', '电机极数', 'Motor poles', '', 0, 2, 100, 8, STOP)
    num('F805', '电机额定转速', 'Motor rated speed', 'rpm', 0, 1, 4000, 1900, STOP)
    num('F806', '电机最大转速', 'Motor maximum speed', 'rpm', 0, 1, 4000, 2300, STOP)
    num('F807', '保留', 'Reserved', '', 0, 0, 65535, 0, RO)
    num('F808', '保留', 'Reserved', '', 0, 0, 65535, 0, RO)
    num('F809', '系统转动惯量', 'System inertia', 'kg*m2*10-3', 2, 0.01, 99.99, 25)
    num('F810', '电机额定频率', 'Motor rated frequency', 'Hz', 2, 1, 600, 126.66, STOP)
    num('F811', '保留', 'Reserved', '', 0, 0, 65535, 0, RO)
    num('F812', '速度环带宽', 'Speed loop bandwidth', 'Hz', 0, 1, 200, 20)
    num('F813', '速度环比例系数', 'Speed loop proportional gain', '', 2, 0.01, 50, 5)
    num('F814', '速度环积分系数', 'Speed loop integral gain', '', 2, 0.01, 10, 0.6)
    num('F815', '电机D轴电感', 'Motor D-axis inductance', 'mH', 2, 0, 650, 1.23, STOP)
    num('F816', '额定转速反电动势相电压', 'Back EMF phase voltage at rated speed', 'V', 0, 0, 9999, 155, STOP)
    num('F817', '磁场角度补偿值', 'Field angle compensation', '', 0, 0, 100, 25, STOP)
    num('F820', '电流限幅', 'Current limit', 'A', 2, 0, 650, 100)
    num('F825', '转矩滤波时间', 'Torque filter time', 'ms', 1, 0, 100, 1)
    num('F826', '速度滤波时间', 'Speed filter time', 'ms', 1, 0, 100, 1)
    num('F827', '弱磁电流系数', 'Field weakening current coefficient', '', 2, 0, 2, 1)
    num('F828', '弱磁电压系数', 'Field weakening voltage coefficient', '', 3, 0, 1.5, 0.95)
    opt('F901', '通讯方式', 'Communication mode', 1, 2, 1)
    opt('F903', '奇偶校验选择', 'Parity', 0, 2, 0)
    opt('F904', '波特率', 'Baud rate', 0, 6, 3)
    opt('F905', '通讯超时检测', 'Communication timeout check', 0, 1, 0)
    opt('F906', '通讯数据格式', 'Communication data format', 0, 5, 0)
    num('F907', '电机Q轴电感', 'Motor Q-axis inductance', 'mH', 2, 0, 650, 2.45, STOP)
    num('F908', '保留', 'Reserved', '', 0, 0, 65535, 0, RO)
    num('F909', '保留', 'Reserved', '', 0, 0, 65535, 0, RO)
    num('F910', '定子线圈相电阻', 'Stator phase resistance', 'ohm', 3, 0.001, 65, 0.105, STOP)
    num('FA23', '转矩给定系数', 'Torque reference coefficient', '', 2, 0, 3.5, 2.1)
    num('FA29', '压力传感器量程', 'Pressure sensor range', 'Bar', 1, 0, 400, 250)
    opt('FA30', '压力给定方式', 'Pressure setting mode', 0, 2, 0)
    num('FA32', '压力设定值', 'Pressure setting', 'Bar', 2, 0, 400, 100)
    opt('FA76', '压力闭环使能', 'Pressure closed loop enable', 0, 1, 0)
    opt('FA77', '流量闭环使能', 'Flow closed loop enable', 0, 1, 0)
    opt('FA78', '泵自检使能', 'Pump self check enable', 0, 1, 0)
    num('FB30', '泵排量', 'Pump displacement', 'ml/r', 1, 0, 500, 32)
    num('FB31', '最大流量', 'Maximum flow', 'L/min', 1, 0, 999, 100)
    num('FB42', '电机旋变极对数', 'Resolver pole pairs', '', 0, 1, 20, 1, STOP)
    opt('FB57', '油温保护使能', 'Oil temperature protection enable', 0, 1, 0)
    opt('FB76', '泄压阀控制', 'Relief valve control', 0, 1, 0)
    opt('FB77', '保压功能', 'Pressure holding', 0, 1, 0)
    opt('FB83', '多泵合流', 'Multi-pump merging', 0, 1, 0)
    opt('FC01', '转矩控制使能', 'Torque control enable', 0, 1, 0)
    opt('FC23', '速度限制使能', 'Speed limit enable', 0, 1, 0)
    opt('FC25', '转矩限幅使能', 'Torque limit enable', 0, 1, 0)
    num('FC30', '电动转矩上限', 'Motoring torque limit', '%', 1, 0, 300, 200)
    opt('FC32', '再生限幅使能', 'Regenerative limit enable', 0, 1, 1)
    num('FC35', '再生转矩上限', 'Regenerative torque limit', '%', 1, 0, 300, 200)
    # decimals of codes that the copy stick also lists
    for p in L:
        d = stick_decimals(p.code)
        if d is None or p.ed != 1 or p.dec == d:
            continue
        if p.code in ('F125', 'F126'):
            continue  # the control panel holds these with three decimals
        p.dec = d
        p.mn, p.mx = fmt(p.mn, d), fmt(p.mx, d)
        if _isnum(p.df):
            p.df = fmt(p.df, d)
    return L


# ---------------------------------------------------------------------------
# Inverter base tables

INV_TABLES = [
    # file, chinese getter, english getter, model, version key, sim version, sim sub-version
    ('QX71_517', 'GetIparaInfo_QX71_517', 'GetIparaInfo_QX71_EG_517', 100, 'old', 517, 5170, 2500),
    ('QX71_516', 'GetIparaInfo_QX71_516', 'GetIparaInfo_QX71_EG_516', 100, 'oldest', 516, 5160, 2500),
    ('QX71_520', 'GetIparaInfo_QX71_520', 'GetIparaInfo_QX71_EG_520', 100, 'old', 520, 5200, 2500),
    ('QX71', 'GetIparaInfo_QX71', 'GetIparaInfo_QX71_EG', 100, 'new', 532, 5328, 2500),
    ('QB4L', 'GetIparaInfo_QB4L', 'GetIparaInfo_QB4L_EG', 101, None, 300, 3000, 300),
    ('QB4H', 'GetIparaInfo_QB4H', 'GetIparaInfo_QB4H_EG', 102, None, 520, 5200, 700),
    ('RW18_114', 'GetIparaInfo_RW18_114', 'GetIparaInfo_RW18_EG_114', 103, '103v114', 114, 1140, 3200),
    ('RW18', 'GetIparaInfo_RW18', 'GetIparaInfo_RW18_EG', 103, None, 120, 1200, 3200),
    ('RM44_112', 'GetIparaInfo_RM44_112', 'GetIparaInfo_RM44_EG_112', 104, 'oldest', 112, 1120, 3700),
    ('RM44_114', 'GetIparaInfo_RM44_114', 'GetIparaInfo_RM44_EG_114', 104, None, 114, 1140, 3700),
    ('RM44', 'GetIparaInfo_RM44', 'GetIparaInfo_RM44_EG', 104, None, 120, 1200, 3700),
    ('QX71P', 'GetIparaInfo_QX71P', 'GetIparaInfo_QX71P_EG', 105, None, 110, 1100, 4500),
    ('RV90', 'GetIparaInfo_RV90', 'GetIparaInfo_RV90_EG', 106, None, 100, 1000, 2500),
    ('QA2', 'GetIparaInfo_QA2', 'GetIparaInfo_QA2_EG', 107, None, 100, 1000, 5650),
    ('VT17Z', 'GetParaInfo_VT17Z', 'GetParaInfo_VT17Z_EG', 200, None, 134, 0, 8000),
]

# parameters an older firmware does not have yet
NEWER = {'FA84', 'FA85', 'F647', 'F929', 'F927'}


def inverter_table(model, vkey):
    if model == 200:
        L = vt17z_params()
    else:
        L = []
        for p in general_params():
            q = specialise(p, model, vkey)
            if q is not None:
                L.append(q)
        L = model_changes(model, L, vkey)
        L.extend(specialise(p, model, vkey) or p for p in model_extras(model, vkey))
        if vkey == 'oldest':
            L = [p for p in L if p.code not in NEWER]
    seen = set()
    out = []
    for p in sorted(L, key=lambda p: order_key(p.code)):
        if p.code in seen:
            raise SystemExit('duplicate %s on model %d' % (p.code, model))
        seen.add(p.code)
        out.append(p)
    return out


HEADER_I = ('code', 'name_ch', 'name_en', 'minimum', 'maximum', 'default', 'decimals', 'unit',
            'mode', 'editor', 'sim')


def write_inverter(force):
    for (name, getter, getter_eg, model, vkey, ver, sub, ident) in INV_TABLES:
        L = inverter_table(model, vkey)
        path = os.path.join(SRC, 'ipara', name + '.tsv')
        if os.path.exists(path) and not force:
            print('keep', path)
            continue
        sims = {'F105': str(ver), 'F770': str(sub), 'F639': str(ident)}
        with open(path, 'w', encoding='utf-8', newline='\n') as f:
            f.write('# SAMPLE DATA, not the maker\'s table: an inverter parameter table written for\n')
            f.write('# this project so that every list, editor, setting page and copy-stick rule\n')
            f.write('# can be exercised.  Edit freely; rebuild with data/tools/gen_params.py.\n')
            f.write('#@ getter %s\n#@ getter_eg %s\n#@ model %d\n' % (getter, getter_eg, model))
            if model == 103:
                f.write('#@ nodefault_eg subject to model\n')
            f.write('\t'.join(HEADER_I) + '\n')
            for p in L:
                sim = sims.get(p.code, p.sim) if p.df == NODEF else ''
                row = (p.code, p.ch, p.en, p.mn, p.mx, p.df, str(p.dec), p.unit, p.mode, str(p.ed), sim)
                f.write('\t'.join(row) + '\n')
        print('wrote', path, len(L))


# ---------------------------------------------------------------------------
# Servo tables

IMM, SOFF, POWER = '立即生效', '停机生效', '重新上电'
TWO, FOUR, DASH = '两参数', '四参数', '—'


class S:
    def __init__(self, code, ch, en, unit='', cm='P S T', mn=0, mx=65535, df=0, mode=IMM,
                 size=2, signed=0, sim=''):
        self.code, self.ch, self.en, self.unit, self.cm = code, ch, en, unit, cm
        self.mn, self.mx, self.df = str(mn), str(mx), str(df)
        self.mode, self.size, self.signed, self.sim = mode, size, signed, sim

    def copy(self, **kw):
        n = S.__new__(S)
        n.__dict__.update(self.__dict__)
        for k, v in kw.items():
            setattr(n, k, v)
        return n


def two(code, ch, en, hi, lo, cm='P S T', mode=IMM):
    df = 'd %d%s%d' % (hi, ' ' if lo < 10 else '', lo)
    return S(code, ch, en, '', cm, TWO, DASH, df, mode)


def four(model, code, ch, en, v, cm='P S T', mode=IMM):
    if model == 2:
        df = 'b%04d' % v
    else:
        df = 'b%x%x%x%x' % ((v >> 12) & 15, (v >> 8) & 15, (v >> 4) & 15, v & 15)
    return S(code, ch, en, '', cm, FOUR, DASH, df, mode)


def servo_table(model, ver):
    """model 0, 1 or 2; ver = software version the table serves."""
    L = []
    a = L.append
    new = ver >= 111
    m2 = model == 2
    # FC group
    a(S('Po000', '电机型号', 'Motor model', '', 'P S T', 0, 65535, DASH, RO, sim='1'))
    if model == 0:
        a(two('Po001', '控制模式及正转方向', 'Control mode and forward direction', 1, 1, mode=SOFF))
    elif model == 1:
        a(two('Po001', '控制模式及正转方向', 'Control mode and forward direction', 0, 2, mode=SOFF))
    else:
        a(two('Po001', '控制模式及正转方向', 'Control mode and forward direction', 0, 1, mode=SOFF))
    a(S('Po002', '指令脉冲输入方式', 'Command pulse input mode', '', 'P', 0, 2, 0, SOFF))
    a(S('Po003', '指令脉冲取反', 'Command pulse inversion', '', 'P', 0, 1, 0, SOFF))
    a(S('Po004', '运行模式选择', 'Run mode selection', '', 'P S T', 0, 1, 0))
    a(S('Po005', '绝对值编码器模式', 'Absolute encoder mode', '', 'P S T', 0, 1, 0, POWER))
    a(S('Po008', '惯量识别类型选择', 'Inertia identification type', '', 'P S T', 0, 2, 0))
    a(S('Po009', '离线转动惯量识别动作间隙时间', 'Offline inertia identification interval', 'ms', 'P S T', 10, 2000, 100))
    a(S('Po010', '刚性选择', 'Rigidity level', '', 'P S T', 1, 19 if m2 else 30, 6))
    a(S('Po011', '自动增益调整', 'Automatic gain tuning', '', 'P S T', 0, 1, 0))
    a(S('Po012', '保留', 'Reserved', '', 'P S T', 0, 65535, 0, RO))
    a(S('Po013', '转动惯量比', 'Inertia ratio', '0.01', 'P S T', 1, 30000, 200))
    a(S('Po014', '运动轨迹加减速时间', 'Trajectory acceleration time', 'ms', 'P S T', 200, 5000, 1000))
    a(S('Po015', '离线转动惯量识别运动范围', 'Offline inertia identification range', '', 'P S T', 200, 2147483647, 131072, size=4))
    if model != 1:
        a(four(model, 'Po018', '自适应陷波设定', 'Adaptive notch setting', 0))
    # speed group
    a(S('Po100', '伺服使能', 'Servo enable', '', 'P S T', 0, 1, 0))
    a(S('Po101', '第一速度环比例增益', 'Speed loop P gain 1', '0.1Hz', 'P S', 0, 30000, 600))
    a(S('Po102', '第一速度环积分增益', 'Speed loop I gain 1', '0.1ms', 'P S', 0, 10000, 500))
    a(S('Po103', '第二速度环比例增益', 'Speed loop P gain 2', '0.1Hz', 'P S', 0, 30000, 240))
    a(S('Po104', '第二速度环积分增益', 'Speed loop I gain 2', '0.1ms', 'P S', 0, 30000, 1250))
    a(S('Po105', '第一速度环滤波时间常数', 'Speed filter time 1', '0.01ms', 'P S', 1, 20000, 1))
    a(S('Po106', '第二速度环滤波时间常数', 'Speed filter time 2', '0.01ms', 'P S', 1, 20000, 1))
    a(S('Po107', '转矩前馈增益', 'Torque feed-forward gain', '', 'P S', 0, 1000, 0))
    a(S('Po108', '转矩前馈增益滤波', 'Torque feed-forward filter', '0.01ms', 'P S', 1, 30000, 100))
    a(S('Po109', '速度模式加速时间', 'Speed mode acceleration time', 'ms', 'S', 1, 30000, 200))
    a(S('Po110', '速度模式减速时间', 'Speed mode deceleration time', 'ms', 'S', 1, 30000, 200))
    a(S('Po111', 'S曲线加减速时间', 'S-curve time', 'ms', 'S', 1, 15000, 100))
    a(S('Po112', 'S曲线启动选择', 'S-curve enable', '', 'S', 0, 1, 0))
    for i, df in enumerate((1000, 2000, 3000)):
        a(S('Po%d' % (113 + i), '内部速度%d' % (i + 1), 'Internal speed %d' % (i + 1), '0.1r/min', 'S',
            -32000, 32000, df, signed=1))
    a(S('Po117', '目标速度范围', 'Speed reached range', '0.1r/min', 'S', 0, 30000, 300))
    a(S('Po118', '旋转检出值', 'Rotation detection level', '0.1r/min', 'P S T', 0, 30000, 300))
    a(four(model, 'Po119', '原点回归模式', 'Homing mode', 0, 'P'))
    a(S('Po120', '原点回归第一速度', 'Homing first search speed', '0.1r/min', 'P', 0, 20000, 500))
    a(S('Po121', '原点回归第二速度', 'Homing second search speed', '0.1r/min', 'P', 0, 10000, 200))
    a(S('Po122', '原点回归加减速时间', 'Homing acceleration time', 'ms', 'P', 0, 1000, 0))
    if m2:
        a(S('Po123', '原点偏移脉冲数低位', 'Home offset pulses low', '', 'P', -32000, 32000, 0, signed=1))
        a(S('Po124', '原点偏移脉冲数高位', 'Home offset pulses high', '', 'P', -32000, 32000, 0, signed=1))
    else:
        a(S('Po123', '原点偏移脉冲数', 'Home offset pulses', '', 'P', -2147483647, 2147483647, 0, size=4))
    a(S('Po125', '原点回归启动模式', 'Homing start mode', '', 'P', 0, 3, 0))
    a(S('Po126', '零速度嵌位时速度值', 'Zero clamp speed', '0.1r/min', 'S', 0, 30000, 50))
    a(S('Po127', '零速度嵌位使能', 'Zero clamp enable', '', 'S', 0, 1, 0))
    a(S('Po128', '原点找到信号持续时间', 'Home found signal time', '10ms', 'P', 1, 30000, 100))
    if not m2:
        a(S('Po129', '原点回归超时时间', 'Homing timeout', 'ms', 'P', 10, 65535, 10000))
    else:
        a(S('Po129', '保留', 'Reserved', '', 'P', 0, 65535, 0, RO))
    a(S('Po130', '速度指令来源', 'Speed command source', '', 'S', 0, 6, 0))
    a(S('Po140', '正向行程范围脉冲数', 'Forward travel range pulses', '', 'P', 0, 2147483647, 0, size=4))
    a(S('Po142', '正向行程范围圈数', 'Forward travel range turns', '', 'P', 0, 32000, 1000))
    a(S('Po143', '反向行程范围脉冲数', 'Reverse travel range pulses', '', 'P', 0, 2147483647, 0, size=4))
    a(S('Po145', '反向行程范围圈数', 'Reverse travel range turns', '', 'P', 0, 32000, 1000))
    if m2:
        for i, n in enumerate((4, 5, 6, 7, 0)):
            a(S('Po%d' % (151 + i), '内部速度%d' % n, 'Internal speed %d' % n, '0.1r/min', 'S',
                -32000, 32000, 0, signed=1))
    # torque group
    a(S('Po200', '电流环第一带宽', 'Current loop bandwidth 1', 'Hz', 'P S T', 10, 3000, 1000))
    a(S('Po201', '电流环第二带宽', 'Current loop bandwidth 2', 'Hz', 'P S T', 10, 3000, 1000))
    a(S('Po202', '内部给定最大转矩限制值', 'Internal maximum torque limit', '1%', 'P S T', 0, 800, 200))
    a(S('Po203', '模拟量转矩限制设置', 'Analog torque limit', '', 'P S T', 0, 1, 0))
    a(S('Po207', '禁止及急停转矩限制', 'Torque limit at inhibit and emergency stop', '1%', 'P S T', 1, 300, 100))
    a(S('Po208', '正转最大转矩限制', 'Forward torque limit', '1%', 'P S T', 0, 800, 100))
    a(S('Po209', '反转最大转矩限制', 'Reverse torque limit', '1%', 'P S T', 0, 800, 100))
    a(S('Po210', '转矩模式速度限制方式', 'Speed limit mode in torque mode', '', 'T', 0, 2, 2))
    a(S('Po211', '速度限制内部给定值', 'Internal speed limit', '0.1r/min', 'T', 0, 32000, 20000))
    a(S('Po212', '转矩提升时间', 'Torque rise time', '0.1ms', 'T', 0, 30000, 0))
    a(S('Po213', '转矩下降时间', 'Torque fall time', '0.1ms', 'T', 0, 30000, 0))
    # a signed value whose negative limit is written in its unsigned 16-bit form
    a(S('Po214', '转矩补偿偏置', 'Torque bias', '0.1%', 'T', 65036, 500, 0, signed=1))
    a(S('Po216', '禁止转动时转矩限制设置', 'Torque limit while inhibited', '', 'P S T', 0, 1, 1))
    a(S('Po229', '转矩指令来源', 'Torque command source', '', 'T', 0, 3, 0))
    a(S('Po237', '目标转矩范围', 'Target torque range', '%', 'T', 0, 50, 2))
    a(S('Po238', '转矩滤波频率', 'Torque filter frequency', '0.1Hz', 'P S T', 1, 1000, 10))
    if model == 0 and new:
        a(S('Po245', '转矩补偿方式', 'Torque compensation mode', '', 'P S T', 0, 2, 0))
    # position group
    a(four(model, 'Po300', '外部脉冲指令设定', 'External pulse command setting', 0 if m2 else 0x1000, 'P', SOFF))
    a(S('Po301', '第一位置环增益', 'Position loop gain 1', '', 'P', 1, 30000, 2423))
    a(S('Po302', '第二位置环增益', 'Position loop gain 2', '', 'P', 1, 30000, 2885))
    a(S('Po303', '位置环前馈增益', 'Position feed-forward gain', '', 'P', 0, 1000, 0))
    a(S('Po304', '第一组电子齿轮比分子', 'Electronic gear numerator 1', '', 'P', 0, 65535, 0))
    a(S('Po305', '第一组电子齿轮比分母', 'Electronic gear denominator 1', '', 'P', 1, 65535, 10000))
    a(S('Po306', '位置环滤波时间常数', 'Position loop filter time', 'ms', 'P', 1, 10000, 1))
    a(S('Po307', '位置到达脉冲数范围', 'Position reached range', '', 'P', 1, 32000, 1))
    a(four(model, 'Po308', '位置偏差清除设定', 'Position deviation clear setting', 0, 'P'))
    a(S('Po309', '位置误差报警脉冲数', 'Position error alarm pulses', '', 'P', 1, 32000, 1))
    if model != 1:
        for i in range(8):
            a(S('Po%d' % (310 + 2 * i), '内部位置%d加速时间' % (i + 1), 'Internal position %d acceleration time' % (i + 1),
                'ms', 'P', 0, 32000, 100))
            a(S('Po%d' % (311 + 2 * i), '内部位置%d减速时间' % (i + 1), 'Internal position %d deceleration time' % (i + 1),
                'ms', 'P', 0, 32000, 100))
    a(S('Po326', '位置前馈滤波时间常数', 'Position feed-forward filter', '0.01ms', 'P', 1, 32000, 1000))
    if model == 0:
        for n in (327, 328, 329):
            a(S('Po%d' % n, '保留', 'Reserved', '', 'P', 0, 65535, 0, RO))
    if model != 1:
        for i in range(8):
            a(S('Po%d' % (330 + i), '位置%d给定速度' % (i + 1), 'Position %d speed' % (i + 1), '0.1r/min', 'P',
                1, 65535, 1000))
        a(S('Po338', '多段位置速度单位', 'Multi-step position speed unit', '', 'P', 0, 1, 0))
    a(S('Po339', '电子齿轮选择', 'Electronic gear selection', '', 'P', 0, 2, 0))
    a(S('Po340', '位置模式FIR滤波器', 'Position FIR filter', '0.1ms', 'P', 0, 10000, 0))
    if model != 1:
        a(S('Po341', '多段位置运行方式', 'Multi-step position run mode', '', 'P', 0, 1, 0))
        a(S('Po342', '多段位置启动', 'Multi-step position start', '', 'P', 0, 1, 0))
    a(S('Po343', '位置模式加减速时间', 'Position mode acceleration time', 'ms', 'P', 0, 10000, 0))
    a(S('Po344', '第二组电子齿轮比分子', 'Electronic gear numerator 2', '', 'P', 0, 2147483647, 0, size=4))
    a(S('Po346', '第二组电子齿轮比分母', 'Electronic gear denominator 2', '', 'P', 1, 2147483647, 10000, size=4))
    if model != 1:
        a(two('Po348', '多段位置段数及功能', 'Multi-step segments and function', 2, 0, 'P'))
        a(S('Po349', '多段位置循环次数', 'Multi-step position cycles', '', 'P', 0, 30000, 0))
        for i in range(8):
            a(S('Po%d' % (350 + 2 * i), '位置%d给定位置' % (i + 1), 'Position %d target' % (i + 1), '', 'P',
                -2147483647, 2147483647, 0, size=4))
        for i in range(8):
            a(S('Po%d' % (366 + i), '位置%d间隔时间' % (i + 1), 'Position %d interval' % (i + 1), 'ms', 'P',
                0, 32000, 0))
    a(four(model, 'Po374', '指令来源设定1', 'Command source word 1', 1, 'P'))
    a(four(model, 'Po375', '指令来源设定2', 'Command source word 2', 0x100, 'P'))
    if model == 0:
        a(S('Po376', '位置反馈来源', 'Position feedback source', '', 'P', 0, 2, 0))
        a(S('Po377', '位置反馈脉冲数比例分子', 'Feedback ratio numerator', '', 'P', 1, 65535, 1))
        a(S('Po378', '位置反馈脉冲数比例分母', 'Feedback ratio denominator', '', 'P', 1, 65535, 1))
        a(S('Po379', '混合误差清除圈数', 'Hybrid error clear turns', '', 'P', 0, 32000, 0))
        a(S('Po380', '混合误差报警值', 'Hybrid error alarm', '', 'P', 1, 65535, 1000))
        a(S('Po381', '龙门同步增益', 'Gantry sync gain', '', 'P', 1, 30000, 1000))
        a(S('Po382', '龙门位置反馈来源', 'Gantry feedback source', '', 'P', 0, 1, 0))
        a(S('Po383', '龙门失同步报警脉冲数', 'Gantry sync alarm pulses', '', 'P', 10, 65535, 1000))
        a(S('Po384', '龙门同步反馈比例分子', 'Gantry feedback numerator', '', 'P', 1, 2147483647, 10, size=4))
        a(S('Po386', '龙门同步反馈比例分母', 'Gantry feedback denominator', '', 'P', 1, 2147483647, 10, size=4))
        a(two('Po388', '中断定长模式及使能', 'Interrupt fixed-length mode and enable', 0, 0, 'P'))
    # terminal group
    a(S('Po400', 'DI滤波时间', 'DI filter time', 'ms', 'P S T', 0, 100, 2))
    a(S('Po406', '输入端子强制', 'Input terminal forcing', '', 'P S T', 0, 1, 0))
    pre = {0: ((1, 0), (1, 12), (0, 14), (0, 13), (1, 1), (1, 6), (1, 4), (1, 5)),
           1: ((1, 22), (1, 12), (0, 14), (0, 13), (1, 1), (1, 8), (1, 34), (1, 35))}
    dis = pre[1] if model == 1 else pre[0]
    for i, (lg, fn) in enumerate(dis):
        a(two('Po%d' % (407 + i), 'DI%d端子功能及逻辑' % (i + 1), 'DI%d function and logic' % (i + 1), lg, fn,
              mode=SOFF))
    for n in range(415, 421):
        a(S('Po%d' % n, '保留', 'Reserved', '', 'P S T', 0, 65535, 0, RO))
    dos = ((1, 0), (1, 2), (1, 3), (1, 5), (0, 6)) if model == 1 else ((1, 0), (1, 2), (1, 7), (1, 9), (1, 6))
    for i, (lg, fn) in enumerate(dos):
        a(two('Po%d' % (421 + i), 'DO%d端子功能及逻辑' % (i + 1), 'DO%d function and logic' % (i + 1), lg, fn,
              mode=SOFF))
    a(S('Po427', '输出端子强制', 'Output terminal forcing', '', 'P S T', 0, 1, 0))
    a(S('Po428', '模拟量1极性', 'Analog 1 polarity', '', 'S T', 0, 1, 0))
    a(S('Po429', '模拟量2极性', 'Analog 2 polarity', '', 'S T', 0, 1, 0))
    # communication group
    a(S('Po500', '通讯地址', 'Communication address', '', 'P S T', 1, 247, 1))
    a(S('Po501', '通讯波特率', 'Baud rate', '', 'P S T', 0, 1, 0))
    a(S('Po502', '通讯协议', 'Communication protocol', '', 'P S T', 0, 1, 0))
    a(S('Po503', '校验方式', 'Parity', '', 'P S T', 0, 2, 0))
    a(S('Po504', '通讯数据格式', 'Data format', '', 'P S T', 0, 5, 0))
    if model == 1:
        a(two('Po505', '通讯写入及EEPROM存储', 'Communication write and EEPROM storage', 0, 1))
    else:
        a(S('Po505', '通讯写入EEPROM', 'Communication write to EEPROM', '', 'P S T', 0, 1, 1))
    # auxiliary group
    sov = {0: 111 if new else 110, 1: 104, 2: 110}[model]
    a(S('So-00', '软件版本', 'Software version', '', 'P S T', 0, 65535, DASH, RO, sim=str(sov)))
    a(S('So-01', '硬件版本', 'Hardware version', '', 'P S T', 0, 65535, DASH, RO, sim='100'))
    a(S('So-02', '伺服OFF延迟时间', 'Servo OFF delay', '10ms', 'P S T', 0, 500, 0))
    a(S('So-03', '电磁制动OFF延迟时间', 'Brake OFF delay', '10ms', 'P S T', 10, 100, 50))
    a(S('So-04', '制动电阻阻值', 'Braking resistor', 'ohm', 'P S T', 8, 1000, 100))
    a(S('So-05', '泄放占空比', 'Discharge duty', '%', 'P S T', 0, 100, 50))
    a(S('So-06', '输入电源缺相保护设置', 'Input phase loss protection', '', 'P S T', 0, 1, 0))
    a(S('So-07', '伺服OFF停车模式', 'Servo OFF stop mode', '', 'P S T', 0, 2, 0))
    a(S('So-08', '动态制动延时时间', 'Dynamic brake delay', '0.1ms', 'P S T', 100, 30000, 5000))
    a(S('So-09', '报警输出方式', 'Alarm output mode', '', 'P S T', 0, 3, 0))
    a(S('So-13', '点动速度', 'Jog speed', '0.1r/min', 'P S T', 0, 30000, 1000))
    a(S('So-14', '参数初始化', 'Parameter initialisation', '', 'P S T', 0, 1, DASH))
    a(S('So-15', '面板显示选择', 'Panel display selection', '', 'P S T', 0, 3 if new else 1, 0))
    a(S('So-16', '电磁制动速度阈值', 'Brake speed threshold', '0.1r/min', 'P S T', 0, 30000, 1000))
    a(S('So-17', '正转禁止设定', 'Forward inhibit', '', 'P S T', 0, 1, 1))
    a(S('So-18', '反转禁止设定', 'Reverse inhibit', '', 'P S T', 0, 1, 1))
    a(S('So-19', '急停方式', 'Emergency stop mode', '', 'P S T', 0, 2, 0))
    a(S('So-25', '电机角度识别设定', 'Motor angle identification', '', 'P S T', 0, 4, 0))
    a(S('So-26', '过载报警方式', 'Overload alarm mode', '', 'P S T', 0, 2, 0))
    a(S('So-28', '编码器断线检测', 'Encoder loss detection', '', 'P S T', 0, 1, 1))
    a(S('So-30', '超速报警', 'Overspeed alarm', '', 'P S T', 0, 1, 1))
    a(four(model, 'So-31', '保护屏蔽设定', 'Protection mask', 0))
    a(S('So-33', '风扇控制', 'Fan control', '', 'P S T', 0, 1, 0))
    a(S('So-34', '上电显示', 'Display at power on', '', 'P S T', 0, 1, 0))
    a(S('So-37', '电机过载系数', 'Motor overload coefficient', '%', 'P S T', 1, 500, 100))
    a(S('So-38', '过载预警', 'Overload pre-alarm', '', 'P S T', 0, 1, 0))
    a(S('So-39', '软件超程报警设定', 'Software overtravel alarm', '', 'P', 0, 2, 1))
    a(S('So-41', '机械原点设定', 'Mechanical origin setting', '', 'P', 0, 1, 0))
    a(S('So-43', '绝对位置清除', 'Absolute position clear', '', 'P', 0, 1, 0))
    a(four(model, 'So-44', '显示项目设定', 'Display item setting', 0))
    a(S('So-45', 'C28软件版本', 'C28 software version', '', 'P S T', 0, 65535, DASH, RO, sim='100'))
    a(S('So-46', 'FPGA版本', 'FPGA version', '', 'P S T', 0, 65535, DASH, RO, sim='100'))
    a(S('So-48', '参数写使能', 'Parameter write enable', '', 'P S T', 0, 1, 0))
    a(S('So-49', '伺服使能方式', 'Servo enable mode', '', 'P S T', 0, 1, 0, SOFF))
    a(S('So-50', '制动电阻选择', 'Braking resistor selection', '', 'P S T', 0, 1, 0))
    a(S('So-51', '再生过载检测', 'Regeneration overload detection', '', 'P S T', 0, 1, 1))
    if model == 0 and new:
        a(S('So-56', '主电源掉电检测', 'Main power loss detection', '', 'P S T', 0, 1, 1))
    a(two('So-58', '伺服准备及报警输出', 'Servo ready and alarm output', 0, 0))
    if model == 1:
        a(S('So-60', '固件3版本', 'Firmware 3 version', '', 'P S T', 0, 65535, DASH, RO, sim='100'))
    a(S('So-61', '快停方式', 'Quick stop mode', '', 'P S T', 0, 2, 0))
    # motor group
    a(S('Ho001', '额定电流', 'Rated current', '0.1A', 'P S T', 0, 30000, 0, POWER))
    a(S('Ho002', '最高转速', 'Maximum speed', 'r/min', 'P S T', 0, 32000, 0, POWER))
    a(S('Ho003', '额定转速', 'Rated speed', 'r/min', 'P S T', 0, 32000, 0, POWER))
    a(S('Ho004', '电机极对数', 'Pole pairs', 'pairs', 'P S T', 1, 30, 1, POWER))
    a(S('Ho005', '相间电阻', 'Phase resistance', '0.001ohm', 'P S T', 0, 65535, 0, POWER))
    a(S('Ho006', 'D轴电感', 'D-axis inductance', '0.000001H', 'P S T', 0, 65535, 0, POWER))
    a(S('Ho007', 'Q轴电感', 'Q-axis inductance', '0.000001H', 'P S T', 0, 65535, 0, POWER))
    a(S('Ho008', '反电势线电压有效值', 'Back EMF line voltage', '0.1V', 'P S T', 0, 30000, 0, POWER))
    a(S('Ho009', '保留', 'Reserved', '', 'P S T', 0, 65535, 0, RO))
    a(S('Ho010', '保留', 'Reserved', '', 'P S T', 0, 65535, 0, RO))
    a(S('Ho011', '电机功率', 'Motor power', '0.01kW', 'P S T', 0, 30000, 0, POWER))
    if m2:
        a(S('Ho012', '电机转动惯量', 'Motor inertia', '1E-6Kg*m2', 'P S T', 0, 30000, 0, POWER))
        a(S('Ho013', '保留', 'Reserved', '', 'P S T', 0, 65535, 0, RO))
        a(S('Ho014', '保留', 'Reserved', '', 'P S T', 0, 65535, 0, RO))
        a(S('Ho015', '保留', 'Reserved', '', 'P S T', 0, 65535, 0, RO))
        a(S('Ho016', '电机编码器线数', 'Encoder lines', 'line', 'P S T', 0, 32000, 0, POWER))
        a(S('Ho017', '保留', 'Reserved', '', 'P S T', 0, 65535, 0, RO))
        a(S('Ho018', '电机编码器安装角度', 'Encoder mounting angle', '', 'P S T', -30000, 30000, 0, POWER, signed=1))
        a(S('Ho019', '保留', 'Reserved', '', 'P S T', 0, 65535, 0, RO))
    else:
        a(S('Ho012', '电机转动惯量', 'Motor inertia', '1E-6Kg*m2', 'P S T', 0, 2147483647, 0, POWER, size=4))
        a(S('Ho014', '保留', 'Reserved', '', 'P S T', 0, 65535, 0, RO))
        a(S('Ho015', '保留', 'Reserved', '', 'P S T', 0, 65535, 0, RO))
        a(S('Ho016', '电机编码器线数', 'Encoder lines', 'line', 'P S T', 0, 2147483647, 0, POWER, size=4))
        a(S('Ho018', '电机编码器安装角度', 'Encoder mounting angle', '', 'P S T', -2147483647, 2147483647, 0, POWER,
            size=4))
    # drive model and encoder type, which the status page reads
    if m2:
        a(S('Ho341', '驱动器型号', 'Drive model', '', 'P S T', 0, 65535, DASH, RO, sim='1001'))
        a(S('Ho343', '编码器类型', 'Encoder type', '', 'P S T', 0, 65535, DASH, RO, sim='0'))
    else:
        a(S('Ho113', '驱动器型号', 'Drive model', '', 'P S T', 0, 65535, DASH, RO, sim='2001'))
        a(S('Ho341', '编码器类型', 'Encoder type', '', 'P S T', 0, 65535, DASH, RO, sim='0'))
    if (model == 0 and new) or model == 1:
        a(S('Ho345', '编码器类型选择', 'Encoder type selection', '', 'P S T', 0, 4, 0, POWER))
    # high-speed counter group (model 0)
    if model == 0:
        a(four(model, 'PL000', '凸轮功能设定', 'Cam function setting', 0, 'P'))
        a(S('PL015', '凸轮表点数', 'Cam table points', '', 'P', 0, 450, 0))
        a(S('PL016', '凸轮表保留', 'Cam table reserved', '', 'P', 0, 0, 0))
        a(S('PL017', '凸轮表写入完成', 'Cam table written', '', 'P', 0, 1, 0))
        a(S('PL021', '凸轮启动方式', 'Cam start mode', '', 'P', 0, 1, 0))
        a(four(model, 'PL100', '计数器1设定', 'Counter 1 setting', 0x0010, 'P'))
        a(four(model, 'PL101', '计数器1来源', 'Counter 1 source', 0x0100, 'P'))
        a(S('PL102', '计数器1比较值', 'Counter 1 compare value', '', 'P', -2147483647, 2147483647, 0, size=4))
        a(S('PL104', '计数器1周期值', 'Counter 1 period', '', 'P', -2147483647, 2147483647, 0, size=4))
        a(S('PL106', '计数器1计数值', 'Counter 1 count', '', 'P', -2147483647, 2147483647, 0, RO, size=4))
        a(S('PL108', '计数器1捕获值', 'Counter 1 capture', '', 'P', -2147483647, 2147483647, 0, RO, size=4))
        a(four(model, 'PL110', '计数器2设定', 'Counter 2 setting', 0x0010, 'P'))
        a(four(model, 'PL111', '计数器2来源', 'Counter 2 source', 0x0100, 'P'))
        a(S('PL112', '计数器2比较值', 'Counter 2 compare value', '', 'P', -2147483647, 2147483647, 0, size=4))
        a(S('PL114', '计数器2周期值', 'Counter 2 period', '', 'P', -2147483647, 2147483647, 0, size=4))
        a(S('PL116', '计数器2计数值', 'Counter 2 count', '', 'P', -2147483647, 2147483647, 0, RO, size=4))
        a(S('PL118', '计数器2捕获值', 'Counter 2 capture', '', 'P', -2147483647, 2147483647, 0, RO, size=4))
        a(four(model, 'PL120', '高速脉冲控制', 'High-speed pulse control', 0, 'P'))
        a(S('PL121', '计数器内部指令来源', 'Counter internal command source', '', 'P', 0, 1, 0))
        for i in range(4):
            a(two('PL%d' % (130 + i), '比较输出%d设定' % (i + 1), 'Compare output %d setting' % (i + 1), 0, 0, 'P'))
        a(two('PL160', '捕获1设定', 'Capture 1 setting', 0, 0, 'P'))
        a(two('PL165', '捕获2设定', 'Capture 2 setting', 0, 0, 'P'))
        a(S('PL170', '内置PLC使能', 'Built-in PLC enable', '', 'P', 0, 1, 0))
        a(S('PL173', '内置PLC程序字数', 'Built-in PLC program words', '', 'P', 0, 65535, 0, RO))
        a(S('PL174', '内置PLC写入完成', 'Built-in PLC written', '', 'P', 0, 1, 0))
        a(S('PL180', '内置PLC运行', 'Built-in PLC run', '', 'P', 0, 1, 0))
        a(S('PL199', '数据下载启动', 'Data download start', '', 'P', 0, 1, 0))
    return L


def servo_group(code):
    if code.startswith('Po'):
        n = int(code[2:])
        return ('FC', 'Speed', 'Torque', 'Pos', 'Ter', 'Com')[n // 100]
    if code.startswith('So-'):
        return 'Ass'
    if code.startswith('Ho'):
        return 'Motor'
    return 'HSC'


SERVO_TABLES = [
    ('SPARA', 'GetSparaInfo', 'GetSparaInfo_EG', 0, 110),
    ('SPARA_111', 'GetSparaInfo_111', 'GetSparaInfo_EG_111', 0, 111),
    ('VT31E', 'GetParaInfo_VT31E', 'GetParaInfo_VT31E_EG', 1, 104),
    ('VN26', 'GetParaInfo_VN26', 'GetParaInfo_VN26_EG', 2, 110),
]

HEADER_S = ('code', 'name_ch', 'name_en', 'unit', 'ctrlmode', 'minimum', 'maximum', 'default', 'mode',
            'size', 'signed', 'sim')


def write_servo(force):
    for name, getter, getter_eg, model, ver in SERVO_TABLES:
        L = servo_table(model, ver)
        codes = [s.code for s in L]
        if len(set(codes)) != len(codes):
            raise SystemExit('duplicate code in servo table %s' % name)
        path = os.path.join(SRC, 'spara', name + '.tsv')
        if os.path.exists(path) and not force:
            print('keep', path)
            continue
        with open(path, 'w', encoding='utf-8', newline='\n') as f:
            f.write('# SAMPLE DATA, not the maker\'s table: a servo parameter table written for\n')
            f.write('# this project so that every list, editor, setting page and copy-stick rule\n')
            f.write('# can be exercised.  Edit freely; rebuild with data/tools/gen_params.py.\n')
            f.write('#@ getter %s\n#@ getter_eg %s\n#@ model %d\n' % (getter, getter_eg, model))
            f.write('\t'.join(HEADER_S) + '\n')
            for s in L:
                row = (s.code, s.ch, s.en, s.unit, s.cm, s.mn, s.mx, s.df, s.mode, str(s.size),
                       str(s.signed), s.sim if s.df in (DASH, '-') else '')
                f.write('\t'.join(row) + '\n')
        print('wrote', path, len(L))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--force', action='store_true', help='overwrite existing TSV files')
    args = ap.parse_args()
    os.makedirs(os.path.join(SRC, 'ipara'), exist_ok=True)
    os.makedirs(os.path.join(SRC, 'spara'), exist_ok=True)
    write_inverter(args.force)
    write_servo(args.force)
    return 0


if __name__ == '__main__':
    sys.exit(main())
