<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>MainWindow</name>
    <message numerus="yes">
        <source>%n device(s) connected</source>
        <translation>
            <numerusform>%n device connected</numerusform>
            <numerusform>%n devices connected</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SoundManager</name>
    <message numerus="yes">
        <source>The ze-vorod(s) %1 is(are) already in list %2</source>
        <translation>
            <numerusform>The ze-vorod %1 is already in list %2</numerusform>
            <numerusform>The ze-vorods %1 are already in list %2</numerusform>
        </translation>
    </message>
</context>
</TS>
