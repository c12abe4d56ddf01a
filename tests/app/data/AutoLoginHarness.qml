import QtQuick 2.15

// The services' harness window, saying in the log when it has been built.
ServicesHarness {
    Component.onCompleted: console.log("harness window built")
}
