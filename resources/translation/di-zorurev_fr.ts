<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>AbstractUpdateDialog</name>
    <message>
        <source>Yes</source>
        <translation>Oui</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Downloading update data</source>
        <translation>Téléchargement des données de mise à jour</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Non</translation>
    </message>
    <message>
        <source>Warning!</source>
        <translation>Attention&#xa0;!</translation>
    </message>
    <message>
        <source>Cancel update</source>
        <translation>Annuler la mise à jour</translation>
    </message>
    <message>
        <source>Continue update</source>
        <translation>Poursuivre la mise à jour</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Force update</source>
        <translation>Forcer la mise à jour</translation>
    </message>
    <message>
        <source>Confirm force update</source>
        <translation>Confirmer la mise à jour forcée</translation>
    </message>
    <message>
        <source>Are you sure that you want to force the update?</source>
        <translation>Voulez-vous vraiment forcer la mise à jour&#xa0;?</translation>
    </message>
    <message>
        <source>Downloading (%1/%2)</source>
        <translation>Téléchargement (%1/%2)</translation>
    </message>
    <message>
        <source>Error: %1
Retrying...</source>
        <translation>Erreur&#xa0;: %1
Nouvelle tentative...</translation>
    </message>
    <message>
        <source>An error occured while checking for updates</source>
        <translation>Une erreur s&apos;est produite lors de la recherche de mises à jour</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>An error occured during update</source>
        <translation>Une erreur s&apos;est produite pendant la mise à jour</translation>
    </message>
</context>
<context>
    <name>AdsrView</name>
    <message>
        <source>Init level:</source>
        <translation>Niveau initial&#xa0;:</translation>
    </message>
    <message>
        <source>Attack level:</source>
        <translation>Niveau d&apos;attaque&#xa0;:</translation>
    </message>
    <message>
        <source>Attack rate:</source>
        <translation>Vitesse d&apos;attaque&#xa0;:</translation>
    </message>
    <message>
        <source>Decay level:</source>
        <translation>Niveau de décroissance&#xa0;:</translation>
    </message>
    <message>
        <source>Decay rate:</source>
        <translation>Vitesse de décroissance&#xa0;:</translation>
    </message>
    <message>
        <source>Release level:</source>
        <translation>Niveau de relâchement&#xa0;:</translation>
    </message>
    <message>
        <source>Release rate:</source>
        <translation>Vitesse de relâchement&#xa0;:</translation>
    </message>
</context>
<context>
    <name>ChangePswModal</name>
    <message>
        <source>Apply</source>
        <translation>Appliquer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Change password</source>
        <translation>Changer le mot de passe</translation>
    </message>
    <message>
        <source>Current password</source>
        <translation>Mot de passe actuel</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>Nouveau mot de passe</translation>
    </message>
    <message>
        <source>Confirm new password</source>
        <translation>Confirmer le nouveau mot de passe</translation>
    </message>
</context>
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
    <name>CommunityManager</name>
    <message>
        <source>Downloading %1</source>
        <translation>Téléchargement de %1</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Échec&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>CommunityMenu</name>
    <message>
        <source>Manuals</source>
        <translation>Manuels</translation>
    </message>
    <message>
        <source>This comprehensive manual explains all technical aspects of the ri-diror O.</source>
        <translation>Ce manuel complet explique tous les aspects techniques du ri-diror O.</translation>
    </message>
    <message>
        <source>Download manual</source>
        <translation>Télécharger le manuel</translation>
    </message>
    <message>
        <source>user_guide_en</source>
        <translation>user_guide_fr</translation>
    </message>
    <message>
        <source>This comprehensive manual explains all technical aspects of the di-ridev I.</source>
        <translation>Ce manuel complet explique tous les aspects techniques du di-ridev I.</translation>
    </message>
    <message>
        <source>user_guide_S_en</source>
        <translation>user_guide_S_fr</translation>
    </message>
    <message>
        <source>Understand everything about notes, intervals, chords and modes on the di-radud.</source>
        <translation>Comprenez tout des notes, des intervalles, des accords et des modes sur le di-radud.</translation>
    </message>
    <message>
        <source>Download ky-note</source>
        <translation>Télécharger ky-note</translation>
    </message>
    <message>
        <source>The velto community on Facebook</source>
        <translation>La communauté velto sur Facebook</translation>
    </message>
    <message>
        <source>&lt;p&gt;If you have a Facebook profile, you can access the private group &quot;The velto community&quot;.&lt;br&gt;Don&apos;t hesitate to share your own videos.&lt;/p&gt;%1</source>
        <translation>&lt;p&gt;Si vous avez un profil Facebook, vous pouvez accéder au groupe privé «&#xa0;The velto community&#xa0;».&lt;br&gt;N&apos;hésitez pas à partager vos propres vidéos.&lt;/p&gt;%1</translation>
    </message>
    <message>
        <source>&lt;p style=&quot;color:red&quot;&gt;WARNING: You have to associate a di-radud to your account to join the ky-community.&lt;/p&gt;</source>
        <translation>&lt;p style=&quot;color:red&quot;&gt;ATTENTION&#xa0;: vous devez associer un di-radud à votre compte pour rejoindre la ky-community.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Join the group</source>
        <translation>Rejoindre le groupe</translation>
    </message>
    <message>
        <source>The velto community on Discord</source>
        <translation>La communauté velto sur Discord</translation>
    </message>
    <message>
        <source>Come talk with other velto players on an instant chat, and set up musical meetings in your area!</source>
        <translation>Venez discuter avec d&apos;autres joueurs velto sur une messagerie instantanée, et organisez des rencontres musicales près de chez vous&#xa0;!</translation>
    </message>
    <message>
        <source>Receive an invitation</source>
        <translation>Recevoir une invitation</translation>
    </message>
    <message>
        <source>The velto community&apos;s forum</source>
        <translation>Le forum de la communauté velto</translation>
    </message>
    <message>
        <source>Download ky-musics, learn them, and bring your contribution by commenting and sharing your own ky-musics.</source>
        <translation>Téléchargez des ky-musics, apprenez-les, et apportez votre contribution en commentant et en partageant vos propres ky-musics.</translation>
    </message>
    <message>
        <source>Visit the forum</source>
        <translation>Visiter le forum</translation>
    </message>
    <message>
        <source>en/forum/</source>
        <translation>forum/</translation>
    </message>
    <message>
        <source>Practical guide</source>
        <translation>Guide pratique</translation>
    </message>
    <message>
        <source>Centralizing all the resources you may need, this web page organizes them to help you get started, take good reflexes, and deepen at your own pace.</source>
        <translation>Rassemblant toutes les ressources dont vous pourriez avoir besoin, cette page web les organise pour vous aider à bien démarrer, prendre les bons réflexes et approfondir à votre rythme.</translation>
    </message>
    <message>
        <source>Access the practical guide</source>
        <translation>Accéder au guide pratique</translation>
    </message>
    <message>
        <source>en/practical-guide</source>
        <translation>guide-pratique</translation>
    </message>
</context>
<context>
    <name>CreateNewKySoundModal</name>
    <message>
        <source>Create new ze-vorod</source>
        <translation>Créer un nouveau ze-vorod</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Créer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nom :</translation>
    </message>
    <message>
        <source>Name for di-radud:</source>
        <translation>Nom pour le di-radud :</translation>
    </message>
    <message>
        <source>max. %1 characters</source>
        <translation>%1 caractères max.</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Type :</translation>
    </message>
    <message>
        <source>Harmonic</source>
        <translation>Harmonique</translation>
    </message>
    <message>
        <source>Percussive</source>
        <translation>Percussif</translation>
    </message>
    <message>
        <source>Samples</source>
        <translation>Échantillons</translation>
    </message>
    <message>
        <source>Category:</source>
        <translation>Catégorie :</translation>
    </message>
    <message>
        <source>Default octave:</source>
        <translation>Octave par défaut :</translation>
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
    <name>DeviceManager</name>
    <message>
        <source>This will corrupt your soundbank. Erasing all ze-vorods is required after this operation.
Are you still sure?</source>
        <translation>Cette opération va corrompre votre banque de sons. Il faudra ensuite effacer tous les ze-vorods.
Êtes-vous toujours sûr&#xa0;?</translation>
    </message>
    <message>
        <source>Confirm reset di-radud</source>
        <translation>Confirmer la réinitialisation du di-radud</translation>
    </message>
    <message>
        <source>Are you sure that you want to reset %1 to factory settings?</source>
        <translation>Voulez-vous vraiment rétablir les réglages d&apos;usine de %1&#xa0;?</translation>
    </message>
    <message>
        <source>This will erase all the di-radud&apos;s memory, including ky-musics, settings, etc.</source>
        <translation>Toute la mémoire du di-radud sera effacée, y compris les ky-musics, les réglages, etc.</translation>
    </message>
    <message>
        <source>Are you sure that you want to erase the internal memory of %1?</source>
        <translation>Voulez-vous vraiment effacer la mémoire interne de %1&#xa0;?</translation>
    </message>
    <message>
        <source>This will erase all the di-radud&apos;s memory, including ky-musics, ze-vorods, settings, etc. Do not do this if you are not sure of what you are doing...</source>
        <translation>Toute la mémoire du di-radud sera effacée, y compris les ky-musics, les ze-vorods, les réglages, etc. Ne le faites pas si vous n&apos;êtes pas sûr de ce que vous faites...</translation>
    </message>
    <message>
        <source>Confirm again erasing internal memory</source>
        <translation>Confirmer à nouveau l&apos;effacement de la mémoire interne</translation>
    </message>
    <message>
        <source>Confirm reset general settings</source>
        <translation>Confirmer la réinitialisation des réglages généraux</translation>
    </message>
    <message>
        <source>Are you sure that you want to reset the general settings of %1?</source>
        <translation>Voulez-vous vraiment réinitialiser les réglages généraux de %1&#xa0;?</translation>
    </message>
    <message>
        <source>This will reset the general settings of your di-radud to their default values.</source>
        <translation>Les réglages généraux de votre di-radud reprendront leurs valeurs par défaut.</translation>
    </message>
    <message>
        <source>Confirm cleaning audio memory</source>
        <translation>Confirmer le nettoyage de la mémoire audio</translation>
    </message>
    <message>
        <source>Are you sure that you want to clean the audio memory of %1?</source>
        <translation>Voulez-vous vraiment nettoyer la mémoire audio de %1&#xa0;?</translation>
    </message>
    <message>
        <source>Do not do this if you are not sure of what you are doing...</source>
        <translation>Ne le faites pas si vous n&apos;êtes pas sûr de ce que vous faites...</translation>
    </message>
    <message>
        <source>Confirm again cleaning audio memory</source>
        <translation>Confirmer à nouveau le nettoyage de la mémoire audio</translation>
    </message>
    <message>
        <source>Save diagnostic files</source>
        <translation>Enregistrer les fichiers de diagnostic</translation>
    </message>
</context>
<context>
    <name>DeviceMenu</name>
    <message>
        <source>No devices detected</source>
        <translation>Aucun appareil détecté</translation>
    </message>
    <message>
        <source>You have to be online to do this</source>
        <translation>Vous devez être en ligne pour faire cela</translation>
    </message>
    <message>
        <source>Informations</source>
        <translation>Informations</translation>
    </message>
    <message>
        <source>This di-radud is not plugged to your computer.</source>
        <translation>Ce di-radud n&apos;est pas branché à votre ordinateur.</translation>
    </message>
    <message>
        <source>This di-radud is asking for a new firmware.</source>
        <translation>Ce di-radud demande un nouveau firmware.</translation>
    </message>
    <message>
        <source>This di-radud is not associated to your account. Therefore, some actions are disabled.</source>
        <translation>Ce di-radud n&apos;est pas associé à votre compte. Certaines actions sont donc désactivées.</translation>
    </message>
    <message>
        <source>di-radud name</source>
        <translation>nom du di-radud</translation>
    </message>
    <message>
        <source>no name</source>
        <translation>sans nom</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Renommer</translation>
    </message>
    <message>
        <source>owner</source>
        <translation>propriétaire</translation>
    </message>
    <message>
        <source>not associated</source>
        <translation>non associé</translation>
    </message>
    <message>
        <source>Associate to my account</source>
        <translation>Associer à mon compte</translation>
    </message>
    <message>
        <source>Dissociation scheduled</source>
        <translation>Dissociation programmée</translation>
    </message>
    <message>
        <source>Dissociate from my account</source>
        <translation>Dissocier de mon compte</translation>
    </message>
    <message>
        <source>Dissociate from my account (remotely)</source>
        <translation>Dissocier de mon compte (à distance)</translation>
    </message>
    <message>
        <source>serial number</source>
        <translation>numéro de série</translation>
    </message>
    <message>
        <source>version</source>
        <translation>version</translation>
    </message>
    <message>
        <source>Check update</source>
        <translation>Rechercher une mise à jour</translation>
    </message>
    <message>
        <source>ze-vorods</source>
        <translation>ze-vorods</translation>
    </message>
    <message>
        <source>Erase all ze-vorods</source>
        <translation>Effacer tous les ze-vorods</translation>
    </message>
    <message>
        <source>Reset official velto ze-vorods</source>
        <translation>Réinitialiser les ze-vorods officiels velto</translation>
    </message>
    <message>
        <source>Reset official Sorvane ze-vorods</source>
        <translation>Réinitialiser les ze-vorods officiels Sorvane</translation>
    </message>
    <message>
        <source>General settings</source>
        <translation>Réglages généraux</translation>
    </message>
    <message>
        <source>Reset factory general settings</source>
        <translation>Rétablir les réglages généraux d&apos;usine</translation>
    </message>
    <message>
        <source>Advanced operations</source>
        <translation>Opérations avancées</translation>
    </message>
    <message>
        <source>Reset di-radud internal memory</source>
        <translation>Réinitialiser la mémoire interne du di-radud</translation>
    </message>
    <message>
        <source>Force flash audio firmware</source>
        <translation>Forcer l&apos;écriture du firmware audio</translation>
    </message>
    <message>
        <source>Clean audio memory</source>
        <translation>Nettoyer la mémoire audio</translation>
    </message>
    <message>
        <source>Launch diagnostic</source>
        <translation>Lancer le diagnostic</translation>
    </message>
    <message>
        <source>Hide advanced settings</source>
        <translation>Masquer les réglages avancés</translation>
    </message>
    <message>
        <source>Show advanced settings</source>
        <translation>Afficher les réglages avancés</translation>
    </message>
</context>
<context>
    <name>FacebookInvitationHandler</name>
    <message>
        <source>Enter the email to which you want the invitation to be sent.</source>
        <translation>Saisissez l&apos;adresse e-mail à laquelle l&apos;invitation doit être envoyée.</translation>
    </message>
    <message>
        <source>You have to enter an email.</source>
        <translation>Vous devez saisir une adresse e-mail.</translation>
    </message>
    <message>
        <source>Sending...</source>
        <translation>Envoi en cours...</translation>
    </message>
    <message>
        <source>Facebook invitation request successful!</source>
        <translation>Demande d&apos;invitation Facebook envoyée&#xa0;!</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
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
    <name>FileSharingMenu</name>
    <message>
        <source>di-zorurev-login</source>
        <translation>fr/connexion-di-zorurev/</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Précédent</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Suivant</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Recharger</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
</context>
<context>
    <name>GameDescription</name>
    <message>
        <source>My best score Initiation</source>
        <translation>Mon meilleur score en Initiation</translation>
    </message>
    <message>
        <source>My best score</source>
        <translation>Mon meilleur score</translation>
    </message>
    <message>
        <source>My best score Expert</source>
        <translation>Mon meilleur score en Expert</translation>
    </message>
    <message>
        <source>Tempo</source>
        <translation>Tempo</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Tonalité</translation>
    </message>
    <message>
        <source>ze-vorods</source>
        <translation>ze-vorods</translation>
    </message>
    <message>
        <source>Chords</source>
        <translation>Grille d&apos;accords</translation>
    </message>
    <message>
        <source>Composer</source>
        <translation>Compositeur</translation>
    </message>
</context>
<context>
    <name>GameDetails</name>
    <message>
        <source>Load in my di-radud :</source>
        <translation>Charger dans mon di-radud&#xa0;:</translation>
    </message>
    <message>
        <source>Initiation</source>
        <translation>Initiation</translation>
    </message>
    <message>
        <source>Let&apos;s go !</source>
        <translation>C&apos;est parti&#xa0;!</translation>
    </message>
    <message>
        <source>Expert</source>
        <translation>Expert</translation>
    </message>
    <message>
        <source>This va-reze is currently locked. You have to finish the following va-rezes to unlock it : %1</source>
        <translation>Ce va-reze est verrouillé pour le moment. Vous devez terminer les va-rezes suivants pour le déverrouiller&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>GameIcon</name>
    <message>
        <source>Soon</source>
        <translation>Soon</translation>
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
    <name>KyCheckFailureNotice</name>
    <message>
        <source>Updates could not be checked</source>
        <translation>Impossible de vérifier les mises à jour</translation>
    </message>
