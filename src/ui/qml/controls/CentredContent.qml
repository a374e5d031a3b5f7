import QtQuick
import QtQuick.Layouts
import Corvane

// The content area of the setup and sign-in pages: a column at most 384 px wide with 24 px around
// it, centred both ways. When the window is too short for it, it scrolls from the top, and the
// scrolling area stops short of a block that the window's bottom edge would cut: the first view
// ends on whole blocks (a button is never shown in half), with cream below them.
Item {
    id: frame

    default property alias content: column.data
    property alias spacing: column.spacing

    // The height of the scrolling area: the whole space, or, when a block of the first view
    // crosses the bottom edge, down to that block's top.
    function wholeBlocksHeight() {
        const available = frame.height
        if (column.implicitHeight + 48 <= available)
            return available
        for (let i = 0; i < column.children.length; ++i) {
            const block = column.children[i]
            if (!block.visible)
                continue
            const top = column.y + block.y
            if (top > column.y && top < available && top + block.height > available)
                return top
        }
        return available
    }

    ScrollArea {
        id: area

        objectName: "centredContent"
        width: frame.width
        height: frame.wholeBlocksHeight()
        contentHeight: Math.max(height, column.implicitHeight + 48)

        ColumnLayout {
            id: column

            width: Math.min(384, frame.width - 48)
            x: Math.round((frame.width - width) / 2)
            y: Math.max(24, Math.round((frame.height - implicitHeight) / 2))
            spacing: 16
        }
    }
}
