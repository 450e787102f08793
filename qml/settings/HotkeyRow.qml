import QtQuick 2.12
import "../../Component" as Pc

// One hotkey of the Hot key tab: its name, its text and a "Change" link
// that opens the input.
Item {
    id: root
    property string label: ""
    property string hotkey: ""
    property bool editing: false
    // Another program holds the key: the grab was refused.
    property bool taken: false
    readonly property bool inputFocused: input.activeFocusInput
    // The text shown before the input took the focus.
    property string oldText: ""
    readonly property color takenColor: "#d93025"
    // The input was opened from the keyboard: the focus goes back to
    // "Change" when it closes.
    property bool openedByKey: false
    signal changeClicked()
    signal keyPressed(var event)
    implicitWidth: 540
    implicitHeight: note.visible ? line.height + note.height : line.height
    width: implicitWidth
    height: implicitHeight

    function open() {
        input.text = hotkey
        editing = true
        input.setFocus()
    }
    function close() {
        var refocus = openedByKey && input.activeFocusInput
        openedByKey = false
        editing = false
        input.text = hotkey
        if (refocus)
            changeLink.forceActiveFocus()
    }

    Item {
        id: line
        width: parent.width
        height: 30
    }
    Text {
        id: name
        width: 170
        anchors.verticalCenter: line.verticalCenter
        text: root.label
        color: settings.getValue("mainFontColor")
        font.family: settings.getValue("mainFontFamily")
        font.pixelSize: 13
        elide: Text.ElideRight
    }
    Text {
        objectName: "hotkeyText"
        x: name.width + 10
        width: 220
        anchors.verticalCenter: line.verticalCenter
        visible: !root.editing
        text: root.hotkey
        color: root.taken ? root.takenColor : settings.getValue("mainFontColor")
        font.family: settings.getValue("mainFontFamily")
        font.pixelSize: 13
        font.bold: true
    }
    Pc.HootKeyInput {
        id: input
        objectName: "hotkeyInput"
        x: name.width + 6
        width: 226
        height: 28
        anchors.verticalCenter: line.verticalCenter
        visible: root.editing
        readOnly: true
        onActiveFocusInputChanged: {
            if (activeFocusInput) {
                root.oldText = text
                text = ""
            } else if (text === "") {
                text = root.oldText
            }
        }
        onKeyPress: root.keyPressed(event)
    }
    Pc.Link {
        id: changeLink
        objectName: "changeLink"
        x: name.width + 250
        anchors.verticalCenter: line.verticalCenter
        text: qsTr("Change") + core.emptyString
        onClick: {
            root.openedByKey = activeFocus
            root.changeClicked()
        }
    }
    Text {
        id: note
        objectName: "takenNote"
        x: name.width + 10
        anchors.top: line.bottom
        width: 330
        visible: root.taken && !root.editing
        text: qsTr("Used by another program: choose another key") + core.emptyString
        color: root.takenColor
        font.family: settings.getValue("mainFontFamily")
        font.pixelSize: 12
        elide: Text.ElideRight
    }
}
