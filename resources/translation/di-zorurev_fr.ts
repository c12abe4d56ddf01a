<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>CommunityLeftMenu</name>
    <message>
        <source>Tutorials</source>
        <translation>Tutoriels</translation>
    </message>
    <message>
        <source>File sharing</source>
        <translation>Partage de fichiers</translation>
    </message>
    <message>
        <source>Documents</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>Links</source>
        <translation>Liens</translation>
    </message>
</context>
<context>
    <name>CommunityMenu</name>
    <message>
        <source>Tutorials</source>
        <translation>Tutoriels</translation>
    </message>
    <message>
        <source>File sharing</source>
        <translation>Partage de fichiers</translation>
    </message>
    <message>
        <source>Documents</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>Links</source>
        <translation>Liens</translation>
    </message>
</context>
<context>
    <name>DeviceLeftMenu</name>
    <message>
        <source>Disconnect</source>
        <translation>Déconnecter</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connecter</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Appareil</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Renommer</translation>
    </message>
    <message>
        <source>Associate to my account</source>
        <translation>Associer à mon compte</translation>
    </message>
    <message>
        <source>Dissociate from my account</source>
        <translation>Dissocier de mon compte</translation>
    </message>
</context>
<context>
    <name>DeviceMenu</name>
    <message>
        <source>No devices detected</source>
        <translation>Aucun appareil détecté</translation>
    </message>
</context>
<context>
    <name>FileDownloader</name>
    <message>
        <source>Connection closed</source>
        <translation>Connexion fermée</translation>
    </message>
</context>
<context>
    <name>InfoIcon</name>
    <message>
        <source>&lt;b&gt;Informations&lt;/b&gt;&lt;br&gt;&lt;br&gt;&lt;i&gt;%1&lt;/i&gt;</source>
        <translation>&lt;b&gt;Informations&lt;/b&gt;&lt;br&gt;&lt;br&gt;&lt;i&gt;%1&lt;/i&gt;</translation>
    </message>
</context>
<context>
    <name>JsonApiDocument</name>
    <message>
        <source>
  - %1</source>
        <translation>
  - %1</translation>
    </message>
</context>
<context>
    <name>JsonApiErrorObject</name>
    <message>
        <source>%1: %2</source>
        <translation>%1&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>Keyboard</name>
    <message>
        <source>An update is available!</source>
        <translation>Une mise à jour est disponible&#xa0;!</translation>
    </message>
</context>
<context>
    <name>KyRarezivPreferences</name>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>Interface</source>
        <translation>Interface</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Mises à jour</translation>
    </message>
    <message>
        <source>ze-vorods</source>
        <translation>ze-vorods</translation>
    </message>
    <message>
        <source>va-reze</source>
        <translation>va-reze</translation>
    </message>
    <message>
        <source>Connect me at startup automatically</source>
        <translation>Me connecter automatiquement au démarrage</translation>
    </message>
    <message>
        <source>Save logs</source>
        <translation>Enregistrer les journaux</translation>
    </message>
    <message>
        <source>Open logs location</source>
        <translation>Ouvrir le dossier des journaux</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>Keyboard default type</source>
        <translation>Type de clavier par défaut</translation>
    </message>
    <message>
        <source>Keyboard views style</source>
        <translation>Style des vues du clavier</translation>
    </message>
    <message>
        <source>Front</source>
        <translation>De face</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>En miroir</translation>
    </message>
    <message>
        <source>Show scrollbars</source>
        <translation>Afficher les barres de défilement</translation>
    </message>
    <message>
        <source>Restore security prompts</source>
        <translation>Rétablir les confirmations de sécurité</translation>
    </message>
    <message>
        <source>Current version: %1, build %2</source>
        <translation>Version actuelle&#xa0;: %1, build %2</translation>
    </message>
    <message>
        <source>Check updates</source>
        <translation>Rechercher des mises à jour</translation>
    </message>
    <message>
        <source>You have to be online to do this</source>
        <translation>Vous devez être en ligne pour effectuer cette action</translation>
    </message>
    <message>
        <source>Show advanced edition data</source>
        <translation>Afficher les données d&apos;édition avancées</translation>
    </message>
    <message>
        <source>Activate va-reze development mode</source>
        <translation>Activer le mode développement va-reze</translation>
    </message>
</context>
<context>
    <name>KyServerConfig</name>
    <message>
        <source>The local service address %1 is refused: with &quot;--local&quot;, the address must be this computer (127.0.0.1, ::1 or localhost) or use https.</source>
        <translation>L&apos;adresse du service local %1 est refusée&#xa0;: avec «&#xa0;--local&#xa0;», l&apos;adresse doit être celle de cet ordinateur (127.0.0.1, ::1 ou localhost) ou utiliser https.</translation>
    </message>
</context>
<context>
    <name>KySwitchStyle</name>
    <message>
        <source>on</source>
        <translation>oui</translation>
    </message>
    <message>
        <source>off</source>
        <translation>non</translation>
    </message>
