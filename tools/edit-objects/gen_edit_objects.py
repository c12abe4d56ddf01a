#!/usr/bin/env python3
"""Writes the parameter part of the sound editing objects from one table.

Usage: gen_edit_objects.py OUTDIR

Every editing object publishes its record's parameters to QML by one rule: a
getter, a setter that writes through the record and signals the value asked, a
change signal, and constant companions with the record child's default and range
(or, for texts, its maximum size). Some 300 members follow that rule; writing
them by hand would let names, keys and order drift apart, so they are all made
here from the tables below. The build runs this script; the order of each table
is the order of the properties, of their change signals and of the signals that
setData emits.

Classes marked `final` are written whole. The others are written as a
`<Class>Params` base that the hand-written class derives from and completes.
"""

import os
import sys


def p(name, kind='int', fallback=None, readonly=False, key=None):
    if fallback is None:
        fallback = {'int': '-1', 'bool': 'false', 'string': 'QString()'}[kind]
    return {
        'name': name,
        'kind': kind,
        'fallback': fallback,
        'readonly': readonly,
        'key': key or (name[0].upper() + name[1:]),
    }


def ints(*names):
    return [p(n) for n in names]


PRESET_PARAMS = (
    [p('name', 'string')]
    + ints('volume', 'panning', 'sendToReverb', 'octave', 'keyCurve', 'expression', 'midiOutChannel',
           'midiCCSliderL', 'midiCCSliderR', 'flatValue', 'activeAftertouch', 'activeSliderL',
           'activeSliderR', 'activeGyroP', 'activeGyroR', 'activeGyroY')
    + [p(n, fallback='0') for n in ('directionAftertouch', 'directionSliderL', 'directionSliderR',
                                    'directionGyroP', 'directionGyroR', 'directionGyroY')]
    + ints('portamentoOnOff', 'portamentoControl', 'portamentoTime')
    + [p('displayLed', 'bool')]
    + ints('pitch', 'pitchBendSensitivity', 'adsrAttack', 'adsrRelease', 'wahType', 'wahFrequency',
           'wahResonance')
    + [p('multinoteAct', 'bool')]
    + ints('arpeggiatorType', 'arpeggiatorBeat', 'autopitchRate', 'autopitchRange', 'tremoloRate',
           'tremoloRange', 'autopanRate', 'autopanRange', 'autowahRate', 'autowahRange', 'chorusPreset')
    + [p('compressorOnOff', 'bool'), p('delayOnOff'), p('distortionOnOff', 'bool'),
       p('equalizerOnOff', 'bool'), p('chorusOnOff', 'bool'), p('reverbOnOff', 'bool')]
)

CLASSES = [
    {
        'class': 'KyMixerObject', 'record': 'KyMixer', 'final': True, 'display': None,
        'params': ints('inputGain', 'lowCutFilterFrequency', 'highCutFilterFrequency', 'outputLevel',
                       'outputPanning', 'outputFrontRear', 'sendToReverb', 'sendToChorus'),
    },
    {
        'class': 'KyDistortionObject', 'record': 'KyDistortion', 'final': True, 'display': None,
        'params': ints('onOff', 'preGain', 'effectType', 'lowPassFilterFrequency', 'lowPassFilterResonance',
                       'postGain', 'drive'),
    },
    {
        'class': 'KyCompressorObject', 'record': 'KyCompressor', 'final': True, 'display': None,
        'params': ints('onOff', 'attackTime', 'releaseTime', 'threshold', 'ratio', 'boost', 'kneeType'),
    },
    {
        'class': 'KyEqualizerObject', 'record': 'KyEqualizer', 'final': True, 'display': None,
        'params': ints('onOff', 'lowBandGain', 'lowMidBandGain', 'highMidBandGain', 'highBandGain',
                       'lowBandFrequency', 'lowMidBandFrequency', 'highMidBandFrequency', 'highBandFrequency',
                       'lowMidBandQualityFactor', 'highMidBandQualityFactor'),
    },
    {
        'class': 'KyDelayObject', 'record': 'KyDelay', 'final': True, 'display': None,
        'params': ints('onOff', 'mode', 'preLowPassFilter', 'effectLevel', 'effectTime', 'feedback', 'hDAmp'),
    },
    {
        'class': 'KyChorusObject', 'record': 'KyChorus', 'final': True, 'display': None,
        'params': ints('mode', 'effectLevel', 'delayTime', 'feedback', 'inputHighPassFilterFrequency', 'hDAmp',
                       'modulationDepth', 'modulationRate', 'tremoloShape', 'rotarySpeed'),
    },
    {
        'class': 'KyNoteObject', 'record': 'KyNote', 'final': True, 'display': 'name',
        'params': [p('noteGM'), p('isExclusive', 'bool'), p('exclusiveNote'), p('noteOff', 'bool'),
                   p('note', readonly=True), p('name', 'string'), p('categoryName', 'string')],
    },
    {'class': 'KyPresetObject', 'record': 'KyPreset', 'final': False, 'params': PRESET_PARAMS},
    {'class': 'KyLayerObject', 'record': 'KyLayer', 'final': False,
     'params': ints('minVelocity', 'maxVelocity')},
    {
        'class': 'KySampleObject', 'record': 'KySample', 'final': False,
        'params': ints('unityNote', 'startNote', 'endNote', 'loopStart', 'loopEnd', 'initLevel', 'attackRate',
                       'attackLevel', 'decayRate', 'decayLevel', 'releaseRate', 'releaseLevel'),
    },
]

