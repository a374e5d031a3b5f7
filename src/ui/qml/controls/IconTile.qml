import QtQuick
import Corvane

// An icon tile: a square with 8 px corners in the accent at 10 %, holding a 20 px icon in the accent.
Rectangle {
    property alias iconName: icon.name
    property color accent: Theme.orange
    property int side: 36

    implicitWidth: side
    implicitHeight: side
    radius: Theme.radiusTile
    color: Qt.rgba(accent.r, accent.g, accent.b, 0.1)

    Icon {
        id: icon

        name: ""
        anchors.centerIn: parent
        size: 20
        color: parent.accent
    }
}
