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
    <name>MemoryMapping</name>
    <message numerus="yes">
        <source>reserved (%n block(s))</source>
        <translation>
            <numerusform>reserved (%n block)</numerusform>
            <numerusform>reserved (%n blocks)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>empty (%n block(s))</source>
        <translation>
            <numerusform>empty (%n block)</numerusform>
            <numerusform>empty (%n blocks)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&lt;b&gt;%1&lt;/b&gt; (slot %2, %n block(s))</source>
        <translation>
            <numerusform>&lt;b&gt;%1&lt;/b&gt; (slot %2, %n block)</numerusform>
            <numerusform>&lt;b&gt;%1&lt;/b&gt; (slot %2, %n blocks)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>system ze-vorod (%n block(s))</source>
        <translation>
            <numerusform>system ze-vorod (%n block)</numerusform>
            <numerusform>system ze-vorod (%n blocks)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MemoryMappingView</name>
    <message numerus="yes">
        <source>%n block(s)</source>
        <translation>
            <numerusform>%n block</numerusform>
            <numerusform>%n blocks</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MusicManager</name>
    <message numerus="yes">
        <source>Do you want to integrate the custom ze-vorods used in your ky-music(s) to the exported file(s)?</source>
        <translation>
            <numerusform>Do you want to integrate the custom ze-vorods used in your ky-music to the exported file?</numerusform>
            <numerusform>Do you want to integrate the custom ze-vorods used in your ky-musics to the exported files?</numerusform>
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
    <message numerus="yes">
        <source>Are you sure that you want to remove the (%n) selected ze-vorod(s) (%2) from %1?</source>
        <translation>
            <numerusform>Are you sure that you want to remove the (%n) selected ze-vorod (%2) from %1?</numerusform>
            <numerusform>Are you sure that you want to remove the (%n) selected ze-vorods (%2) from %1?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n ze-vorod(s) cannot be sent to your di-radud</source>
        <translation>
            <numerusform>%n ze-vorod cannot be sent to your di-radud</numerusform>
            <numerusform>%n ze-vorods cannot be sent to your di-radud</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SoundbankUpdateDialog</name>
    <message numerus="yes">
        <source>%n of your ze-vorods</source>
        <translation>
            <numerusform>%n of your ze-vorods</numerusform>
            <numerusform>%n of your ze-vorods</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n presets you changed</source>
        <translation>
            <numerusform>%n preset you changed</numerusform>
            <numerusform>%n presets you changed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n of your ze-vorods would be lost.</source>
        <translation>
            <numerusform>%n of your ze-vorods would be lost.</numerusform>
            <numerusform>%n of your ze-vorods would be lost.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n presets you changed would be lost.</source>
        <translation>
            <numerusform>%n preset you changed would be lost.</numerusform>
            <numerusform>%n presets you changed would be lost.</numerusform>
        </translation>
    </message>
</context>
</TS>