</context>
<context>
    <name>KyZidurHandler</name>
    <message>
        <source>Flashing (%1/%2)...</source>
        <translation>Écriture (%1/%2)...</translation>
    </message>
    <message>
        <source>Dumping (%1/%2)...</source>
        <translation>Extraction (%1/%2)...</translation>
    </message>
    <message>
        <source>Initializing</source>
        <translation>Initialisation</translation>
    </message>
    <message>
        <source>Initializing (can take a long time, up to 15 minutes)...</source>
        <translation>Initialisation (cela peut être long, jusqu&apos;à 15 minutes)...</translation>
    </message>
    <message>
        <source>Init failed!</source>
        <translation>Échec de l&apos;initialisation&#xa0;!</translation>
    </message>
    <message>
        <source>Flash failed!</source>
        <translation>Échec de l&apos;écriture&#xa0;!</translation>
    </message>
    <message>
        <source>Closing...</source>
        <translation>Fermeture...</translation>
    </message>
    <message>
        <source>Close failed!</source>
        <translation>Échec de la fermeture&#xa0;!</translation>
    </message>
    <message>
        <source>All ze-vorods have been erased!</source>
        <translation>Tous les ze-vorods ont été effacés&#xa0;!</translation>
    </message>
    <message>
        <source>Soundbank update succeeded!</source>
        <translation>Mise à jour de la banque de sons réussie&#xa0;!</translation>
    </message>
    <message>
        <source>Failed (wrong file size)!</source>
        <translation>Échec (taille de fichier incorrecte)&#xa0;!</translation>
    </message>
    <message>
        <source>Left Keyboard</source>
        <translation>Clavier gauche</translation>
    </message>
    <message>
        <source>Right Keyboard</source>
        <translation>Clavier droit</translation>
    </message>
    <message>
        <source>%1 (%2/%3)</source>
        <translation>%1 (%2/%3)</translation>
    </message>
    <message>
        <source>Done!</source>
        <translation>Terminé&#xa0;!</translation>
    </message>
    <message>
        <source>Failed!</source>
        <translation>Échec&#xa0;!</translation>
    </message>
    <message>
        <source>Initializing...</source>
        <translation>Initialisation...</translation>
    </message>
    <message>
        <source>Dump failed!</source>
        <translation>Échec de l&apos;extraction&#xa0;!</translation>
    </message>
    <message>
        <source>Soundbank dump succeeded!</source>
        <translation>Extraction de la banque de sons réussie&#xa0;!</translation>
    </message>
    <message>
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message>
        <source>All Mappings dump succeeded!</source>
        <translation>Extraction de tous les mappages réussie&#xa0;!</translation>
    </message>
    <message>
        <source>All Presets dump succeeded!</source>
        <translation>Extraction de tous les préréglages réussie&#xa0;!</translation>
    </message>
    <message>
        <source>Data dump succeeded!</source>
        <translation>Extraction des données réussie&#xa0;!</translation>
    </message>
    <message>
        <source>error</source>
        <translation>erreur</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>vide</translation>
    </message>
    <message>
        <source>Getting infos...</source>
        <translation>Récupération des informations...</translation>
    </message>
    <message>
        <source>Failed! This ze-vorod seems corrupted.</source>
        <translation>Échec&#xa0;! Ce ze-vorod semble corrompu.</translation>
    </message>
    <message>
        <source>Removing previous ze-vorod...</source>
        <translation>Suppression du ze-vorod précédent...</translation>
    </message>
    <message>
        <source>Initialization...</source>
        <translation>Initialisation...</translation>
    </message>
    <message>
        <source>Sending header...</source>
        <translation>Envoi de l&apos;en-tête...</translation>
    </message>
    <message>
        <source>Sending ze-vorod&apos;s infos (can take a few seconds)...</source>
        <translation>Envoi des informations du ze-vorod (cela peut prendre quelques secondes)...</translation>
    </message>
    <message>
        <source>Sending ze-vorod&apos;s presets (can take a few seconds)...</source>
        <translation>Envoi des préréglages du ze-vorod (cela peut prendre quelques secondes)...</translation>
    </message>
    <message>
        <source>Sending ze-vorod&apos;s data (%1/%2)</source>
        <translation>Envoi des données du ze-vorod (%1/%2)</translation>
    </message>
    <message>
        <source>ze-vorod processing (can take a few seconds)...</source>
        <translation>Traitement du ze-vorod (cela peut prendre quelques secondes)...</translation>
    </message>
    <message>
        <source>Sending mapping...</source>
        <translation>Envoi du mappage...</translation>
    </message>
    <message>
        <source>Mapping processing (can take a few seconds)...</source>
        <translation>Traitement du mappage (cela peut prendre quelques secondes)...</translation>
    </message>
    <message>
        <source>This can take a few seconds...</source>
        <translation>Cela peut prendre quelques secondes...</translation>
    </message>
</context>
<context>
    <name>KyZidurProHandler</name>
    <message>
        <source>unknown</source>
        <translation>inconnu</translation>
    </message>
    <message>
        <source>system ze-vorod</source>
        <translation>ze-vorod système</translation>
    </message>
</context>
<context>
    <name>KyZidurSHandler</name>
    <message>
        <source>ze-vorod %1</source>
        <translation>ze-vorod %1</translation>
    </message>
    <message>
        <source>system ze-vorod</source>
        <translation>ze-vorod système</translation>
    </message>
</context>
<context>
    <name>LeftMenuListItem</name>
    <message>
        <source>error</source>
        <translation>erreur</translation>
    </message>
    <message>
        <source>%1 (not compatible)</source>
        <translation>%1 (non compatible)</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>vide</translation>
    </message>
    <message>
        <source>no name</source>
        <translation>sans nom</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
</context>
<context>
    <name>LibraryListItem</name>
    <message>
        <source>Delete list</source>
        <translation>Supprimer la liste</translation>
    </message>
</context>
<context>
    <name>ListEditMenu</name>
    <message>
        <source>Nothing selected</source>
        <translation>Aucune sélection</translation>
    </message>
    <message>
        <source>An error occured while reading this %1. It might be corrupted.</source>
        <translation>Une erreur est survenue à la lecture de ce %1. Il est peut-être corrompu.</translation>
    </message>
    <message>
        <source>This slot is empty</source>
        <translation>Cet emplacement est vide</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Chargement...</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Appliquer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>ListHeader</name>
    <message>
        <source>Search...</source>
        <translation>Rechercher...</translation>
    </message>
</context>
<context>
    <name>ListLeftMenu</name>
    <message>
        <source>Add list</source>
        <translation>Ajouter une liste</translation>
    </message>
</context>
<context>
    <name>ListMenu</name>
    <message>
        <source>Slot</source>
        <translation>Emplacement</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Please wait...</source>
        <translation>Veuillez patienter...</translation>
    </message>
</context>
<context>
    <name>ListMenuLineDelegate</name>
    <message>
        <source>error</source>
        <translation>erreur</translation>
    </message>
    <message>
        <source>no name</source>
        <translation>sans nom</translation>
    </message>
    <message>
        <source>%1 (error)</source>
        <translation>%1 (erreur)</translation>
    </message>
    <message>
        <source>%1 (not compatible)</source>
        <translation>%1 (non compatible)</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>vide</translation>
    </message>
    <message>
        <source>%1 (empty)</source>
        <translation>%1 (vide)</translation>
    </message>
    <message>
        <source>An update is available!</source>
        <translation>Une mise à jour est disponible&#xa0;!</translation>
    </message>
    <message>
        <source>new</source>
        <translation>nouveau</translation>
    </message>
    <message>
        <source>updated</source>
        <translation>mis à jour</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Renommer</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Duplicate</source>
        <translation>Dupliquer</translation>
    </message>
    <message>
        <source>Copy on di-zorurev</source>
        <translation>Copier dans di-zorurev</translation>
    </message>
    <message>
        <source>Add to list</source>
        <translation>Ajouter à une liste</translation>
    </message>
    <message>
        <source>Remove from list</source>
        <translation>Retirer de la liste</translation>
    </message>
    <message>
        <source>Copy on hard drive...</source>
        <translation>Copier sur le disque dur...</translation>
    </message>
    <message>
        <source>More informations</source>
        <translation>Plus d&apos;informations</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Mettre à jour</translation>
    </message>
