#pragma once

#include <QString>

#include <functional>

// The save-file dialog of the sound editing objects. Tests replace the dialog with a
// script that answers in its place; the program always shows the real one.
class KySaveFileDialog
{
public:
    struct Answer
    {
        bool accepted = false;
        QString file;      // the first selected file, as the user gave it
        QString directory; // the dialog's folder at closing, absolute
    };
    using Script =
        std::function<Answer(const QString &title, const QString &proposedPath, const QString &filter)>;

    // Modal, without parent; `proposedPath` is the start folder joined to the proposed name.
    static Answer ask(const QString &title, const QString &proposedPath, const QString &filter);

    // An empty script brings the real dialog back.
    static void setScript(const Script &script);
};
