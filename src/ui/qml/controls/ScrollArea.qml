import QtQuick
import QtQuick.Controls.Basic as Controls
import Corvane

// A page's vertically scrolling content area: clipped, the themed scroll bar, and the item that
// takes the keyboard focus inside it scrolled into view.
Flickable {
    id: area

    clip: true
    contentWidth: width
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick

    Controls.ScrollBar.vertical: ThemedScrollBar {}

    Connections {
        target: area.Window.window

        function onActiveFocusItemChanged() {
            const item = area.Window.activeFocusItem
            if (!item)
                return
            let inside = false
            for (let parent = item.parent; parent; parent = parent.parent) {
                if (parent === area.contentItem) {
                    inside = true
                    break
                }
            }
            if (!inside)
                return
            const top = item.mapToItem(area.contentItem, 0, 0).y
            const bottom = top + item.height
            if (top < area.contentY)
                area.contentY = Math.max(0, top - 16)
            else if (bottom > area.contentY + area.height)
                area.contentY = Math.min(area.contentHeight - area.height, bottom - area.height + 16)
        }
    }
}