</context>
<context>
    <name>KyContentUpdateChecker</name>
    <message>
        <source>The server returned an unexpected response. Please verify your internet connexion.</source>
        <translation>Le serveur a renvoyé une réponse inattendue. Vérifiez votre connexion Internet.</translation>
    </message>
    <message>
        <source>Server error: %1</source>
        <translation>Erreur du serveur&#xa0;: %1</translation>
    </message>
    <message>
        <source>Problem with network (%1). Verify your connection. If the problem remains, please contact support.</source>
        <translation>Problème de réseau (%1). Vérifiez votre connexion. Si le problème persiste, contactez l&apos;assistance.</translation>
    </message>
    <message>
        <source>the server did not answer in time</source>
        <translation>le serveur n&apos;a pas répondu à temps</translation>
    </message>
    <message>
        <source>Problem with network (%1: %2). Verify your connection. If the problem remains, please contact support.</source>
        <translation>Problème de réseau (%1&#xa0;: %2). Vérifiez votre connexion. Si le problème persiste, contactez l&apos;assistance.</translation>
    </message>
    <message>
        <source>The server returned an unexpected result. Please try again. If the problem remains, please contact support.</source>
        <translation>Le serveur a renvoyé un résultat inattendu. Veuillez réessayer. Si le problème persiste, contactez l&apos;assistance.</translation>
    </message>
    <message>
        <source>Version check failed: %1</source>
        <translation>Échec de la vérification de version&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>KyEditionChanges</name>
    <message>
        <source>Close di-zorurev</source>
        <translation>Fermer di-zorurev</translation>
    </message>
    <message>
        <source>If you don&apos;t save them, your changes will be lost.</source>
        <translation>Si vous ne les enregistrez pas, vos modifications seront perdues.</translation>
    </message>
</context>
<context>
    <name>KyEditionSlider</name>
    <message>
        <source>(%1)</source>
        <translation>(%1)</translation>
    </message>
</context>
<context>
    <name>KyExportBatch</name>
    <message>
        <source>Confirm overwrite</source>
        <translation>Confirmer le remplacement</translation>
    </message>
    <message>
        <source>Done!</source>
        <translation>Terminé&#xa0;!</translation>
    </message>
    <message>
        <source>Fail! (%1)</source>
        <translation>Échec&#xa0;! (%1)</translation>
    </message>
</context>
<context>
    <name>KyGameDataGetterFromUrl_Private</name>
    <message>
        <source>Impossible to import file %1</source>
        <translation>Impossible d&apos;importer le fichier %1</translation>
    </message>
    <message>
        <source>An error occured during the file&apos;s import (%1).</source>
        <translation>Une erreur est survenue pendant l&apos;importation du fichier (%1).</translation>
    </message>
    <message>
        <source>The file may be corrupted.</source>
        <translation>Le fichier est peut-être corrompu.</translation>
    </message>
    <message>
        <source>va-reze not compatible</source>
        <translation>va-reze non compatible</translation>
    </message>
    <message>
        <source>The va-reze you try to import is not compatible with this version of di-zorurev.</source>
        <translation>Le va-reze que vous essayez d&apos;importer n&apos;est pas compatible avec cette version de di-zorurev.</translation>
    </message>
    <message>
        <source>%1 version: %2, supported version: %3</source>
        <translation>Version de %1&#xa0;: %2, version prise en charge&#xa0;: %3</translation>
    </message>
</context>
<context>
    <name>KyGamesUpdateHandler</name>
    <message>
        <source>va-reze update check failed</source>
        <translation>Échec de la recherche de mises à jour des va-rezes</translation>
    </message>
</context>
<context>
    <name>KyListChooser</name>
    <message>
        <source>You have no list of your own yet.</source>
        <translation>Vous n&apos;avez pas encore de liste à vous.</translation>
    </message>
    <message>
        <source>Create a list: your selection goes into it.</source>
        <translation>Créez une liste&#xa0;: votre sélection y sera ajoutée.</translation>
    </message>
    <message>
        <source>Create a list</source>
        <translation>Créer une liste</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>KyMusicDataGetter</name>
    <message>
        <source>Impossible to import file %1</source>
        <translation>Impossible d&apos;importer le fichier %1</translation>
    </message>
    <message>
        <source>An error occured during the file&apos;s import (%1).</source>
        <translation>Une erreur s&apos;est produite pendant l&apos;importation du fichier (%1).</translation>
    </message>
    <message>
        <source>The file may be corrupted.</source>
        <translation>Le fichier est peut-être corrompu.</translation>
    </message>
    <message>
        <source>ky-music not compatible</source>
        <translation>ky-music non compatible</translation>
    </message>
    <message>
        <source>The ky-music you try to import is not compatible with this version of di-zorurev.</source>
        <translation>Le ky-music que vous essayez d&apos;importer n&apos;est pas compatible avec cette version de di-zorurev.</translation>
    </message>
    <message>
        <source>%1 version: %2, supported version: %3</source>
        <translation>Version de %1&#xa0;: %2, version prise en charge&#xa0;: %3</translation>
    </message>
</context>
<context>
    <name>KyNewListModal</name>
    <message>
        <source>New list</source>
        <translation>Nouvelle liste</translation>
    </message>
    <message>
        <source>Enter a new list name</source>
        <translation>Saisissez le nom de la nouvelle liste</translation>
    </message>
    <message>
        <source>You have to choose a name</source>
        <translation>Vous devez choisir un nom</translation>
    </message>
    <message>
        <source>You already have a list named %1</source>
        <translation>Vous avez déjà une liste nommée %1</translation>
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
    <name>KyRarezivUpdateDialog</name>
    <message>
        <source>Checking software update...</source>
        <translation>Recherche de mise à jour du logiciel...</translation>
    </message>
    <message>
        <source>A new update is available for di-zorurev</source>
        <translation>Une nouvelle mise à jour de di-zorurev est disponible</translation>
    </message>
    <message>
        <source>Do you want to update your di-zorurev?</source>
        <translation>Voulez-vous mettre à jour di-zorurev&#xa0;?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Oui</translation>
    </message>
    <message>
        <source>di-zorurev is up-to-date!</source>
        <translation>di-zorurev est à jour&#xa0;!</translation>
    </message>
    <message>
        <source>The update can not be performed while there is an USB operation running.</source>
        <translation>La mise à jour ne peut pas se faire pendant qu&apos;une opération USB est en cours.</translation>
    </message>
    <message>
        <source>Please retry when the operation is finished</source>
        <translation>Veuillez réessayer une fois l&apos;opération terminée</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>The update holds no installer.</source>
        <translation>La mise à jour ne contient aucun programme d&apos;installation.</translation>
    </message>
    <message>
        <source>The installer could not be written: %1</source>
        <translation>Impossible d&apos;écrire le programme d&apos;installation&#xa0;: %1</translation>
    </message>
    <message>
        <source>The installer could not be opened.</source>
        <translation>Impossible d&apos;ouvrir le programme d&apos;installation.</translation>
    </message>
    <message>
        <source>An error occured during update</source>
        <translation>Une erreur s&apos;est produite pendant la mise à jour</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>KyReplyLimits</name>
    <message>
        <source>The server&apos;s answer was too large (over %1) and was refused. Please try again later. If the problem remains, please contact support.</source>
        <translation>La réponse du serveur était trop volumineuse (plus de %1) et a été refusée. Veuillez réessayer plus tard. Si le problème persiste, contactez l&apos;assistance.</translation>
    </message>
    <message>
        <source>The server took too long to answer and the request was stopped. Verify your connection and try again. If the problem remains, please contact support.</source>
        <translation>Le serveur a mis trop de temps à répondre et la requête a été interrompue. Vérifiez votre connexion et réessayez. Si le problème persiste, contactez l&apos;assistance.</translation>
    </message>
</context>
<context>
    <name>KySampleObject</name>
    <message>
        <source>Export sample as WAV</source>
        <translation>Exporter l&apos;échantillon en WAV</translation>
    </message>
    <message>
        <source>Sample (*.wav)</source>
        <translation>Échantillon (*.wav)</translation>
    </message>
    <message>
        <source>Exporting sample %1</source>
        <translation>Exportation de l&apos;échantillon %1</translation>
    </message>
    <message>
        <source>Done!</source>
        <translation>Terminé&#xa0;!</translation>
    </message>
    <message>
        <source>Can&apos;t play the sample</source>
        <translation>Impossible de lire l&apos;échantillon</translation>
    </message>
    <message>
        <source>No audio output is available. Check that your speakers or headphones are connected and that no other program holds the sound device, then play it again.</source>
        <translation>Aucune sortie audio n&apos;est disponible. Vérifiez que vos haut-parleurs ou votre casque sont branchés et qu&apos;aucun autre programme n&apos;occupe l&apos;appareil audio, puis relancez la lecture.</translation>
    </message>
    <message>
        <source>The audio output stopped working. Check your speakers or headphones, then play it again.</source>
        <translation>La sortie audio a cessé de fonctionner. Vérifiez vos haut-parleurs ou votre casque, puis relancez la lecture.</translation>
    </message>
    <message>
        <source>Fail! (%1)</source>
        <translation>Échec&#xa0;! (%1)</translation>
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
    <name>KySoundModel</name>
    <message>
        <source>The ze-vorod %1 has been updated!</source>
        <translation>Le ze-vorod %1 a été mis à jour&#xa0;!</translation>
    </message>
</context>
<context>
    <name>KySoundObject</name>
    <message>
        <source>Harmonic</source>
        <translation>Harmonique</translation>
    </message>
    <message>
        <source>Percussive</source>
        <translation>Percussif</translation>
    </message>
    <message>
        <source>Samples</source>
        <translation>Échantillons</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Inconnu</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Système</translation>
    </message>
    <message>
        <source>Percussions</source>
        <translation>Percussions</translation>
    </message>
    <message>
        <source>Mallet</source>
        <translation>Mailloches</translation>
    </message>
    <message>
        <source>Hammer</source>
        <translation>Marteaux</translation>
    </message>
    <message>
        <source>El. piano</source>
        <translation>Piano électrique</translation>
    </message>
    <message>
        <source>Bass</source>
        <translation>Basse</translation>
    </message>
    <message>
        <source>Ac. guitar</source>
        <translation>Guitare acoustique</translation>
    </message>
    <message>
        <source>El. guitar</source>
        <translation>Guitare électrique</translation>
    </message>
    <message>
        <source>Dist. guitar</source>
        <translation>Guitare saturée</translation>
    </message>
    <message>
        <source>Plucked</source>
        <translation>Cordes pincées</translation>
    </message>
    <message>
        <source>Strings</source>
        <translation>Cordes</translation>
    </message>
    <message>
        <source>Reeds</source>
        <translation>Anches</translation>
    </message>
    <message>
        <source>Pipe organ</source>
        <translation>Orgue à tuyaux</translation>
    </message>
    <message>
        <source>El. organ</source>
        <translation>Orgue électrique</translation>
    </message>
    <message>
        <source>Wind</source>
        <translation>Vents</translation>
    </message>
    <message>
        <source>Flute</source>
        <translation>Flûte</translation>
    </message>
    <message>
        <source>Brass</source>
        <translation>Cuivres</translation>
    </message>
    <message>
        <source>El. percussions</source>
        <translation>Percussions électroniques</translation>
    </message>
    <message>
        <source>Synth percussions</source>
        <translation>Percussions synthé</translation>
    </message>
    <message>
        <source>Mod bass</source>
        <translation>Basse modulée</translation>
    </message>
    <message>
        <source>Club bass</source>
        <translation>Basse club</translation>
    </message>
    <message>
        <source>Synth bass</source>
        <translation>Basse synthé</translation>
    </message>
    <message>
        <source>Soft pad</source>
        <translation>Nappe douce</translation>
    </message>
    <message>
        <source>Bright pad</source>
        <translation>Nappe brillante</translation>
    </message>
    <message>
        <source>Soft lead</source>
        <translation>Lead doux</translation>
    </message>
    <message>
        <source>Hard lead</source>
        <translation>Lead dur</translation>
    </message>
    <message>
        <source>Pure sound</source>
        <translation>Son pur</translation>
    </message>
    <message>
        <source>Choir</source>
        <translation>Chœur</translation>
    </message>
    <message>
        <source>Synth brass</source>
        <translation>Cuivres synthé</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Autre</translation>
    </message>
</context>
<context>
    <name>KySoundsUpdateHandler</name>
    <message>
        <source>ze-vorod update check failed</source>
        <translation>Échec de la recherche de mises à jour des ze-vorods</translation>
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
    <name>KyUnreachablePage</name>
    <message>
        <source>This page cannot be reached.</source>
        <translation>Cette page est inaccessible.</translation>
    </message>
    <message>
        <source>Check your connection to the Internet, then try again.</source>
        <translation>Vérifiez votre connexion Internet, puis réessayez.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Réessayer</translation>
    </message>
</context>
<context>
    <name>KyWriteFailure</name>
    <message>
        <source>No space left on disk for %1</source>
        <translation>Plus d&apos;espace libre sur le disque pour %1</translation>
    </message>
    <message>
        <source>No write permission in %1</source>
        <translation>Pas de droit d&apos;écriture dans %1</translation>
    </message>
    <message>
        <source>Could not write in %1: %2</source>
        <translation>Écriture impossible dans %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Could not write in %1</source>
        <translation>Écriture impossible dans %1</translation>
    </message>
    <message>
        <source>The folder %1 does not exist</source>
        <translation>Le dossier %1 n&apos;existe pas</translation>
    </message>
</context>
<context>
    <name>KyYoutubePlayer</name>
    <message>
        <source>The video cannot be reached.</source>
        <translation>La vidéo est inaccessible.</translation>
    </message>
</context>
<context>
    <name>KyZidurFirmwareUpdate</name>
    <message>
        <source>di-radud&apos;s version too recent</source>
        <translation>Version du di-radud trop récente</translation>
    </message>
    <message>
        <source>This di-radud&apos;s (%1) version is too recent for the current version of di-zorurev.</source>
        <translation>La version de ce di-radud (%1) est trop récente pour la version actuelle de di-zorurev.</translation>
    </message>
    <message>
        <source>Please update your di-zorurev to be able to interact with this di-radud.</source>
        <translation>Mettez à jour di-zorurev pour pouvoir utiliser ce di-radud.</translation>
    </message>
    <message>
        <source>di-radud&apos;s version too old</source>
        <translation>Version du di-radud trop ancienne</translation>
    </message>
    <message>
        <source>This di-radud&apos;s (%1) version is too old for the current version of di-zorurev.</source>
        <translation>La version de ce di-radud (%1) est trop ancienne pour la version actuelle de di-zorurev.</translation>
    </message>
    <message>
        <source>Please update your di-radud to be able to interact with it.</source>
        <translation>Mettez à jour votre di-radud pour pouvoir l&apos;utiliser.</translation>
    </message>
    <message>
        <source>Internal error</source>
        <translation>Erreur interne</translation>
    </message>
    <message>
        <source>Can&apos;t read firmware version</source>
        <translation>Impossible de lire la version du firmware</translation>
    </message>
    <message>
        <source>di-radud asking for a new firmware</source>
        <translation>Le di-radud demande un nouveau firmware</translation>
    </message>
    <message>
        <source>The di-radud %1 is asking for a new firmware. Do you agree?</source>
        <translation>Le di-radud %1 demande un nouveau firmware. Êtes-vous d&apos;accord&#xa0;?</translation>
    </message>
    <message>
        <source>If your di-radud was not up-to-date, it will be updated to the latest version.</source>
        <translation>Si votre di-radud n&apos;était pas à jour, il sera mis à jour vers la dernière version.</translation>
    </message>
    <message>
        <source>Confirm force flash audio firmware</source>
        <translation>Confirmer l&apos;écriture forcée du firmware audio</translation>
    </message>
    <message>
        <source>WARNING: Your di-radud has to be up-to-date!!!
Are you sure that you want to force flash the audio firmware of %1?</source>
        <translation>ATTENTION&#xa0;: votre di-radud doit être à jour&#xa0;!!!
Voulez-vous vraiment forcer l&apos;écriture du firmware audio de %1&#xa0;?</translation>
    </message>
    <message>
        <source>Do not do this if you are not sure of what you are doing...</source>
        <translation>Ne le faites pas si vous n&apos;êtes pas sûr de ce que vous faites...</translation>
    </message>
    <message>
        <source>Can&apos;t read api version</source>
        <translation>Impossible de lire la version de l&apos;API</translation>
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
    <name>KyZidurUpdateDialog</name>
    <message>
        <source>Checking firmware update...</source>
        <translation>Recherche de mise à jour du firmware...</translation>
    </message>
    <message>
        <source>A new update is available for %1</source>
        <translation>Une nouvelle mise à jour est disponible pour %1</translation>
    </message>
    <message>
        <source>Do you want to update your di-radud?</source>
        <translation>Voulez-vous mettre à jour votre di-radud&#xa0;?</translation>
    </message>
    <message>
        <source>Your di-radud %1 is up-to-date!</source>
        <translation>Votre di-radud %1 est à jour&#xa0;!</translation>
    </message>
</context>
<context>
    <name>LayerEditView</name>
    <message>
        <source>Minimum velocity:</source>
        <translation>Vélocité minimale&#xa0;:</translation>
    </message>
    <message>
        <source>Maximum velocity:</source>
        <translation>Vélocité maximale&#xa0;:</translation>
    </message>
    <message>
        <source>Remove layer</source>
        <translation>Supprimer la couche</translation>
    </message>
    <message>
        <source>Are you sure that you want to remove the layer %1 from this ze-vorod?</source>
        <translation>Voulez-vous vraiment supprimer la couche %1 de ce ze-vorod&#xa0;?</translation>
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
    <name>LibraryPage</name>
    <message>
        <source>Please wait...</source>
        <translation>Veuillez patienter...</translation>
    </message>
    <message>
        <source>Do not unplug your di-radud!</source>
        <translation>Ne débranchez pas votre di-radud&#xa0;!</translation>
    </message>
    <message>
        <source>We are checking for new updates for the va-reze.</source>
        <translation>Nous recherchons les nouvelles mises à jour des va-rezes.</translation>
    </message>
    <message>
        <source>We are downloading new updates for the va-reze!</source>
        <translation>Nous téléchargeons les nouvelles mises à jour des va-rezes&#xa0;!</translation>
    </message>
    <message>
        <source>No list selected</source>
        <translation>Aucune liste sélectionnée</translation>
    </message>
    <message>
        <source>Create a %1</source>
        <translation>Créer un %1</translation>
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
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Please wait...</source>
        <translation>Veuillez patienter...</translation>
    </message>
    <message>
        <source>n°</source>
        <translation>n°</translation>
    </message>
    <message>
        <source>Slot S</source>
        <translation>Emplacement S</translation>
    </message>
    <message>
        <source>Slot L</source>
        <translation>Emplacement L</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>Catégorie</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>va-reze</source>
        <translation>va-reze</translation>
    </message>
    <message>
        <source>Slot</source>
        <translation>Emplacement</translation>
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
    <name>LoginManager</name>
    <message>
        <source>Please wait...</source>
        <translation>Veuillez patienter...</translation>
    </message>
    <message>
        <source>Lost password</source>
        <translation>Mot de passe oublié</translation>
    </message>
    <message>
        <source>To request a new password, enter your email address below and click the Request button.</source>
        <translation>Pour demander un nouveau mot de passe, saisissez votre adresse e-mail ci-dessous et cliquez sur le bouton Demander.</translation>
    </message>
    <message>
        <source>Request</source>
        <translation>Demander</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>To give you the best experience possible, additional fields have been added to your profile; please fill up these informations (it will take less than a minute).</source>
        <translation>Pour vous offrir la meilleure expérience possible, de nouveaux champs ont été ajoutés à votre profil&#xa0;; merci de les remplir (cela prend moins d&apos;une minute).</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Thank you for updating your account!</source>
        <translation>Merci d&apos;avoir mis à jour votre compte&#xa0;!</translation>
    </message>
    <message>
        <source>Field username empty...</source>
        <translation>Le champ identifiant est vide...</translation>
    </message>
    <message>
        <source>Field password empty...</source>
        <translation>Le champ mot de passe est vide...</translation>
    </message>
    <message>
        <source>Logout failed</source>
        <translation>Échec de la déconnexion</translation>
    </message>
    <message>
        <source>Profile received successfully but need to update</source>
        <translation>Profil bien reçu, mais il doit être mis à jour</translation>
    </message>
    <message>
        <source>Thank you,
and welcome to the ky-community</source>
        <translation>Merci,
et bienvenue dans la ky-community</translation>
    </message>
    <message>
        <source>An e-mail was sent to your address. You have to confirm your registration before you can login to di-zorurev</source>
        <translation>Un e-mail a été envoyé à votre adresse. Vous devez confirmer votre inscription avant de pouvoir vous connecter à di-zorurev</translation>
    </message>
    <message>
        <source>Unable to add login to database!</source>
        <translation>Impossible d&apos;ajouter l&apos;identifiant à la base de données&#xa0;!</translation>
    </message>
    <message>
        <source>Login unknown in local database
Unable to connect to network</source>
        <translation>Identifiant inconnu dans la base de données locale
Impossible de se connecter au réseau</translation>
    </message>
    <message>
        <source>Unable to update password in database!</source>
        <translation>Impossible de mettre à jour le mot de passe dans la base de données&#xa0;!</translation>
    </message>
    <message>
        <source>Wrong password
Unable to connect to network</source>
        <translation>Mot de passe incorrect
Impossible de se connecter au réseau</translation>
    </message>
    <message>
        <source>Database problem</source>
        <translation>Problème de base de données</translation>
    </message>
    <message>
        <source>You have been logged out from re-radidev</source>
        <translation>Vous avez été déconnecté de re-radidev</translation>
    </message>
    <message>
        <source>Login as %1</source>
        <translation>Connecté en tant que %1</translation>
    </message>
    <message>
        <source>Please complete all the required fields</source>
        <translation>Veuillez remplir tous les champs obligatoires</translation>
    </message>
    <message>
        <source>Passwords do not match</source>
        <translation>Les mots de passe ne correspondent pas</translation>
    </message>
    <message>
        <source>Emails do not match</source>
        <translation>Les adresses e-mail ne correspondent pas</translation>
    </message>
    <message>
        <source>Email not valid</source>
        <translation>Adresse e-mail non valide</translation>
    </message>
    <message>
        <source>Please select minimum 1 choice</source>
        <translation>Veuillez faire au moins un choix</translation>
    </message>
    <message>
        <source>Avatar file not readable: %1</source>
        <translation>Fichier d&apos;avatar illisible&#xa0;: %1</translation>
    </message>
    <message>
        <source>You have to enter your email</source>
        <translation>Vous devez saisir votre adresse e-mail</translation>
    </message>
    <message>
        <source>Password request succeeded</source>
        <translation>Demande de mot de passe envoyée</translation>
    </message>
    <message>
        <source>Logging out, please wait</source>
        <translation>Déconnexion en cours, veuillez patienter</translation>
    </message>
    <message>
        <source>Waiting for the transfer to end...</source>
        <translation>Attente de la fin du transfert...</translation>
    </message>
    <message>
        <source>To be connected at startup, log in with &quot;Log me in at di-zorurev startup&quot; ticked.</source>
        <translation>Pour être connecté au démarrage, connectez-vous en cochant «&#xa0;Me connecter au démarrage de di-zorurev&#xa0;».</translation>
    </message>
    <message>
        <source>Your password could not be kept for the next start: %1</source>
        <translation>Votre mot de passe n&apos;a pas pu être conservé pour le prochain démarrage&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>LoginMenu</name>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Create new account</source>
        <translation>Créer un compte</translation>
    </message>
    <message>
        <source>Lost password</source>
        <translation>Mot de passe oublié</translation>
    </message>
    <message>
        <source>Login to di-zorurev</source>
        <translation>Connexion à di-zorurev</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Identifiant</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message>
        <source>Log me in at di-zorurev startup</source>
        <translation>Me connecter au démarrage de di-zorurev</translation>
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
        <source>Waiting for the download to end...</source>
        <translation>Attente de la fin du téléchargement...</translation>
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
    <message>
        <source>Quit now</source>
        <translation>Quitter maintenant</translation>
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
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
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
    <name>MemoryMapping</name>
    <message numerus="yes">
        <source>reserved (%n block(s))</source>
        <translation>
            <numerusform>réservé (%n bloc)</numerusform>
            <numerusform>réservé (%n blocs)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>empty (%n block(s))</source>
        <translation>
            <numerusform>libre (%n bloc)</numerusform>
            <numerusform>libre (%n blocs)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&lt;b&gt;%1&lt;/b&gt; (slot %2, %n block(s))</source>
        <translation>
            <numerusform>&lt;b&gt;%1&lt;/b&gt; (emplacement %2, %n bloc)</numerusform>
            <numerusform>&lt;b&gt;%1&lt;/b&gt; (emplacement %2, %n blocs)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>system ze-vorod (%n block(s))</source>
        <translation>
            <numerusform>ze-vorod système (%n bloc)</numerusform>
            <numerusform>ze-vorod système (%n blocs)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MemoryMappingView</name>
    <message>
        <source>Memory mapping</source>
        <translation>Carte de la mémoire</translation>
    </message>
    <message>
        <source>Not available. Please connect your di-radud.</source>
        <translation>Non disponible. Veuillez connecter votre di-radud.</translation>
    </message>
    <message>
        <source>This view shows your ze-vorods as they are in the di-radud&apos;s memory. Each colored block represents a ze-vorod. The white spaces represent free spaces in the memory.</source>
        <translation>Cette vue montre vos ze-vorods tels qu&apos;ils sont placés dans la mémoire du di-radud. Chaque bloc coloré représente un ze-vorod. Les espaces blancs représentent la mémoire libre.</translation>
    </message>
    <message>
        <source>The sizes are indicated in </source>
        <translation>Les tailles sont indiquées en </translation>
    </message>
    <message>
        <source>blocks</source>
        <translation>blocs</translation>
    </message>
    <message>
        <source>. One block is aproximately %1.</source>
        <translation>. Un bloc fait environ %1.</translation>
    </message>
    <message>
        <source>Total memory size:</source>
        <translation>Taille totale de la mémoire&#xa0;:</translation>
    </message>
    <message numerus="yes">
        <source>%n block(s)</source>
        <translation>
            <numerusform>%n bloc</numerusform>
            <numerusform>%n blocs</numerusform>
        </translation>
    </message>
    <message>
        <source>Total used space:</source>
        <translation>Espace utilisé&#xa0;:</translation>
    </message>
    <message>
        <source>Total free space:</source>
        <translation>Espace libre&#xa0;:</translation>
    </message>
    <message>
        <source>Largest free space:</source>
        <translation>Plus grand espace libre&#xa0;:</translation>
    </message>
    <message>
        <source>Hover a block to know which ze-vorod it represents</source>
        <translation>Survolez un bloc pour savoir quel ze-vorod il représente</translation>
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
    <name>MusicEditMenu</name>
    <message>
        <source>ky-music</source>
        <translation>ky-music</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Introuvable</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Score</source>
        <translation>Score</translation>
    </message>
    <message>
        <source>you haven&apos;t finished this va-reze yet</source>
        <translation>vous n&apos;avez pas encore terminé ce va-reze</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titre</translation>
    </message>
    <message>
        <source>Original user</source>
        <translation>Utilisateur d&apos;origine</translation>
    </message>
    <message>
        <source>Last modification user</source>
        <translation>Auteur de la dernière modification</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Arrangement</source>
        <translation>Arrangement</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Oui</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Non</translation>
    </message>
    <message>
        <source>Associated va-reze</source>
        <translation>va-reze associé</translation>
    </message>
    <message>
        <source>Loops</source>
        <translation>Boucles</translation>
    </message>
    <message>
        <source>ri-diror O</source>
        <translation>ri-diror O</translation>
    </message>
    <message>
        <source>di-ridev I</source>
        <translation>di-ridev I</translation>
    </message>
    <message>
        <source>Selected loop:</source>
        <translation>Boucle sélectionnée&#xa0;:</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>vide</translation>
    </message>
    <message>
        <source>Instrument:</source>
        <translation>Instrument&#xa0;:</translation>
    </message>
    <message>
        <source>Preset:</source>
        <translation>Préréglage&#xa0;:</translation>
    </message>
    <message>
        <source>Export selected loop as MIDI file</source>
        <translation>Exporter la boucle sélectionnée en fichier MIDI</translation>
    </message>
    <message>
        <source>Export all loops as MIDI files</source>
        <translation>Exporter toutes les boucles en fichiers MIDI</translation>
    </message>
    <message>
        <source>Copy preset</source>
        <translation>Copier le préréglage</translation>
    </message>
</context>
<context>
    <name>MusicLineDelegate</name>
    <message>
        <source>ky-music</source>
        <translation>ky-music</translation>
    </message>
    <message>
        <source>This is a va-reze</source>
        <translation>C&apos;est un va-reze</translation>
    </message>
    <message>
        <source>This is a ky-music</source>
        <translation>C&apos;est un ky-music</translation>
    </message>
</context>
<context>
    <name>MusicListItem</name>
    <message>
        <source>Disconnect</source>
        <translation>Déconnecter</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connecter</translation>
    </message>
    <message>
        <source>ky-music List</source>
        <translation>Liste de ky-musics</translation>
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
        <source>Import ky-musics from files...</source>
        <translation>Importer des ky-musics depuis des fichiers...</translation>
    </message>
</context>
<context>
    <name>MusicManager</name>
    <message>
        <source>My ky-musics</source>
        <translation>Mes ky-musics</translation>
    </message>
    <message>
        <source>Community&apos;s ky-musics</source>
        <translation>ky-musics de la communauté</translation>
    </message>
    <message>
        <source>va-reze&apos;s ky-musics</source>
        <translation>ky-musics des va-rezes</translation>
    </message>
    <message>
        <source>the loop holds no MIDI data</source>
        <translation>la boucle ne contient aucune donnée MIDI</translation>
    </message>
    <message>
        <source>the ky-music has no title, so it has no tempo</source>
        <translation>le ky-music n&apos;a pas de titre, il n&apos;a donc pas de tempo</translation>
    </message>
    <message>
        <source>Export loops as MIDI</source>
        <translation>Exporter les boucles en MIDI</translation>
    </message>
    <message>
        <source>There already is a file named %1 in %2. Do you want to overwrite it?</source>
        <translation>Il existe déjà un fichier nommé %1 dans %2. Voulez-vous le remplacer&#xa0;?</translation>
    </message>
    <message>
        <source>Exporting loop %1.%2 of ky-music %3</source>
        <translation>Exportation de la boucle %1.%2 du ky-music %3</translation>
    </message>
    <message>
        <source>Export loop as MIDI</source>
        <translation>Exporter la boucle en MIDI</translation>
    </message>
    <message>
        <source>MIDI files (*.mid *.midi)</source>
        <translation>Fichiers MIDI (*.mid *.midi)</translation>
    </message>
    <message>
        <source>Exporting %1</source>
        <translation>Exportation de %1</translation>
    </message>
    <message>
        <source>Import ky-music</source>
        <translation>Importer une ky-music</translation>
    </message>
    <message>
        <source>Music (*.kymusic)</source>
        <translation>Musique (*.kymusic)</translation>
    </message>
    <message>
        <source>These files are not ky-music files.</source>
        <translation>Ces fichiers ne sont pas des fichiers ky-music.</translation>
    </message>
    <message>
        <source>You can&apos;t add a va-reze to anything else than a di-radud.</source>
        <translation>Vous ne pouvez ajouter un va-reze qu&apos;à un di-radud.</translation>
    </message>
    <message>
        <source>This device is not compatible</source>
        <translation>Cet appareil n&apos;est pas compatible</translation>
    </message>
    <message>
        <source>Sorry, but the di-radud %1 is not compatible with the va-reze.</source>
        <translation>Désolé, mais le di-radud %1 n&apos;est pas compatible avec le va-reze.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Your ky-musics have been successfully added to %2</source>
        <translation>Vos ky-musics ont bien été ajoutées à %2</translation>
    </message>
    <message>
        <source>Confirm overwrite</source>
        <translation>Confirmer le remplacement</translation>
    </message>
    <message>
        <source>Are you sure you want to overwrite the ky-music %1 with %2?</source>
        <translation>Voulez-vous vraiment remplacer la ky-music %1 par %2&#xa0;?</translation>
    </message>
    <message>
        <source>Remove from list</source>
        <translation>Retirer de la liste</translation>
    </message>
    <message>
        <source>Are you sure that you want to remove the selected ky-musics from %1?</source>
        <translation>Voulez-vous vraiment retirer les ky-musics sélectionnées de %1&#xa0;?</translation>
    </message>
    <message>
        <source>Remove from the community list</source>
        <translation>Retirer de la liste de la communauté</translation>
    </message>
    <message>
        <source>Are you sure that you want to remove the selected ky-musics from the community list?</source>
        <translation>Voulez-vous vraiment retirer les ky-musics sélectionnées de la liste de la communauté&#xa0;?</translation>
    </message>
    <message>
        <source>Remove from di-radud</source>
        <translation>Retirer du di-radud</translation>
    </message>
    <message>
        <source>Are you sure that you want to remove the selected ky-musics and/or va-rezes from %1?</source>
        <translation>Voulez-vous vraiment retirer les ky-musics et/ou va-rezes sélectionnés de %1&#xa0;?</translation>
    </message>
    <message>
        <source>Export ky-music</source>
        <translation>Exporter une ky-music</translation>
    </message>
    <message numerus="yes">
        <source>Do you want to integrate the custom ze-vorods used in your ky-music(s) to the exported file(s)?</source>
        <translation>
            <numerusform>Voulez-vous intégrer au fichier exporté les ze-vorods personnalisés utilisés dans votre ky-music&#xa0;?</numerusform>
            <numerusform>Voulez-vous intégrer aux fichiers exportés les ze-vorods personnalisés utilisés dans vos ky-musics&#xa0;?</numerusform>
        </translation>
    </message>
    <message>
        <source>If you don&apos;t integrate the custom ze-vorods, you may have to export them separately and send them with your ky-music file, so that other users can play your ky-music with the right ze-vorods.&lt;br&gt;The official velto ze-vorods will not be integrated.</source>
        <translation>Si vous n&apos;intégrez pas les ze-vorods personnalisés, vous devrez peut-être les exporter séparément et les envoyer avec votre fichier ky-music, pour que d&apos;autres utilisateurs puissent jouer votre ky-music avec les bons ze-vorods.&lt;br&gt;Les ze-vorods officiels velto ne seront pas intégrés.</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Oui</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Non</translation>
    </message>
    <message>
        <source>There already is a ky-music named %1 in %2. Do you want to overwrite it?</source>
        <translation>Une ky-music nommée %1 existe déjà dans %2. Voulez-vous la remplacer&#xa0;?</translation>
    </message>
    <message>
        <source>You already have a list named %1</source>
        <translation>Vous avez déjà une liste nommée %1</translation>
    </message>
    <message>
        <source>Remove List</source>
        <translation>Supprimer la liste</translation>
    </message>
    <message>
        <source>Are you sure that you want to remove list %1?</source>
        <translation>Voulez-vous vraiment supprimer la liste %1&#xa0;?</translation>
    </message>
    <message>
        <source>Note: the ky-musics in this list will not be deleted.</source>
        <translation>Remarque&#xa0;: les ky-musics de cette liste ne seront pas supprimées.</translation>
    </message>
    <message>
        <source>List name already used</source>
        <translation>Nom de liste déjà utilisé</translation>
    </message>
    <message>
        <source>Do you really want to delete the selected ky-musics?</source>
        <translation>Voulez-vous vraiment supprimer les ky-musics sélectionnées&#xa0;?</translation>
    </message>
    <message>
        <source>This action cannot be undone</source>
        <translation>Cette action est irréversible</translation>
    </message>
    <message>
        <source>Select the list to which you want to add these ky-musics:</source>
        <translation>Sélectionnez la liste à laquelle ajouter ces ky-musics&#xa0;:</translation>
    </message>
    <message>
        <source>These ky-musics are already in every list</source>
        <translation>Ces ky-musics sont déjà dans toutes les listes</translation>
    </message>
    <message>
        <source>Add selected ky-musics to a list</source>
        <translation>Ajouter les ky-musics sélectionnées à une liste</translation>
    </message>
    <message>
        <source>This di-radud is not associated to your account. Therefore, some actions are disabled.</source>
        <translation>Ce di-radud n&apos;est pas associé à votre compte. Certaines actions sont donc désactivées.</translation>
    </message>
    <message>
        <source>Your changes are still open in the editor.</source>
        <translation>Vos modifications restent ouvertes dans l&apos;éditeur.</translation>
    </message>
    <message>
        <source>The ky-music could not be saved.</source>
        <translation>Le ky-music n&apos;a pas pu être enregistré.</translation>
    </message>
    <message>
        <source>The ky-music could not be saved: %1.</source>
        <translation>Le ky-music n&apos;a pas pu être enregistré&#xa0;: %1.</translation>
    </message>
    <message>
        <source>The ky-music %1 has changes that are not saved. Do you want to save them before di-zorurev closes?</source>
        <translation>Le ky-music %1 a des modifications non enregistrées. Voulez-vous les enregistrer avant la fermeture de di-zorurev&#xa0;?</translation>
    </message>
</context>
<context>
    <name>MusicMenu</name>
    <message>
        <source>ky-music</source>
        <translation>ky-music</translation>
    </message>
    <message>
        <source>n°</source>
        <translation>n°</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>va-reze</source>
        <translation>va-reze</translation>
    </message>
    <message>
        <source>Import ky-musics from files...</source>
        <translation>Importer des ky-musics depuis des fichiers...</translation>
    </message>
    <message>
        <source>Here is the list of the ky-musics you donwloaded from the ky-community menu. They also appear in </source>
        <translation>Voici la liste des ky-musics que vous avez téléchargés depuis le menu ky-community. Ils apparaissent aussi dans </translation>
    </message>
    <message>
        <source>, so you can safely remove them from this list when you want to.</source>
        <translation>, vous pouvez donc les retirer de cette liste quand vous le souhaitez sans risque.</translation>
    </message>
    <message>
        <source>Here is the list of the ky-musics you won with the va-reze. You can&apos;t edit them from here, but you can load them in your di-radud. You can also duplicate them: they will be available and editable in </source>
        <translation>Voici la liste des ky-musics que vous avez gagnés avec les va-rezes. Vous ne pouvez pas les modifier ici, mais vous pouvez les charger dans votre di-radud. Vous pouvez aussi les dupliquer&#xa0;: ils seront disponibles et modifiables dans </translation>
    </message>
    <message>
        <source>.</source>
        <translation>.</translation>
    </message>
    <message>
        <source>Reading the ky-musics of your di-radud...</source>
        <translation>Lecture des ky-musics de votre di-radud...</translation>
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
    <name>PlaylistGame</name>
    <message>
        <source>Easy</source>
        <translation>Facile</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Moyen</translation>
    </message>
    <message>
        <source>Hard</source>
        <translation>Difficile</translation>
    </message>
</context>
<context>
    <name>PlaylistSearchTextField</name>
    <message>
        <source>Search</source>
        <translation>Rechercher</translation>
    </message>
</context>
<context>
    <name>PlaylistSortComboBox</name>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Difficulty</source>
        <translation>Difficulté</translation>
    </message>
    <message>
        <source>Sort (%1)</source>
        <translation>Trier (%1)</translation>
    </message>
</context>
<context>
    <name>PresetEditor</name>
    <message>
        <source>Off</source>
        <translation>Désactivé</translation>
    </message>
    <message>
        <source>2 beats</source>
        <translation>2 temps</translation>
    </message>
    <message>
        <source>1 beat</source>
        <translation>1 temps</translation>
    </message>
    <message>
        <source>½ beat</source>
        <translation>½ temps</translation>
    </message>
    <message>
        <source>¼ beat</source>
        <translation>¼ temps</translation>
    </message>
    <message>
        <source>1⁄8 beat</source>
        <translation>1⁄8 temps</translation>
    </message>
    <message>
        <source>1⁄16 beat</source>
        <translation>1⁄16 temps</translation>
    </message>
    <message>
        <source>1⁄32 beat</source>
        <translation>1⁄32 temps</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Inverted</source>
        <translation>Inversé</translation>
    </message>
    <message>
        <source>Not set</source>
        <translation>Non défini</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Pitch</source>
        <translation>Hauteur</translation>
    </message>
    <message>
        <source>Expression</source>
        <translation>Expression</translation>
    </message>
    <message>
        <source>Panning</source>
        <translation>Panoramique</translation>
    </message>
    <message>
        <source>Octave</source>
        <translation>Octave</translation>
    </message>
    <message>
        <source>Arpeggiator</source>
        <translation>Arpégiateur</translation>
    </message>
    <message>
        <source>Beat repeat</source>
        <translation>Répétition de temps</translation>
    </message>
    <message>
        <source>Delay feedback</source>
        <translation>Réinjection du délai</translation>
    </message>
    <message>
        <source>Filter Frequency</source>
        <translation>Fréquence du filtre</translation>
    </message>
    <message>
        <source>Equalizer low gain</source>
        <translation>Gain grave de l&apos;égaliseur</translation>
    </message>
    <message>
        <source>Equalizer mid-low gain</source>
        <translation>Gain bas-médium de l&apos;égaliseur</translation>
    </message>
    <message>
        <source>Equalizer mid-high gain</source>
        <translation>Gain haut-médium de l&apos;égaliseur</translation>
    </message>
    <message>
        <source>Equalizer high gain</source>
        <translation>Gain aigu de l&apos;égaliseur</translation>
    </message>
    <message>
        <source>Distortion filter frequency</source>
        <translation>Fréquence du filtre de distorsion</translation>
    </message>
    <message>
        <source>Vibrato rate</source>
        <translation>Vitesse du vibrato</translation>
    </message>
    <message>
        <source>Tremolo rate</source>
        <translation>Vitesse du trémolo</translation>
    </message>
    <message>
        <source>Auto-pan rate</source>
        <translation>Vitesse de l&apos;auto-pan</translation>
    </message>
    <message>
        <source>Auto-filter rate</source>
        <translation>Vitesse de l&apos;auto-filtre</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>Reverb level</source>
        <translation>Niveau de réverbération</translation>
    </message>
    <message>
        <source>Key sensitivity</source>
        <translation>Sensibilité des touches</translation>
    </message>
    <message>
        <source>Flat</source>
        <translation>Plate</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Piano forte</source>
        <translation>Piano forte</translation>
    </message>
    <message>
        <source>Flat value</source>
        <translation>Valeur fixe</translation>
    </message>
    <message>
        <source>Portamento</source>
        <translation>Portamento</translation>
    </message>
    <message>
        <source>Chords</source>
        <translation>Accords</translation>
    </message>
    <message>
        <source>Activated</source>
        <translation>Activé</translation>
    </message>
    <message>
        <source>Custom marks</source>
        <translation>Repères personnalisés</translation>
    </message>
    <message>
        <source>Rate</source>
        <translation>Vitesse</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Montant</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Descendant</translation>
    </message>
    <message>
        <source>Up &amp; Down</source>
        <translation>Montant et descendant</translation>
    </message>
    <message>
        <source>Down &amp; Up</source>
        <translation>Descendant et montant</translation>
    </message>
    <message>
        <source>2 Up &amp; 1 Down</source>
        <translation>2 montants et 1 descendant</translation>
    </message>
    <message>
        <source>1 Up &amp; 2 Down</source>
        <translation>1 montant et 2 descendants</translation>
    </message>
    <message>
        <source>1 Down &amp; 2 Up</source>
        <translation>1 descendant et 2 montants</translation>
    </message>
    <message>
        <source>2 Down &amp; 1 Up</source>
        <translation>2 descendants et 1 montant</translation>
    </message>
    <message>
        <source>ADSR</source>
        <translation>ADSR</translation>
    </message>
    <message>
        <source>Attack time</source>
        <translation>Temps d&apos;attaque</translation>
    </message>
    <message>
        <source>Release time</source>
        <translation>Temps de relâchement</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filtre</translation>
    </message>
    <message>
        <source>Frequency</source>
        <translation>Fréquence</translation>
    </message>
    <message>
        <source>Low pass</source>
        <translation>Passe-bas</translation>
    </message>
    <message>
        <source>Band pass</source>
        <translation>Passe-bande</translation>
    </message>
    <message>
        <source>Resonance</source>
        <translation>Résonance</translation>
    </message>
    <message>
        <source>Controllers</source>
        <translation>Contrôleurs</translation>
    </message>
    <message>
        <source>Aftertouch</source>
        <translation>Aftertouch</translation>
    </message>
    <message>
        <source>Left slider</source>
        <translation>Curseur gauche</translation>
    </message>
    <message>
        <source>Left slider direction</source>
        <translation>Sens du curseur gauche</translation>
    </message>
    <message>
        <source>Right slider</source>
        <translation>Curseur droit</translation>
    </message>
    <message>
        <source>Right slider direction</source>
        <translation>Sens du curseur droit</translation>
    </message>
    <message>
        <source>Gyroscope pitch</source>
        <translation>Tangage du gyroscope</translation>
    </message>
    <message>
        <source>Gyroscope roll</source>
        <translation>Roulis du gyroscope</translation>
    </message>
    <message>
        <source>Midi Out</source>
        <translation>Sortie MIDI</translation>
    </message>
    <message>
        <source>Midi Out Channel</source>
        <translation>Canal de sortie MIDI</translation>
    </message>
    <message>
        <source>Slider L CC</source>
        <translation>CC du curseur G</translation>
    </message>
    <message>
        <source>Slider R CC</source>
        <translation>CC du curseur D</translation>
    </message>
    <message>
        <source>Automations</source>
        <translation>Automatisations</translation>
    </message>
    <message>
        <source>Vibrato</source>
        <translation>Vibrato</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Amplitude</translation>
    </message>
    <message>
        <source>Tremolo</source>
        <translation>Trémolo</translation>
    </message>
    <message>
        <source>Auto-pan</source>
        <translation>Auto-pan</translation>
    </message>
    <message>
        <source>Auto-filter</source>
        <translation>Auto-filtre</translation>
    </message>
    <message>
        <source>Effects</source>
        <translation>Effets</translation>
    </message>
    <message>
        <source>Delay</source>
        <translation>Délai</translation>
    </message>
    <message>
        <source>1/2 beat</source>
        <translation>1/2 temps</translation>
    </message>
    <message>
        <source>1/3 beat</source>
        <translation>1/3 temps</translation>
    </message>
    <message>
        <source>1/4 beat</source>
        <translation>1/4 temps</translation>
    </message>
    <message>
        <source>1/6 beat</source>
        <translation>1/6 temps</translation>
    </message>
    <message>
        <source>1/8 beat</source>
        <translation>1/8 temps</translation>
    </message>
    <message>
        <source>manual</source>
        <translation>manuel</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stéréo</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Durée</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Réinjection</translation>
    </message>
    <message>
        <source>Distortion</source>
        <translation>Distorsion</translation>
    </message>
    <message>
        <source>Filter frequency</source>
        <translation>Fréquence du filtre</translation>
    </message>
    <message>
        <source>Filter resonance</source>
        <translation>Résonance du filtre</translation>
    </message>
    <message>
        <source>Equalizer</source>
        <translation>Égaliseur</translation>
    </message>
    <message>
        <source>Low gain</source>
        <translation>Gain grave</translation>
    </message>
    <message>
        <source>Mid-low gain</source>
        <translation>Gain bas-médium</translation>
    </message>
    <message>
        <source>Mid-high gain</source>
        <translation>Gain haut-médium</translation>
    </message>
    <message>
        <source>High gain</source>
        <translation>Gain aigu</translation>
    </message>
    <message>
        <source>Modulation</source>
        <translation>Modulation</translation>
    </message>
    <message>
        <source>Chorus</source>
        <translation>Chorus</translation>
    </message>
    <message>
        <source>Flanger</source>
        <translation>Flanger</translation>
    </message>
    <message>
        <source>Phaser</source>
        <translation>Phaser</translation>
    </message>
    <message>
        <source>Depth</source>
        <translation>Profondeur</translation>
    </message>
</context>
<context>
    <name>PresetFormulas</name>
    <message>
        <source>Left</source>
        <translation>Gauche</translation>
    </message>
    <message>
        <source>L%1</source>
        <translation>G%1</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>R%1</source>
        <translation>D%1</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Droite</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1&#xa0;ms</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1&#xa0;s</translation>
    </message>
    <message>
        <source>Poly</source>
        <translation>Poly</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>%1 Hz</source>
        <translation>%1&#xa0;Hz</translation>
    </message>
    <message>
        <source>%1 kHz</source>
        <translation>%1&#xa0;kHz</translation>
    </message>
    <message>
        <source>%1 dB</source>
        <translation>%1&#xa0;dB</translation>
    </message>
    <message>
        <source>%1 mHz</source>
        <translation>%1&#xa0;mHz</translation>
    </message>
    <message>
        <source>%1 bpm</source>
        <translation>%1&#xa0;bpm</translation>
    </message>
</context>
<context>
    <name>PresetListView</name>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Hide advanced properties</source>
        <translation>Masquer les propriétés avancées</translation>
    </message>
    <message>
        <source>Show advanced properties</source>
        <translation>Afficher les propriétés avancées</translation>
    </message>
    <message>
        <source>Copy preset</source>
        <translation>Copier le préréglage</translation>
    </message>
    <message>
        <source>Paste preset</source>
        <translation>Coller le préréglage</translation>
    </message>
    <message>
        <source>Copy on hard drive...</source>
        <translation>Copier sur le disque dur...</translation>
    </message>
    <message>
        <source>Import from file...</source>
        <translation>Importer depuis un fichier...</translation>
    </message>
</context>
<context>
    <name>ProfileForm</name>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Previous</source>
        <translation>Précédent</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Suivant</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Update your profile</source>
        <translation>Mettez à jour votre profil</translation>
    </message>
    <message>
        <source>Create your account</source>
        <translation>Créez votre compte</translation>
    </message>
    <message>
        <source>You need to update your account to continue.</source>
        <translation>Vous devez mettre à jour votre compte pour continuer.</translation>
    </message>
    <message>
        <source>You need to create an account to use di-zorurev. </source>
        <translation>Vous devez créer un compte pour utiliser di-zorurev. </translation>
    </message>
    <message>
        <source>&lt;b&gt;The information collected below will not be used for commercial purposes.&lt;/b&gt; They will allow us to keep you informed of important news, to provide you with the best support in the event of an after-sales service, and to meet other veltists around you.</source>
        <translation>&lt;b&gt;Les informations recueillies ci-dessous ne seront pas utilisées à des fins commerciales.&lt;/b&gt; Elles nous permettront de vous tenir informé des nouveautés importantes, de vous offrir la meilleure assistance en cas de service après-vente, et de rencontrer d&apos;autres veltistes près de chez vous.</translation>
    </message>
    <message>
        <source>Your account:</source>
        <translation>Votre compte&#xa0;:</translation>
    </message>
    <message>
        <source>You:</source>
        <translation>Vous&#xa0;:</translation>
    </message>
    <message>
        <source>Your profile:</source>
        <translation>Votre profil&#xa0;:</translation>
    </message>
    <message>
        <source>Login &lt;b&gt;(unchangeable)&lt;/b&gt;*</source>
        <translation>Identifiant &lt;b&gt;(non modifiable)&lt;/b&gt;*</translation>
    </message>
    <message>
        <source>Email*</source>
        <translation>E-mail*</translation>
    </message>
    <message>
        <source>Confirm email*</source>
        <translation>Confirmer l&apos;e-mail*</translation>
    </message>
    <message>
        <source>Emails do not match</source>
        <translation>Les adresses e-mail ne correspondent pas</translation>
    </message>
    <message>
        <source>Please enter a valid email adress</source>
        <translation>Veuillez saisir une adresse e-mail valide</translation>
    </message>
    <message>
        <source>Password*</source>
        <translation>Mot de passe*</translation>
    </message>
    <message>
        <source>Confirm password*</source>
        <translation>Confirmer le mot de passe*</translation>
    </message>
    <message>
        <source>Passwords do not match</source>
        <translation>Les mots de passe ne correspondent pas</translation>
    </message>
    <message>
        <source>Phone Number*</source>
        <translation>Numéro de téléphone*</translation>
    </message>
    <message>
        <source>Please precise your country code with &quot;+&quot; before.
(Ex.: +33 for France)</source>
        <translation>Indiquez votre indicatif de pays précédé de «&#xa0;+&#xa0;».
(Ex.&#xa0;: +33 pour la France)</translation>
    </message>
    <message>
        <source>First name*</source>
        <translation>Prénom*</translation>
    </message>
    <message>
        <source>Last Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Year of birth*</source>
        <translation>Année de naissance*</translation>
    </message>
    <message>
        <source>Avatar</source>
        <translation>Avatar</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Parcourir...</translation>
    </message>
    <message>
        <source>Images (*.jpg *.jpeg *.gif *.png)</source>
        <translation>Images (*.jpg *.jpeg *.gif *.png)</translation>
    </message>
    <message>
        <source>Your musical level*:</source>
        <translation>Votre niveau musical*&#xa0;:</translation>
    </message>
    <message>
        <source>Beginner</source>
        <translation>Débutant</translation>
    </message>
    <message>
        <source>Amateur</source>
        <translation>Amateur</translation>
    </message>
    <message>
        <source>Confirmed/professional</source>
        <translation>Confirmé/professionnel</translation>
    </message>
    <message>
        <source>Your musical aspiration*:</source>
        <translation>Votre aspiration musicale*&#xa0;:</translation>
    </message>
    <message>
        <source>I&apos;m just starting out</source>
        <translation>Je débute</translation>
    </message>
    <message>
        <source>I would like to learn to play my favorite songs</source>
        <translation>J&apos;aimerais apprendre à jouer mes morceaux préférés</translation>
    </message>
    <message>
        <source>I would like to relearn to play music</source>
        <translation>J&apos;aimerais me remettre à la musique</translation>
    </message>
    <message>
        <source>I play music for my own pleasure</source>
        <translation>Je joue de la musique pour mon plaisir</translation>
    </message>
    <message>
        <source>I would like to publicize my music</source>
        <translation>J&apos;aimerais faire connaître ma musique</translation>
    </message>
    <message>
        <source>I would like to continue to live from music</source>
        <translation>J&apos;aimerais continuer à vivre de la musique</translation>
    </message>
    <message>
        <source>You bought your di-radud*:</source>
        <translation>Vous avez acheté votre di-radud*&#xa0;:</translation>
    </message>
    <message>
        <source>On the maker&apos;s web shop</source>
        <translation>Sur la boutique en ligne du fabricant</translation>
    </message>
    <message>
        <source>Second hand</source>
        <translation>D&apos;occasion</translation>
    </message>
    <message>
        <source>At a reseller</source>
        <translation>Chez un revendeur</translation>
    </message>
    <message>
        <source>I don&apos;t know</source>
        <translation>Je ne sais pas</translation>
    </message>
    <message>
        <source>Which aspects of the instrument 
convinced you the most? (3 choices)*:</source>
        <translation>Quels aspects de l&apos;instrument 
vous ont le plus convaincu&#xa0;? (3 choix)*&#xa0;:</translation>
    </message>
    <message>
        <source>The mobile aspect</source>
        <translation>Son côté nomade</translation>
    </message>
    <message>
        <source>Does not require a computer</source>
        <translation>Il ne nécessite pas d&apos;ordinateur</translation>
    </message>
    <message>
        <source>The ease of use</source>
        <translation>Sa facilité d&apos;utilisation</translation>
    </message>
    <message>
        <source>The velto keyboard</source>
        <translation>Le clavier velto</translation>
    </message>
    <message>
        <source>The existence of the va-reze</source>
        <translation>L&apos;existence des va-rezes</translation>
    </message>
    <message>
        <source>The all-in-one aspect</source>
        <translation>Son côté tout-en-un</translation>
    </message>
    <message>
        <source>Other (Please specify):</source>
        <translation>Autre (précisez)&#xa0;:</translation>
    </message>
    <message>
        <source>Which media made you decide 
to buy a velto? (3 choices)*:</source>
        <translation>Quels médias vous ont décidé 
à acheter un velto&#xa0;? (3 choix)*&#xa0;:</translation>
    </message>
    <message>
        <source>Youtubeurs&apos; videos</source>
        <translation>Les vidéos de youtubeurs</translation>
    </message>
    <message>
        <source>Other players&apos; videos</source>
        <translation>Les vidéos d&apos;autres musiciens</translation>
    </message>
    <message>
        <source>Remix videos from the velto Youtube channel</source>
        <translation>Les vidéos de remix de la chaîne YouTube velto</translation>
    </message>
    <message>
        <source>Tutorial videos</source>
        <translation>Les tutoriels vidéo</translation>
    </message>
    <message>
        <source>The description of the instrument on the maker&apos;s web site</source>
        <translation>La description de l&apos;instrument sur le site du fabricant</translation>
    </message>
    <message>
        <source>A press article or a television/radio report</source>
        <translation>Un article de presse ou un reportage télé/radio</translation>
    </message>
    <message>
        <source>Facebook ID</source>
        <translation>Identifiant Facebook</translation>
    </message>
    <message>
        <source>Instagram ID</source>
        <translation>Identifiant Instagram</translation>
    </message>
    <message>
        <source>Youtube ID</source>
        <translation>Identifiant YouTube</translation>
    </message>
    <message>
        <source>Snapchat ID</source>
        <translation>Identifiant Snapchat</translation>
    </message>
    <message>
        <source>Twitter ID</source>
        <translation>Identifiant Twitter</translation>
    </message>
    <message>
        <source>LinkedIn ID</source>
        <translation>Identifiant LinkedIn</translation>
    </message>
    <message>
        <source>I want to meet veltists 
around me</source>
        <translation>Je veux rencontrer des veltistes 
près de chez moi</translation>
    </message>
    <message>
        <source>I want to meet veltists 
around me :</source>
        <translation>Je veux rencontrer des veltistes 
près de chez moi&#xa0;:</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>Pays</translation>
    </message>
    <message>
        <source>Region</source>
        <translation>Région</translation>
    </message>
    <message>
        <source>Zip code</source>
        <translation>Code postal</translation>
    </message>
    <message>
        <source>* Required fields</source>
        <translation>* Champs obligatoires</translation>
    </message>
    <message>
        <source>%1/4</source>
        <translation>%1/4</translation>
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
    <name>ProfileManager</name>
    <message>
        <source>Change avatar</source>
        <translation>Changer d&apos;avatar</translation>
    </message>
    <message>
        <source>Images (*.jpg *.jpeg *.gif *.png)</source>
        <translation>Images (*.jpg *.jpeg *.gif *.png)</translation>
    </message>
    <message>
        <source>Operation failed</source>
        <translation>Échec de l&apos;opération</translation>
    </message>
    <message>
        <source>Please complete all the required fields</source>
        <translation>Veuillez remplir tous les champs obligatoires</translation>
    </message>
    <message>
        <source>New passwords don&apos;t match</source>
        <translation>Les nouveaux mots de passe ne correspondent pas</translation>
    </message>
    <message>
        <source>Operation succeeded</source>
        <translation>Opération réussie</translation>
    </message>
    <message>
        <source>Password changed successfully!</source>
        <translation>Mot de passe changé&#xa0;!</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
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
    <message>
        <source>No ze-vorod corresponding to %1 (v%2) was found in your library.</source>
        <translation>Aucun ze-vorod correspondant à %1 (v%2) n&apos;a été trouvé dans votre bibliothèque.</translation>
    </message>
    <message>
        <source>Continue without this ze-vorod</source>
        <translation>Continuer sans ce ze-vorod</translation>
    </message>
    <message>
        <source>Several corresponding ze-vorods have been found for %1 (v%2).</source>
        <translation>Plusieurs ze-vorods correspondants ont été trouvés pour %1 (v%2).</translation>
    </message>
</context>
<context>
    <name>RegisterDeviceHandler</name>
    <message>
        <source>A new di-radud has been detected.
Do you want to associate it with your account?</source>
        <translation>Un nouveau di-radud a été détecté.
Voulez-vous l&apos;associer à votre compte&#xa0;?</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Please give a name to your di-radud:</source>
        <translation>Donnez un nom à votre di-radud&#xa0;:</translation>
    </message>
    <message>
        <source>These informations will allow you to identify your instrument. You will be able to see it when you connect your di-radud to di-zorurev, and also on the di-radud itself (tune button -&gt; di-radud).
You can change them from the di-radud menu of di-zorurev.</source>
        <translation>Ces informations vous permettront d&apos;identifier votre instrument. Vous les verrez en connectant votre di-radud à di-zorurev, ainsi que sur le di-radud lui-même (bouton tune -&gt; di-radud).
Vous pourrez les modifier depuis le menu di-radud de di-zorurev.</translation>
    </message>
    <message>
        <source>Thank you!</source>
        <translation>Merci&#xa0;!</translation>
    </message>
    <message>
        <source>The informations you provided will now be loaded on the di-radud. After that, you will find all the informations about your instrument in the di-radud menu.
You can now use your di-radud with di-zorurev. Enjoy!</source>
        <translation>Les informations que vous avez saisies vont maintenant être chargées sur le di-radud. Vous retrouverez ensuite toutes les informations sur votre instrument dans le menu di-radud.
Vous pouvez maintenant utiliser votre di-radud avec di-zorurev. Bonne musique&#xa0;!</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Registering di-radud...</source>
        <translation>Enregistrement du di-radud...</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Join the Group</source>
        <translation>Rejoindre le groupe</translation>
    </message>
    <message>
        <source>Serial number: %1</source>
        <translation>Numéro de série&#xa0;: %1</translation>
    </message>
    <message>
        <source>Please wait while your di-radud (%1) is being registered as %2 and associated to your account.</source>
        <translation>Veuillez patienter pendant l&apos;enregistrement de votre di-radud (%1) sous le nom %2 et son association à votre compte.</translation>
    </message>
    <message>
        <source>Sending data to device...</source>
        <translation>Envoi des données à l&apos;appareil...</translation>
    </message>
    <message>
        <source>Register succeeded!</source>
        <translation>Enregistrement réussi&#xa0;!</translation>
    </message>
    <message>
        <source>You have successfully associated the device %1 (%2) to your account.</source>
        <translation>L&apos;appareil %1 (%2) a bien été associé à votre compte.</translation>
    </message>
    <message>
        <source>Register failed!</source>
        <translation>Échec de l&apos;enregistrement&#xa0;!</translation>
    </message>
    <message>
        <source>Device error: </source>
        <translation>Erreur de l&apos;appareil&#xa0;: </translation>
    </message>
    <message>
        <source>Now that you have a di-radud associated to your account, you can join the private group &quot;The velto community&quot; on Facebook.</source>
        <translation>Maintenant qu&apos;un di-radud est associé à votre compte, vous pouvez rejoindre le groupe privé «&#xa0;The velto community&#xa0;» sur Facebook.</translation>
    </message>
    <message>
        <source>Checking with the ky-community...</source>
        <translation>Vérification auprès de la ky-community...</translation>
    </message>
    <message>
        <source>You have associated the device %1 (%2). It will be told to your account when the service answers.</source>
        <translation>L&apos;appareil %1 (%2) a bien été associé. Votre compte en sera informé quand le service répondra.</translation>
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
    <message>
        <source>The form could not be sent.</source>
        <translation>Le formulaire n&apos;a pas pu être envoyé.</translation>
    </message>
</context>
<context>
    <name>SampleEditView</name>
    <message>
        <source>Sample details:</source>
        <translation>Détails de l&apos;échantillon&#xa0;:</translation>
    </message>
    <message>
        <source>To change the range, click on a key.
To change the reference note (red key), double-click on a key.
To restrict the range to the reference note only, double-click on the reference note.</source>
        <translation>Pour changer la plage, cliquez sur une touche.
Pour changer la note de référence (touche rouge), double-cliquez sur une touche.
Pour limiter la plage à la seule note de référence, double-cliquez sur la note de référence.</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Reference note</source>
        <translation>Note de référence</translation>
    </message>
    <message>
        <source>Start note</source>
        <translation>Note de début</translation>
    </message>
    <message>
        <source>End note</source>
        <translation>Note de fin</translation>
    </message>
    <message>
        <source>WARNING: The end note can&apos;t be more than %1 semitones above the reference note.</source>
        <translation>ATTENTION&#xa0;: la note de fin ne peut pas dépasser la note de référence de plus de %1 demi-tons.</translation>
    </message>
    <message>
        <source>Loop start</source>
        <translation>Début de boucle</translation>
    </message>
    <message>
        <source>Loop end</source>
        <translation>Fin de boucle</translation>
    </message>
    <message>
        <source>Export as WAV file</source>
        <translation>Exporter en fichier WAV</translation>
    </message>
    <message>
        <source>Sample %1 (%2)</source>
        <translation>Échantillon %1 (%2)</translation>
    </message>
    <message>
        <source>Key details:</source>
        <translation>Détails de la touche&#xa0;:</translation>
    </message>
    <message>
        <source>These data are common to all samples assigned to this key, in all layers.</source>
        <translation>Ces données sont communes à tous les échantillons affectés à cette touche, dans toutes les couches.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>Catégorie</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Active note-off</source>
        <translation>Note-off active</translation>
    </message>
    <message>
        <source>Exclusive note</source>
        <translation>Note exclusive</translation>
    </message>
    <message>
        <source>Select a note that can&apos;t be played at the same time as this one.
Each time this note is played, a note off will be sent to the exclusive note selected here.</source>
        <translation>Choisissez une note qui ne peut pas être jouée en même temps que celle-ci.
Chaque fois que cette note est jouée, un note-off est envoyé à la note exclusive choisie ici.</translation>
    </message>
    <message>
        <source>ADSR:</source>
        <translation>ADSR&#xa0;:</translation>
    </message>
</context>
<context>
    <name>SampleEditor</name>
    <message>
        <source>Click the button below to see this ze-vorod&apos;s samples. You will not be able to edit them. To change a ze-vorod, do it from your local library, and then update it on your di-radud.
Warning: importing samples from the di-radud can take several minutes for large ze-vorods.</source>
        <translation>Cliquez sur le bouton ci-dessous pour voir les échantillons de ce ze-vorod. Vous ne pourrez pas les modifier. Pour changer un ze-vorod, faites-le depuis votre bibliothèque locale, puis mettez-le à jour sur votre di-radud.
Attention&#xa0;: l&apos;importation des échantillons depuis le di-radud peut prendre plusieurs minutes pour les gros ze-vorods.</translation>
    </message>
    <message>
        <source>See samples</source>
        <translation>Voir les échantillons</translation>
    </message>
    <message>
        <source>Velocity layers</source>
        <translation>Couches de vélocité</translation>
    </message>
    <message>
        <source>Layer %1 (%2)</source>
        <translation>Couche %1 (%2)</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>No layer selected</source>
        <translation>Aucune couche sélectionnée</translation>
    </message>
    <message>
        <source>Samples (%1)</source>
        <translation>Échantillons (%1)</translation>
    </message>
</context>
<context>
    <name>SampleKeyboardView</name>
    <message>
        <source>Display:</source>
        <translation>Affichage&#xa0;:</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>Midi values</source>
        <translation>Valeurs MIDI</translation>
    </message>
</context>
<context>
    <name>SampleKeyboardViewPercu</name>
    <message>
        <source>Display:</source>
        <translation>Affichage&#xa0;:</translation>
    </message>
    <message>
        <source>Right keyboard</source>
        <translation>Clavier droit</translation>
    </message>
    <message>
        <source>Left keyboard</source>
        <translation>Clavier gauche</translation>
    </message>
    <message>
        <source>Both keyboards</source>
        <translation>Les deux claviers</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Coller</translation>
    </message>
</context>
<context>
    <name>SampleListView</name>
    <message>
        <source>Pasted sample</source>
        <translation>Échantillon collé</translation>
    </message>
    <message>
        <source>Are you sure that you want to remove the sample %1 from this layer?</source>
        <translation>Voulez-vous vraiment supprimer l&apos;échantillon %1 de cette couche&#xa0;?</translation>
    </message>
    <message>
        <source>Drop your .wav files here.</source>
        <translation>Déposez vos fichiers .wav ici.</translation>
    </message>
    <message>
        <source>The files will be converted to:&lt;br&gt;Sample rate: 44,100&lt;br&gt;Bits per sample: 16&lt;br&gt;Duration: max. 190sec (~3min)&lt;br&gt;Audio channels: 1</source>
        <translation>Les fichiers seront convertis en&#xa0;:&lt;br&gt;Fréquence d&apos;échantillonnage&#xa0;: 44&#xa0;100&lt;br&gt;Bits par échantillon&#xa0;: 16&lt;br&gt;Durée&#xa0;: 190&#xa0;s max. (~3&#xa0;min)&lt;br&gt;Canaux audio&#xa0;: 1</translation>
    </message>
    <message>
        <source>Add samples</source>
        <translation>Ajouter des échantillons</translation>
    </message>
    <message>
        <source>Add samples from .wav files to this layer</source>
        <translation>Ajouter à cette couche des échantillons depuis des fichiers .wav</translation>
    </message>
    <message>
        <source>Copy selected sample</source>
        <translation>Copier l&apos;échantillon sélectionné</translation>
    </message>
    <message>
        <source>Paste sample</source>
        <translation>Coller l&apos;échantillon</translation>
    </message>
    <message>
        <source>Add copied sample into this layer</source>
        <translation>Ajouter l&apos;échantillon copié dans cette couche</translation>
    </message>
    <message>
        <source>No sample selected</source>
        <translation>Aucun échantillon sélectionné</translation>
    </message>
    <message>
        <source>Remove sample</source>
        <translation>Supprimer l&apos;échantillon</translation>
    </message>
</context>
<context>
    <name>SampleListViewDelegate</name>
    <message>
        <source>Sample %1 (%2)</source>
        <translation>Échantillon %1 (%2)</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Play sample</source>
        <translation>Écouter l&apos;échantillon</translation>
    </message>
    <message>
        <source>Delete sample</source>
        <translation>Supprimer l&apos;échantillon</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Renommer</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
</context>
<context>
    <name>SelectDeviceFromListModal</name>
    <message>
        <source>%1 (disconnected)</source>
        <translation>%1 (déconnecté)</translation>
    </message>
    <message>
        <source>%1 (busy)</source>
        <translation>%1 (occupé)</translation>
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
    <name>SelectKeyboardSlotModal</name>
    <message>
        <source>Where do you want to put the ze-vorod %1?</source>
        <translation>Où voulez-vous placer le ze-vorod %1&#xa0;?</translation>
    </message>
    <message>
        <source>Where do you want to put the ky-music %1?</source>
        <translation>Où voulez-vous placer le ky-music %1&#xa0;?</translation>
    </message>
    <message>
        <source>Where do you want to put the va-reze %1?</source>
        <translation>Où voulez-vous placer le va-reze %1&#xa0;?</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>no name</source>
        <translation>sans nom</translation>
    </message>
    <message>
        <source>error</source>
        <translation>erreur</translation>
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
</context>
<context>
    <name>SelectSoundFromListModal</name>
    <message>
        <source>%1 (v%2)</source>
        <translation>%1 (v%2)</translation>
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
    <name>SoundEditMenu</name>
    <message>
        <source>ze-vorod</source>
        <translation>ze-vorod</translation>
    </message>
    <message>
        <source>Note: From di-zorurev, you can&apos;t edit a ze-vorod that is on your di-radud. Edit the ze-vorod from your local library, and then update your ze-vorod on your di-radud. However, you can edit the presets.</source>
        <translation>Remarque : depuis di-zorurev, vous ne pouvez pas modifier un ze-vorod qui se trouve sur votre di-radud. Modifiez le ze-vorod depuis votre bibliothèque locale, puis mettez à jour votre ze-vorod sur votre di-radud. Vous pouvez cependant modifier les préréglages.</translation>
    </message>
    <message>
        <source>Note: You can&apos;t edit a velto ze-vorod. However, you can duplicate it as a custom ze-vorod. You can edit a custom ze-vorod, but it will not receive the latest updates.</source>
        <translation>Remarque : vous ne pouvez pas modifier un ze-vorod velto. Vous pouvez cependant le dupliquer en ze-vorod personnalisé. Vous pouvez modifier un ze-vorod personnalisé, mais il ne recevra pas les dernières mises à jour.</translation>
    </message>
    <message>
        <source>Note: You can&apos;t edit a ze-vorod that you won with the va-reze. However, you can duplicate it as a custom ze-vorod, so that you can edit it.</source>
        <translation>Remarque : vous ne pouvez pas modifier un ze-vorod gagné avec le va-reze. Vous pouvez cependant le dupliquer en ze-vorod personnalisé pour pouvoir le modifier.</translation>
    </message>
    <message>
        <source>Infos</source>
        <translation>Infos</translation>
    </message>
    <message>
        <source>Samples editor</source>
        <translation>Éditeur d&apos;échantillons</translation>
    </message>
    <message>
        <source>Presets</source>
        <translation>Préréglages</translation>
    </message>
</context>
<context>
    <name>SoundInfosForm</name>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Name for di-radud</source>
        <translation>Nom pour le di-radud</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>User ID</source>
        <translation>ID utilisateur</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Associated va-reze</source>
        <translation>va-reze associé</translation>
    </message>
    <message>
        <source>Default octave</source>
        <translation>Octave par défaut</translation>
    </message>
    <message>
        <source>Active note-off</source>
        <translation>Note-off active</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>Catégorie</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Default slot on ri-diror O</source>
        <translation>Emplacement par défaut sur ri-diror O</translation>
    </message>
    <message>
        <source>Default slot on di-ridev I</source>
        <translation>Emplacement par défaut sur di-ridev I</translation>
    </message>
</context>
<context>
    <name>SoundLineDelegate</name>
    <message>
        <source>This is a velto ze-vorod</source>
        <translation>Ceci est un ze-vorod velto</translation>
    </message>
    <message>
        <source>This is a custom ze-vorod</source>
        <translation>Ceci est un ze-vorod personnalisé</translation>
    </message>
</context>
<context>
    <name>SoundListItem</name>
    <message>
        <source>Disconnect</source>
        <translation>Déconnecter</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connecter</translation>
    </message>
    <message>
        <source>ze-vorod List</source>
        <translation>Liste de ze-vorods</translation>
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
        <source>Import ze-vorods from files...</source>
        <translation>Importer des ze-vorods depuis des fichiers...</translation>
    </message>
</context>
<context>
    <name>SoundManager</name>
    <message>
        <source>Official velto ze-vorods</source>
        <translation>ze-vorods officiels velto</translation>
    </message>
    <message>
        <source>Official Sorvane ze-vorods</source>
        <translation>ze-vorods officiels Sorvane</translation>
    </message>
    <message>
        <source>My ze-vorods</source>
        <translation>Mes ze-vorods</translation>
    </message>
    <message>
        <source>Community&apos;s ze-vorods</source>
        <translation>ze-vorods de la communauté</translation>
    </message>
    <message>
        <source>va-reze&apos;s ze-vorods</source>
        <translation>ze-vorods des va-rezes</translation>
    </message>
    <message>
        <source>A newer version of this ze-vorod is available.
Do you want to update %1 on your di-radud?</source>
        <translation>Une version plus récente de ce ze-vorod est disponible.
Voulez-vous mettre à jour %1 sur votre di-radud&#xa0;?</translation>
    </message>
    <message>
        <source>&lt;b&gt;&lt;font color=&quot;red&quot;&gt;WARNING: You will lose your presets for this ze-vorod, as they will also be updated!&lt;/font&gt;&lt;/b&gt;&lt;br&gt;This operation can take some time, depending on the ze-vorod&apos;s size.</source>
        <translation>&lt;b&gt;&lt;font color=&quot;red&quot;&gt;ATTENTION&#xa0;: vous perdrez vos préréglages pour ce ze-vorod, car ils seront également mis à jour&#xa0;!&lt;/font&gt;&lt;/b&gt;&lt;br&gt;Cette opération peut prendre un certain temps, selon la taille du ze-vorod.</translation>
    </message>
    <message>
        <source>Version on di-radud: %1.
Available version: %2.</source>
        <translation>Version sur le di-radud&#xa0;: %1.
Version disponible&#xa0;: %2.</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Oui</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Non</translation>
    </message>
    <message>
        <source>Device not found</source>
        <translation>Appareil introuvable</translation>
    </message>
    <message>
        <source>Can&apos;t check soundbank update!</source>
        <translation>Impossible de vérifier la mise à jour de la banque de sons&#xa0;!</translation>
    </message>
    <message>
        <source>Device not found (%1)</source>
        <translation>Appareil introuvable (%1)</translation>
    </message>
    <message>
        <source>Import ze-vorod</source>
        <translation>Importer un ze-vorod</translation>
    </message>
    <message>
        <source>Sound (*.kysound)</source>
        <translation>Son (*.kysound)</translation>
    </message>
    <message>
        <source>These files are not ze-vorod files.</source>
        <translation>Ces fichiers ne sont pas des fichiers ze-vorod.</translation>
    </message>
    <message>
        <source>Export ze-vorod</source>
        <translation>Exporter un ze-vorod</translation>
    </message>
    <message>
        <source>Confirm overwrite</source>
        <translation>Confirmer le remplacement</translation>
    </message>
    <message>
        <source>There already is a ze-vorod named %1 in %2. Do you want to overwrite it?</source>
        <translation>Il existe déjà un ze-vorod nommé %1 dans %2. Voulez-vous le remplacer&#xa0;?</translation>
    </message>
    <message>
        <source>Exporting %1</source>
        <translation>Exportation de %1</translation>
    </message>
    <message>
        <source>Fail! (the ze-vorod seems corrupted)</source>
        <translation>Échec&#xa0;! (le ze-vorod semble corrompu)</translation>
    </message>
    <message>
        <source>You already have a list named %1</source>
        <translation>Vous avez déjà une liste nommée %1</translation>
    </message>
    <message>
        <source>Remove List</source>
        <translation>Supprimer la liste</translation>
    </message>
    <message>
        <source>Are you sure that you want to remove the list %1?</source>
        <translation>Voulez-vous vraiment supprimer la liste %1&#xa0;?</translation>
    </message>
    <message>
        <source>Note: the ze-vorods in this list will not be deleted.</source>
        <translation>Remarque&#xa0;: les ze-vorods de cette liste ne seront pas supprimés.</translation>
    </message>
    <message>
        <source>List name already used</source>
        <translation>Nom de liste déjà utilisé</translation>
    </message>
    <message>
        <source>Do you really want to delete the selected ze-vorods?</source>
        <translation>Voulez-vous vraiment supprimer les ze-vorods sélectionnés&#xa0;?</translation>
    </message>
    <message>
        <source>This action cannot be undone</source>
        <translation>Cette action est irréversible</translation>
    </message>
    <message>
        <source>Select the list to which you want to add these ze-vorods:</source>
        <translation>Sélectionnez la liste à laquelle ajouter ces ze-vorods&#xa0;:</translation>
    </message>
    <message>
        <source>These ze-vorods are already in every list</source>
        <translation>Ces ze-vorods sont déjà dans toutes les listes</translation>
    </message>
    <message>
        <source>Add selected ze-vorods to a list</source>
        <translation>Ajouter les ze-vorods sélectionnés à une liste</translation>
    </message>
    <message>
        <source>Analysing ze-vorods...</source>
        <translation>Analyse des ze-vorods...</translation>
    </message>
    <message>
        <source>WARNING: You are moving an official velto ze-vorod in a custom list.</source>
        <translation>ATTENTION&#xa0;: vous déplacez un ze-vorod officiel velto dans une liste personnalisée.</translation>
    </message>
    <message>
        <source>The ze-vorod %1 will be copied as a custom ze-vorod, and you will be able to edit it.&lt;br&gt;However, this new ze-vorod will not receive the official updates.</source>
        <translation>Le ze-vorod %1 sera copié en tant que ze-vorod personnalisé, et vous pourrez le modifier.&lt;br&gt;Cependant, ce nouveau ze-vorod ne recevra pas les mises à jour officielles.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message numerus="yes">
        <source>The ze-vorod(s) %1 is(are) already in list %2</source>
        <translation>
            <numerusform>Le ze-vorod %1 est déjà dans la liste %2</numerusform>
            <numerusform>Les ze-vorods %1 sont déjà dans la liste %2</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 ze-vorods are already in list %2</source>
        <translation>%1 ze-vorods sont déjà dans la liste %2</translation>
    </message>
    <message>
        <source>Your ze-vorods have been successfully added to %2</source>
        <translation>Vos ze-vorods ont bien été ajoutés à %2</translation>
    </message>
    <message>
        <source>Are you sure you want to overwrite the ze-vorod %1 with %2?</source>
        <translation>Voulez-vous vraiment remplacer le ze-vorod %1 par %2&#xa0;?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Select the one that you want to export with your ky-music:</source>
        <translation>Sélectionnez celui que vous voulez exporter avec votre ky-music&#xa0;:</translation>
    </message>
    <message>
        <source>%1 (v%2)</source>
        <translation>%1 (v%2)</translation>
    </message>
    <message>
        <source>you already have this ze-vorod</source>
        <translation>vous avez déjà ce ze-vorod</translation>
    </message>
    <message>
        <source>you already have a newer version of this ze-vorod (v%1)</source>
        <translation>vous avez déjà une version plus récente de ce ze-vorod (v%1)</translation>
    </message>
    <message>
        <source>you already have an older version of this ze-vorod (v%1)</source>
        <translation>vous avez déjà une version plus ancienne de ce ze-vorod (v%1)</translation>
    </message>
    <message>
        <source>The ky-music file %1 contains integrated ze-vorods. Do you want to add them in your library?</source>
        <translation>Le fichier ky-music %1 contient des ze-vorods intégrés. Voulez-vous les ajouter à votre bibliothèque&#xa0;?</translation>
    </message>
    <message>
        <source>Check the ze-vorods that you want to import. They will be put in the &quot;My ze-vorods&quot; list.</source>
        <translation>Cochez les ze-vorods que vous voulez importer. Ils seront placés dans la liste «&#xa0;Mes ze-vorods&#xa0;».</translation>
    </message>
    <message>
        <source>Your ky-musics need the following ze-vorods which are not on your di-radud. Do you want to add these ze-vorods in your di-radud?</source>
        <translation>Vos ky-musics ont besoin des ze-vorods suivants, qui ne sont pas sur votre di-radud. Voulez-vous ajouter ces ze-vorods sur votre di-radud&#xa0;?</translation>
    </message>
    <message>
        <source>Cancel the transfer</source>
        <translation>Annuler le transfert</translation>
    </message>
    <message>
        <source>Select the one that you want to add in your di-radud:</source>
        <translation>Sélectionnez celui que vous voulez ajouter sur votre di-radud&#xa0;:</translation>
    </message>
    <message>
        <source> and </source>
        <translation> et </translation>
    </message>
    <message>
        <source>Remove from the community list</source>
        <translation>Retirer de la liste de la communauté</translation>
    </message>
    <message>
        <source>Are you sure that you want to remove the selected ze-vorods from the community list?</source>
        <translation>Voulez-vous vraiment retirer les ze-vorods sélectionnés de la liste de la communauté&#xa0;?</translation>
    </message>
    <message>
        <source>Remove from list</source>
        <translation>Retirer de la liste</translation>
    </message>
    <message>
        <source>Are you sure that you want to remove the selected ze-vorods from %1?</source>
        <translation>Voulez-vous vraiment retirer les ze-vorods sélectionnés de %1&#xa0;?</translation>
    </message>
    <message>
        <source>Remove from di-radud</source>
        <translation>Retirer du di-radud</translation>
    </message>
    <message numerus="yes">
        <source>Are you sure that you want to remove the (%n) selected ze-vorod(s) (%2) from %1?</source>
        <translation>
            <numerusform>Voulez-vous vraiment retirer le ze-vorod sélectionné (%n) (%2) de %1&#xa0;?</numerusform>
            <numerusform>Voulez-vous vraiment retirer les %n ze-vorods sélectionnés (%2) de %1&#xa0;?</numerusform>
        </translation>
    </message>
    <message>
        <source>Warning!!</source>
        <translation>Attention&#xa0;!!</translation>
    </message>
    <message>
        <source>The ze-vorod %1 is used in the following ky-musics and/or va-rezes on your di-radud.</source>
        <translation>Le ze-vorod %1 est utilisé par les ky-musics et/ou va-rezes suivants de votre di-radud.</translation>
    </message>
    <message>
        <source>Are your sure that you want to remove %1?</source>
        <translation>Voulez-vous vraiment retirer %1&#xa0;?</translation>
    </message>
    <message>
        <source>Create new ze-vorod</source>
        <translation>Créer un nouveau ze-vorod</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Créer</translation>
    </message>
    <message>
        <source>You have to give a name to your ze-vorod</source>
        <translation>Vous devez donner un nom à votre ze-vorod</translation>
    </message>
    <message>
        <source>You have to give the name that will be displayed on your di-radud.</source>
        <translation>Vous devez donner le nom qui sera affiché sur votre di-radud.</translation>
    </message>
    <message>
        <source>This velto ze-vorod has been updated to the latest version!</source>
        <translation>Ce ze-vorod velto a été mis à jour vers la dernière version !</translation>
    </message>
    <message>
        <source>Can not save ze-vorod</source>
        <translation>Impossible d&apos;enregistrer le ze-vorod</translation>
    </message>
    <message>
        <source>You can&apos;t have two overlapping samples in the same velocity layer (detected in layer %1).</source>
        <translation>Deux échantillons d&apos;une même couche de vélocité ne peuvent pas se chevaucher (détecté dans la couche %1).</translation>
    </message>
    <message>
        <source>Please change your start and end notes so that your samples don&apos;t overlap.

If you want two samples to play simultaneously, you can do so by putting them in two different velocity layers (layers can overlap).</source>
        <translation>Modifiez les notes de début et de fin pour que vos échantillons ne se chevauchent pas.

Si vous voulez que deux échantillons jouent en même temps, placez-les dans deux couches de vélocité différentes (les couches peuvent se chevaucher).</translation>
    </message>
    <message>
        <source>Import ze-vorod preset</source>
        <translation>Importer un préréglage de ze-vorod</translation>
    </message>
    <message>
        <source>ky-preset (*.kypreset)</source>
        <translation>ky-preset (*.kypreset)</translation>
    </message>
    <message>
        <source>Export ze-vorod preset</source>
        <translation>Exporter le préréglage de ze-vorod</translation>
    </message>
    <message>
        <source>Exporting preset</source>
        <translation>Exportation du préréglage</translation>
    </message>
    <message>
        <source>Done!</source>
        <translation>Terminé&#xa0;!</translation>
    </message>
    <message>
        <source>Fail! (%1)</source>
        <translation>Échec&#xa0;! (%1)</translation>
    </message>
    <message>
        <source>Add sample</source>
        <translation>Ajouter un échantillon</translation>
    </message>
    <message>
        <source>Sample (*.wav)</source>
        <translation>Échantillon (*.wav)</translation>
    </message>
    <message>
        <source>Validation</source>
        <translation>Validation</translation>
    </message>
    <message>
        <source>Reseting the factory soundbank will erase all your ze-vorods and presets. Are you sure that you want to continue?</source>
        <translation>La réinitialisation de la banque de sons d&apos;usine effacera tous vos ze-vorods et préréglages. Voulez-vous vraiment continuer&#xa0;?</translation>
    </message>
    <message>
        <source>Reading official velto ze-vorods...</source>
        <translation>Lecture des ze-vorods officiels velto...</translation>
    </message>
    <message>
        <source>The official ze-vorods were not found.</source>
        <translation>Les ze-vorods officiels sont introuvables.</translation>
    </message>
    <message>
        <source>Please verify your internet connection. If the problem remains, please contact support.</source>
        <translation>Veuillez vérifier votre connexion Internet. Si le problème persiste, contactez l&apos;assistance.</translation>
    </message>
    <message>
        <source>You are about to erase all your ze-vorods from your di-radud. Are you sure that you want to continue?</source>
        <translation>Vous êtes sur le point d&apos;effacer tous les ze-vorods de votre di-radud. Voulez-vous vraiment continuer&#xa0;?</translation>
    </message>
    <message>
        <source>Internal error</source>
        <translation>Erreur interne</translation>
    </message>
    <message>
        <source>Can&apos;t read the soundbank&apos;s version</source>
        <translation>Impossible de lire la version de la banque de sons</translation>
    </message>
    <message>
        <source>Can&apos;t read the api&apos;s version</source>
        <translation>Impossible de lire la version de l&apos;API</translation>
    </message>
    <message>
        <source>di-radud&apos;s version too recent</source>
        <translation>Version du di-radud trop récente</translation>
    </message>
    <message>
        <source>This di-radud&apos;s (%1) version is too recent for the current version of di-zorurev.</source>
        <translation>La version de ce di-radud (%1) est trop récente pour la version actuelle de di-zorurev.</translation>
    </message>
    <message>
        <source>Please update your di-zorurev to be able to interact with this di-radud.</source>
        <translation>Mettez à jour di-zorurev pour pouvoir utiliser ce di-radud.</translation>
    </message>
    <message>
        <source>di-radud&apos;s version too old</source>
        <translation>Version du di-radud trop ancienne</translation>
    </message>
    <message>
        <source>This di-radud&apos;s (%1) version is too old for the current version of di-zorurev.</source>
        <translation>La version de ce di-radud (%1) est trop ancienne pour la version actuelle de di-zorurev.</translation>
    </message>
    <message>
        <source>Please update your di-radud to be able to interact with it.</source>
        <translation>Mettez à jour votre di-radud pour pouvoir l&apos;utiliser.</translation>
    </message>
    <message>
        <source>Can&apos;t read the firmware&apos;s version</source>
        <translation>Impossible de lire la version du firmware</translation>
    </message>
    <message>
        <source>A new update is available for the velto ze-vorod %1.</source>
        <translation>Une nouvelle mise à jour est disponible pour le ze-vorod velto %1.</translation>
    </message>
    <message>
        <source>Do you want to update this ze-vorod?</source>
        <translation>Voulez-vous mettre à jour ce ze-vorod&#xa0;?</translation>
    </message>
    <message>
        <source>An error occurred during the ze-vorod&apos;s update</source>
        <translation>Une erreur est survenue pendant la mise à jour du ze-vorod</translation>
    </message>
    <message>
        <source>Update data not found</source>
        <translation>Données de mise à jour introuvables</translation>
    </message>
    <message>
        <source>Log in to your account to create a ze-vorod.</source>
        <translation>Connectez-vous à votre compte pour créer un ze-vorod.</translation>
    </message>
    <message>
        <source>This account holds the official velto ze-vorods: a ze-vorod created with it could be neither edited nor stored.</source>
        <translation>Ce compte détient les ze-vorods officiels de velto&#xa0;: un ze-vorod créé avec lui ne pourrait être ni modifié ni enregistré.</translation>
    </message>
    <message>
        <source>The ze-vorod is incomplete: its data or its samples are missing.</source>
        <translation>Le ze-vorod est incomplet&#xa0;: ses données ou ses échantillons manquent.</translation>
    </message>
    <message>
        <source>The list the new ze-vorod was created in is no longer there.</source>
        <translation>La liste dans laquelle le nouveau ze-vorod a été créé n&apos;existe plus.</translation>
    </message>
    <message>
        <source>A ze-vorod of the account that holds the official velto ze-vorods can not be stored in your library.</source>
        <translation>Un ze-vorod du compte qui détient les ze-vorods officiels de velto ne peut pas être enregistré dans votre bibliothèque.</translation>
    </message>
    <message>
        <source>Can&apos;t add %1 to your library</source>
        <translation>Impossible d&apos;ajouter %1 à votre bibliothèque</translation>
    </message>
    <message>
        <source>The file is damaged or is not a ze-vorod. Download it again; if this happens again, tell its author.</source>
        <translation>Le fichier est endommagé ou n&apos;est pas un ze-vorod. Téléchargez-le à nouveau&#xa0;; si cela se reproduit, prévenez son auteur.</translation>
    </message>
    <message>
        <source>Your changes are still open in the editor.</source>
        <translation>Vos modifications restent ouvertes dans l&apos;éditeur.</translation>
    </message>
    <message>
        <source>The ze-vorod could not be saved.</source>
        <translation>Le ze-vorod n&apos;a pas pu être enregistré.</translation>
    </message>
    <message>
        <source>The ze-vorod could not be saved: %1.</source>
        <translation>Le ze-vorod n&apos;a pas pu être enregistré&#xa0;: %1.</translation>
    </message>
    <message>
        <source>This di-radud is not associated to your account. Therefore, some actions are disabled.</source>
        <translation>Ce di-radud n&apos;est pas associé à votre compte. Certaines actions sont donc désactivées.</translation>
    </message>
    <message>
        <source>The ze-vorod %1 has changes that are not saved. Do you want to save them before di-zorurev closes?</source>
        <translation>Le ze-vorod %1 a des modifications non enregistrées. Voulez-vous les enregistrer avant la fermeture de di-zorurev&#xa0;?</translation>
    </message>
    <message>
        <source>%1 has no samples yet: add them in its &quot;Samples editor&quot;, then send it again.</source>
        <translation>%1 n&apos;a pas encore d&apos;échantillons&#xa0;: ajoutez-en dans son «&#xa0;Éditeur d&apos;échantillons&#xa0;», puis envoyez-le de nouveau.</translation>
    </message>
    <message>
        <source>%1 cannot be read: its data is not valid.</source>
        <translation>%1 ne peut pas être lu&#xa0;: ses données ne sont pas valides.</translation>
    </message>
    <message numerus="yes">
        <source>%n ze-vorod(s) cannot be sent to your di-radud</source>
        <translation>
            <numerusform>%n ze-vorod ne peut pas être envoyé à votre di-radud</numerusform>
            <numerusform>%n ze-vorods ne peuvent pas être envoyés à votre di-radud</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SoundMenu</name>
    <message>
        <source>ze-vorod</source>
        <translation>ze-vorod</translation>
    </message>
    <message>
        <source>My ze-vorods</source>
        <translation>Mes ze-vorods</translation>
    </message>
    <message>
        <source>We are checking for new updates for the velto ze-vorods.</source>
        <translation>Nous recherchons les nouvelles mises à jour des ze-vorods velto.</translation>
    </message>
    <message>
        <source>We are downloading new updates for the velto ze-vorods!</source>
        <translation>Nous téléchargeons les nouvelles mises à jour des ze-vorods velto&#xa0;!</translation>
    </message>
    <message>
        <source>Here is the list of the official velto ze-vorods. If you remove an official velto ze-vorod from your di-radud, and you want to put it back, you can find it here.</source>
        <translation>Voici la liste des ze-vorods officiels velto. Si vous retirez un ze-vorod officiel velto de votre di-radud et que vous voulez le remettre, vous le retrouverez ici.</translation>
    </message>
    <message>
        <source>Here is the list of the ze-vorods you donwloaded from the ky-community menu. They also appear in </source>
        <translation>Voici la liste des ze-vorods que vous avez téléchargés depuis le menu ky-community. Ils apparaissent aussi dans </translation>
    </message>
    <message>
        <source>, so you can safely remove them from this list when you want to.</source>
        <translation>, vous pouvez donc les retirer de cette liste quand vous le souhaitez sans risque.</translation>
    </message>
    <message>
        <source>Here is the list of the ze-vorods you won with the va-reze. You can&apos;t edit them from here, but you can load them in your di-radud. You can also duplicate them: they will be available and editable in </source>
        <translation>Voici la liste des ze-vorods que vous avez gagnés avec les va-rezes. Vous ne pouvez pas les modifier ici, mais vous pouvez les charger dans votre di-radud. Vous pouvez aussi les dupliquer&#xa0;: ils seront disponibles et modifiables dans </translation>
    </message>
    <message>
        <source>.</source>
        <translation>.</translation>
    </message>
    <message>
        <source>new</source>
        <translation>nouveau</translation>
    </message>
    <message>
        <source>This new ze-vorod has been created by velto, drop it into your di-radud!</source>
        <translation>Ce nouveau ze-vorod a été créé par velto, déposez-le dans votre di-radud&#xa0;!</translation>
    </message>
    <message>
        <source>updated</source>
        <translation>mis à jour</translation>
    </message>
    <message>
        <source>This ze-vorod has been improved, update it on your di-radud!</source>
        <translation>Ce ze-vorod a été amélioré, mettez-le à jour sur votre di-radud&#xa0;!</translation>
    </message>
    <message>
        <source>This ze-vorod can be updated, double-click on it to replace it with the latest version!</source>
        <translation>Ce ze-vorod peut être mis à jour, double-cliquez dessus pour le remplacer par la dernière version&#xa0;!</translation>
    </message>
    <message>
        <source>Import ze-vorods from files...</source>
        <translation>Importer des ze-vorods depuis des fichiers...</translation>
    </message>
    <message>
        <source>Reading the ze-vorods of your di-radud...</source>
        <translation>Lecture des ze-vorods de votre di-radud...</translation>
    </message>
</context>
<context>
    <name>SoundbankUpdateDialog</name>
    <message>
        <source>Checking soundbank&apos;s updates...</source>
        <translation>Recherche de mises à jour de la banque de sons...</translation>
    </message>
    <message>
        <source>A new update is available for %1&apos;s soundbank</source>
        <translation>Une nouvelle mise à jour est disponible pour la banque de sons de %1</translation>
    </message>
    <message>
        <source>Your soundbank is up-to-date!</source>
        <translation>Votre banque de sons est à jour&#xa0;!</translation>
    </message>
    <message numerus="yes">
        <source>%n of your ze-vorods</source>
        <translation>
            <numerusform>%n de vos ze-vorods</numerusform>
            <numerusform>%n de vos ze-vorods</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n presets you changed</source>
        <translation>
            <numerusform>%n préréglage que vous avez modifié</numerusform>
            <numerusform>%n préréglages que vous avez modifiés</numerusform>
        </translation>
    </message>
    <message>
        <source>Do you want to update your soundbank?</source>
        <translation>Voulez-vous mettre à jour votre banque de sons&#xa0;?</translation>
    </message>
    <message>
        <source>Your library keeps its ze-vorods, to send to the di-radud again.</source>
        <translation>Votre bibliothèque garde ses ze-vorods, pour les renvoyer au di-radud.</translation>
    </message>
    <message>
        <source>This operation can be long (about 45 minutes).</source>
        <translation>Cette opération peut être longue (environ 45 minutes).</translation>
    </message>
    <message>
        <source>Reading the ze-vorods on the di-radud...</source>
        <translation>Lecture des ze-vorods du di-radud...</translation>
    </message>
    <message>
        <source>Any ze-vorods of your own and presets you changed on it would be lost with them.</source>
        <translation>Les ze-vorods qui sont à vous et les préréglages que vous y avez modifiés seraient perdus avec eux.</translation>
    </message>
    <message>
        <source>None of your own ze-vorods or changed presets is on it.</source>
        <translation>Aucun de vos propres ze-vorods ni de vos préréglages modifiés ne s&apos;y trouve.</translation>
    </message>
    <message numerus="yes">
        <source>%n of your ze-vorods would be lost.</source>
        <translation>
            <numerusform>%n de vos ze-vorods serait perdu.</numerusform>
            <numerusform>%n de vos ze-vorods seraient perdus.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n presets you changed would be lost.</source>
        <translation>
            <numerusform>%n préréglage que vous avez modifié serait perdu.</numerusform>
            <numerusform>%n préréglages que vous avez modifiés seraient perdus.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 and %2 would be lost.</source>
        <translation>%1 et %2 seraient perdus.</translation>
    </message>
    <message>
        <source>Installing it replaces every ze-vorod and preset on the di-radud with the soundbank&apos;s own.</source>
        <translation>L&apos;installation remplace tous les ze-vorods et préréglages du di-radud par ceux de la banque de sons.</translation>
    </message>
</context>
<context>
    <name>StoredName</name>
    <message>
        <source>Only Latin-1 characters can be stored in this name.</source>
        <translation>Seuls les caractères Latin-1 peuvent être enregistrés dans ce nom.</translation>
    </message>
    <message>
        <source>A name cannot be made only of spaces.</source>
        <translation>Un nom ne peut pas être composé uniquement d&apos;espaces.</translation>
    </message>
    <message>
        <source>A name cannot end with a space.</source>
        <translation>Un nom ne peut pas se terminer par un espace.</translation>
    </message>
</context>
<context>
    <name>StyleDetailsModal</name>
    <message>
        <source>Select a va-reze from the list</source>
        <translation>Sélectionnez un va-reze dans la liste</translation>
    </message>
    <message>
        <source>Coming soon</source>
        <translation>Bientôt disponible</translation>
    </message>
    <message>
        <source>Sorry, the va-reze %1 is not available yet. But don&apos;t worry, we are working on it!</source>
        <translation>Désolé, le va-reze %1 n&apos;est pas encore disponible. Mais ne vous inquiétez pas, nous y travaillons&#xa0;!</translation>
    </message>
</context>
<context>
    <name>TextEditMenu</name>
    <message>
        <source>Cut</source>
        <translation>Couper</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Coller</translation>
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
    <message>
        <source>Cancelled after %1 of %2 ky-musics.</source>
        <translation>Annulé après %1 ky-musics sur %2.</translation>
    </message>
    <message>
        <source>Failed! This ze-vorod has no samples, or its data is not valid.</source>
        <translation>Échec&#xa0;! Ce ze-vorod n&apos;a pas d&apos;échantillons, ou ses données ne sont pas valides.</translation>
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
    <message>
        <source>Finished: %1 of %2 not imported</source>
        <translation>Terminé&#xa0;: %1 sur %2 non importé(s)</translation>
    </message>
    <message>
        <source>Deleting %1</source>
        <translation>Suppression de %1</translation>
    </message>
    <message>
        <source>Failed: the ze-vorod could not be deleted.</source>
        <translation>Échec&#xa0;: le ze-vorod n&apos;a pas pu être supprimé.</translation>
    </message>
    <message>
        <source>Creating the list %1</source>
        <translation>Création de la liste %1</translation>
    </message>
    <message>
        <source>Failed: the list could not be created.</source>
        <translation>Échec&#xa0;: la liste n&apos;a pas pu être créée.</translation>
    </message>
    <message>
        <source>Failed: the ky-music could not be deleted.</source>
        <translation>Échec&#xa0;: le ky-music n&apos;a pas pu être supprimé.</translation>
    </message>
    <message>
        <source>Deleting ze-vorods</source>
        <translation>Suppression des ze-vorods</translation>
    </message>
    <message>
        <source>Deleting ky-musics</source>
        <translation>Suppression des ky-musics</translation>
    </message>
    <message>
        <source>Failed: the ze-vorods could not be deleted.</source>
        <translation>Échec&#xa0;: les ze-vorods n&apos;ont pas pu être supprimés.</translation>
    </message>
    <message>
        <source>Failed: the ky-musics could not be deleted.</source>
        <translation>Échec&#xa0;: les ky-musics n&apos;ont pas pu être supprimés.</translation>
    </message>
    <message>
        <source>Failed: nothing was added to the list.</source>
        <translation>Échec&#xa0;: rien n&apos;a été ajouté à la liste.</translation>
    </message>
    <message>
        <source>Failed: nothing was taken out of the list.</source>
        <translation>Échec&#xa0;: rien n&apos;a été retiré de la liste.</translation>
    </message>
    <message>
        <source>Adding to %1</source>
        <translation>Ajout à %1</translation>
    </message>
    <message>
        <source>Removing from %1</source>
        <translation>Retrait de %1</translation>
    </message>
    <message>
        <source>Removing from the community list</source>
        <translation>Retrait de la liste de la communauté</translation>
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
    <name>TransferStopHandler</name>
    <message>
        <source>A transfer to your di-radud is running</source>
        <translation>Un transfert vers votre di-radud est en cours</translation>
    </message>
    <message>
        <source>If di-zorurev closes now, what is not sent yet stays as it was on your di-radud. You can wait for the transfer to end, or cancel it: the item being written is finished first.</source>
        <translation>Si di-zorurev se ferme maintenant, ce qui n&apos;est pas encore envoyé reste tel quel sur votre di-radud. Vous pouvez attendre la fin du transfert, ou l&apos;annuler : l&apos;élément en cours d&apos;écriture est d&apos;abord terminé.</translation>
    </message>
    <message>
        <source>Wait</source>
        <translation>Attendre</translation>
    </message>
    <message>
        <source>Cancel the transfer and quit</source>
        <translation>Annuler le transfert et quitter</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>If you log out now, what is not sent yet stays as it was on your di-radud. You can wait for the transfer to end, or cancel it: the item being written is finished first.</source>
        <translation>Si vous vous déconnectez maintenant, ce qui n&apos;est pas encore envoyé reste tel quel sur votre di-radud. Vous pouvez attendre la fin du transfert, ou l&apos;annuler : l&apos;élément en cours d&apos;écriture est d&apos;abord terminé.</translation>
    </message>
    <message>
        <source>Cancel the transfer and log out</source>
        <translation>Annuler le transfert et se déconnecter</translation>
    </message>
    <message>
        <source>An update download is running</source>
        <translation>Un téléchargement de mise à jour est en cours</translation>
    </message>
    <message>
        <source>If di-zorurev closes now, the download stops; what has arrived is kept for the next time. You can wait for the download to end, or cancel it and quit.</source>
        <translation>Si di-zorurev se ferme maintenant, le téléchargement s&apos;arrête&#xa0;; ce qui est déjà arrivé est gardé pour la prochaine fois. Vous pouvez attendre la fin du téléchargement, ou l&apos;annuler et quitter.</translation>
    </message>
    <message>
        <source>Cancel the download and quit</source>
        <translation>Annuler le téléchargement et quitter</translation>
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
    <name>TutorialsMenu</name>
    <message>
        <source>Loading the tutorials...</source>
        <translation>Chargement des tutoriels...</translation>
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
    <name>UnregisterDeviceHandler</name>
    <message>
        <source>Please enter your password:</source>
        <translation>Veuillez saisir votre mot de passe&#xa0;:</translation>
    </message>
    <message>
        <source>Unregistering di-radud...</source>
        <translation>Dissociation du di-radud...</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Password incorrect</source>
        <translation>Mot de passe incorrect</translation>
    </message>
    <message>
        <source>Please wait while your di-radud (%1) is being dissociated from your account.</source>
        <translation>Veuillez patienter pendant la dissociation de votre di-radud (%1) de votre compte.</translation>
    </message>
    <message>
        <source>Sending data to network...</source>
        <translation>Envoi des données au réseau...</translation>
    </message>
    <message>
        <source>Sending data to device...</source>
        <translation>Envoi des données à l&apos;appareil...</translation>
    </message>
    <message>
        <source>You have successfully dissociated the device %1 from your account.</source>
        <translation>L&apos;appareil %1 a bien été dissocié de votre compte.</translation>
    </message>
    <message>
        <source>Device error: </source>
        <translation>Erreur de l&apos;appareil&#xa0;: </translation>
    </message>
    <message>
        <source>Network error: </source>
        <translation>Erreur réseau&#xa0;: </translation>
    </message>
    <message>
        <source>Unregister succeeded!</source>
        <translation>Dissociation réussie&#xa0;!</translation>
    </message>
    <message>
        <source>Unregister failed!</source>
        <translation>Échec de la dissociation&#xa0;!</translation>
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
    <name>UpdateHandler</name>
    <message>
        <source>Update failed: network error!</source>
        <translation>Échec de la mise à jour&#xa0;: erreur réseau&#xa0;!</translation>
    </message>
    <message>
        <source>Update failed: download timeout!</source>
        <translation>Échec de la mise à jour&#xa0;: délai de téléchargement dépassé&#xa0;!</translation>
    </message>
    <message>
        <source>Update failed: canceled by user!</source>
        <translation>Échec de la mise à jour&#xa0;: annulée par l&apos;utilisateur&#xa0;!</translation>
    </message>
    <message>
        <source>Update failed: file corrupted!</source>
        <translation>Échec de la mise à jour&#xa0;: fichier corrompu&#xa0;!</translation>
    </message>
    <message>
        <source>Update failed: %1!</source>
        <translation>Échec de la mise à jour&#xa0;: %1&#xa0;!</translation>
    </message>
</context>
<context>
    <name>UserPreferences</name>
    <message>
        <source>Change...</source>
        <translation>Changer...</translation>
    </message>
    <message>
        <source>Player since</source>
        <translation>Joueur depuis</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Identifiant</translation>
    </message>
    <message>
        <source>First Name*</source>
        <translation>Prénom*</translation>
    </message>
    <message>
        <source>Last Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>E-mail*</source>
        <translation>E-mail*</translation>
    </message>
    <message>
        <source>Phone number*</source>
        <translation>Numéro de téléphone*</translation>
    </message>
    <message>
        <source>Please precise your country code with &quot;+&quot; before.
(Ex.: +33 for France)</source>
        <translation>Indiquez votre indicatif de pays précédé de «&#xa0;+&#xa0;».
(Ex.&#xa0;: +33 pour la France)</translation>
    </message>
    <message>
        <source>Year of birth*</source>
        <translation>Année de naissance*</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>Pays</translation>
    </message>
    <message>
        <source>Region</source>
        <translation>Région</translation>
    </message>
    <message>
        <source>Zip Code</source>
        <translation>Code postal</translation>
    </message>
    <message>
        <source>Facebook ID</source>
        <translation>Identifiant Facebook</translation>
    </message>
    <message>
        <source>Instagram ID</source>
        <translation>Identifiant Instagram</translation>
    </message>
    <message>
        <source>Youtube ID</source>
        <translation>Identifiant YouTube</translation>
    </message>
    <message>
        <source>Snapchat ID</source>
        <translation>Identifiant Snapchat</translation>
    </message>
    <message>
        <source>Twitter ID</source>
        <translation>Identifiant Twitter</translation>
    </message>
    <message>
        <source>LinkedIn ID</source>
        <translation>Identifiant LinkedIn</translation>
    </message>
    <message>
        <source>* Required fields</source>
        <translation>* Champs obligatoires</translation>
    </message>
    <message>
        <source>Change your password</source>
        <translation>Changer votre mot de passe</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Appliquer</translation>
    </message>
    <message>
        <source>If you want to delete your velto account, please contact us at </source>
        <translation>Pour supprimer votre compte velto, contactez-nous à l&apos;adresse </translation>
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
    <name>WorldHeader</name>
    <message>
        <source>Beginner</source>
        <translation>Débutant</translation>
    </message>
    <message>
        <source>Challenger</source>
        <translation>Challenger</translation>
    </message>
    <message>
        <source>Boss</source>
        <translation>Boss</translation>
    </message>
    <message>
        <source>Prodigy</source>
        <translation>Prodige</translation>
    </message>
    <message>
        <source>Maestro</source>
        <translation>Maestro</translation>
    </message>
    <message>
        <source>Star</source>
        <translation>Star</translation>
    </message>
    <message>
        <source>Hero</source>
        <translation>Héros</translation>
    </message>
    <message>
        <source>Godfather</source>
        <translation>Godfather</translation>
    </message>
    <message>
        <source>King</source>
        <translation>King</translation>
    </message>
    <message>
        <source>Legend</source>
        <translation>Légende</translation>
    </message>
    <message>
        <source>Next rank : %1</source>
        <translation>Prochain grade&#xa0;: %1</translation>
    </message>
    <message>
        <source>ra-razir</source>
        <translation>ra-razir</translation>
    </message>
    <message>
        <source>Playlist</source>
        <translation>Playlist</translation>
    </message>
    <message>
        <source>va-reze</source>
        <translation>va-reze</translation>
    </message>
    <message>
        <source>&lt; Back to di-zorurev</source>
        <translation>&lt; Retour à di-zorurev</translation>
    </message>
</context>
<context>
    <name>WorldLabels</name>
    <message>
        <source>An update is available!</source>
        <translation>Une mise à jour est disponible&#xa0;!</translation>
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
    <message>
        <source>Select the di-radud that you want to play with:</source>
        <translation>Sélectionnez le di-radud avec lequel vous voulez jouer&#xa0;:</translation>
    </message>
    <message>
        <source>Please connect your di-radud to your computer. The di-radud must be turned on.</source>
        <translation>Veuillez connecter votre di-radud à votre ordinateur. Le di-radud doit être allumé.</translation>
    </message>
    <message>
        <source>Select a di-radud</source>
        <translation>Sélectionnez un di-radud</translation>
    </message>
    <message>
        <source>This device is currently busy, please wait or select another device.</source>
        <translation>Cet appareil est actuellement occupé, veuillez patienter ou sélectionner un autre appareil.</translation>
    </message>
    <message>
        <source>This device is disconnected, please connect it or select another device.</source>
        <translation>Cet appareil est déconnecté, veuillez le connecter ou sélectionner un autre appareil.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>This device is not compatible</source>
        <translation>Cet appareil n&apos;est pas compatible</translation>
    </message>
    <message>
        <source>Sorry, but the di-radud %1 is not compatible with the va-reze.</source>
        <translation>Désolé, mais le di-radud %1 n&apos;est pas compatible avec le va-reze.</translation>
    </message>
    <message>
        <source>This va-reze is not in your library yet</source>
        <translation>Ce va-reze n&apos;est pas encore dans votre bibliothèque</translation>
    </message>
    <message>
        <source>The va-rezes are downloaded at your first login after di-zorurev starts, with an internet connection. Please check your connection, then start di-zorurev again.</source>
        <translation>Les va-rezes sont téléchargés à votre première connexion après le démarrage de di-zorurev, avec une connexion internet. Veuillez vérifier votre connexion, puis redémarrer di-zorurev.</translation>
    </message>
</context>
<context>
    <name>WorldPage</name>
    <message>
        <source>We are downloading new updates for the va-reze!
Please wait...</source>
        <translation>Nous téléchargeons de nouvelles mises à jour pour le va-reze&#xa0;!
Veuillez patienter...</translation>
    </message>
    <message>
        <source>We are checking for new updates for the va-reze.
Please wait...</source>
        <translation>Nous vérifions les mises à jour pour le va-reze.
Veuillez patienter...</translation>
    </message>
    <message>
        <source>The ra-razir map could not be loaded.
We will try again in a moment.</source>
        <translation>La carte ra-razir n&apos;a pas pu être chargée.
Nous réessaierons dans un instant.</translation>
    </message>
</context>
<context>
    <name>WorldPlaylist</name>
    <message>
        <source>Playlist</source>
        <translation>Playlist</translation>
    </message>
</context>
<context>
    <name>WorldWelcomeModal</name>
    <message>
        <source>Welcome to the va-reze!</source>
        <translation>Bienvenue dans le va-reze&#xa0;!</translation>
    </message>
    <message>
        <source>To begin with, take a tour of the va-reze through this short video:</source>
        <translation>Pour commencer, découvrez le va-reze grâce à cette courte vidéo&#xa0;:</translation>
    </message>
    <message>
        <source>Then, please load the welcome va-reze in your di-radud with this button:</source>
        <translation>Ensuite, vous pouvez charger le va-reze de bienvenue dans votre di-radud grâce à ce bouton&#xa0;:</translation>
    </message>
    <message>
        <source>Load in my di-radud</source>
        <translation>Charger dans mon di-radud</translation>
    </message>
    <message>
        <source>If you have finished the welcome va-reze, please connect your di-radud to your computer to continue to play.</source>
        <translation>Lorsque vous avez terminé le va-reze de bienvenue, connectez votre di-radud à votre ordinateur pour continuer à jouer.</translation>
    </message>
    <message>
        <source>I already know everything</source>
        <translation>Je sais déjà tout</translation>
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
