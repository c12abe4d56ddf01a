// The log forms of an answer, whatever it holds: the masked JSON, with its texts kept and hidden,
// and the short form of a large answer. The mask keeps the answer's shape (every name, lists as
// long) and leaves no credential, personal field or e-mail address in it; what it writes reads
// back as JSON. The first line of the input also stands as a field name and a value.
#include "KyLogMask.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
// Same shape, and nothing under a masked name but the mask or an empty value.
bool agrees(const QJsonValue &original, const QJsonValue &masked, bool underMaskedName)
{
    if (underMaskedName)
        return masked == original || masked == QJsonValue(QStringLiteral("***"));
    // Any value may be hidden whole (the value of a typed contact is, whatever it holds); what is
    // shown keeps its shape.
    if (masked == QJsonValue(QStringLiteral("***")))
        return true;
    if (original.isObject()) {
        // Walked, not looked up: Qt's parser orders names holding a NUL otherwise than its lookups.
        const QJsonObject in = original.toObject();
        const QJsonObject out = masked.toObject();
        if (!masked.isObject() || in.size() != out.size())
            return false;
        QHash<QString, QJsonValue> written;
        for (auto it = out.constBegin(); it != out.constEnd(); ++it)
            written.insert(it.key(), it.value());
        for (auto it = in.constBegin(); it != in.constEnd(); ++it) {
            if (!written.contains(it.key()) ||
                !agrees(it.value(), written.value(it.key()), KyLogMask::isMasked(it.key())))
                return false;
        }
        return true;
    }
    if (original.isArray()) {
        const QJsonArray in = original.toArray();
        const QJsonArray out = masked.toArray();
        if (!masked.isArray() || in.size() != out.size())
            return false;
        for (int i = 0; i < in.size(); ++i) {
            if (!agrees(in.at(i), out.at(i), false))
                return false;
        }
        return true;
    }
    if (original.isString()) {
        // E-mail addresses are masked under any name, wherever they stand, as in a form field's
        // value; what is left holds none.
        const QString text = original.toString();
        const QString shown = KyLogMask::maskedValue(QStringLiteral("note"), text);
        if (KyLogMask::maskedText(shown) != shown)
            return false;
        return masked == QJsonValue(shown);
    }
    return masked == original;
}

} // namespace

// A broken promise names itself before the abort.
#define check(condition)                                                                                     \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "fuzz_log_mask: %s\n", #condition);                                         \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    const QString firstLine = QString::fromUtf8(input.left(input.indexOf('\n')));
    const QString field = KyLogMask::fields({{firstLine, firstLine}});
    check(field.startsWith(firstLine + QLatin1Char('=')));
    KyLogMask::headerLine(firstLine.toLatin1(), input.left(256));

    const QJsonDocument document = QJsonDocument::fromJson(input);
    if (document.isNull())
        return 0;
    const QJsonValue root =
        document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    for (const KyLogMask::Texts texts : {KyLogMask::Texts_Kept, KyLogMask::Texts_Hidden}) {
        const QJsonValue masked = KyLogMask::masked(root, texts);
        check(agrees(root, masked, false));
        // Written, it reads back (texts that are no valid Unicode may come back otherwise).
        const QString written = KyLogMask::maskedJson(document, texts);
        const QJsonDocument back = QJsonDocument::fromJson(written.toUtf8());
        check(back.isObject() == document.isObject() && back.isArray() == document.isArray());
        // The answer as the handler logs it, whole, then as if it were large.
        if (input.size() <= KyLogMask::WholeAnswerBytes)
            check(KyLogMask::answer(document, input.size(), texts) == written);
        const QString inShort = KyLogMask::answer(document, KyLogMask::WholeAnswerBytes + 1, texts);
        check(inShort.startsWith(QStringLiteral("answer of ")));
    }
    return 0;
}
