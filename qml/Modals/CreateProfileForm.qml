import QtQuick 2.15

// The account form of a new user (modal type Modal_Register).
ProfileForm {
    isUpdate: false
}
