import QtQuick 2.12

// The annotation toolbar wired to the annotation areas of a capture page:
// tool clicks, colour, line width and the text substrate go to every area
// of the page; the end of a colour or width change goes to the undo history
// of the area shown (`area`). The page places the bar and answers its accept.
ToolBar {
    id: bar

    // Every annotation area of the page.
    property var areas: []
    // A setting that the end of a width change stores besides the tool's
    // own width; empty for none.
    property string lineWidthSetting: ""

    // Around a change of the tool that a click makes.
    signal toolChanging(string name, bool check)
    signal toolChanged(string name, bool check)

    function setAreas(name, value) {
        for (var i = 0; i < areas.length; ++i)
            areas[i][name] = value
    }
    function setColorX(x) {
        setAreas("currentColor", core.getColorFromX(x))
        setAreas("currentColorX", x)
    }
    // The colour kept in "colorColorLine", in the areas and on the strip.
    function takeStoredColor() {
        var x = Number(settings.getValue("colorColorLine"))
        setColorX(x)
        setColorLineX(x)
    }

    onToolClick: {
        toolChanging(name, check)
        setAreas("currentModule", check ? name : "")
        toolChanged(name, check)
    }
    onChangeColorLineX: setColorX(arg)
    onChangeColorLineXEnd: {
        setColorX(value)
        settings.setValue("colorColorLine", value)
        area.pushColorChange(value, oldValue)
    }
    onChangeWidthLineValue: setAreas("currentLineWidth", value)
    onChangeWidthLineValueEnd: {
        setAreas("currentLineWidth", value)
        if (lineWidthSetting !== "")
            settings.setValue(lineWidthSetting, value)
        area.pushLineWidthChange(value, oldValue)
    }
    onSubstrateChanged: setAreas("currentSubstrate", substrate)
}
