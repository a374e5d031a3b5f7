import QtQuick
import QtQuick.Layouts
import Corvane

// `privacy-notice`: a padlock beside a note, on slate at 5 %.
Rectangle {
    id: notice

    property alias text: note.text
    property alias enterDelay: entrance.delay

    implicitHeight: row.implicitHeight + 24
    radius: Theme.radiusTile
    color: Theme.slate5

    Entrance { id: entrance; target: notice }

    RowLayout {
        id: row

        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        Icon {
            name: "lock"
            size: 16
            color: Theme.slateLight
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
        }

        StyledText {
            id: note

            textStyle: "note"
            Layout.fillWidth: true
        }
    }
}
