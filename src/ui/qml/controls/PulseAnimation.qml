import QtQuick

// `pulseDot`: opacity 1 → 0.5 → 1 over 2 s, ease-in-out, endlessly. When it stops, the target is
// left fully opaque.
SequentialAnimation {
    id: pulse

    required property Item target

    loops: Animation.Infinite
    onRunningChanged: if (!running) target.opacity = 1

    NumberAnimation { target: pulse.target; property: "opacity"; from: 1; to: 0.5; duration: 1000; easing.type: Easing.InOutQuad }
    NumberAnimation { target: pulse.target; property: "opacity"; from: 0.5; to: 1; duration: 1000; easing.type: Easing.InOutQuad }
}
