import QtQuick 2.12

// The close or minimise button of a frame.
Item {
    id: root
    property string type: ""
    signal click()
    // From the keyboard: Tab reaches it, Return, Enter and Space press it.
    activeFocusOnTab: true
    Keys.onReturnPressed: root.click()
    Keys.onEnterPressed: root.click()
    Keys.onSpacePressed: root.click()
    width: 16
    height: 16

    Image {
        anchors.fill: parent
        source: root.type === "" ? ""
                : "qrc:/component/image/component/" + root.type + (area.containsMouse ? "_enter" : "") + ".png"
    }
    FocusFrame {}
    MouseArea {
        id: area
        anchors.fill: parent
        anchors.margins: -4
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.click()
    }
}
