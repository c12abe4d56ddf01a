<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>MainManager</name>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="241"/>
        <source>Please wait while we get everything ready</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="243"/>
        <source>Loading local database...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="336"/>
        <source>Closing di-zorurev, please wait</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="337"/>
        <source>Closing USB connections...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="379"/>
        <source>Ending processes...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="521"/>
        <source>ERROR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="546"/>
        <source>Welcome to di-zorurev!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="548"/>
        <source>This software is the link between your velto devices and the ky-community.

First, please create your account.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="552"/>
        <source>Create your account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="552"/>
        <source>I already have an account</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="584"/>
        <source>About di-zorurev</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="587"/>
        <source>di-zorurev is made by velto for the di-radud instruments, version %1, build %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="590"/>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="608"/>
        <source>All security prompts have been restored.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="609"/>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ModalWindow</name>
    <message>
        <location filename="../../src/app/services/ModalWindow.cpp" line="12"/>
        <source>Don&apos;t show me again</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <location filename="../../src/app/models/KyModelDisplayData.cpp" line="6"/>
        <source>error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SelectFromListModal</name>
    <message>
        <location filename="../../qml/Modals/SelectFromListModal.qml" line="12"/>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../qml/Modals/SelectFromListModal.qml" line="12"/>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SimpleModal</name>
    <message>
        <location filename="../../qml/Modals/SimpleModal.qml" line="213"/>
        <source>Apply to all</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TextInputModal</name>
    <message>
        <location filename="../../qml/Modals/TextInputModal.qml" line="8"/>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../qml/Modals/TextInputModal.qml" line="8"/>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TranslationHandler</name>
    <message>
        <location filename="../../src/app/services/TranslationHandler.cpp" line="55"/>
        <source>Language changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../src/app/services/TranslationHandler.cpp" line="56"/>
        <source>The language&apos;s change will take effect next time you start di-zorurev.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
