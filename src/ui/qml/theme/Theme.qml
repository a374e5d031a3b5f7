pragma Singleton
import QtQuick

// The program's look in one place: colours, type, radii and motion. Pages and controls name these
// values and never spell out a colour or a size of their own.
QtObject {
    // Brand colours.
    readonly property color orange: "#ff8945"
    readonly property color orangeDark: "#e67a3d"
    readonly property color slate: "#0b363d"
    readonly property color slateLight: "#5a7a80"
    readonly property color slateLight50: "#805a7a80"
    readonly property color cream: "#fff9f5"
    readonly property color success: "#22c55e"
    readonly property color white: "#ffffff"

    // Tints: a colour at an opacity.
    readonly property color slate5: "#0d0b363d"
    readonly property color slate10: "#1a0b363d"
    readonly property color slate15: "#260b363d"
    readonly property color slate20: "#330b363d"
    readonly property color slate25: "#400b363d"
    readonly property color slate30: "#4d0b363d"
    readonly property color orange10: "#1aff8945"
    readonly property color orange30: "#4dff8945"
    readonly property color orange50: "#80ff8945"
    readonly property color orange90: "#e6ff8945"
    readonly property color white10: "#1affffff"
    readonly property color white70: "#b3ffffff"
    readonly property color black5: "#0d000000"
    readonly property color black10: "#1a000000"

    // Signal shades.
    readonly property color red50: "#fef2f2"
    readonly property color red100: "#fee2e2"
    readonly property color red200: "#fecaca"
    readonly property color red500: "#ef4444"
    readonly property color red600: "#dc2626"
    readonly property color red700: "#b91c1c"
    readonly property color orange50Shade: "#fff7ed"
    readonly property color orange100Shade: "#ffedd5"
    readonly property color orange200Shade: "#fed7aa"
    readonly property color orange600Shade: "#ea580c"
    readonly property color orange700Shade: "#c2410c"
    readonly property color amber50: "#fffbeb"
    readonly property color amber100: "#fef3c7"
    readonly property color amber200: "#fde68a"
    readonly property color amber600: "#d97706"
    readonly property color amber700: "#b45309"
    readonly property color green50: "#f0fdf4"
    readonly property color green100: "#dcfce7"
    readonly property color green200: "#bbf7d0"
    readonly property color green600: "#16a34a"
    readonly property color green700: "#15803d"
    readonly property color blue500: "#3b82f6"
    readonly property color blue600: "#2563eb"
    readonly property color switchOff: "#d1d5db"
    readonly property color dotInactive: "#9ca3af"
    readonly property color placeholder: "#9ca3af"
    readonly property color border: "#e5e7eb"
    readonly property color codeBox: "#f3f4f6"

    // Type.
    readonly property string fontFamily: "Outfit"
    // The system's monospace face.
    readonly property string monoFamily: Qt.platform.os === "osx" ? "Menlo" : "monospace"
    readonly property int weightLight: Font.Light
    readonly property int weightRegular: Font.Normal
    readonly property int weightMedium: Font.Medium
    readonly property int weightSemibold: Font.DemiBold
    // The type scale: font sizes in px and the line height of each.
    readonly property int textSmall: 12
    readonly property int lineSmall: 16
    readonly property int textBase: 14
    readonly property int lineBase: 20
    readonly property int textLarge: 16
    readonly property int lineLarge: 24
    readonly property int textTitle: 20
    readonly property int lineTitle: 28
    // The text styles of the pages (StyledText.textStyle), by name.
    readonly property var textStyles: ({
        pageTitle: { size: textTitle, line: lineTitle, weight: weightSemibold, color: slate },
        headerTitle: { size: textLarge, line: lineLarge, weight: weightSemibold, color: white },
        heading: { size: textLarge, line: lineLarge, weight: weightMedium, color: slate },
        sectionHeading: { size: textBase, line: lineBase, weight: weightMedium, color: slate },
        body: { size: textBase, line: lineBase, weight: weightRegular, color: slateLight },
        note: { size: textSmall, line: lineSmall, weight: weightRegular, color: slateLight }
    })

    // Radii.
    readonly property int radiusTag: 4
    readonly property int radiusButton: 6
    readonly property int radiusTile: 8
    readonly property int radiusCard: 12

    // Motion.
    readonly property int colorChangeMs: 150
    readonly property int switchMs: 200
    readonly property int entranceFadeMs: 300
    // cubic-bezier(0.4, 0, 0.2, 1) for controls; cubic-bezier(0.25, 0.1, 0.35, 1) for entrances.
    readonly property var controlBezier: [0.4, 0, 0.2, 1, 1, 1]
    readonly property var entranceBezier: [0.25, 0.1, 0.35, 1, 1, 1]

    // Severity colours of the review page, light to dark: `background` (header, chips, detail boxes),
    // `soft` (tags, the header's icon tile), `line` (the header's lower edge), `strong` (the header's
    // icon), `text`. A severity outside the four has no tint.
    function severityColors(severity) {
        switch (severity) {
        case "CRITICAL":
            return { background: red50, soft: red100, line: red200, strong: red600, text: red700 }
        case "HIGH":
            return { background: orange50Shade, soft: orange100Shade, line: orange200Shade, strong: orange600Shade, text: orange700Shade }
        case "MEDIUM":
            return { background: amber50, soft: amber100, line: amber200, strong: amber600, text: amber700 }
        case "LOW":
            return { background: green50, soft: green100, line: green200, strong: green600, text: green700 }
        default:
            return { background: "transparent", soft: "transparent", line: "transparent", strong: slate, text: slate }
        }
    }
}
