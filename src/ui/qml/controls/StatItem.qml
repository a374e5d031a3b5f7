import QtQuick
import QtQuick.Layouts
import Corvane

// `stat-item`: a value over its label, centred on slate at 5 %. The label always shows in capitals.
Rectangle {
    id: item

    property string value: "0"
    property string label: ""
    property color valueColor: Theme.slate

    implicitHeight: column.implicitHeight + 16
    implicitWidth: column.implicitWidth + 16
    radius: Theme.radiusTile
    color: Theme.slate5

    // Read as one text, the label with its number.
    Accessible.role: Accessible.StaticText
    Accessible.name: item.label + ": " + item.value
    Accessible.ignored: !visible

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 8
        spacing: 0

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: item.value
            color: item.valueColor
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textTitle
            font.weight: Theme.weightSemibold
            lineHeight: Theme.lineTitle
            lineHeightMode: Text.FixedHeight
        }

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: item.label
            color: Theme.slateLight
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textSmall
            font.capitalization: Font.AllUppercase
            // 0.025 em
            font.letterSpacing: 0.3
            lineHeight: Theme.lineSmall
            lineHeightMode: Text.FixedHeight
        }
    }
}
