import QtQuick

// `pulseDot`: the target's opacity goes 1 → 0.5 → 1 over 2 s, easing in and out, endlessly, while
// `active` and the window is on screen. It moves in four steps a second (eight per pulse) rather than
// at the display's frame rate: an idle window showing the dot then redraws four times a second
// instead of sixty, which on a machine drawing without a GPU is the difference between about 4 % of
// a core and under half of one (each redraw costs about 1 ms of processor time there). When it
// stops, the target is left fully opaque.
Timer {
    id: pulse

    required property Item target
    property bool active: false

    readonly property int periodMs: 2000
    property real startedMs: 0

    interval: 250
    repeat: true
    running: active && target.visible && target.Window.window !== null && target.Window.window.visible

    onRunningChanged: {
        startedMs = Date.now()
        target.opacity = 1
    }
    onTriggered: {
        const phase = ((Date.now() - startedMs) % periodMs) / periodMs
        // A cosine from 1 down to 0.5 and back: ease-in-out at both ends.
        target.opacity = 0.75 + 0.25 * Math.cos(2 * Math.PI * phase)
    }
}