CPP_TYPE = {'int': 'int', 'bool': 'bool', 'string': 'QString'}
ARG_TYPE = {'int': 'int', 'bool': 'bool', 'string': 'const QString &'}


def cap(name):
    return name[0].upper() + name[1:]


def header(c):
    cls = c['class'] if c['final'] else c['class'] + 'Params'
    rec = c['record']
    out = ['// Generated by tools/edit-objects/gen_edit_objects.py; do not edit.', '#pragma once', '',
           '#include "KyAbstractModelObject.h"', '#include "%s.h"' % rec, '', '#include <QBitArray>',
           '#include <QSharedPointer>', '#include <QString>', '']
    if c['final']:
        out.append('// The interface object of one %s record: every parameter with its default and range.' % rec)
    else:
        out.append('// The parameters of %s, each with its default and range; the class completes it.'
                   % c['class'])
    out += ['class %s : public KyAbstractModelObject<%s>' % (cls, rec), '{', '    Q_OBJECT']
    for q in c['params']:
        n, t = q['name'], CPP_TYPE[q['kind']]
        if q['kind'] == 'string':
            out.append('    Q_PROPERTY(int %s_maxSize READ %s_maxSize CONSTANT)' % (n, n))
        write = '' if q['readonly'] else ' WRITE set%s' % cap(n)
        out.append('    Q_PROPERTY(%s %s READ %s%s NOTIFY %sChanged)' % (t, n, n, write, n))
        if q['kind'] == 'int':
            for s in ('default', 'max', 'min'):
                out.append('    Q_PROPERTY(int %s_%s READ %s_%s CONSTANT)' % (n, s, n, s))
    out += ['', 'public:']
    out.append('    %s(const QSharedPointer<%s> &data, QObject *parent);' % (cls, rec))
    out.append('    ~%s() override = default;' % cls)
    out.append('')
    if c['final']:
        out.append('    void setData(const QSharedPointer<%s> &data) override;' % rec)
        out.append('')
    for q in c['params']:
        n, t = q['name'], CPP_TYPE[q['kind']]
        if q['kind'] == 'string':
            out.append('    int %s_maxSize() const;' % n)
        out.append('    %s %s() const;' % (t, n))
        if q['kind'] == 'int':
            for s in ('default', 'max', 'min'):
                out.append('    int %s_%s() const;' % (n, s))
    out.append('')
    out.append('    // The properties in table order, for those that walk them.')
    out.append('    static const char *const parameterNames[];')
    out.append('    static const int parameterCount = %d;' % len(c['params']))
    out += ['', 'public slots:']
    if c['final']:
        out.append('    void updateDisplayData() override;')
    for q in c['params']:
        if not q['readonly']:
            out.append('    void set%s(%s value);' % (cap(q['name']), ARG_TYPE[q['kind']]))
    out += ['', 'signals:']
    for q in c['params']:
        out.append('    void %sChanged(%s %s);' % (q['name'], CPP_TYPE[q['kind']], q['name']))
    out += ['', 'protected:']
    out.append('    // Which parameters differ between two records; all of them when either is missing.')
    out.append('    static QBitArray changedParameters(const %s *before, const %s *after);' % (rec, rec))
    out.append('    // Emits the change signal of each marked parameter, in table order, with the value now held.')
    out.append('    void emitParameterChanges(const QBitArray &changed);')
    out += ['};', '']
    return '\n'.join(out)


