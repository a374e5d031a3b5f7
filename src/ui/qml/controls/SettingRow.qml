import QtQuick
import QtQuick.Layouts
import Corvane

// A row with its two ends apart: a title over a note at the left (after an optional icon), and the
// row's control (its child) at the right.
RowLayout {
    id: settingRow

    default property alias control: controlHolder.data
    property string title: ""
    property string note: ""
    property int titleWeight: Theme.weightMedium
    property string iconName: ""

    spacing: 12

    Icon {
        visible: settingRow.iconName !== ""
        name: settingRow.iconName
        size: 16
        color: Theme.slateLight
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0

        StyledText {
            Layout.fillWidth: true
            textStyle: "sectionHeading"
            font.weight: settingRow.titleWeight
            text: settingRow.title
        }

        StyledText {
            Layout.fillWidth: true
            visible: settingRow.note !== ""
            textStyle: "note"
            text: settingRow.note
        }
    }

    Item {
        id: controlHolder

        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }
}
