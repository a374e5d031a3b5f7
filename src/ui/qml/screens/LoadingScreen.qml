import QtQuick
import QtQuick.Layouts
import Corvane

// Shown while start-up loads the settings: a spinner and "Loading..." in the middle of the window.
Rectangle {
    color: Theme.cream

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12

        Spinner {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 40
            implicitHeight: 40
        }

        StyledText {
            objectName: "loadingText"
            Layout.alignment: Qt.AlignHCenter
            text: "Loading..."
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
