import QtQuick
import QtQuick.Layouts
import Corvane

// A block of a page that is not a card (a button row, a panel): its children stack in a column,
// and it enters after `enterDelay` ms.
Item {
    id: block

    default property alias content: column.data
    property alias spacing: column.spacing
    property alias enterDelay: entrance.delay
    property alias enterFrom: entrance.from
    property alias enters: entrance.enabled

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Entrance { id: entrance; target: block }

    ColumnLayout {
        id: column

        anchors.fill: parent
        spacing: 0
    }
}
