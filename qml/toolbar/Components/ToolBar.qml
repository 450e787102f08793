import QtQuick 2.12
import PryxComponent 1.0

// Annotation toolbar over a capture. It follows the annotation area it is
// given (`area`: its tool, its current item, its line width, its undo
// history) and answers with signals that the page (through AreaToolBar) turns
// into writes of the area; only undo and redo call the area directly. The
// view it lies on is the context property "surface".
Item {
    id: toolBar

    property bool shortTool: false
    property bool enableMove: false
    property bool showDropPanel: settings.flag("visibleColorPanel")
    property bool showMenu: false
    property bool press: false
    property bool moved: false
    property bool selectItem: false
    property string selectedButton: ""
    property int colorLineX: 7
    // The annotation area shown.
    property var area: null
    // The text substrate box; a click toggles it.
    property bool substrate: false

    signal toolClick(string name, bool check)
    signal checkMenu(bool arg)
    signal clickAccept()
    signal changeColorLineX(int arg)
    signal changeColorLineXEnd(int value, int oldValue)
    signal changeColorLine(variant value)
    signal changeColorLineEnd(variant value, int oldValue)
    signal changeWidthLineValue(int value)
    signal changeWidthLineValueEnd(int value, int oldValue)

    width: 790
    height: showDropPanel ? 195 : 85

    readonly property string moduleName: area ? area.currentModule : ""
    readonly property string itemName: area && area.currentItem ? area.currentItem.name() : ""
    // Only the capture surface has these two.
    readonly property bool ponoramWork: surface.isPonoramWork === true
    readonly property bool commandModified: surface.isCommandModified === true
    readonly property bool mac: core.is_mac()

    function toolButtonTriggered(name, check) {
        selectedButton = check ? name : ""
        toolClick(name, check)
    }
    function setCurrentModule(name) { toolButtonTriggered(name, true) }
    function hideMenu() { showMenu = false }
    function setColorLineX(value) { colorLineX = value }
    function keyText(text) { return mac ? text.replace(/Shift/g, "\u21e7").replace(/Ctrl/g, "\u2318") : text }

    // The colour marker's position for a click at `x` on the strip.
    function colorPositionAt(x) { return Math.max(-2, Math.min(326, Math.round(x) - 5)) }
    function clickColorLine(x) {
        var old = colorLineX
        colorLineX = colorPositionAt(x)
        changeColorLineX(colorLineX)
        changeColorLineXEnd(colorLineX, old)
    }

    Connections {
        target: toolBar.area
        ignoreUnknownSignals: true
        function onCurrentModuleChanged() { toolBar.selectedButton = toolBar.area.currentModule }
        function onCurrentLineWidthChanged() { widthSlider.follow(toolBar.area.currentLineWidth) }
    }
    Connections {
        target: surface
        ignoreUnknownSignals: true
        function onIsPonoramWorkChanged(enable) {
            if (!enable && toolBar.selectedButton === "Ponoram")
                toolBar.selectedButton = ""
        }
        function onHideToolBar() { toolBar.hideMenu() }
    }

    Rectangle {
        id: background
        objectName: "toolBarBackground"
        width: toolBar.width
        height: toolBar.showDropPanel ? 195 : 85
        radius: 6
        color: "#25282c"
        border.color: "#3a3d42"
    }

    // Grip: drags the bar within its parent.
    Item {
        id: grip
        objectName: "grip"
        x: 0
        width: 22
        height: 85
        Column {
            anchors.centerIn: parent
            spacing: 3
            Repeater {
                model: 6
                Rectangle { width: 6; height: 2; color: "#6a6e73" }
            }
        }
        MouseArea {
            anchors.fill: parent
            enabled: toolBar.enableMove
            cursorShape: toolBar.enableMove ? Qt.SizeAllCursor : Qt.ArrowCursor
            property point last
            onPressed: {
                toolBar.press = true
                last = mapToItem(toolBar.parent, mouse.x, mouse.y)
            }
            onReleased: toolBar.press = false
            onPositionChanged: {
                if (!pressed || !toolBar.parent)
                    return
                var p = mapToItem(toolBar.parent, mouse.x, mouse.y)
                // The size it shows (the page may draw it scaled).
                var w = toolBar.width * toolBar.scale
                var h = toolBar.height * toolBar.scale
                var nx = Math.max(0, Math.min(toolBar.parent.width - w, toolBar.x + p.x - last.x))
                var ny = Math.max(0, Math.min(toolBar.parent.height - h, toolBar.y + p.y - last.y))
                last = Qt.point(p.x - (toolBar.x + p.x - last.x - nx), p.y - (toolBar.y + p.y - last.y - ny))
                toolBar.x = nx
                toolBar.y = ny
                toolBar.moved = true
            }
        }
    }

    ToolButton {
        id: dropButton
        objectName: "dropPanelButton"
        x: 24
        y: 19
        name: "dropPanel"
        icon: toolBar.showDropPanel ? "qrc:/component/image/toolbar/drop_panel_up.png"
                                    : "qrc:/component/image/toolbar/drop_panel_down.png"
        check: toolBar.showDropPanel
        onClick: {
            toolBar.showDropPanel = check
            settings.setValue("visibleColorPanel", check)
        }
    }

    Row {
        id: tools
        objectName: "toolButtons"
        x: 76
        y: 19
        spacing: 2
        Repeater {
            model: Tools.toolbarButtons
            ToolButton {
                objectName: "tool" + modelData.name
                name: modelData.name
                check: toolBar.selectedButton === modelData.name
                icon: {
                    var base = "qrc:/component/image/toolbar/tool_" + modelData.name.toLowerCase()
                    if (toolBar.commandModified && Tools.fillsWithCtrl(modelData.name))
                        base += "_command"
                    return base + ".png"
                }
                // The registry's texts, translated here in the toolbar's context.
                toolTipText: qsTranslate("ToolBar", modelData.tip) + core.emptyString
                subToolTipText: toolBar.keyText(modelData.detail === "" ? "" : qsTranslate("ToolBar", modelData.detail))
                                + core.emptyString
                onClick: toolBar.toolButtonTriggered(arg, check)
            }
        }
    }

    // Accept button and the arrow of the menu.
    Rectangle {
        id: accept
        objectName: "acceptButton"
        x: 620
        y: 19
        width: 100
        height: 46
        radius: 4
        color: acceptMouse.pressed ? "#2f7aa0" : (acceptMouse.containsMouse ? "#4ba3cc" : "#3a8db5")
        Image {
            anchors.centerIn: parent
            source: "qrc:/component/image/toolbar/accept.png"
        }
        MouseArea {
            id: acceptMouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: {
                toolBar.hideMenu()
                toolBar.clickAccept()
            }
        }
    }
    Rectangle {
        id: menuArrow
        objectName: "menuButton"
        x: 724
        y: 19
        width: 46
        height: 46
        radius: 4
        color: toolBar.showMenu ? "#4ba3cc" : (arrowMouse.containsMouse ? "#3a3d42" : "#303338")
        Image {
            anchors.centerIn: parent
            source: "qrc:/component/image/toolbar/menu_arrow.png"
        }
        MouseArea {
            id: arrowMouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: {
                toolBar.showMenu = !toolBar.showMenu
                toolBar.checkMenu(toolBar.showMenu)
            }
        }
    }

    ToolBarMenu {
        id: menu
        objectName: "toolBarMenu"
        visible: toolBar.showMenu && toolBar.visible
        z: 100
        x: toolBar.width - width
        y: {
            var below = background.height + 5
            if (toolBar.parent && toolBar.y + below + height > toolBar.parent.height)
                return -height - 5
            return below
        }
        onChosen: {
            toolBar.hideMenu()
            var s = surface
            if (action === "upload") s.uploadScreen()
            else if (action === "save") s.saveScreen()
            else if (action === "copy") s.screenSaveToClipboard()
            else if (action === "vk") s.screenPostVK()
            else if (action === "odnoklassniki") s.screenPostOdnoklassniki()
            else if (action === "facebook") s.screenPostFacebook()
            else if (action === "twitter") s.screenPostTwitter()
            else if (action === "mail") s.screenPostMail()
        }
    }

    // Drop panel: undo, redo, colour, text substrate, line width.
    Item {
        id: dropPanel
        objectName: "dropPanel"
        visible: toolBar.showDropPanel
        y: 85
        width: toolBar.width
        height: 110

        ToolButton {
            id: undoButton
            objectName: "undoButton"
            x: 24
            y: 32
            name: "undo"
            enable: toolBar.area !== null && toolBar.area.canUndo === true
            icon: enable ? "qrc:/component/image/toolbar/undo_active.png" : "qrc:/component/image/toolbar/undo.png"
            onClick: toolBar.area.checkUndo()
        }
        ToolButton {
            id: redoButton
            objectName: "redoButton"
            x: 72
            y: 32
            name: "redo"
            enable: toolBar.area !== null && toolBar.area.canRedo === true
            icon: enable ? "qrc:/component/image/toolbar/redo_active.png" : "qrc:/component/image/toolbar/redo.png"
            onClick: toolBar.area.checkRedo()
        }

        Item {
            id: colorStrip
            objectName: "colorStrip"
            x: 136
            y: 44
            width: 340
            height: 24
            visible: Tools.usesColor(toolBar.moduleName) && Tools.usesColor(toolBar.itemName)
            Image {
                id: colorLine
                y: 6
                source: "qrc:/component/image/component/color_line_big.png"
            }
            MouseArea {
                objectName: "colorStripArea"
                anchors.fill: parent
                onPressed: toolBar.clickColorLine(mouse.x)
            }
            Rectangle {
                id: marker
                objectName: "colorMarker"
                x: toolBar.colorLineX
                y: 0
                width: 14
                height: 24
                radius: 2
                color: "transparent"
                border.color: "white"
                border.width: 2
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -3
                    property real lastX: 0
                    property int pressX: 0
                    onPressed: {
                        lastX = mapToItem(colorStrip, mouse.x, mouse.y).x
                        pressX = toolBar.colorLineX
                    }
                    onPositionChanged: {
                        if (!pressed)
                            return
                        var nowX = mapToItem(colorStrip, mouse.x, mouse.y).x
                        var next = Math.max(-2, Math.min(326, Math.round(toolBar.colorLineX + nowX - lastX)))
                        lastX = nowX
                        if (next !== toolBar.colorLineX) {
                            toolBar.colorLineX = next
                            toolBar.changeColorLineX(next)
                        }
                    }
                    onReleased: toolBar.changeColorLineXEnd(toolBar.colorLineX, pressX)
                }
            }
        }

        Item {
            id: substrate
            objectName: "substrateBox"
            x: 136
            y: 76
            width: substrateRow.width
            height: 20
            visible: (Tools.usesSubstrate(toolBar.moduleName) || Tools.usesSubstrate(toolBar.itemName))
                     && !toolBar.ponoramWork
            readonly property bool checked: toolBar.substrate
            Row {
                id: substrateRow
                spacing: 8
                Rectangle {
                    width: 16; height: 16; radius: 2
                    color: "transparent"; border.color: "white"
                    Rectangle { anchors.centerIn: parent; width: 8; height: 8; color: "white"; visible: substrate.checked }
                }
                Text {
                    color: "white"; font.family: "Arial"; font.pixelSize: 13
                    text: qsTr("Substrate") + core.emptyString
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: toolBar.substrate = !toolBar.substrate
            }
        }

        Slider {
            id: widthSlider
            objectName: "widthSlider"
            x: 500
            y: 44
            enable: toolBar.moduleName !== "Ponoram"
            property bool following: false
            function follow(v) {
                following = true
                value = Math.max(minValue, Math.min(maxValue, v))
                following = false
            }
            Component.onCompleted: {
                if (toolBar.area)
                    follow(toolBar.area.currentLineWidth)
            }
            onValueChanged: if (!following) toolBar.changeWidthLineValue(value)
            onValueChangeComplete: toolBar.changeWidthLineValueEnd(value, oldValue)
        }
    }

    Component.onCompleted: {
        if (shortTool) {
            setCurrentModule("Pen")
            return
        }
        var last = settings.getValue("lastGraphTools")
        last = (last === undefined || last === null) ? "" : String(last)
        setCurrentModule(last !== "" && last !== "Ponoram" ? last : "Line")
    }
}
