import QtQuick
import QtQuick.Layouts
import Corvane

// `card-elevated`: white, a 1 px slate border at 10 %, 12 px corners and a soft shadow. Its
// children stack in a column inside the padding. It enters after `enterDelay` ms.
Rectangle {
    id: card

    default property alias content: column.data
    property int padding: 16
    property alias spacing: column.spacing
    property alias enterDelay: entrance.delay
    property alias enterFrom: entrance.from
    property alias enters: entrance.enabled

    implicitWidth: column.implicitWidth + 2 * padding
    implicitHeight: column.implicitHeight + 2 * padding
    radius: Theme.radiusCard
    color: Theme.white
    border.width: 1
    border.color: Theme.slate10

    Entrance { id: entrance; target: card }

    // The shadow: 0 1px 3px of slate at 10 %, drawn as two soft rings behind the card.
    Rectangle {
        z: -1
        anchors.fill: parent
        anchors.topMargin: 1
        anchors.bottomMargin: -2
        anchors.leftMargin: -1
        anchors.rightMargin: -1
        radius: card.radius + 1
        color: Theme.slate5
    }
    Rectangle {
        z: -1
        anchors.fill: parent
        anchors.topMargin: 1
        anchors.bottomMargin: -1
        radius: card.radius
        color: Theme.slate5
    }

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: card.padding
        spacing: 0
    }
}
