// The log mask over the spellings a service, a form or a header may give personal data and
// credentials: field names in English, French and German and their usual abbreviations, under any
// case, accent or separator; e-mail addresses wherever they stand in a value; typed contacts. What
// is no such thing stays readable, so that the log still tells what happened.
#include "KyLogMask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QtTest>

class TestLogMask : public QObject
{
    Q_OBJECT

private slots:
    void fieldNames_data();
    void fieldNames();
    void addressesInValues_data();
    void addressesInValues();
    void typedContacts_data();
    void typedContacts();
    void links_data();
    void links();
};

void TestLogMask::fieldNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("masked");
    const auto rows = [](std::initializer_list<const char *> names, bool masked) {
        for (const char *name : names)
            QTest::newRow(name) << QString::fromUtf8(name) << masked;
    };
    // Post codes, birth dates, phone and fax numbers, as services and forms spell them.
    rows({"PostCode",
          "post_code",
          "POST-CODE",
          "postcode",
          "Post.Code",
          "zipCode",
          "code_postal",
          "CodePostal",
          "cp",
          "PLZ",
          "plz",
          "Postleitzahl",
          "dob",
          "DOB",
          "yob",
          "Yob",
          "date_naissance",
          "dateDeNaissance",
          "Geburtstag",
          "geburts_datum",
          "Geburtsjahr",
          "msisdn",
          "MSISDN",
          "cellphone",
          "CellPhone",
          "cell_phone",
          "fax",
          "Fax",
          "fax_number",
          "faxNumber",
          "telefax",
          "Telefon",
          "TelefonNummer",
          "téléphone",
          "Téléphone",
          "tel_portable",
          "Handy"},
         true);
    // Names and addresses in French and German, with and without their accents.
    rows({"Vorname",       "vorname",
          "VORNAME",       "Nachname",
          "nach_name",     "Familienname",
          "Strasse",       "Straße",
          "STRASSE",       "strasse_nr",
          "Hausnummer",    "Anschrift",
          "Wohnort",       "Ort",
          "prenom",        "Prénom",
          "PRÉNOM",        "prénom_usuel",
          "nom",           "Nom",
          "NOM",           "nom_de_famille",
          "nomDeFamille",  "adresse",
          "Adresse",       "adresse_postale",
          "AdresseLigne1", "ville",
          "Ville",         "code-ville",
          "rue",           "courriel",
          "Courriel",      "courriel_pro",
          "mél",           "identifiant",
          "pseudo"},
         true);
    // Credentials under other names.
    rows({"apiKey",      "api_key",      "x-api-key",    "X-API-Key",   "API_KEY",    "privateKey",
          "private_key", "secretKey",    "accessKey",    "sessionId",   "session_id", "SESSIONID",
          "PHPSESSID",   "session",      "jwt",          "JWT",         "id_jwt",     "bearer",
          "Bearer",      "bearer_token", "mot_de_passe", "motDePasse",  "mdp",        "Passwort",
          "Kennwort",    "passwd",       "pwd",          "credentials", "cookies"},
         true);
    // Ordinary fields: a sound's or a list's name and number (French "nombre", "nom_fr" of a
    // sound), and words in which those letters only happen to stand.
    rows({"name",
          "nombre",
          "nominal",
          "nom_fr",
          "nomenclature",
          "key",
          "keyboard",
          "keyId",
          "monkey",
          "sessions_count",
          "dissociation_scheduled",
          "passage",
          "bypass",
          "compass",
          "author",
          "authority",
          "sort",
          "export",
          "report",
          "portamento",
          "cpu",
          "velocity",
          "capacity",
          "telemetry",
          "hotel",
          "microphone",
          "saxophone",
          "detail",
          "total",
          "title",
          "tempo",
          "country",
          "pays",
          "domain",
          "villain",
          "true",
          "origin",
          "ortho",
          "fade",
          "value",
          "kind",
          "label"},
         false);
}

void TestLogMask::fieldNames()
{
    QFETCH(QString, name);
    QFETCH(bool, masked);
    QCOMPARE(KyLogMask::isMasked(name), masked);
    const QString logged = KyLogMask::maskedJson(QJsonDocument(QJsonObject{{name, "V4lue"}, {"id", 7}}));
    QCOMPARE(logged.contains("V4lue"), !masked);
    QVERIFY(logged.contains("\"id\":7"));
    QCOMPARE(KyLogMask::headerLine(name.toUtf8(), "V4lue").contains("V4lue"), !masked);
    QCOMPARE(KyLogMask::fields({{name, "V4lue"}}).contains("V4lue"), !masked);
}

