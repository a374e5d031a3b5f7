import QtQuick

// The program's logo, scaled to `side` px.
Item {
    id: logo

    property int side: 32

    implicitWidth: side
    implicitHeight: side
    Accessible.role: Accessible.Graphic
    Accessible.name: "Corvane"

    Image {
        anchors.fill: parent
        source: "qrc:/qt/qml/Corvane/assets/logo.svg"
        sourceSize.width: logo.side * 2
        sourceSize.height: logo.side * 2
        smooth: true
    }
}
