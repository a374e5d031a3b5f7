import QtQuick

// The window's root: shows the page of the controller's route. The pages are placeholders for now.
Rectangle {
    id: root

    required property QtObject controller

    readonly property var routeNames: ["Loading...", "setup", "login", "main", "settings", "detection"]

    color: "#ffffff"

    Text {
        objectName: "routeLabel"
        anchors.centerIn: parent
        text: root.routeNames[root.controller.route]
        font.pixelSize: 18
        color: "#1f2937"
    }
}
