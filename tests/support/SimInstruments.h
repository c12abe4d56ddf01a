#pragma once

// Simulated di-radud instruments as the tests plug them on the simulated bus.
#include "KySimInstrument.h"
#include "UsbMessages.h"

#include <QByteArray>
#include <QtEndian>

#include <cstring>
#include <memory>

// A register's text as the instrument holds it: cut, or filled with NUL bytes, to `size`.
inline QByteArray padded(const QByteArray &text, int size)
{
    QByteArray bytes = text.left(size);
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

// A simulated instrument of `model` under `serial`, not plugged yet: associated with the account
// `ownerId` of the user `owner` when ownerId is not 0, and named `name` when given.
inline std::shared_ptr<KySimInstrument> simInstrument(KySimInstrument::Model model, const QByteArray &serial,
                                                      int ownerId = 0, const QByteArray &owner = QByteArray(),
                                                      const QByteArray &name = QByteArray())
{
    auto sim = std::make_shared<KySimInstrument>(model, 1, 512, 512);
    sim->setLogging(false);
    sim->serial = serial.toStdString();
    sim->setRegister(UsbMessages::INFORMATIONS_SN, padded(serial, 16));
    if (ownerId) {
        sim->setRegister(UsbMessages::INFORMATIONS_USERID, padded(QByteArray::number(ownerId), 16));
        sim->setRegister(UsbMessages::INFORMATIONS_USER, padded(owner, 16));
    }
    if (!name.isEmpty())
        sim->setRegister(UsbMessages::INFORMATIONS_NAME, padded(name, 16));
    return sim;
}

// A small ze-vorod named "Piano" as an instrument's slot holds it: its header block and 10 sample
// bytes.
inline QByteArray slotSoundImage()
{
    QByteArray image(1920 + 10, '\0');
    std::memcpy(image.data(), "INST", 4);
    qToLittleEndian<quint32>(quint32(image.size()), image.data() + 4);
    qToLittleEndian<quint32>(10u, image.data() + 32 + 48);
    std::memcpy(image.data() + 32, "Piano", 5);
    std::memcpy(image.data() + 32 + 1236, "Piano", 5);
    return image;
}
