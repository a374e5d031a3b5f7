import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic as Controls
import Corvane

// The content area of the main, review and settings pages: 16 px padding and 16 px between
// blocks, scrolling vertically inside the window when it is taller than the space.
Flickable {
    id: area

    default property alias content: column.data
    property alias spacing: column.spacing
    property int bottomPadding: 16

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 16 + bottomPadding
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick

    Controls.ScrollBar.vertical: ThemedScrollBar {}

    KeepFocusInView { area: area }

    ColumnLayout {
        id: column

        x: 16
        y: 16
        width: area.width - 32
        spacing: 16
    }
}
