import QtQuick 2.12

// The ring around a control that holds the keyboard focus.
Rectangle {
    property Item control: parent
    anchors.fill: parent
    anchors.margins: -3
    radius: 4
    color: "transparent"
    border.color: "#1976d2"
    border.width: 2
    visible: control !== null && control.activeFocus
}
