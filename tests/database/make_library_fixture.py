#!/usr/bin/python3
"""Writes a library database of an old schema version, with a known set of rows.

Usage: make_library_fixture.py VERSION DB_PATH DATA_FOLDER KEY

Versions 0 to 7 are plain SQLite files written with Python's sqlite3; versions 8 and
9 are encrypted and written by the sqlcipher program with the key. From version 4 on
the binaries live in files under DATA_FOLDER/data/..., named as the program names them.
The expected content is printed as JSON on standard output.
"""
import hashlib
import json
import os
import random
import sqlite3
import subprocess
import sys

ACCOUNT_KEY = "FOREIGN KEY(User_ID) REFERENCES UserAccount(guid) ON DELETE CASCADE"


def blob(seed, size):
    rnd = random.Random(seed)
    return bytes(rnd.randrange(256) for _ in range(size))


MUSICS = [
    # id, name, binary, stored size (None = NULL)
    (1, "First song", blob(1, 300) + b"\x00\x00", 302),
    (2, "It's \"quoted\", %1", blob(2, 64), 64),
    (4, "Same bytes", blob(1, 300) + b"\x00\x00", 302),
    (5, "Empty", b"", None),
]
SOUNDS = [
    (1, "Piano", blob(10, 500), 500, "Keys"),
    (3, "Quote's drum", blob(11, 200), 200, "Dr'ums"),
]
MUSIC_LISTS = [(1, 0, "Favourites"), (2, 1, "Set, live")]
MUSIC_MEMBERS = [(1, 1), (2, 1), (2, 2), (4, 2)]
SOUND_LISTS = [(1, 0, "Mine")]
SOUND_MEMBERS = [(1, 1), (3, 1)]


def q(text):
    return "'" + text.replace("'", "''") + "'"


def x(data):
    return "X'" + data.hex() + "'"


def size_sql(size):
    return "NULL" if size is None else str(size)


