#pragma once

#include <QObject>

// The three workers an instrument dialogue talks to. The managers and handlers connect to
// them by signature, so tests can put doubles with the same signals and slots in their place.
struct DeviceWorkers
{
    QObject *device = nullptr;   // ThreadKyZidur
    QObject *web = nullptr;      // ThreadWeb
    QObject *database = nullptr; // ThreadLocal

    // The program's worker singletons.
    static DeviceWorkers singletons();
};
