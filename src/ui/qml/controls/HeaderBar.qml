import QtQuick
import QtQuick.Layouts
import Corvane

// The slate bar at the top of a page: the logo and "Corvane" at the left, the page's header
// buttons (its children) at the right.
Rectangle {
    id: bar

    default property alias actions: actionRow.data

    implicitHeight: 56
    color: Theme.slate

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 8

        Logo { side: 32 }

        StyledText {
            textStyle: "headerTitle"
            text: "Corvane"
            wrapMode: Text.NoWrap
        }

        Item { Layout.fillWidth: true }

        Row {
            id: actionRow

            spacing: 8
        }
    }
}
