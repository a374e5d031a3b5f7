import QtQuick
import QtQuick.Templates as T
import Corvane

// A text field: white, a 1 px slate border that turns orange while focused, 6 px corners, 16 px
// slate text and a faint placeholder. Its height is the border, the padding and one line of
// `lineHeight` px, whatever the font's own line spacing; the text is centred in it. The
// placeholder shows whenever the field is empty, focused or not (a centred field of the Basic
// style would hide it on focus).
T.TextField {
    id: field

    property int lineHeight: 24

    implicitWidth: implicitBackgroundWidth + leftInset + rightInset
    implicitHeight: 1 + topPadding + lineHeight + bottomPadding + 1
    verticalAlignment: TextInput.AlignVCenter
    leftPadding: 16
    rightPadding: 16
    topPadding: 10
    bottomPadding: 10
    color: Theme.slate
    placeholderTextColor: Theme.slateLight50
    selectionColor: Theme.orange30
    selectedTextColor: Theme.slate
    font.family: Theme.fontFamily
    font.pixelSize: Theme.textLarge

    Text {
        objectName: "placeholder"
        x: field.leftPadding
        y: field.topPadding
        width: field.width - field.leftPadding - field.rightPadding
        height: field.height - field.topPadding - field.bottomPadding
        text: field.placeholderText
        font: field.font
        color: field.placeholderTextColor
        horizontalAlignment: field.horizontalAlignment
        verticalAlignment: field.verticalAlignment
        elide: Text.ElideRight
        visible: field.length === 0 && field.preeditText === ""
        // The field itself carries the placeholder's words as its description.
        Accessible.ignored: true
    }

    background: Rectangle {
        implicitWidth: 200
        radius: Theme.radiusButton
        color: Theme.white
        border.width: 1
        border.color: field.activeFocus ? Theme.orange : Theme.slate20

        Behavior on border.color { ColorAnimation { duration: Theme.colorChangeMs } }
    }
}
