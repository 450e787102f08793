import QtQuick 2.12
import PryxComponent 1.0
import "qrc:/qml/qml/Components"

// The toolbar wired to two annotation areas, as the capture page has them;
// the second is the one shown.
Item {
    id: page
    width: 1000
    height: 700

    property string moduleBefore: "-"
    property string moduleAfter: "-"

    PPainterArea {
        id: first
        objectName: "first"
        width: 400
        height: 300
    }
    PPainterArea {
        id: second
        objectName: "second"
        x: 420
        width: 400
        height: 300
    }

    AreaToolBar {
        id: bar
        objectName: "bar"
        x: 20
        y: 320
        area: second
        areas: [first, second]
        lineWidthSetting: testLineWidthSetting
        onToolChanging: page.moduleBefore = second.currentModule
        onToolChanged: page.moduleAfter = second.currentModule
        Component.onCompleted: takeStoredColor()
    }
}
