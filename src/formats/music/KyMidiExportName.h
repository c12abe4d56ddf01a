#pragma once

#include <QString>

// File names of exported MIDI loops. They are built from song and instrument
// names found in files from anywhere, so only plain characters are kept and
// the joined path is checked to stay inside the chosen folder.
class KyMidiExportName
{
public:
    static const QString FallbackName;

    // Letters, digits, space and -_.() are kept, anything else becomes "_";
    // leading dots and surrounding spaces are dropped.
    static QString sanitize(const QString &text);

    // "<song>_<track>-<loop>_<instrument>.mid", indices counted from 1.
    static QString loopFileName(const QString &songName, int trackIndex, int loopIndex,
                                const QString &loopName);

    // The absolute path of fileName inside folder, or an empty text when the
    // name would leave the folder or is not a plain file name.
    static QString pathInFolder(const QString &folder, const QString &fileName);
};
