import QtQuick
import QtQuick.Templates as T
import Corvane

// An on/off switch that holds no state of its own: it draws `checked` and, when clicked, asks its
// owner for the opposite through `checkedChange`. Until the owner changes `checked`, it stays as
// drawn. It is a checkable check box underneath whose next state is always its present one (a
// click changes nothing by itself), so the accessibility tree shows a check box with its checked
// state: Qt 6.4 has no switch role, and gives any button that is not checkable the push button's.
T.CheckBox {
    id: control

    signal checkedChange(bool checked)

    checkable: true
    nextCheckState: function() { return checkState }
    hoverEnabled: enabled
    focusPolicy: Qt.StrongFocus
    // Enter and Return press the focused control as Space does.
    Keys.onReturnPressed: event => { if (!event.isAutoRepeat) control.clicked() }
    Keys.onEnterPressed: event => { if (!event.isAutoRepeat) control.clicked() }
    // The accessibility "Press" does what a click does; a control not shown is not in the tree.
    Accessible.onPressAction: control.clicked()
    Accessible.ignored: !visible
    Accessible.onToggleAction: control.clicked()
    implicitWidth: 44
    implicitHeight: 24
    opacity: enabled ? 1 : 0.5

    Accessible.checkable: true
    Accessible.checked: checked

    onClicked: checkedChange(!checked)

    // The not-allowed cursor over a disabled switch: a disabled item gets no hover, so a plain
    // MouseArea beside it shows the cursor.
    MouseArea {
        anchors.fill: parent
        visible: !control.enabled
        enabled: visible
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        cursorShape: Qt.ForbiddenCursor
    }

    background: Rectangle {
        radius: height / 2
        // The thumb sits 2 px inside the track (its transparent border).
        color: control.checked ? Theme.success : Theme.switchOff

        Behavior on color { ColorAnimation { duration: Theme.switchMs } }

        FocusRing {
            baseRadius: parent.radius
            visible: control.visualFocus
        }
    }

    contentItem: Item {
        // The thumb's shadow.
        Rectangle {
            x: thumb.x
            y: thumb.y + 2
            width: thumb.width
            height: thumb.height
            radius: width / 2
            color: Theme.black10
        }

        Rectangle {
            id: thumb

            width: 20
            height: 20
            radius: 10
            y: 2
            x: control.checked ? 22 : 2
            color: Theme.white

            Behavior on x { NumberAnimation { duration: Theme.switchMs; easing.type: Easing.BezierSpline; easing.bezierCurve: Theme.controlBezier } }
        }
    }
}
