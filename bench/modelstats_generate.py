#!/usr/bin/env python3
"""modelstats_generate.py OUT.mdl [MEGABYTES] [--continuations]

Writes a block-diagram model in the text form that looks like a real one of the given size
(20 MB by default): nested subsystems of blocks with the twenty to forty parameters real files
give each block, quoted names with line breaks, lines with branches, long texts split over
continuation lines (a mask's code of a hundred lines on every 25th block), and a chart part. For `modelstats` (read, bind and compare timings):

    modelstats_generate.py /tmp/real.mdl 20
    modelstats /tmp/real.mdl
    modelstats --compare /tmp/real.mdl /tmp/real-copy.mdl

With --continuations the file is instead one parameter whose value is split over short
continuation lines, the case that once made reading quadratic.
"""
import random
import sys

TYPES = [
    ("Gain", ['Gain "K%d"', 'Multiplication "Element-wise(K.*u)"', 'ParamMin "[]"',
              'ParamMax "[]"', 'ParamDataTypeStr "Inherit: Same as input"',
              'OutMin "[]"', 'OutMax "[]"', 'OutDataTypeStr "Inherit: Same as input"',
              'LockScale off', 'RndMeth "Floor"', 'SaturateOnIntegerOverflow on',
              'SampleTime "-1"']),
    ("Sum", ['IconShape "rectangular"', 'Inputs "+-"', 'CollapseMode "All dimensions"',
             'CollapseDim "1"', 'InputSameDT off', 'AccumDataTypeStr "Inherit: Inherit via internal rule"',
             'OutMin "[]"', 'OutMax "[]"', 'OutDataTypeStr "Inherit: Same as first input"',
             'LockScale off', 'RndMeth "Floor"', 'SaturateOnIntegerOverflow on',
             'SampleTime "-1"']),
    ("Constant", ['Value "c%d"', 'VectorParams1D on', 'SamplingMode "Sample based"',
                  'OutMin "[]"', 'OutMax "[]"', 'OutDataTypeStr "Inherit: Inherit from \'Constant value\'"',
                  'LockScale off', 'SampleTime "inf"', 'FramePeriod "inf"',
                  'PreserveConstantTs off']),
    ("Product", ['Inputs "**"', 'Multiplication "Element-wise(.*)"',
                 'CollapseMode "All dimensions"', 'CollapseDim "1"', 'InputSameDT off',
                 'OutMin "[]"', 'OutMax "[]"', 'OutDataTypeStr "Inherit: Same as first input"',
                 'LockScale off', 'RndMeth "Zero"', 'SaturateOnIntegerOverflow on',
                 'SampleTime "-1"']),
    ("Reference", ['SourceBlock "simulink/Sources/Counter\\nFree-Running"',
                   'SourceType "Counter Free-Running"', 'ShowPortLabels "FromPortIcon"',
                   'SystemSampleTime "-1"', 'FunctionWithSeparateData off',
                   'RTWMemSecFuncInitTerm "Inherit from model"', 'NumBits "16"',
                   'tsamp "-1"']),
    ("S-Function", ['FunctionName "sfun_%d"', 'Parameters "a, b, c"',
                    'SFunctionModules "\'\'"', 'EnableBusSupport off']),
]


def quoted(text):
    return '"' + text.replace('\\', '\\\\').replace('"', '\\"').replace('\n', '\\n') + '"'


