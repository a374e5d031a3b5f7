import QtQuick
import QtQuick.Templates as T
import Corvane

// The push button of every page: a variant (default, destructive, outline, secondary, ghost, link,
// success) and a size (default, sm, lg, icon). Every colour and size below is a plain property,
// so whatever the caller sets replaces the variant's value. Disabled: half opacity, no pointer.
T.AbstractButton {
    id: control

    property string variant: "default"
    property string size: "default"
    property string iconName: ""
    property int iconSize: 16
    property int iconSpacing: 8
    // Turns the icon endlessly (busy buttons).
    property bool iconSpinning: false
    property int contentAlignment: Qt.AlignHCenter

    readonly property var looks: ({
        "default": { rest: Theme.orange, hover: Theme.orangeDark, text: Theme.white, hoverText: Theme.white },
        destructive: { rest: Theme.red600, hover: Theme.red700, text: Theme.white, hoverText: Theme.white },
        outline: { rest: Theme.white, hover: Theme.cream, text: Theme.slate, hoverText: Theme.slate,
                   border: Theme.slate20, hoverBorder: Theme.slate30 },
        secondary: { rest: Theme.slate10, hover: Theme.slate15, text: Theme.slate, hoverText: Theme.slate },
        ghost: { rest: "transparent", hover: Theme.slate5, text: Theme.slateLight, hoverText: Theme.slate },
        link: { rest: "transparent", hover: "transparent", text: Theme.orange, hoverText: Theme.orangeDark },
        success: { rest: Theme.success, hover: Theme.green600, text: Theme.white, hoverText: Theme.white }
    })
    readonly property var sizes: ({
        "default": { height: 40, padding: 16, font: 14 },
        sm: { height: 32, padding: 12, font: 12 },
        lg: { height: 44, padding: 24, font: 16 },
        icon: { height: 36, padding: 0, font: 14 }
    })
    readonly property var look: looks[variant] || looks["default"]
    readonly property var metrics: sizes[size] || sizes["default"]

    property color restColor: look.rest
    property color hoverColor: look.hover
    property color textColor: look.text
    property color hoverTextColor: look.hoverText
    property color borderColor: look.border || "transparent"
    property color hoverBorderColor: look.hoverBorder || "transparent"
    property int fontSize: metrics.font

    readonly property bool highlighted: hovered || pressed
    readonly property color currentTextColor: highlighted ? hoverTextColor : textColor

    implicitHeight: metrics.height
    implicitWidth: size === "icon" ? metrics.height : Math.ceil(row.implicitWidth) + leftPadding + rightPadding
    leftPadding: metrics.padding
    rightPadding: metrics.padding
    hoverEnabled: enabled
    focusPolicy: Qt.StrongFocus
    // Enter and Return press the focused control as Space does.
    Keys.onReturnPressed: event => { if (!event.isAutoRepeat) control.clicked() }
    Keys.onEnterPressed: event => { if (!event.isAutoRepeat) control.clicked() }
    // The accessibility "Press" does what a click does; a control not shown is not in the tree.
    Accessible.onPressAction: control.clicked()
    Accessible.ignored: !visible
    opacity: enabled ? 1 : 0.5
    scale: variant === "default" && pressed ? 0.98 : 1
    font.family: Theme.fontFamily
    font.pixelSize: fontSize
    font.weight: Theme.weightMedium

    Accessible.role: Accessible.Button
    Accessible.name: text

    Behavior on scale { NumberAnimation { duration: Theme.colorChangeMs; easing.type: Easing.BezierSpline; easing.bezierCurve: Theme.controlBezier } }
    Behavior on opacity { NumberAnimation { duration: Theme.colorChangeMs } }

    background: Rectangle {
        radius: Theme.radiusButton
        color: control.highlighted ? control.hoverColor : control.restColor
        border.width: control.variant === "outline" || control.borderColor.a > 0 ? 1 : 0
        border.color: control.highlighted ? control.hoverBorderColor : control.borderColor

        Behavior on color { ColorAnimation { duration: Theme.colorChangeMs; easing.type: Easing.BezierSpline; easing.bezierCurve: Theme.controlBezier } }
        Behavior on border.color { ColorAnimation { duration: Theme.colorChangeMs } }

        FocusRing {
            baseRadius: Theme.radiusButton
            visible: control.visualFocus
        }
    }

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row

            x: control.contentAlignment === Qt.AlignLeft ? 0
               : control.contentAlignment === Qt.AlignRight ? parent.width - width
               : Math.round((parent.width - width) / 2)
            anchors.verticalCenter: parent.verticalCenter
            spacing: icon.visible && label.text ? control.iconSpacing : 0

            Icon {
                id: icon

                name: control.iconName
                visible: control.iconName !== ""
                size: control.iconSize
                color: control.currentTextColor
                anchors.verticalCenter: parent.verticalCenter

                RotationAnimator on rotation {
                    from: 0
                    to: 360
                    duration: 1000
                    loops: Animation.Infinite
                    // Not while the window is hidden: see Spinner.
                    running: control.iconSpinning && icon.visible && icon.Window.window !== null
                             && icon.Window.window.visible
                }
            }

            Text {
                id: label

                text: control.text
                visible: text !== ""
                font: control.font
                color: control.currentTextColor
                elide: Text.ElideNone
                wrapMode: Text.NoWrap
                anchors.verticalCenter: parent.verticalCenter

                Behavior on color { ColorAnimation { duration: Theme.colorChangeMs } }

                // The link variant underlines on hover, 4 px below the text.
                Rectangle {
                    visible: control.variant === "link" && control.hovered
                    width: parent.width
                    height: 1
                    y: parent.baselineOffset + 4
                    color: parent.color
                }
            }
        }
    }
}
