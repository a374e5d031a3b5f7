import QtQuick
import QtQuick.Layouts
import Corvane

// One line of red text for a failed request; nothing while there is no error.
StyledText {
    property string error: ""

    objectName: "errorLine"
    Layout.fillWidth: true
    visible: error !== ""
    color: Theme.red600
    text: error
}
