import QtQuick
import QtQuick.Layouts
import Corvane

// The head section of a card without padding: a leading picture (its first child), a heading and
// an optional note under it, and a 1 px line below.
Item {
    id: head

    default property alias leading: leadingHolder.data
    property string heading: ""
    property string note: ""

    implicitHeight: row.implicitHeight + 33

    RowLayout {
        id: row

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 12

        Item {
            id: leadingHolder

            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            StyledText {
                Layout.fillWidth: true
                textStyle: "heading"
                text: head.heading
            }

            StyledText {
                Layout.fillWidth: true
                visible: head.note !== ""
                textStyle: "note"
                text: head.note
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.slate10
    }
}