def source(c):
    cls = c['class'] if c['final'] else c['class'] + 'Params'
    rec = c['record']
    out = ['// Generated by tools/edit-objects/gen_edit_objects.py; do not edit.',
           '#include "%s.h"' % cls, '', '#include "KyEditCompanions.h"', '']
    out.append('const char *const %s::parameterNames[] = {' % cls)
    for q in c['params']:
        out.append('    "%s",' % q['name'])
    out += ['};', '']
    out.append('%s::%s(const QSharedPointer<%s> &data, QObject *parent)' % (cls, cls, rec))
    out.append('    : KyAbstractModelObject<%s>(data, parent)' % rec)
    out.append('{')
    if c['final']:
        if c['display'] == 'name':
            out.append('    connect(this, &%s::nameChanged, this, &%s::updateDisplayData);' % (cls, cls))
        out.append('    updateDisplayData();')
    out += ['}', '']
    if c['final']:
        out.append('void %s::setData(const QSharedPointer<%s> &newData)' % (cls, rec))
        out += ['{', '    if (newData == data())', '        return;',
                '    const QBitArray changed = changedParameters(data().data(), newData.data());',
                '    storeData(newData);', '    updateDisplayData();', '    emit hasDataChanged();',
                '    emitParameterChanges(changed);', '}', '']
        out.append('void %s::updateDisplayData()' % cls)
        out.append('{')
        if c['display'] == 'name':
            # A drum-map entry is a row of its own: shown by its name, never null.
            out.append('    setDisplayData(KyModelDisplayData(false, false, true, name(), {}));')
        else:
            out.append('    const bool none = !hasData();')
            out.append('    setDisplayData(KyModelDisplayData(none, none, true, QString(), {}));')
        out += ['}', '']
    for q in c['params']:
        n, k, t = q['name'], q['key'], CPP_TYPE[q['kind']]
        if q['kind'] == 'string':
            out.append('int %s::%s_maxSize() const' % (cls, n))
            out.append('{')
            out.append('    return KyEditCompanions::maxSize(data().data(), %s::Key%s);' % (rec, k))
            out += ['}', '']
        out.append('%s %s::%s() const' % (t, cls, n))
        out.append('{')
        out.append('    const auto record = data();')
        out.append('    return record ? record->get%s() : %s;' % (k, q['fallback']))
        out += ['}', '']
        if q['kind'] == 'int':
            for s, w in (('default', 'Default'), ('max', 'Max'), ('min', 'Min')):
                out.append('int %s::%s_%s() const' % (cls, n, s))
                out.append('{')
                out.append('    return KyEditCompanions::numeric(data().data(), %s::Key%s, KyEditCompanions::%s, %s);'
                           % (rec, k, w, q['fallback']))
                out += ['}', '']
        if not q['readonly']:
            out.append('void %s::set%s(%s value)' % (cls, cap(n), ARG_TYPE[q['kind']]))
            out.append('{')
            out.append('    const auto record = data();')
            out.append('    if (!record || record->get%s() == value)' % k)
            out.append('        return;')
            out.append('    record->set%s(value);' % k)
            out.append('    emit %sChanged(value);' % n)
            out += ['}', '']
    out.append('QBitArray %s::changedParameters(const %s *before, const %s *after)' % (cls, rec, rec))
    out.append('{')
    out.append('    QBitArray changed(parameterCount, true);')
    out.append('    if (!before || !after)')
    out.append('        return changed;')
    for i, q in enumerate(c['params']):
        out.append('    changed.setBit(%d, before->get%s() != after->get%s());' % (i, q['key'], q['key']))
    out += ['    return changed;', '}', '']
    out.append('void %s::emitParameterChanges(const QBitArray &changed)' % cls)
    out.append('{')
    for i, q in enumerate(c['params']):
        out.append('    if (changed.testBit(%d))' % i)
        out.append('        emit %sChanged(%s());' % (q['name'], q['name']))
    out += ['}', '']
    return '\n'.join(out)


def write_if_changed(path, text):
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    for c in CLASSES:
        cls = c['class'] if c['final'] else c['class'] + 'Params'
        write_if_changed(os.path.join(outdir, cls + '.h'), header(c))
        write_if_changed(os.path.join(outdir, cls + '.cpp'), source(c))
    return 0


if __name__ == '__main__':
    sys.exit(main())
