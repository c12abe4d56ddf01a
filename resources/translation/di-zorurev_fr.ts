<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>MainManager</name>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="241"/>
        <source>Please wait while we get everything ready</source>
        <translation>Veuillez patienter pendant que nous préparons tout</translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="243"/>
        <source>Loading local database...</source>
        <translation>Chargement de la base de données locale...</translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="336"/>
        <source>Closing di-zorurev, please wait</source>
        <translation>Fermeture de di-zorurev, veuillez patienter</translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="337"/>
        <source>Closing USB connections...</source>
        <translation>Fermeture des connexions USB...</translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="379"/>
        <source>Ending processes...</source>
        <translation>Arrêt des processus...</translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="521"/>
        <source>ERROR</source>
        <translation>ERREUR</translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="546"/>
        <source>Welcome to di-zorurev!</source>
        <translation>Bienvenue dans di-zorurev !</translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="548"/>
        <source>This software is the link between your velto devices and the ky-community.

First, please create your account.</source>
        <translation>Ce logiciel est le lien entre vos appareils velto et la ky-community.

Pour commencer, veuillez créer votre compte.</translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="552"/>
        <source>Create your account</source>
        <translation>Créer votre compte</translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="552"/>
        <source>I already have an account</source>
        <translation>J&apos;ai déjà un compte</translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="584"/>
        <source>About di-zorurev</source>
        <translation>À propos de di-zorurev</translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="587"/>
        <source>di-zorurev is made by velto for the di-radud instruments, version %1, build %2</source>
        <translation>di-zorurev est conçu par velto pour les instruments di-radud, version %1, build %2</translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="590"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="608"/>
        <source>All security prompts have been restored.</source>
        <translation>Toutes les confirmations de sécurité ont été rétablies.</translation>
    </message>
    <message>
        <location filename="../../src/app/main/MainManager.cpp" line="609"/>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
</context>
<context>
    <name>ModalWindow</name>
    <message>
        <location filename="../../src/app/services/ModalWindow.cpp" line="12"/>
        <source>Don&apos;t show me again</source>
        <translation>Ne plus me le demander</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <location filename="../../src/app/models/KyModelDisplayData.cpp" line="6"/>
        <source>error</source>
        <translation>erreur</translation>
    </message>
</context>
<context>
    <name>SelectFromListModal</name>
    <message>
        <location filename="../../qml/Modals/SelectFromListModal.qml" line="12"/>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <location filename="../../qml/Modals/SelectFromListModal.qml" line="12"/>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>SimpleModal</name>
    <message>
        <location filename="../../qml/Modals/SimpleModal.qml" line="213"/>
        <source>Apply to all</source>
        <translation>Appliquer à tous</translation>
    </message>
</context>
<context>
    <name>TextInputModal</name>
    <message>
        <location filename="../../qml/Modals/TextInputModal.qml" line="8"/>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <location filename="../../qml/Modals/TextInputModal.qml" line="8"/>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>TranslationHandler</name>
    <message>
        <location filename="../../src/app/services/TranslationHandler.cpp" line="55"/>
        <source>Language changed</source>
        <translation>Langue modifiée</translation>
    </message>
    <message>
        <location filename="../../src/app/services/TranslationHandler.cpp" line="56"/>
        <source>The language&apos;s change will take effect next time you start di-zorurev.</source>
        <translation>Le changement de langue prendra effet au prochain démarrage de di-zorurev.</translation>
    </message>
</context>
</TS>