void TestLogMask::addressesInValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("logged");
    QTest::newRow("alone") << "erin@studio.online"
                           << "***";
    QTest::newRow("login name at a host") << "demo@localhost"
                                          << "***";
    QTest::newRow("in a sentence") << "Write to erin.private+tag@studio.online today."
                                   << "Write to *** today.";
    QTest::newRow("end of a sentence") << "Sent to erin@studio.online."
                                       << "Sent to ***.";
    QTest::newRow("followed by a line feed") << "erin@studio.online\nsecond line"
                                             << "***\nsecond line";
    QTest::newRow("two in one text") << "a@b.example, c@d.example"
                                     << "***, ***";
    QTest::newRow("in angle brackets") << "Erin <erin@studio.online>"
                                       << "Erin <***>";
    QTest::newRow("mailto") << "mailto:erin@studio.online"
                            << "mailto:***";
    QTest::newRow("in a query") << "https://velto.example/reset?email=erin@studio.online&lang=fr"
                                << "https://velto.example/reset?email=***&lang=fr";
    QTest::newRow("encoded in a query") << "https://velto.example/reset?email=erin%40studio.online&lang=fr"
                                        << "https://velto.example/reset?email=***&lang=fr";
    QTest::newRow("accented") << "élodie@exemple.fr"
                              << "***";
    QTest::newRow("upper case") << "ERIN@STUDIO.ONLINE"
                                << "***";
    // Readable values: no address in them.
    for (const char *kept : {"Piano @ 120 bpm", "@velto on the network", "note C#4@120", "user@", "@", "@@",
                             "100%40", "https://velto.example/api/getProfile", "a @ b", "Sound 1"})
        QTest::newRow(kept) << kept << kept;
}

void TestLogMask::addressesInValues()
{
    QFETCH(QString, value);
    QFETCH(QString, logged);
    QCOMPARE(KyLogMask::maskedText(value), logged);
    QCOMPARE(KyLogMask::maskedValue(QStringLiteral("note"), value), logged);
    QCOMPARE(KyLogMask::masked(QJsonObject{{"note", value}}).toObject().value("note").toString(), logged);
    QCOMPARE(KyLogMask::headerLine("Location", value.toUtf8()), "Location->" + logged.toUtf8());
    QCOMPARE(KyLogMask::fields({{"note", value}}), "note=" + logged);
}

void TestLogMask::typedContacts_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<QString>("kept");
    QTest::newRow("phone") << R"({"kind":"phone","value":"+33 6 98 76 54 32"})"
                           << "98 76"
                           << "\"kind\":\"phone\"";
    QTest::newRow("mobile by type") << R"({"type":"Mobile","value":"0698765432","primary":true})"
                                    << "0698765432"
                                    << "\"primary\":true";
    QTest::newRow("fax by label") << R"({"label":"Fax","number":"0298765432"})"
                                  << "0298765432"
                                  << "\"label\":\"Fax\"";
    QTest::newRow("address by name") << R"({"name":"adresse","text":"12 rue Quillfeather"})"
                                     << "Quillfeather"
                                     << "\"name\":\"adresse\"";
    QTest::newRow("in a list")
        << R"({"contacts":[{"kind":"tel","value":"0612"},{"kind":"home","value":"x"}]})"
        << "0612"
        << "\"value\":\"x\"";
    // Not a contact: a kind that is nothing personal keeps its value.
    QTest::newRow("tempo") << R"({"kind":"tempo","value":"120"})"
                           << ""
                           << "\"value\":\"120\"";
    QTest::newRow("sound") << R"({"type":"ze-vorods","name":"Piano","value":"3"})"
                           << ""
                           << "\"value\":\"3\"";
}

void TestLogMask::typedContacts()
{
    QFETCH(QString, json);
    QFETCH(QString, hidden);
    QFETCH(QString, kept);
    const QString logged = KyLogMask::maskedJson(QJsonDocument::fromJson(json.toUtf8()));
    if (!hidden.isEmpty())
        QVERIFY2(!logged.contains(hidden), qPrintable(logged));
    QVERIFY2(logged.contains(kept), qPrintable(logged));
}

void TestLogMask::links_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("logged");
    QTest::newRow("plain") << QUrl("https://velto.example/api/getProfile?lang=fr")
                           << "https://velto.example/api/getProfile?lang=fr";
    QTest::newRow("e-mail in the query")
        << QUrl("https://velto.example/reset?email=erin%40studio.online&lang=fr")
        << "https://velto.example/reset?email=***&lang=fr";
    QTest::newRow("address under another name") << QUrl("https://velto.example/invite?to=erin@studio.online")
                                                << "https://velto.example/invite?to=***";
    QTest::newRow("credentials in the query")
        << QUrl("https://velto.example/file?api_key=K3y&session_id=S1d&access_token=T0k&part=2")
        << "https://velto.example/file?api_key=***&session_id=***&access_token=***&part=2";
    QTest::newRow("phone in the query")
        << QUrl("https://velto.example/sms?msisdn=%2B33698765432") << "https://velto.example/sms?msisdn=***";
    QTest::newRow("user and password")
        << QUrl("https://erin:Pa55@velto.example/api") << "https://velto.example/api";
}

void TestLogMask::links()
{
    QFETCH(QUrl, url);
    QFETCH(QString, logged);
    QCOMPARE(KyLogMask::url(url), logged);
}

QTEST_GUILESS_MAIN(TestLogMask)
#include "tst_logmask.moc"