</context>
<context>
    <name>MainManager</name>
    <message>
        <source>Please wait while we get everything ready</source>
        <translation>Veuillez patienter pendant que nous préparons tout</translation>
    </message>
    <message>
        <source>Loading local database...</source>
        <translation>Chargement de la base de données locale...</translation>
    </message>
    <message>
        <source>Closing di-zorurev, please wait</source>
        <translation>Fermeture de di-zorurev, veuillez patienter</translation>
    </message>
    <message>
        <source>Closing USB connections...</source>
        <translation>Fermeture des connexions USB...</translation>
    </message>
    <message>
        <source>Ending processes...</source>
        <translation>Arrêt des processus...</translation>
    </message>
    <message>
        <source>ERROR</source>
        <translation>ERREUR</translation>
    </message>
    <message>
        <source>Welcome to di-zorurev!</source>
        <translation>Bienvenue dans di-zorurev&#xa0;!</translation>
    </message>
    <message>
        <source>This software is the link between your velto devices and the ky-community.

First, please create your account.</source>
        <translation>Ce logiciel est le lien entre vos appareils velto et la ky-community.

Pour commencer, veuillez créer votre compte.</translation>
    </message>
    <message>
        <source>Create your account</source>
        <translation>Créer votre compte</translation>
    </message>
    <message>
        <source>I already have an account</source>
        <translation>J&apos;ai déjà un compte</translation>
    </message>
    <message>
        <source>About di-zorurev</source>
        <translation>À propos de di-zorurev</translation>
    </message>
    <message>
        <source>di-zorurev is made by velto for the di-radud instruments, version %1, build %2</source>
        <translation>di-zorurev est conçu par velto pour les instruments di-radud, version %1, build %2</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>All security prompts have been restored.</source>
        <translation>Toutes les confirmations de sécurité ont été rétablies.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Import ky-music from file...</source>
        <translation>Importer un ky-music depuis un fichier...</translation>
    </message>
    <message>
        <source>Export ky-music to file...</source>
        <translation>Exporter un ky-music vers un fichier...</translation>
    </message>
    <message>
        <source>Import ze-vorod from file...</source>
        <translation>Importer un ze-vorod depuis un fichier...</translation>
    </message>
    <message>
        <source>Export ze-vorod to file...</source>
        <translation>Exporter un ze-vorod vers un fichier...</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Préférences</translation>
    </message>
    <message>
        <source>DEV MODE</source>
        <translation>MODE DÉVELOPPEUR</translation>
    </message>
    <message numerus="yes">
        <source>%n device(s) connected</source>
        <translation>
            <numerusform>%n appareil connecté</numerusform>
            <numerusform>%n appareils connectés</numerusform>
        </translation>
    </message>
    <message>
        <source>Online</source>
        <translation>En ligne</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Hors ligne</translation>
    </message>
    <message>
        <source>No user connected</source>
        <translation>Aucun utilisateur connecté</translation>
    </message>
    <message>
        <source>Connected user</source>
        <translation>Utilisateur connecté</translation>
    </message>
</context>
<context>
    <name>ModalWindow</name>
    <message>
        <source>Don&apos;t show me again</source>
        <translation>Ne plus me le demander</translation>
    </message>
</context>
<context>
    <name>MusicMenu</name>
    <message>
        <source>ky-music</source>
        <translation>ky-music</translation>
    </message>
</context>
<context>
    <name>NavigationMenu</name>
    <message>
        <source>profile</source>
        <translation>profil</translation>
    </message>
</context>
<context>
    <name>ProfileLeftMenu</name>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>Déconnexion</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>error</source>
        <translation>erreur</translation>
    </message>
    <message>
        <source>Errors:</source>
        <translation>Erreurs&#xa0;:</translation>
    </message>
    <message>
        <source>%1 Bytes</source>
        <translation>%1 octets</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 Ko</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 Mo</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 Go</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>%1 sec</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 min %2 sec</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>%1 hrs %2 min %3 sec</source>
        <translation>%1 h %2 min %3 s</translation>
    </message>
    <message>
        <source>unkown</source>
        <translation>inconnue</translation>
    </message>
