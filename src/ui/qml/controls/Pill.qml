import QtQuick
import Corvane

// A pill: 12 px medium text on a fully rounded tint (orange by default).
Rectangle {
    property alias text: label.text
    property alias textColor: label.color

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    color: Theme.orange10

    Text {
        id: label

        anchors.centerIn: parent
        color: Theme.orange
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textSmall
        font.weight: Theme.weightMedium
        lineHeight: Theme.lineSmall
        lineHeightMode: Text.FixedHeight

        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.ignored: !visible
    }
}