def schema(version, data_folder):
    s = []
    s.append("CREATE TABLE UserAccount (guid INTEGER NOT NULL PRIMARY KEY, login TEXT, passwordHash VARCHAR(64))")
    s.append("CREATE TABLE KyZidurTable (Name VARCHAR(16) NOT NULL, SerialNumber VARCHAR(16) NOT NULL, "
             "User_ID INTEGER NOT NULL, PRIMARY KEY (User_ID, SerialNumber))")
    s.append("INSERT INTO UserAccount VALUES (5, 'alice', '%s')" % hashlib.sha256(b"pw").hexdigest())
    s.append("INSERT INTO KyZidurTable VALUES ('Stage', 'SN0001', 5)")
    legacy_music = ("ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, Name VARCHAR(16) NOT NULL, Size INTEGER, "
                    "File BLOB, User_ID INTEGER NOT NULL, FirstInsertDate DATE, LastUpdateDate DATE")
    legacy_list = ("ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, Position INTEGER, Name VARCHAR(16) NOT NULL, "
                   "Icon VARCHAR(256), User_ID INTEGER NOT NULL")
    files = {}
    if version <= 1:
        s.append("CREATE TABLE Musics (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(16), Size INTEGER, "
                 "File BLOB, User_ID INTEGER, FirstInsertDate DATE, LastUpdateDate DATE)")
        s.append("CREATE TABLE Lists (ID INTEGER PRIMARY KEY AUTOINCREMENT, Position INTEGER, Name VARCHAR(16), "
                 "Icon VARCHAR(256), User_ID INTEGER)")
        s.append("CREATE TABLE MusicsToLists (Music_ID INTEGER, List_ID INTEGER)")
        for t in ("MusicsToTags", "MusicsToKyZidur", "Instruments", "Instruments_Preset", "FX_Adsr"):
            s.append("CREATE TABLE %s (ID INTEGER PRIMARY KEY, Something TEXT)" % t)
            s.append("INSERT INTO %s VALUES (1, 'dropped')" % t)
        for (i, name, data, size) in MUSICS:
            s.append("INSERT INTO Musics VALUES (%d, %s, %s, %s, 5, '2016-01-01', '2016-01-02')"
                     % (i, q(name), size_sql(size), x(data)))
        for (i, pos, name) in MUSIC_LISTS:
            s.append("INSERT INTO Lists VALUES (%d, %d, %s, NULL, 5)" % (i, pos, q(name)))
        for (m, l) in MUSIC_MEMBERS:
            s.append("INSERT INTO MusicsToLists VALUES (%d, %d)" % (m, l))
        return s, files

    to_lists = ("CREATE TABLE %s (%s INTEGER, List_ID INTEGER, PRIMARY KEY (%s, List_ID), "
                "FOREIGN KEY(%s) REFERENCES %s(ID) ON DELETE CASCADE, "
                "FOREIGN KEY(List_ID) REFERENCES %s(ID) ON DELETE CASCADE)")
    s.append("CREATE TABLE KyMusicsLists (%s, %s)" % (legacy_list, ACCOUNT_KEY))
    s.append("CREATE TABLE KySoundsLists (%s, %s)" % (legacy_list, ACCOUNT_KEY))

    sound_header = ""
    if version >= 3:
        sound_header = ("InstrType INTEGER NOT NULL DEFAULT -1, Category VARCHAR(32) NOT NULL DEFAULT '', "
                        "InstrUserId INTEGER NOT NULL DEFAULT -1, InstrId INTEGER NOT NULL DEFAULT -1, "
                        "Version INTEGER NOT NULL DEFAULT -1, ")
    if version <= 3:
        s.append("CREATE TABLE KyMusics (%s, %s)" % (legacy_music, ACCOUNT_KEY))
        if version == 2:
            s.append("CREATE TABLE KySounds (%s, %s)" % (legacy_music, ACCOUNT_KEY))
        else:
            s.append("CREATE TABLE KySounds (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, Name VARCHAR(16) NOT NULL, "
                     "Size INTEGER, File BLOB, User_ID INTEGER NOT NULL, FirstInsertDate DATE, LastUpdateDate DATE, "
                     "%s%s)" % (sound_header, ACCOUNT_KEY))
    else:
        s.append("CREATE TABLE KyMusics (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, Name VARCHAR(16) NOT NULL, "
                 "Size INTEGER, FilePath TEXT NOT NULL, User_ID INTEGER NOT NULL, FirstInsertDate DATE, "
                 "LastUpdateDate DATE, %s)" % ACCOUNT_KEY)
        s.append("CREATE TABLE KySounds (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, Name VARCHAR(16) NOT NULL, "
                 "Size INTEGER, %sFilePath TEXT NOT NULL, User_ID INTEGER NOT NULL, FirstInsertDate DATE, "
                 "LastUpdateDate DATE, %s)" % (sound_header.replace(", ", ", ", 4), ACCOUNT_KEY))
        if version >= 5:
            s.append("ALTER TABLE KySounds ADD COLUMN DefaultSlotL INTEGER NOT NULL DEFAULT 0")
            s.append("ALTER TABLE KySounds ADD COLUMN DefaultSlotS INTEGER NOT NULL DEFAULT 0")
        if version >= 6:
            s.append("ALTER TABLE KySounds ADD COLUMN IsInLFactorySndbk INTEGER NOT NULL DEFAULT 0")
            s.append("ALTER TABLE KySounds ADD COLUMN IsInSFactorySndbk INTEGER NOT NULL DEFAULT 0")
        if version >= 7:
            s.append("ALTER TABLE KySounds ADD COLUMN IsFromCommunity INTEGER NOT NULL DEFAULT 0")
            s.append("ALTER TABLE KyMusics ADD COLUMN IsFromCommunity INTEGER NOT NULL DEFAULT 0")
    s.append(to_lists % ("KyMusicsToLists", "KyMusic_ID", "KyMusic_ID", "KyMusic_ID", "KyMusics", "KyMusicsLists"))
    s.append(to_lists % ("KySoundsToLists", "KySound_ID", "KySound_ID", "KySound_ID", "KySounds", "KySoundsLists"))
    if version >= 8:
        s.append("CREATE TABLE KyGames (GameId INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(32) NOT NULL, "
                 "Version INTEGER NOT NULL, Size INTEGER, FilePath TEXT)")
        s.append("CREATE TABLE KyWorldUserData (User_ID INTEGER NOT NULL, Type TEXT NOT NULL, Data TEXT NOT NULL, "
                 "%s)" % ACCOUNT_KEY)
        s.append("INSERT INTO KyWorldUserData VALUES (5, 'UnlockedGames', '[1,2]')")
    if version >= 9:
        s.append("CREATE TABLE KyGameMusics (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, GameId INTEGER NOT NULL, "
                 "Name VARCHAR(32) NOT NULL, Size INTEGER, FilePath TEXT, "
                 "FOREIGN KEY(GameId) REFERENCES KyGames(GameId) ON DELETE CASCADE)")
        s.append("CREATE TABLE KyGameSounds (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, GameId INTEGER NOT NULL, "
                 "Name VARCHAR(32) NOT NULL, InstrType INTEGER NOT NULL DEFAULT -1, Category VARCHAR(12) NOT NULL "
                 "DEFAULT '', InstrUserId INTEGER NOT NULL DEFAULT -1, InstrId INTEGER NOT NULL DEFAULT -1, "
                 "Version INTEGER NOT NULL DEFAULT -1, Size INTEGER, FilePath TEXT, "
                 "FOREIGN KEY(GameId) REFERENCES KyGames(GameId) ON DELETE CASCADE)")

    def store(kind, data, row_id):
        folder = os.path.join(data_folder, "data", kind)
        os.makedirs(folder, exist_ok=True)
        name = hashlib.md5(data + str(row_id).encode() + str(random.randrange(2**31)).encode()).hexdigest()
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    for (i, name, data, size) in MUSICS:
        stored = data[:size] if size is not None else b""
        if version <= 3:
            s.append("INSERT INTO KyMusics (ID, Name, Size, File, User_ID, FirstInsertDate, LastUpdateDate) "
                     "VALUES (%d, %s, %s, %s, 5, '2016-01-01', '2016-01-02')" % (i, q(name), size_sql(size), x(data)))
        else:
            path = store("ky-musics", stored, i)
            files["music%d" % i] = path
            s.append("INSERT INTO KyMusics (ID, Name, Size, FilePath, User_ID, FirstInsertDate, LastUpdateDate) "
                     "VALUES (%d, %s, %s, %s, 5, '2016-01-01', '2016-01-02')" % (i, q(name), size_sql(size), q(path)))
    for (i, name, data, size, category) in SOUNDS:
        if version <= 3:
            s.append("INSERT INTO KySounds (ID, Name, Size, File, User_ID, FirstInsertDate, LastUpdateDate) "
                     "VALUES (%d, %s, %d, %s, 5, '2017-01-01', '2017-01-02')" % (i, q(name), size, x(data)))
        else:
            path = store("ze-vorods", data[:size], i)
            files["sound%d" % i] = path
            s.append("INSERT INTO KySounds (ID, Name, Size, FilePath, User_ID, FirstInsertDate, LastUpdateDate, "
                     "InstrType, Category, InstrUserId, InstrId, Version) VALUES (%d, %s, %d, %s, 5, '2017-01-01', "
                     "'2017-01-02', 1, %s, 77, %d, 3)" % (i, q(name), size, q(path), q(category), 100 + i))
    for (i, pos, name) in MUSIC_LISTS:
        s.append("INSERT INTO KyMusicsLists VALUES (%d, %d, %s, NULL, 5)" % (i, pos, q(name)))
    for (m, l) in MUSIC_MEMBERS:
        s.append("INSERT INTO KyMusicsToLists VALUES (%d, %d)" % (m, l))
    for (i, pos, name) in SOUND_LISTS:
        s.append("INSERT INTO KySoundsLists VALUES (%d, %d, %s, NULL, 5)" % (i, pos, q(name)))
    for (snd, l) in SOUND_MEMBERS:
        s.append("INSERT INTO KySoundsToLists VALUES (%d, %d)" % (snd, l))
    return s, files


def main():
    version, db_path, data_folder, key = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    statements, files = schema(version, data_folder)
    statements.append("PRAGMA user_version = %d" % version)
    if version <= 7:
        con = sqlite3.connect(db_path)
        con.executescript(";\n".join(statements) + ";\n")
        con.commit()
        con.close()
    else:
        script = "PRAGMA key = %s;\n" % q(key) + ";\n".join(statements) + ";\n"
        result = subprocess.run(["sqlcipher", "-batch", db_path], input=script.encode(), capture_output=True)
        if result.returncode != 0 or result.stderr:
            sys.stderr.write(result.stderr.decode())
            sys.exit(1)
    expected = {
        "musics": [{"id": i, "name": n, "bytes": (d[:s] if s is not None else b"").hex()} for (i, n, d, s) in MUSICS],
        "sounds": [{"id": i, "name": n, "bytes": d[:s].hex(), "category": c} for (i, n, d, s, c) in SOUNDS]
        if version >= 2 else [],
        "musicMembers": MUSIC_MEMBERS,
        "soundMembers": SOUND_MEMBERS if version >= 2 else [],
        "files": files,
    }
    json.dump(expected, sys.stdout)


if __name__ == "__main__":
    main()
