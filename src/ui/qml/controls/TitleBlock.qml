import QtQuick
import QtQuick.Layouts
import Corvane

// The title block of a centred page: the page title over a line of body text, centred, 24 px
// above what follows. It enters first.
Block {
    id: titleBlock

    property string title: ""
    property string subtitle: ""

    Layout.fillWidth: true
    Layout.bottomMargin: 24
    enterDelay: 0
    spacing: 8

    StyledText {
        Layout.fillWidth: true
        textStyle: "pageTitle"
        horizontalAlignment: Text.AlignHCenter
        text: titleBlock.title
    }

    StyledText {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: titleBlock.subtitle
    }
}
