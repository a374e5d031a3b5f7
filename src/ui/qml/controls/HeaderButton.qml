import QtQuick
import QtQuick.Templates as T
import Corvane

// An icon-only button of a header: a 20 px icon with 8 px padding and 8 px corners. Its colours
// default to the slate header bar's (white at 70 %, white on white at 10 % when hovered).
T.AbstractButton {
    id: control

    required property string iconName
    property color iconColor: Theme.white70
    property color hoverIconColor: Theme.white
    property color hoverColor: Theme.white10

    implicitWidth: 36
    implicitHeight: 36
    padding: 8
    hoverEnabled: enabled
    focusPolicy: Qt.StrongFocus
    // Enter and Return press the focused control as Space does.
    Keys.onReturnPressed: event => { if (!event.isAutoRepeat) control.clicked() }
    Keys.onEnterPressed: event => { if (!event.isAutoRepeat) control.clicked() }
    // The accessibility "Press" does what a click does; a control not shown is not in the tree.
    Accessible.onPressAction: control.clicked()
    Accessible.ignored: !visible
    opacity: enabled ? 1 : 0.5
    Accessible.role: Accessible.Button
    Accessible.name: text

    background: Rectangle {
        radius: Theme.radiusTile
        color: control.hovered || control.pressed ? control.hoverColor : "transparent"

        Behavior on color { ColorAnimation { duration: Theme.colorChangeMs } }

        FocusRing {
            baseRadius: Theme.radiusTile
            visible: control.visualFocus
        }
    }

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: control.iconName
            size: 20
            color: control.hovered || control.pressed ? control.hoverIconColor : control.iconColor
        }
    }
}
