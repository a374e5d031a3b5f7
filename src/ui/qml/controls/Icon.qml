import QtQuick
import Corvane

// A line icon ("image://lucide/<name>") drawn at `size` px in `color`. The drawing is made opaque
// and the colour's alpha becomes the item's opacity, since the SVG renderer ignores alpha in a
// stroke colour.
Item {
    id: icon

    required property string name
    property color color: Theme.slate
    property int size: 16

    readonly property string opaqueColor: Qt.rgba(color.r, color.g, color.b, 1).toString()

    implicitWidth: size
    implicitHeight: size
    opacity: color.a

    Image {
        anchors.fill: parent
        source: icon.name ? "image://lucide/" + icon.name + "?color=" + encodeURIComponent(icon.opaqueColor) : ""
        sourceSize.width: Math.round(icon.size * Screen.devicePixelRatio)
        sourceSize.height: Math.round(icon.size * Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
}
