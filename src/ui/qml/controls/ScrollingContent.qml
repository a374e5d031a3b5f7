import QtQuick
import QtQuick.Layouts
import Corvane

// The content area of the main, review and settings pages: 16 px padding and 16 px between
// blocks, scrolling vertically inside the window when it is taller than the space.
ScrollArea {
    id: area

    default property alias content: column.data
    property alias spacing: column.spacing
    property int bottomPadding: 16

    contentHeight: column.implicitHeight + 16 + bottomPadding

    ColumnLayout {
        id: column

        x: 16
        y: 16
        width: area.width - 32
        spacing: 16
    }
}
