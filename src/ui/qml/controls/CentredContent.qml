import QtQuick
import QtQuick.Layouts
import Corvane

// The content area of the setup and sign-in pages: a column at most 384 px wide with 24 px around
// it, centred both ways; it scrolls when the window is too short for it.
ScrollArea {
    id: area

    default property alias content: column.data
    property alias spacing: column.spacing

    contentHeight: Math.max(height, column.implicitHeight + 48)

    ColumnLayout {
        id: column

        width: Math.min(384, area.width - 48)
        x: Math.round((area.width - width) / 2)
        y: Math.max(24, Math.round((area.height - implicitHeight) / 2))
        spacing: 16
    }
}