class Writer:
    def __init__(self, out):
        self.out = out
        self.size = 0
        self.rng = random.Random(7)

    def line(self, depth, text):
        data = '  ' * depth + text + '\n'
        self.out.write(data)
        self.size += len(data)

    def block(self, depth, kind, params, name, index, x, y):
        self.line(depth, 'Block {')
        btype = kind if kind != 'S-Function' else '"S-Function"'
        self.line(depth + 1, 'BlockType\t\t%s' % btype)
        self.line(depth + 1, 'Name\t\t%s' % quoted(name))
        self.line(depth + 1, 'SID\t\t"%d"' % index)
        self.line(depth + 1, 'Ports\t\t[2, 1]' if kind in ('Sum', 'Product') else 'Ports\t\t[1, 1]')
        self.line(depth + 1, 'Position\t\t[%d, %d, %d, %d]' % (x, y, x + 30, y + 30))
        self.line(depth + 1, 'ZOrder\t\t%d' % index)
        for param in params:
            self.line(depth + 1, param % index if '%d' in param else param)
        self.line(depth + 1, 'Description\t\t"Block %d of a generated model that is as long as a '
                  'real one"' % index)
        self.line(depth + 1, '"; its description continues on a second line"')
        if index % 25 == 0:
            # A mask's code, as real files save it: one long text over many lines.
            self.line(depth + 1, 'MaskInitialization\t"k = %d;\\n"' % index)
            for row in range(100):
                self.line(depth + 1, '"gain_%d(%d) = k * sin(2 * pi * %d / 100) + offset_%d;\\n"'
                          % (index, row, row, index))
        self.line(depth, '}')

    def system(self, depth, name, level, budget, counter):
        self.line(depth, 'System {')
        self.line(depth + 1, 'Name\t\t%s' % quoted(name))
        self.line(depth + 1, 'Location\t\t[100, 100, 900, 700]')
        self.line(depth + 1, 'Open\t\toff')
        self.line(depth + 1, 'ZoomFactor\t\t"100"')
        names = []
        count = 60 if level < 3 else 40
        for i in range(count):
            if self.size >= budget:
                break
            counter[0] += 1
            index = counter[0]
            x, y = 80 * (i % 12), 80 * (i // 12)
            if level < 3 and i % 8 == 7:
                name = 'Sub\n%d' % index
                self.line(depth + 1, 'Block {')
                self.line(depth + 2, 'BlockType\t\tSubSystem')
                self.line(depth + 2, 'Name\t\t%s' % quoted(name))
                self.line(depth + 2, 'SID\t\t"%d"' % index)
                self.line(depth + 2, 'Ports\t\t[1, 1]')
                self.line(depth + 2, 'Position\t\t[%d, %d, %d, %d]' % (x, y, x + 40, y + 40))
                self.line(depth + 2, 'RequestExecContextInheritance off')
                self.system(depth + 2, name, level + 1, budget, counter)
                self.line(depth + 1, '}')
            else:
                kind, params = TYPES[index % len(TYPES)]
                name = '%s\n%d' % (kind, index)
                self.block(depth + 1, kind, params, name, index, x, y)
            names.append(name)
        for i in range(1, len(names)):
            self.line(depth + 1, 'Line {')
            self.line(depth + 2, 'ZOrder\t\t%d' % i)
            self.line(depth + 2, 'SrcBlock\t\t%s' % quoted(names[i - 1]))
            self.line(depth + 2, 'SrcPort\t\t1')
            if i % 5 == 0 and i + 1 < len(names):
                self.line(depth + 2, 'Points\t\t[20, 0]')
                for target in (names[i], names[i + 1]):
                    self.line(depth + 2, 'Branch {')
                    self.line(depth + 3, 'ZOrder\t\t%d' % i)
                    self.line(depth + 3, 'DstBlock\t\t%s' % quoted(target))
                    self.line(depth + 3, 'DstPort\t\t%d' % (2 if target == names[i + 1] else 1))
                    self.line(depth + 2, '}')
            else:
                self.line(depth + 2, 'DstBlock\t\t%s' % quoted(names[i]))
                self.line(depth + 2, 'DstPort\t\t1')
            self.line(depth + 1, '}')
        self.line(depth + 1, 'Annotation {')
        self.line(depth + 2, 'Name\t\t"A note on\\nthis system"')
        self.line(depth + 2, 'Position\t\t[20, 20]')
        self.line(depth + 1, '}')
        self.line(depth, '}')


def model(out, megabytes):
    w = Writer(out)
    budget = megabytes * 1000 * 1000
    w.line(0, 'Model {')
    w.line(1, 'Name\t\t"generated"')
    w.line(1, 'Version\t\t8.1')
    w.line(1, 'SavedCharacterEncoding\t"UTF-8"')
    for section, size in (('BlockDefaults', 10), ('AnnotationDefaults', 10), ('LineDefaults', 9)):
        w.line(1, section + ' {')
        w.line(2, 'FontName\t\t"Helvetica"')
        w.line(2, 'FontSize\t\t%d' % size)
        w.line(2, 'FontWeight\t\t"normal"')
        w.line(2, 'FontAngle\t\t"normal"')
        if section == 'BlockDefaults':
            w.line(2, 'NamePlacement\t"normal"')
        w.line(1, '}')
    w.line(1, 'BlockParameterDefaults {')
    for kind, params in TYPES:
        w.line(2, 'Block {')
        w.line(3, 'BlockType\t\t%s' % (kind if kind != 'S-Function' else '"S-Function"'))
        for param in params:
            w.line(3, param % 0 if '%d' in param else param)
        w.line(2, '}')
    w.line(1, '}')
    counter = [0]
    top = 0
    while w.size < budget * 0.97:
        # One root system holds many top-level subsystems until the size is reached.
        if top == 0:
            w.line(1, 'System {')
            w.line(2, 'Name\t\t"generated"')
        top += 1
        name = 'Top\n%d' % top
        w.line(2, 'Block {')
        w.line(3, 'BlockType\t\tSubSystem')
        w.line(3, 'Name\t\t%s' % quoted(name))
        w.line(3, 'Position\t\t[%d, %d, %d, %d]' % (50 * (top % 20), 50 * (top // 20),
                                                  50 * (top % 20) + 40, 50 * (top // 20) + 40))
        w.system(3, name, 1, budget * 0.97, counter)
        w.line(2, '}')
    w.line(1, '}')
    w.line(0, '}')
    script = '\\n'.join('y%d = u * %d + sin(t);' % (i, i) for i in range(200))
    w.line(0, 'Stateflow {')
    w.line(1, 'machine {')
    w.line(2, 'id\t\t1')
    w.line(2, 'name\t\t"generated"')
    w.line(1, '}')
    w.line(1, 'chart {')
    w.line(2, 'id\t\t2')
    w.line(2, 'name\t\t"generated/Top\\n1/%s"' % 'Gain\\n1')
    w.line(1, '}')
    w.line(1, 'state {')
    w.line(2, 'id\t\t3')
    w.line(2, 'labelString\t\t"eML_blk_kernel()"')
    w.line(2, 'position\t\t[18 64.5 118 66]')
    w.line(2, 'chart\t\t2')
    w.line(2, 'type\t\tFUNC_STATE')
    w.line(2, 'eml {')
    pieces = [script[i:i + 100] for i in range(0, len(script), 100)]
    w.line(3, 'script\t\t"%s"' % pieces[0])
    for piece in pieces[1:]:
        w.line(3, '"%s"' % piece)
    w.line(2, '}')
    w.line(1, '}')
    w.line(0, '}')


def continuations(out, megabytes):
    budget = megabytes * 1000 * 1000
    out.write('Model {\n  Name "continued"\n  Description "start"\n')
    size = 0
    while size < budget:
        out.write('  "0123456789"\n')
        size += 15
    out.write('}\n')


def main():
    args = [a for a in sys.argv[1:] if not a.startswith('--')]
    if not args:
        sys.exit(__doc__)
    megabytes = float(args[1]) if len(args) > 1 else 20
    with open(args[0], 'w', encoding='utf-8') as out:
        if '--continuations' in sys.argv:
            continuations(out, megabytes)
        else:
            model(out, megabytes)


if __name__ == '__main__':
    main()
