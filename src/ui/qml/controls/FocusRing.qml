import QtQuick
import Corvane

// The keyboard focus ring around the parent, following its corners: two tones, 2 px of white
// next to the control and 2 px of slate outside it. Whatever the surface under or beside it (the
// orange and green buttons, a switch's track, the slate header, the cream page), one of the two
// tones stands out from it by at least 3:1.
Item {
    property real baseRadius: Theme.radiusTag

    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        anchors.margins: -4
        radius: parent.baseRadius + 4
        color: "transparent"
        border.width: 2
        border.color: Theme.slate
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: -2
        radius: parent.baseRadius + 2
        color: "transparent"
        border.width: 2
        border.color: Theme.white
    }
}
