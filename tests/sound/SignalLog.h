/*
 * Connects to the target's signals by method index and catches them in a hand-written qt_metacall,
 * so no slot per signal is needed. Emissions land in names and values, two lists that share one
 * index.
 */
#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Records every signal of one object, in the order emitted, with its first argument:
// unlike one QSignalSpy per signal, it shows the order across signals.
class SignalLog : public QObject
{
public:
    explicit SignalLog(QObject *target)
    {
        const QMetaObject *mo = target->metaObject();
        for (int i = 0; i < mo->methodCount(); ++i) {
            const QMetaMethod m = mo->method(i);
            if (m.methodType() != QMetaMethod::Signal || m.name() == "destroyed" ||
                m.name() == "objectNameChanged")
                continue;
            const int k = m_methods.size();
            m_methods.append(m);
            // Slot ids start just past QObject's own methods. If QObject has 5, the third recorded
            // signal (k = 2) gets id 7, and the base qt_metacall subtracts 5 to give 2 again. The
            // direct connection logs during the emission, while the argument pointers are valid.
            QMetaObject::connect(target, i, this, QObject::staticMetaObject.methodCount() + k,
                                 Qt::DirectConnection);
        }
    }

    // The class has no Q_OBJECT, since a generated qt_metacall would clash with this one.
    int qt_metacall(QMetaObject::Call call, int id, void **args) override
    {
        id = QObject::qt_metacall(call, id, args);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        const QMetaMethod &m = m_methods.at(id);
        names.append(QString::fromLatin1(m.name()));
        // args[0] is reserved for the return value, so the first argument is args[1].
        values.append(m.parameterCount() > 0 ? QVariant(m.parameterType(0), args[1]) : QVariant());
        return -1;
    }

    void clear()
    {
        names.clear();
        values.clear();
    }
    // Gives the first emission since clear(). An invalid QVariant means either no emission or a
    // signal without arguments.
    QVariant valueOf(const QString &name) const
    {
        const int i = names.indexOf(name);
        return i < 0 ? QVariant() : values.at(i);
    }

    QStringList names;
    QVariantList values;

private:
    QVector<QMetaMethod> m_methods;
};
