/*
 * Fills the struct with the worker singletons in member order: device, web, database.
 */
#include "DeviceWorkers.h"

#include "ThreadKyZidur.h"
#include "ThreadLocal.h"
#include "ThreadWeb.h"

DeviceWorkers DeviceWorkers::singletons()
{
    return DeviceWorkers{ThreadKyZidur::getInstance(), ThreadWeb::getInstance(), ThreadLocal::getInstance()};
}
