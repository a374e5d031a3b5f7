import QtQuick
import QtQuick.Layouts
import Corvane

// Every page: the whole window on cream, its parts (header, content, footer) stacked top to bottom.
Rectangle {
    default property alias parts: column.data

    color: Theme.cream

    ColumnLayout {
        id: column

        anchors.fill: parent
        spacing: 0
    }
}
