import QtQuick 2.15

// The profile completion an older account is asked for (modal type Modal_UpdateYourProfile).
ProfileForm {
    isUpdate: true
}
