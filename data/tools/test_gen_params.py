#!/usr/bin/env python3
"""Tests of gen_params.py: the real tables pass and the committed outputs are
current; tables with a fault are refused with a message that names it."""

import os
import shutil
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_params  # noqa: E402

I_HEAD = ('#@ getter GetTest\n#@ getter_eg GetTest_EG\n#@ model 100\n'
          'code\tname_ch\tname_en\tminimum\tmaximum\tdefault\tdecimals\tunit\tmode\teditor\tsim\n')
I_GOOD = ('F100\t用户密码\tUser password\t0\t9999\t8\t0\t\t随时修改\t1\t\n'
          'F105\t软件版本号\tSoftware version\t1.00\t65.35\t根据机型\t2\t\t只读\t1\t532\n'
          'F106\t控制方式\tControl mode\t0\t6\t2\t0\t\t停机修改\t2\t\n'
          'F131\t运行显示项目\tRunning display items\t0\t8191\t15\t0\t\t随时修改\t3\t\n'
          'FE00\t电机选择\tMotor selection\t0\t50\t0\t0\t\t随时修改\t6\t\n'
          'H005\t管网压力设定\tPipe pressure\t0.0\t100.0\t50.0\t1\t%\t随时修改\t1\t\n')
S_HEAD = ('#@ getter GetServo\n#@ getter_eg GetServo_EG\n#@ model 0\n'
          'code\tname_ch\tname_en\tunit\tctrlmode\tminimum\tmaximum\tdefault\tmode\tsize\tsigned\tsim\n')
S_GOOD = ('Po001\t控制模式\tControl mode\t\tP S T\t两参数\t—\td 1 1\t停机生效\t2\t0\t\n'
          'Po113\t内部速度1\tInternal speed 1\t0.1r/min\tS\t-32000\t32000\t1000\t立即生效\t2\t1\t\n'
          'Po119\t原点回归模式\tHoming mode\t\tP\t四参数\t—\tb0100\t立即生效\t2\t0\t\n'
          'Po140\t正向行程\tForward range\t\tP\t0\t2147483647\t0\t立即生效\t4\t0\t\n'
          'So-00\t软件版本\tSoftware version\t\tP S T\t0\t65535\t—\t只读\t2\t0\t111\n'
          'Ho345\t编码器类型\tEncoder type\t\tP S T\t0\t4\t0\t重新上电\t2\t0\t\n')


class GenParamsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        os.makedirs(os.path.join(self.dir, 'ipara'))
        os.makedirs(os.path.join(self.dir, 'spara'))

    def tearDown(self):
        shutil.rmtree(self.dir)

    def run_build(self, ipara=I_HEAD + I_GOOD, spara=S_HEAD + S_GOOD):
        with open(os.path.join(self.dir, 'ipara', 'T.tsv'), 'w', encoding='utf-8') as f:
            f.write(ipara)
        with open(os.path.join(self.dir, 'spara', 'S.tsv'), 'w', encoding='utf-8') as f:
            f.write(spara)
        p = gen_params.Problems()
        out = gen_params.build(p, self.dir)
        return p.items, out

    def assertRefused(self, fragment, **tables):
        items, _ = self.run_build(**tables)
        self.assertTrue(any(fragment in i for i in items), 'expected "%s" in %r' % (fragment, items))

    def test_real_tables_pass_and_outputs_are_current(self):
        p = gen_params.Problems()
        out = gen_params.build(p)
        self.assertEqual(p.items, [])
        self.assertEqual(out, gen_params.build(gen_params.Problems()))  # deterministic
        for name, text in out.items():
            with open(os.path.join(gen_params.DATA, name), encoding='utf-8') as f:
                self.assertEqual(f.read(), text, '%s is stale: run data/tools/gen_params.py' % name)

    def test_small_good_tables_give_both_getters_and_exact_raw_values(self):
        items, out = self.run_build()
        self.assertEqual(items, [])
        sql = out['30-ipara.sql']
        self.assertIn("('GetTest', 0, 0, 'F100', '用户密码', '8'", sql)
        self.assertIn("'GetTest_EG', 1, 1, 'F105', 'Software version', 'Subject to inverter model'", sql)
        self.assertIn("'Read-only'", sql)
        self.assertIn("'H005'", sql)
        sp = out['40-spara.sql']
        self.assertIn("'Two-parameter'", sp)
        self.assertIn("'Ho345'", sp)
        tsv = out['drive-defaults.tsv'].splitlines()
        self.assertIn('GetTest\tGetTest_EG\t100\tF105\t0x0105\t2\t532\tnodefault,ro', tsv)
        self.assertIn('GetTest\tGetTest_EG\t100\tH005\t0x4305\t2\t500\t', tsv)
        # A stop-to-change parameter: the simulated drive refuses it while running.
        self.assertIn('GetTest\tGetTest_EG\t100\tF106\t0x0106\t2\t2\tstop', tsv)
        self.assertIn('GetServo\tGetServo_EG\t0\tPo001\t0x0001\t2\t257\t', tsv)
        self.assertIn('GetServo\tGetServo_EG\t0\tPo113\t0x0071\t2\t1000\t', tsv)
        self.assertIn('GetServo\tGetServo_EG\t0\tPo119\t0x0077\t2\t256\t', tsv)
        self.assertIn('GetServo\tGetServo_EG\t0\tHo345\t0x031B\t2\t0\t', tsv)

    def test_quotes_are_escaped(self):
        items, out = self.run_build(ipara=I_HEAD + I_GOOD.replace('User password', "User's password"))
        self.assertEqual(items, [])
        self.assertIn("'User''s password'", out['30-ipara.sql'])

    def test_inverter_faults_are_refused(self):
        cases = [
            ('repeats', I_GOOD + 'F100\t重复\tRepeat\t0\t1\t0\t0\t\t随时修改\t1\t\n'),
            ('decimals', I_GOOD.replace('\t8\t0\t', '\t8\t4\t')),
            ('is not "F"', I_GOOD.replace('F131', 'FG31')),
            ('table order', I_GOOD.replace('F106', 'F099')),
            ('outside', I_GOOD.replace('\t0\t9999\t8\t', '\t10\t9999\t8\t')),
            ('more than 2 decimals', I_GOOD.replace('\t1.00\t65.35\t根据机型', '\t1.00\t65.35\t1.234')),
            ('16-bit register', I_GOOD.replace('\t0\t9999\t8\t', '\t0\t70000\t8\t')),
            ('needs decimals "0"', I_GOOD.replace('\t0\t6\t2\t0\t', '\t0\t6\t2\t1\t')),
            ('option default outside', I_GOOD.replace('\t0\t6\t2\t0\t', '\t0\t6\t9\t0\t')),
            ('0..255', I_GOOD.replace('\t0\t6\t2\t0\t', '\t0\t300\t2\t0\t')),
            ('bits outside the mask', I_GOOD.replace('\t0\t8191\t15\t', '\t0\t7\t15\t')),
            ('editor kind', I_GOOD.replace('\t随时修改\t3\t', '\t随时修改\t7\t')),
            ('mode', I_GOOD.replace('停机修改', '随便')),
            ('takes', I_GOOD.replace('用户密码', '用户密码' * 15)),
            ('code page 936', I_GOOD.replace('用户密码', 'user \U0001F600')),
            ('control character', I_GOOD.replace('用户密码', 'user\x01pw')),
            ('expected 11 cells', I_GOOD + 'F900\tx\n'),
            ('reserved', I_GOOD.replace('用户密码', '保留')),
            ('only a numeric parameter', I_GOOD.replace('\t0\t6\t2\t0\t\t停机修改\t2', '\t0\t6\t根据机型\t0\t\t停机修改\t2')),
            ('as the list shows it', I_GOOD.replace('\t0.0\t100.0\t50.0\t1', '\t0.0\t100.0\t50\t1')),
            ('sim is only', I_GOOD.replace('\t8\t0\t\t随时修改\t1\t', '\t8\t0\t\t随时修改\t1\t5')),
        ]
        for fragment, body in cases:
            with self.subTest(fragment=fragment):
                self.assertRefused(fragment, ipara=I_HEAD + body)
        self.assertRefused('missing directive', ipara=I_HEAD.replace('#@ model 100\n', '') + I_GOOD)

    def test_servo_faults_are_refused(self):
        cases = [
            ('already used', S_GOOD + 'Po141\t高位\tHigh word\t\tP\t0\t1\t0\t立即生效\t2\t0\t\n'),
            ('"d H LL"', S_GOOD.replace('d 1 1', 'd 12')),
            ('must use the digits 0-9', S_GOOD.replace('b0100', 'b00a1')),
            ('"bXXXX"', S_GOOD.replace('b0100', 'x0100')),
            ('composite value is 16-bit', S_GOOD.replace('\td 1 1\t停机生效\t2', '\td 1 1\t停机生效\t4')),
            ('has no register', S_GOOD.replace('Ho345', 'Ho060')),
            ('signed flag', S_GOOD.replace('\t1000\t立即生效\t2\t1', '\t1000\t立即生效\t2\t0')),
            ('outside', S_GOOD.replace('\t-32000\t32000\t1000\t', '\t-32000\t32000\t40000\t')),
            ('size must be 2 or 4', S_GOOD.replace('\t2147483647\t0\t立即生效\t4', '\t2147483647\t0\t立即生效\t3')),
            ('mode', S_GOOD.replace('重新上电', '立刻')),
            ('only for 16-bit', S_GOOD.replace('\t2147483647\t0\t立即生效\t4\t0', '\t2147483647\t0\t立即生效\t4\t1')),
            ('register value', S_GOOD.replace('\t只读\t2\t0\t111', '\t只读\t2\t0\tx')),
        ]
        for fragment, body in cases:
            with self.subTest(fragment=fragment):
                self.assertRefused(fragment, spara=S_HEAD + body)

    def test_getter_named_twice_is_refused(self):
        self.assertRefused('named twice', spara=S_HEAD.replace('GetServo\n', 'GetTest\n') + S_GOOD)

    def test_default_conversion_follows_the_value_image_rules(self):
        f = gen_params.inverter_default_value
        self.assertEqual(f('12.34', '1'), 123)
        self.assertEqual(f('12.3', '2'), 1230)
        self.assertEqual(f('5', '2'), 500)
        self.assertEqual(f('.5', '2'), 50)
        self.assertIsNone(f('根据机型', '1'))
        self.assertEqual(gen_params.two_param_value('d 1 5'), (1, 5))
        self.assertEqual(gen_params.two_param_value('d 210'), (2, 10))
        self.assertIsNone(gen_params.two_param_value('d 2 10'))
        self.assertEqual(gen_params.four_param_value('b1234', 2), 1234)
        self.assertEqual(gen_params.four_param_value('ba1f0', 0), 0xA1F0)


if __name__ == '__main__':
    unittest.main()
