import QtQuick
import Corvane

// The keyboard focus ring: 2 px of orange at 50 % around the parent, following its corners.
Rectangle {
    property real baseRadius: Theme.radiusTag

    anchors.fill: parent
    anchors.margins: -2
    radius: baseRadius + 2
    color: "transparent"
    border.width: 2
    border.color: Theme.orange50
}
