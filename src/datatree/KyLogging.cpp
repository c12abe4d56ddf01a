#include "KyLogging.h"

// Every message type is enabled at creation; the filter rules installed at start
// switch categories off.
Q_LOGGING_CATEGORY(LOG_CAT_USB, "usb", QtDebugMsg)
Q_LOGGING_CATEGORY(LOG_CAT_USB_TRANSFER, "usb_transfer", QtDebugMsg)
Q_LOGGING_CATEGORY(LOG_CAT_USB_EXCHANGE, "usb_transfer.exchange", QtDebugMsg)
Q_LOGGING_CATEGORY(LOG_CAT_NETWORK, "network", QtDebugMsg)
Q_LOGGING_CATEGORY(LOG_CAT_LOGIN, "login", QtDebugMsg)
Q_LOGGING_CATEGORY(LOG_CAT_UPDATE, "update", QtDebugMsg)
Q_LOGGING_CATEGORY(LOG_CAT_FILE_DOWNLOAD, "fileDl", QtDebugMsg)
Q_LOGGING_CATEGORY(LOG_CAT_NOTIF, "notif", QtDebugMsg)
Q_LOGGING_CATEGORY(LOG_CAT_MODAL, "modal", QtDebugMsg)
Q_LOGGING_CATEGORY(LOG_CAT_KY_OBJECT, "ky-object", QtDebugMsg)
Q_LOGGING_CATEGORY(LOG_CAT_KY_OBJECT_FIELDS, "ky-object.fields", QtDebugMsg)
Q_LOGGING_CATEGORY(LOG_CAT_DB, "database", QtDebugMsg)
Q_LOGGING_CATEGORY(LOG_CAT_SOUND, "sound", QtDebugMsg)
Q_LOGGING_CATEGORY(LOG_CAT_MUSIC, "music", QtDebugMsg)
Q_LOGGING_CATEGORY(LOG_CAT_PROFILE, "profile", QtDebugMsg)
Q_LOGGING_CATEGORY(LOG_CAT_LIBRARY, "library", QtDebugMsg)
Q_LOGGING_CATEGORY(LOG_CAT_DEVICE, "device", QtDebugMsg)
Q_LOGGING_CATEGORY(LOG_CAT_MIDI, "midi", QtDebugMsg)
Q_LOGGING_CATEGORY(LOG_CAT_WORLD, "world", QtDebugMsg)
