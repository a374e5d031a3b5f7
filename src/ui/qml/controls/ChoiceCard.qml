import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane

// An elevated card that is one big button: a 40 px icon tile and a title over a description, left-aligned.
// Its border takes `hoverBorderColor` on hover.
T.AbstractButton {
    id: control

    property string iconName: ""
    property color accent: Theme.orange
    property color hoverBorderColor: Theme.orange30
    property string title: ""
    property string description: ""

    implicitWidth: row.implicitWidth + 32
    implicitHeight: row.implicitHeight + 32
    padding: 16
    hoverEnabled: enabled
    focusPolicy: Qt.StrongFocus
    // Enter and Return press the focused control as Space does.
    Keys.onReturnPressed: event => { if (!event.isAutoRepeat) control.clicked() }
    Keys.onEnterPressed: event => { if (!event.isAutoRepeat) control.clicked() }
    // The accessibility "Press" does what a click does; a control not shown is not in the tree.
    Accessible.onPressAction: control.clicked()
    Accessible.ignored: !visible
    Accessible.role: Accessible.Button
    Accessible.name: title

    // The elevated card's surface and shadow; the border takes the hover colour.
    background: Item {
        Card {
            anchors.fill: parent
            enters: false
            border.color: control.hovered ? control.hoverBorderColor : Theme.slate10

            Behavior on border.color { ColorAnimation { duration: Theme.colorChangeMs } }
        }

        FocusRing {
            baseRadius: Theme.radiusCard
            visible: control.visualFocus
        }
    }

    contentItem: RowLayout {
        id: row

        spacing: 16

        IconTile {
            side: 40
            accent: control.accent
            iconName: control.iconName
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            StyledText {
                Layout.fillWidth: true
                textStyle: "heading"
                text: control.title
            }

            StyledText {
                Layout.fillWidth: true
                text: control.description
            }
        }
    }
}
