/*
 * Asks where to save a file, through a modal dialog or through the script set in its place, which
 * then gives the whole answer.
 */
#include "KySaveFileDialog.h"

#include <QDir>
#include <QFileDialog>

namespace {
// Held inside the function, so the script is built at first use, whatever the order of static
// initialisation.
KySaveFileDialog::Script &script()
{
    static KySaveFileDialog::Script s;
    return s;
}
} // namespace

KySaveFileDialog::Answer KySaveFileDialog::ask(const QString &title, const QString &proposedPath,
                                               const QString &filter)
{
    if (script())
        return script()(title, proposedPath, filter);
    QFileDialog dialog(nullptr, title, proposedPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(proposedPath);
    Answer answer;
    // Cancelling returns the default answer: not accepted, both paths empty.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return answer;
    answer.accepted = true;
    answer.file = dialog.selectedFiles().constFirst();
    answer.directory = dialog.directory().absolutePath();
    return answer;
}

void KySaveFileDialog::setScript(const Script &s)
{
    script() = s;
}
