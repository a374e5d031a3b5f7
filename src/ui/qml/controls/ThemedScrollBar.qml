import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

// The scroll bar of every scrolling area: 6 px, no track, a rounded slate thumb.
Controls.ScrollBar {
    id: bar

    policy: Controls.ScrollBar.AsNeeded
    padding: 0
    minimumSize: 0.1

    contentItem: Rectangle {
        implicitWidth: 6
        implicitHeight: 6
        radius: 3
        color: bar.hovered || bar.pressed ? Theme.slate25 : Theme.slate15
        opacity: bar.size < 1 ? 1 : 0
    }

    background: Item {}
}
