import QtQuick
import Corvane

// Makes `target` enter once it is created: after `delay` ms it fades in over 0.3 s while it
// settles from 10 px below (or from the right) on a spring of stiffness 500, damping 25 and mass 1.
// The spring is the exact solution of that oscillator, so it overshoots slightly, and it counts as
// settled once it is within 0.5 px of its place and slower than 10 px/s.
QtObject {
    id: entrance

    required property Item target
    property int delay: 0
    // "below", "right", or "none" for blocks that only fade.
    property string from: "below"
    // Off: the target simply shows.
    property bool enabled: true

    // Seconds into the spring.
    property real time: 0
    readonly property real offset: from === "none" || time >= Motion.springSettleSeconds ? 0
                                   : Motion.springDistance * Motion.springPosition(time)

    readonly property Translate shift: Translate {
        x: entrance.from === "right" ? entrance.offset : 0
        y: entrance.from === "below" ? entrance.offset : 0
    }

    readonly property SequentialAnimation animation: SequentialAnimation {
        PauseAnimation { duration: entrance.delay }
        ParallelAnimation {
            NumberAnimation {
                target: entrance.target
                property: "opacity"
                from: 0
                to: 1
                duration: Theme.entranceFadeMs
                easing.type: Easing.BezierSpline
                easing.bezierCurve: Theme.entranceBezier
            }
            NumberAnimation {
                target: entrance
                property: "time"
                from: 0
                to: Motion.springSettleSeconds
                duration: Math.round(Motion.springSettleSeconds * 1000)
            }
        }
    }

    Component.onCompleted: {
        if (!enabled)
            return
        target.opacity = 0
        // A list property takes a new list from a script, which qmllint takes for a read-only write.
        target.transform = [shift] // qmllint disable property
        animation.start()
    }
}
