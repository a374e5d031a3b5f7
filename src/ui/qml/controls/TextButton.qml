import QtQuick
import QtQuick.Templates as T
import Corvane

// A button drawn as text (a link, a "Back" control): no background, its colour changes on hover.
// An optional icon sits before the text, or after it with `iconAfter`.
T.AbstractButton {
    id: control

    property string iconName: ""
    property int iconSize: 16
    property int iconSpacing: 8
    property bool iconAfter: false
    property color textColor: Theme.slateLight
    property color hoverTextColor: Theme.slate
    property int fontSize: 14
    property int fontWeight: Theme.weightRegular
    property int contentAlignment: Qt.AlignHCenter

    readonly property color currentColor: hovered || pressed ? hoverTextColor : textColor

    implicitWidth: row.implicitWidth + leftPadding + rightPadding
    implicitHeight: row.implicitHeight + topPadding + bottomPadding
    padding: 0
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

    background: Item {
        FocusRing {
            visible: control.visualFocus
        }
    }

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row

            x: control.contentAlignment === Qt.AlignLeft ? 0 : Math.round((parent.width - width) / 2)
            anchors.verticalCenter: parent.verticalCenter
            spacing: control.iconName ? control.iconSpacing : 0
            layoutDirection: control.iconAfter ? Qt.RightToLeft : Qt.LeftToRight

            Icon {
                name: control.iconName
                visible: control.iconName !== ""
                size: control.iconSize
                color: control.currentColor
                anchors.verticalCenter: parent.verticalCenter
            }

            Text {
                text: control.text
                color: control.currentColor
                font.family: Theme.fontFamily
                font.pixelSize: control.fontSize
                font.weight: control.fontWeight
                anchors.verticalCenter: parent.verticalCenter

                Behavior on color { ColorAnimation { duration: Theme.colorChangeMs } }
            }
        }
    }
}
