import QtQuick
import Corvane

// `status-dot`: a 10 px circle, green and pulsing when active, orange when paused, grey when
// inactive.
Rectangle {
    id: dot

    // "active", "paused" or "inactive".
    property string status: "inactive"

    width: 10
    height: 10
    implicitWidth: 10
    implicitHeight: 10
    radius: 5
    // The state in words, for those who cannot see the colour.
    Accessible.role: Accessible.StaticText
    Accessible.name: status === "active" ? "Status: active" : status === "paused" ? "Status: paused" : "Status: inactive"
    Accessible.ignored: !visible
    color: status === "active" ? Theme.success : status === "paused" ? Theme.orange : Theme.dotInactive

    PulseAnimation {
        target: dot
        active: dot.status === "active"
    }
}