</context>
<context>
    <name>RequestHandler</name>
    <message>
        <source>Problem with network (%1). Verify your connection. If the problem remains, please contact support.</source>
        <translation>Problème de réseau (%1). Vérifiez votre connexion. Si le problème persiste, veuillez contacter l&apos;assistance.</translation>
    </message>
    <message>
        <source>Problem with network. Verify your connection. If the problem remains, please contact support.</source>
        <translation>Problème de réseau. Vérifiez votre connexion. Si le problème persiste, veuillez contacter l&apos;assistance.</translation>
    </message>
    <message>
        <source>Infinite redirection loop (%1: %2). If the problem remains, please contact support.</source>
        <translation>Boucle de redirection infinie (%1&#xa0;: %2). Si le problème persiste, veuillez contacter l&apos;assistance.</translation>
    </message>
    <message>
        <source>The server redirected the request to an unsafe address. If the problem remains, please contact support.</source>
        <translation>Le serveur a redirigé la requête vers une adresse non sécurisée. Si le problème persiste, veuillez contacter l&apos;assistance.</translation>
    </message>
    <message>
        <source>The server returned an unexpected result. Please try again. If the problem remains, please contact support.</source>
        <translation>Le serveur a renvoyé un résultat inattendu. Veuillez réessayer. Si le problème persiste, veuillez contacter l&apos;assistance.</translation>
    </message>
    <message>
        <source>Problem with network (%1: %2). Verify your connection. If the problem remains, please contact support.</source>
        <translation>Problème de réseau (%1&#xa0;: %2). Vérifiez votre connexion. Si le problème persiste, veuillez contacter l&apos;assistance.</translation>
    </message>
</context>
<context>
    <name>SelectFromListModal</name>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>SettingsLeftMenu</name>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>Interface</source>
        <translation>Interface</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Mises à jour</translation>
    </message>
    <message>
        <source>ze-vorods</source>
        <translation>ze-vorods</translation>
    </message>
    <message>
        <source>va-reze</source>
        <translation>va-reze</translation>
    </message>
</context>
<context>
    <name>SimpleModal</name>
    <message>
        <source>Apply to all</source>
        <translation>Appliquer à tous</translation>
    </message>
</context>
<context>
    <name>SoundMenu</name>
    <message>
        <source>ze-vorod</source>
        <translation>ze-vorod</translation>
    </message>
</context>
<context>
    <name>TextInputModal</name>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>ThreadKyZidur</name>
    <message>
        <source>Can&apos;t connect with the device.</source>
        <translation>Impossible de se connecter à l&apos;appareil.</translation>
    </message>
    <message>
        <source>Can&apos;t get the device&apos;s serial number.</source>
        <translation>Impossible d&apos;obtenir le numéro de série de l&apos;appareil.</translation>
    </message>
    <message>
        <source>The device&apos;s serial number is empty.</source>
        <translation>Le numéro de série de l&apos;appareil est vide.</translation>
    </message>
    <message>
        <source>Can&apos;t get the version of the device&apos;s firmware.</source>
        <translation>Impossible d&apos;obtenir la version du firmware de l&apos;appareil.</translation>
    </message>
    <message>
        <source>Can&apos;t get the version of the device&apos;s soundbank.</source>
        <translation>Impossible d&apos;obtenir la version de la banque de sons de l&apos;appareil.</translation>
    </message>
    <message>
        <source>Can&apos;t get the device&apos;s name.</source>
        <translation>Impossible d&apos;obtenir le nom de l&apos;appareil.</translation>
    </message>
    <message>
        <source>Can&apos;t get the id of the device&apos;s owner.</source>
        <translation>Impossible d&apos;obtenir l&apos;identifiant du propriétaire de l&apos;appareil.</translation>
    </message>
    <message>
        <source>Can&apos;t get the name of the device&apos;s owner.</source>
        <translation>Impossible d&apos;obtenir le nom du propriétaire de l&apos;appareil.</translation>
    </message>
    <message>
        <source>Can&apos;t get the device&apos;s state.</source>
        <translation>Impossible d&apos;obtenir l&apos;état de l&apos;appareil.</translation>
    </message>
    <message>
        <source>Can&apos;t get the version of the device&apos;s API.</source>
        <translation>Impossible d&apos;obtenir la version de l&apos;API de l&apos;appareil.</translation>
    </message>
    <message>
        <source>The USB protocol used by the detected velto device is not supported by this version of di-zorurev.</source>
        <translation>Le protocole USB de l&apos;appareil velto détecté n&apos;est pas pris en charge par cette version de di-zorurev.</translation>
    </message>
    <message>
        <source>Check for new updates!</source>
        <translation>Recherchez les nouvelles mises à jour&#xa0;!</translation>
    </message>
    <message>
        <source>The USB protocol used by the detected di-radud is too old for this version of di-zorurev. You will not be able to handle ky-musics and ze-vorods.</source>
        <translation>Le protocole USB du di-radud détecté est trop ancien pour cette version de di-zorurev. Vous ne pourrez pas gérer les ky-musics et les ze-vorods.</translation>
    </message>
    <message>
        <source>Check for new updates for this di-radud!</source>
        <translation>Recherchez les nouvelles mises à jour de ce di-radud&#xa0;!</translation>
    </message>
    <message>
        <source>Error with detected device</source>
        <translation>Erreur avec l&apos;appareil détecté</translation>
    </message>
    <message>
        <source>An information is missing (max packet size).</source>
        <translation>Une information est manquante (taille maximale des paquets).</translation>
    </message>
    <message>
        <source>This version of di-zorurev can&apos;t handle the detected velto device.</source>
        <translation>Cette version de di-zorurev ne peut pas gérer l&apos;appareil velto détecté.</translation>
    </message>
    <message>
        <source>the plugged device</source>
        <translation>l&apos;appareil branché</translation>
    </message>
    <message>
        <source>An error occured while trying to establish communication with %1.</source>
        <translation>Une erreur est survenue lors de l&apos;établissement de la communication avec %1.</translation>
    </message>
    <message>
        <source>Details :
%1
Please try to restart your di-radud. If the error persists, contact the support team on </source>
        <translation>Détails&#xa0;:
%1
Veuillez redémarrer votre di-radud. Si l&apos;erreur persiste, contactez l&apos;équipe d&apos;assistance sur </translation>
    </message>
    <message>
        <source>A device</source>
        <translation>Un appareil</translation>
    </message>
    <message>
        <source>%1 has encountered a problem!</source>
        <translation>%1 a rencontré un problème&#xa0;!</translation>
    </message>
    <message>
        <source>Details:
%1</source>
        <translation>Détails&#xa0;:
%1</translation>
    </message>
    <message>
        <source>A di-radud has been detected, but it is turned off. Please turn it on to use it with di-zorurev.</source>
        <translation>Un di-radud a été détecté, mais il est éteint. Veuillez l&apos;allumer pour l&apos;utiliser avec di-zorurev.</translation>
    </message>
    <message>
        <source>Reading ky-musics from %1</source>
        <translation>Lecture des ky-musics de %1</translation>
    </message>
    <message>
        <source>Reading ze-vorods from %1</source>
        <translation>Lecture des ze-vorods de %1</translation>
    </message>
    <message>
        <source>Analysing va-rezes from %1</source>
        <translation>Analyse des va-rezes de %1</translation>
    </message>
    <message>
        <source>error</source>
        <translation>erreur</translation>
    </message>
    <message>
        <source>Can&apos;t find device %1</source>
        <translation>Impossible de trouver l&apos;appareil %1</translation>
    </message>
    <message>
        <source>This di-radud is already associated with another account.</source>
        <translation>Ce di-radud est déjà associé à un autre compte.</translation>
    </message>
    <message>
        <source>Error when setting the name</source>
        <translation>Erreur lors de l&apos;enregistrement du nom</translation>
    </message>
    <message>
        <source>Error when setting the user&apos;s id</source>
        <translation>Erreur lors de l&apos;enregistrement de l&apos;identifiant de l&apos;utilisateur</translation>
    </message>
    <message>
        <source>Error when setting the user&apos;s name</source>
        <translation>Erreur lors de l&apos;enregistrement du nom de l&apos;utilisateur</translation>
    </message>
    <message>
        <source>Done!</source>
        <translation>Terminé&#xa0;!</translation>
    </message>
    <message>
        <source>This di-radud is not associated with your account.</source>
        <translation>Ce di-radud n&apos;est pas associé à votre compte.</translation>
    </message>
    <message>
        <source>Error when erasing the name</source>
        <translation>Erreur lors de l&apos;effacement du nom</translation>
    </message>
    <message>
        <source>Error when erasing the user&apos;s id</source>
        <translation>Erreur lors de l&apos;effacement de l&apos;identifiant de l&apos;utilisateur</translation>
    </message>
    <message>
        <source>Error when erasing the user&apos;s name</source>
        <translation>Erreur lors de l&apos;effacement du nom de l&apos;utilisateur</translation>
    </message>
    <message>
        <source>Factory settings reset of %1 successful!</source>
        <translation>Réinitialisation de %1 aux paramètres d&apos;usine réussie&#xa0;!</translation>
    </message>
    <message>
        <source>Your di-radud will now restart.</source>
        <translation>Votre di-radud va maintenant redémarrer.</translation>
    </message>
    <message>
        <source>Factory settings reset of %1 failed!</source>
        <translation>Échec de la réinitialisation de %1 aux paramètres d&apos;usine&#xa0;!</translation>
    </message>
    <message>
        <source>General settings reset of %1 successful!</source>
        <translation>Réinitialisation des paramètres généraux de %1 réussie&#xa0;!</translation>
    </message>
    <message>
        <source>General settings reset of %1 failed!</source>
        <translation>Échec de la réinitialisation des paramètres généraux de %1&#xa0;!</translation>
    </message>
    <message>
        <source>Cleaning audio memory of %1</source>
        <translation>Nettoyage de la mémoire audio de %1</translation>
    </message>
    <message>
        <source>Please wait (it can take a few seconds)...</source>
        <translation>Veuillez patienter (cela peut prendre quelques secondes)...</translation>
    </message>
    <message>
        <source>The audio memory of %1 was successfully cleaned!</source>
        <translation>La mémoire audio de %1 a bien été nettoyée&#xa0;!</translation>
    </message>
    <message>
        <source>The audio memory clean of %1 failed!</source>
        <translation>Échec du nettoyage de la mémoire audio de %1&#xa0;!</translation>
    </message>
    <message>
        <source>Diagnostic of %1</source>
        <translation>Diagnostic de %1</translation>
    </message>
    <message>
        <source>The diagnostic of %1 was successful!</source>
        <translation>Le diagnostic de %1 a réussi&#xa0;!</translation>
    </message>
    <message>
        <source>You can find the result at %1</source>
        <translation>Vous trouverez le résultat ici&#xa0;: %1</translation>
    </message>
    <message>
        <source>The diagnostic of %1 failed!</source>
        <translation>Échec du diagnostic de %1&#xa0;!</translation>
    </message>
    <message>
        <source>No firmware file to install.</source>
        <translation>Aucun fichier de firmware à installer.</translation>
    </message>
    <message>
        <source>An update file could not be verified.</source>
        <translation>Un fichier de la mise à jour n&apos;a pas pu être vérifié.</translation>
    </message>
    <message>
        <source>The update holds a file of unknown type.</source>
        <translation>La mise à jour contient un fichier de type inconnu.</translation>
    </message>
    <message>
        <source>Updating %1</source>
        <translation>Mise à jour de %1</translation>
    </message>
    <message>
        <source>Update failed!</source>
        <translation>Échec de la mise à jour&#xa0;!</translation>
    </message>
    <message>
        <source>Updating soundbank of %1</source>
        <translation>Mise à jour de la banque de sons de %1</translation>
    </message>
    <message>
        <source>Updating instrument mapping of %1...</source>
        <translation>Mise à jour du mappage de l&apos;instrument %1...</translation>
    </message>
    <message>
        <source>Can&apos;t read ky-music %1 on di-radud %2</source>
        <translation>Impossible de lire le ky-music %1 sur le di-radud %2</translation>
    </message>
    <message>
        <source>Try to remove it from your di-radud</source>
        <translation>Essayez de le supprimer de votre di-radud</translation>
    </message>
    <message>
        <source>The ky-music at slot %1 seems to be corrupted.</source>
        <translation>Le ky-music de l&apos;emplacement %1 semble corrompu.</translation>
    </message>
    <message>
        <source>Try to remove it from your di-radud.</source>
        <translation>Essayez de le supprimer de votre di-radud.</translation>
    </message>
    <message>
        <source>Loading ky-musics in di-radud %1</source>
        <translation>Chargement des ky-musics dans le di-radud %1</translation>
    </message>
    <message>
        <source>%1/%2</source>
        <translation>%1/%2</translation>
    </message>
    <message>
        <source>Failed! %1 of %2 ky-musics could not be loaded.</source>
        <translation>Échec&#xa0;! %1 ky-musics sur %2 n&apos;ont pas pu être chargés.</translation>
    </message>
    <message>
        <source>Renaming ky-music</source>
        <translation>Renommage du ky-music</translation>
    </message>
    <message>
        <source>Failed (could not find di-radud %1)!</source>
        <translation>Échec (di-radud %1 introuvable)&#xa0;!</translation>
    </message>
    <message>
        <source>Failed!</source>
        <translation>Échec&#xa0;!</translation>
    </message>
    <message>
        <source>Reading ze-vorod %1 from %2</source>
        <translation>Lecture du ze-vorod %1 depuis %2</translation>
    </message>
    <message>
        <source>Loading ze-vorod %1 on slot %2 of di-radud %3</source>
        <translation>Chargement du ze-vorod %1 sur l&apos;emplacement %2 du di-radud %3</translation>
    </message>
    <message>
        <source>Saving modifications on ze-vorod on slot %1 of di-radud %2</source>
        <translation>Enregistrement des modifications du ze-vorod de l&apos;emplacement %1 du di-radud %2</translation>
    </message>
    <message>
        <source>Failed! The modifications are not valid.</source>
        <translation>Échec&#xa0;! Les modifications ne sont pas valides.</translation>
    </message>
    <message>
        <source>Erasing all ze-vorods on %1</source>
        <translation>Effacement de tous les ze-vorods de %1</translation>
    </message>
    <message>
        <source>Resetting ze-vorods in di-radud %1</source>
        <translation>Réinitialisation des ze-vorods du di-radud %1</translation>
    </message>
    <message>
        <source>ze-vorod %1/%2</source>
        <translation>ze-vorod %1/%2</translation>
    </message>
    <message>
        <source>Failed! Can&apos;t load ze-vorod %1</source>
        <translation>Échec&#xa0;! Impossible de charger le ze-vorod %1</translation>
    </message>
    <message>
        <source>Failed! Can&apos;t erase ze-vorod on slot %1</source>
        <translation>Échec&#xa0;! Impossible d&apos;effacer le ze-vorod de l&apos;emplacement %1</translation>
    </message>
    <message>
        <source>Done! %1 ze-vorods without sample data were not loaded.</source>
        <translation>Terminé&#xa0;! %1 ze-vorods sans données d&apos;échantillon n&apos;ont pas été chargés.</translation>
    </message>
    <message>
        <source>Moving ze-vorod from slot %1 to slot %2 on di-radud %3</source>
        <translation>Déplacement du ze-vorod de l&apos;emplacement %1 vers l&apos;emplacement %2 du di-radud %3</translation>
    </message>
    <message>
        <source>Removing ze-vorod on slot %1 from di-radud %2</source>
        <translation>Suppression du ze-vorod de l&apos;emplacement %1 du di-radud %2</translation>
    </message>
    <message>
        <source>Loading va-reze %1 in di-radud %2</source>
        <translation>Chargement du va-reze %1 dans le di-radud %2</translation>
    </message>
    <message>
        <source>Loading va-reze data...</source>
        <translation>Chargement des données du va-reze...</translation>
    </message>
    <message>
        <source>Failed! Invalid ky-music slot.</source>
        <translation>Échec&#xa0;! Emplacement de ky-music non valide.</translation>
    </message>
    <message>
        <source>Failed! The va-reze data is not valid.</source>
        <translation>Échec&#xa0;! Les données du va-reze ne sont pas valides.</translation>
    </message>
    <message>
        <source>Failed! No free slot left for the va-reze&apos;s ze-vorods.</source>
        <translation>Échec&#xa0;! Il ne reste aucun emplacement libre pour les ze-vorods du va-reze.</translation>
    </message>
    <message>
        <source>Loading va-reze sounds (%1/%2)...</source>
        <translation>Chargement des sons du va-reze (%1/%2)...</translation>
    </message>
</context>
<context>
    <name>ThreadLocal</name>
    <message>
        <source>Can&apos;t open database</source>
        <translation>Impossible d&apos;ouvrir la base de données</translation>
    </message>
    <message>
        <source>The local database could not be opened. Try to reinstall di-zorurev.</source>
        <translation>La base de données locale n&apos;a pas pu être ouverte. Essayez de réinstaller di-zorurev.</translation>
    </message>
    <message>
        <source>Can&apos;t create database</source>
        <translation>Impossible de créer la base de données</translation>
    </message>
    <message>
        <source>The local database could not be created. Try to reinstall di-zorurev.</source>
        <translation>La base de données locale n&apos;a pas pu être créée. Essayez de réinstaller di-zorurev.</translation>
    </message>
    <message>
        <source>Can&apos;t get the database&apos;s version</source>
        <translation>Impossible d&apos;obtenir la version de la base de données</translation>
    </message>
    <message>
        <source>Impossible to get the database&apos;s version. Try to reinstall di-zorurev.</source>
        <translation>Impossible d&apos;obtenir la version de la base de données. Essayez de réinstaller di-zorurev.</translation>
    </message>
    <message>
        <source>Database&apos;s version too recent</source>
        <translation>Version de la base de données trop récente</translation>
    </message>
    <message>
        <source>The database&apos;s version is higher than what this version of di-zorurev can support. Try to reinstall di-zorurev.</source>
        <translation>La version de la base de données est plus récente que ce que cette version de di-zorurev peut prendre en charge. Essayez de réinstaller di-zorurev.</translation>
    </message>
    <message>
        <source>Can&apos;t copy database</source>
        <translation>Impossible de copier la base de données</translation>
    </message>
    <message>
        <source>The local database could not be backed up for upgrade. Try to reinstall di-zorurev.</source>
        <translation>La base de données locale n&apos;a pas pu être sauvegardée avant sa mise à niveau. Essayez de réinstaller di-zorurev.</translation>
    </message>
    <message>
        <source>Can&apos;t upgrade database</source>
        <translation>Impossible de mettre à niveau la base de données</translation>
    </message>
    <message>
        <source>The local database could not be upgraded. Try to reinstall di-zorurev.</source>
        <translation>La base de données locale n&apos;a pas pu être mise à niveau. Essayez de réinstaller di-zorurev.</translation>
    </message>
    <message>
        <source>If the problem persists, send the file %1 to </source>
        <translation>Si le problème persiste, envoyez le fichier %1 à </translation>
    </message>
    <message>
        <source>, so that we can repair the database.</source>
        <translation>, afin que nous puissions réparer la base de données.</translation>
    </message>
    <message>
        <source>Saving %1</source>
        <translation>Enregistrement de %1</translation>
    </message>
    <message>
        <source>Failed: the ze-vorod could not be saved.</source>
        <translation>Échec&#xa0;: le ze-vorod n&apos;a pas pu être enregistré.</translation>
    </message>
    <message>
        <source>Renaming ze-vorod</source>
        <translation>Renommage du ze-vorod</translation>
    </message>
    <message>
        <source>Please wait...</source>
        <translation>Veuillez patienter...</translation>
    </message>
    <message>
        <source>Failed: can&apos;t find ze-vorod.</source>
        <translation>Échec&#xa0;: ze-vorod introuvable.</translation>
    </message>
    <message>
        <source>Done!</source>
        <translation>Terminé&#xa0;!</translation>
    </message>
    <message>
        <source>Failed: can&apos;t save ze-vorod.</source>
        <translation>Échec&#xa0;: impossible d&apos;enregistrer le ze-vorod.</translation>
    </message>
    <message>
        <source>Failed: the ky-music could not be saved.</source>
        <translation>Échec&#xa0;: le ky-music n&apos;a pas pu être enregistré.</translation>
    </message>
    <message>
        <source>Renaming ky-music</source>
        <translation>Renommage du ky-music</translation>
    </message>
    <message>
        <source>Failed: can&apos;t save ky-music.</source>
        <translation>Échec&#xa0;: impossible d&apos;enregistrer le ky-music.</translation>
    </message>
    <message>
        <source>Conflict</source>
        <translation>Conflit</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Remplacer</translation>
    </message>
    <message>
        <source>Keep both</source>
        <translation>Garder les deux</translation>
    </message>
    <message>
        <source>Checking conflicts</source>
        <translation>Recherche des conflits</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Importing ze-vorods</source>
        <translation>Importation des ze-vorods</translation>
    </message>
    <message>
        <source>You already have a ze-vorod named %1. What do you want to do?</source>
        <translation>Vous avez déjà un ze-vorod nommé %1. Que voulez-vous faire&#xa0;?</translation>
    </message>
    <message>
        <source>Adding %1 to %2</source>
        <translation>Ajout de %1 à %2</translation>
    </message>
    <message>
        <source>Failed (can&apos;t insert to database)!</source>
        <translation>Échec (impossible d&apos;ajouter à la base de données)&#xa0;!</translation>
    </message>
    <message>
        <source>Importing ky-musics</source>
        <translation>Importation des ky-musics</translation>
    </message>
    <message>
        <source>You already have a ky-music named %1. What do you want to do?</source>
        <translation>Vous avez déjà un ky-music nommé %1. Que voulez-vous faire&#xa0;?</translation>
    </message>
</context>
<context>
    <name>ThreadWeb</name>
    <message>
        <source>The server returned an unexpected result. Please try again. If the problem remains, please contact support.</source>
        <translation>Le serveur a renvoyé un résultat inattendu. Veuillez réessayer. Si le problème persiste, veuillez contacter l&apos;assistance.</translation>
    </message>
    <message>
        <source>Account created successfully</source>
        <translation>Compte créé avec succès</translation>
    </message>
    <message>
        <source>New password requested successfully</source>
        <translation>Nouveau mot de passe demandé avec succès</translation>
    </message>
    <message>
        <source>Password changed successfully</source>
        <translation>Mot de passe modifié avec succès</translation>
    </message>
    <message>
        <source>Device&apos;s dissociation scheduled successfully</source>
        <translation>Dissociation de l&apos;appareil programmée avec succès</translation>
    </message>
    <message>
        <source>Device&apos;s memory mapping updated successfully</source>
        <translation>Mappage mémoire de l&apos;appareil mis à jour avec succès</translation>
    </message>
    <message>
        <source>Invitation request sent. You will receive it within 24-48 hours</source>
        <translation>Demande d&apos;invitation envoyée. Vous la recevrez sous 24 à 48 heures</translation>
    </message>
    <message>
        <source>Tutorials received successfully</source>
        <translation>Tutoriels reçus avec succès</translation>
    </message>
    <message>
        <source>va-reze data received successfully</source>
        <translation>Données va-reze reçues avec succès</translation>
    </message>
    <message>
        <source>Login succeeded</source>
        <translation>Connexion réussie</translation>
    </message>
    <message>
        <source>Profile received successfully but need to update</source>
        <translation>Profil reçu avec succès, mais il doit être mis à jour</translation>
    </message>
    <message>
        <source>Profile received successfully</source>
        <translation>Profil reçu avec succès</translation>
    </message>
    <message>
        <source>Profile changed successfully</source>
        <translation>Profil modifié avec succès</translation>
    </message>
    <message>
        <source>va-reze user data updated successfully</source>
        <translation>Données utilisateur va-reze mises à jour avec succès</translation>
    </message>
    <message>
        <source>Device&apos;s infos updated successfully</source>
        <translation>Informations de l&apos;appareil mises à jour avec succès</translation>
    </message>
    <message>
        <source>Logout successfull</source>
        <translation>Déconnexion réussie</translation>
    </message>
</context>
<context>
    <name>TranslationHandler</name>
    <message>
        <source>Language changed</source>
        <translation>Langue modifiée</translation>
    </message>
    <message>
        <source>The language&apos;s change will take effect next time you start di-zorurev.</source>
        <translation>Le changement de langue prendra effet au prochain démarrage de di-zorurev.</translation>
    </message>
</context>
<context>
    <name>USBDeviceHandler</name>
    <message>
        <source>USB communication error (E%1).</source>
        <translation>Erreur de communication USB (E%1).</translation>
    </message>
    <message>
        <source>USB communication error (packet corrupted).</source>
        <translation>Erreur de communication USB (paquet corrompu).</translation>
    </message>
    <message>
        <source>di-radud internal error.</source>
        <translation>Erreur interne du di-radud.</translation>
    </message>
    <message>
        <source>Unexpected data received from di-radud.</source>
        <translation>Données inattendues reçues du di-radud.</translation>
    </message>
    <message>
        <source>The di-radud doesn&apos;t have enough memory to store this ze-vorod. Try removing some ze-vorods.</source>
        <translation>Le di-radud n&apos;a pas assez de mémoire pour stocker ce ze-vorod. Essayez de supprimer quelques ze-vorods.</translation>
    </message>
    <message>
        <source>You can&apos;t have more than 32 ze-vorods of type Percussion and/or Sample.</source>
        <translation>Vous ne pouvez pas avoir plus de 32 ze-vorods de type Percussion et/ou Échantillon.</translation>
    </message>
    <message>
        <source>The di-radud returned an unknown error.</source>
        <translation>Le di-radud a renvoyé une erreur inconnue.</translation>
    </message>
    <message>
        <source>The di-radud returned an error that is not handled by this version of di-zorurev (E%1).</source>
        <translation>Le di-radud a renvoyé une erreur que cette version de di-zorurev ne prend pas en charge (E%1).</translation>
    </message>
    <message>
        <source>Error %1.</source>
        <translation>Erreur %1.</translation>
    </message>
    <message>
        <source>%1 Please try to restart your di-radud. If the error persists, contact the support team on </source>
        <translation>%1 Veuillez redémarrer votre di-radud. Si l&apos;erreur persiste, contactez l&apos;équipe d&apos;assistance sur </translation>
    </message>
    <message>
        <source>Update failed!</source>
        <translation>Échec de la mise à jour&#xa0;!</translation>
    </message>
    <message>
        <source>Updating keyboards...</source>
        <translation>Mise à jour des claviers...</translation>
    </message>
    <message>
        <source>Updating dsp...</source>
        <translation>Mise à jour du DSP...</translation>
    </message>
    <message>
        <source>Updating external dsp...</source>
        <translation>Mise à jour du DSP externe...</translation>
    </message>
    <message>
        <source>Updating firmware...</source>
        <translation>Mise à jour du firmware...</translation>
    </message>
    <message>
        <source>Rebooting...</source>
        <translation>Redémarrage...</translation>
    </message>
    <message>
        <source>Update succeeded!</source>
        <translation>Mise à jour réussie&#xa0;!</translation>
    </message>
    <message>
        <source>Data dump succeeded!</source>
        <translation>Extraction des données réussie&#xa0;!</translation>
    </message>
    <message>
        <source>Dsp firmware dump succeeded!</source>
        <translation>Extraction du firmware du DSP réussie&#xa0;!</translation>
    </message>
    <message>
        <source>Initializing...</source>
        <translation>Initialisation...</translation>
    </message>
    <message>
        <source>Init failed!</source>
        <translation>Échec de l&apos;initialisation&#xa0;!</translation>
    </message>
    <message>
        <source>Dumping (%1/%2)...</source>
        <translation>Extraction (%1/%2)...</translation>
    </message>
    <message>
        <source>Dump failed!</source>
        <translation>Échec de l&apos;extraction&#xa0;!</translation>
    </message>
    <message>
        <source>Flashing data...</source>
        <translation>Écriture des données...</translation>
    </message>
    <message>
        <source>Flash failed!</source>
        <translation>Échec de l&apos;écriture&#xa0;!</translation>
    </message>
    <message>
        <source>Flash succeeded!</source>
        <translation>Écriture réussie&#xa0;!</translation>
    </message>
</context>
<context>
    <name>UpdateBadge</name>
    <message>
        <source>An update is available!</source>
        <translation>Une mise à jour est disponible&#xa0;!</translation>
    </message>
</context>
<context>
    <name>UserPreferences</name>
    <message>
        <source>Profile</source>
        <translation>Profil</translation>
    </message>
    <message>
        <source>No user connected</source>
        <translation>Aucun utilisateur connecté</translation>
    </message>
</context>
<context>
    <name>VersionChecker</name>
    <message>
        <source>The server returned an unexpected result. Please try again. If the problem remains, please contact support.</source>
        <translation>Le serveur a renvoyé un résultat inattendu. Veuillez réessayer. Si le problème persiste, veuillez contacter l&apos;assistance.</translation>
    </message>
    <message>
        <source>Both dpkg and rpm have been found on your system.</source>
        <translation>dpkg et rpm sont tous deux présents sur votre système.</translation>
    </message>
    <message>
        <source>We can&apos;t find dpkg or rpm on your system.</source>
        <translation>Ni dpkg ni rpm n&apos;ont été trouvés sur votre système.</translation>
    </message>
    <message>
        <source>Which format do you want to use to install di-zorurev&apos;s updates?</source>
        <translation>Quel format voulez-vous utiliser pour installer les mises à jour de di-zorurev&#xa0;?</translation>
    </message>
    <message>
        <source>.deb</source>
        <translation>.deb</translation>
    </message>
    <message>
        <source>.rpm</source>
        <translation>.rpm</translation>
    </message>
    <message>
        <source>Version check failed</source>
        <translation>Échec de la vérification de version</translation>
    </message>
    <message>
        <source>The server returned an unexpected response. Please verify your internet connexion.</source>
        <translation>Le serveur a renvoyé une réponse inattendue. Veuillez vérifier votre connexion internet.</translation>
    </message>
    <message>
        <source>Server error: %1</source>
        <translation>Erreur du serveur&#xa0;: %1</translation>
    </message>
    <message>
        <source>Not an object</source>
        <translation>Ce n&apos;est pas un objet</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source> (current)</source>
        <translation> (actuelle)</translation>
    </message>
    <message>
        <source> &lt;span style=&quot;color:grey;&quot;&gt;&lt;i&gt;(%1)&lt;/i&gt;&lt;/span&gt;</source>
        <translation> &lt;span style=&quot;color:grey;&quot;&gt;&lt;i&gt;(%1)&lt;/i&gt;&lt;/span&gt;</translation>
    </message>
    <message>
        <source>Checking canceled.</source>
        <translation>Vérification annulée.</translation>
    </message>
    <message>
        <source>Version check failed: %1</source>
        <translation>Échec de la vérification de version&#xa0;: %1</translation>
    </message>
    <message>
        <source>Problem with network (%1: %2). Verify your connection. If the problem remains, please contact support.</source>
        <translation>Problème de réseau (%1&#xa0;: %2). Vérifiez votre connexion. Si le problème persiste, veuillez contacter l&apos;assistance.</translation>
    </message>
    <message>
        <source>Problem with network (%1). Verify your connection. If the problem remains, please contact support.</source>
        <translation>Problème de réseau (%1). Vérifiez votre connexion. Si le problème persiste, veuillez contacter l&apos;assistance.</translation>
    </message>
    <message>
        <source>Problem with network. Verify your connection. If the problem remains, please contact support.</source>
        <translation>Problème de réseau. Vérifiez votre connexion. Si le problème persiste, veuillez contacter l&apos;assistance.</translation>
    </message>
</context>
<context>
    <name>WorldManager</name>
    <message>
        <source> and </source>
        <translation> et </translation>
    </message>
    <message>
        <source>Congratulations! You have completed the va-reze %1.</source>
        <translation>Félicitations&#xa0;! Vous avez terminé le va-reze %1.</translation>
    </message>
    <message>
        <source>Congratulations! You have completed the va-rezes %1.</source>
        <translation>Félicitations&#xa0;! Vous avez terminé les va-rezes %1.</translation>
    </message>
    <message>
        <source>Some new va-rezes have been unlocked!</source>
        <translation>De nouveaux va-rezes ont été débloqués&#xa0;!</translation>
    </message>
    <message>
        <source>Congratulations! You have improved your score for the va-reze %1.</source>
        <translation>Félicitations&#xa0;! Vous avez amélioré votre score sur le va-reze %1.</translation>
    </message>
    <message>
        <source>Congratulations! You have improved your scores for the va-rezes %1.</source>
        <translation>Félicitations&#xa0;! Vous avez amélioré vos scores sur les va-rezes %1.</translation>
    </message>
</context>
<context>
    <name>WorldMenu</name>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>di-zorurev is already running.</source>
        <translation>di-zorurev est déjà en cours d&apos;exécution.</translation>
    </message>
</context>
</TS>
