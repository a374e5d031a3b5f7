import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic as Controls

// The report of a failure to draw the pages. It is self-contained on purpose: the system font, its
// own colours, nothing from the theme that might itself be what failed.
Rectangle {
    id: screen

    property string message: ""
    property string stack: ""

    color: "#fff9f5"

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 0

        Text {
            objectName: "errorHeading"
            text: "Something went wrong"
            color: "#dc2626"
            font.pixelSize: 16
            Layout.fillWidth: true
            wrapMode: Text.Wrap
        }

        // The code box scrolls as a whole, its 16 px padding with the text, so a long line runs on
        // to the box's edge and reads as scrollable rather than cut.
        Rectangle {
            objectName: "errorBox"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(report.implicitHeight + 32, parent.height - y)
            radius: 8
            color: "#f3f4f6"

            Flickable {
                id: box

                objectName: "errorReportArea"
                anchors.fill: parent
                clip: true
                contentWidth: report.implicitWidth + 32
                contentHeight: report.implicitHeight + 32
                boundsBehavior: Flickable.StopAtBounds

                Controls.ScrollBar.horizontal: Controls.ScrollBar {}
                Controls.ScrollBar.vertical: Controls.ScrollBar {}

                Text {
                    id: report

                    objectName: "errorReport"
                    x: 16
                    y: 16
                    text: screen.message + "\n\n" + screen.stack
                    font.family: Qt.platform.os === "osx" ? "Menlo" : "monospace"
                    font.pixelSize: 12
                    color: "#0b363d"
                    wrapMode: Text.NoWrap
                    textFormat: Text.PlainText
                }
            }
        }

        Item { Layout.fillHeight: true }
    }
}
