import QtQuick
import QtQuick.Layouts
import Corvane

// The slate bar at the top of a page: the logo and "Corvane" at the left (or a back arrow and the
// page's title), the page's header buttons (its children) at the right.
Rectangle {
    id: bar

    default property alias actions: actionRow.data
    property string title: "Corvane"
    // A back arrow in place of the logo; pressing it emits `back`.
    property bool showBack: false

    signal back()

    // 12 px above and below the 32 px logo, on every page: a taller header button does not move the
    // logo and the title, it reaches into the padding instead.
    implicitHeight: 56
    color: Theme.slate

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: actionRow.width > 0 ? 16 + actionRow.width + 8 : 16
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: bar.showBack ? 12 : 8

        Logo {
            visible: !bar.showBack
            side: 32
        }

        HeaderButton {
            objectName: "headerBackButton"
            visible: bar.showBack
            iconName: "arrow-left"
            text: "Back"
            padding: 6
            implicitWidth: 32
            implicitHeight: 32
            onClicked: bar.back()
        }

        StyledText {
            objectName: "headerTitle"
            Layout.fillWidth: true
            textStyle: "headerTitle"
            text: bar.title
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
        }
    }

    Row {
        id: actionRow

        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
    }
}
