<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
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
        <location filename="../../qml/Modals/SimpleModal.qml" line="209"/>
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
