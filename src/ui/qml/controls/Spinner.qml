import QtQuick
import Corvane

// A ring whose top quarter is open, turning once a second while the window is on screen: a hidden
// window draws nothing, yet a running animation would still wake the program sixty times a second.
Canvas {
    id: spinner

    property color color: Theme.orange
    property int lineWidth: 3

    implicitWidth: 40
    implicitHeight: 40
    onColorChanged: requestPaint()

    onPaint: {
        const context = getContext("2d")
        context.reset()
        context.lineWidth = lineWidth
        context.strokeStyle = color
        context.beginPath()
        const r = (Math.min(width, height) - lineWidth) / 2
        // Everything but the top quarter (from 45° left of the top to 45° right of it).
        context.arc(width / 2, height / 2, r, -Math.PI / 4, 5 * Math.PI / 4, false)
        context.stroke()
    }

    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 1000
        loops: Animation.Infinite
        running: spinner.visible && spinner.Window.window !== null && spinner.Window.window.visible
    }
}
