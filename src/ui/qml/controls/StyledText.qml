import QtQuick
import Corvane

// Text in one of the page styles: size, line height, weight and colour come from the style; a
// caller may still set any of them.
Text {
    // "pageTitle", "headerTitle", "heading", "sectionHeading", "body" or "note".
    property string textStyle: "body"

    readonly property var metrics: ({
        pageTitle: { size: 20, line: 28, weight: Theme.weightSemibold, color: Theme.slate },
        headerTitle: { size: 16, line: 24, weight: Theme.weightSemibold, color: Theme.white },
        heading: { size: 16, line: 24, weight: Theme.weightMedium, color: Theme.slate },
        sectionHeading: { size: 14, line: 20, weight: Theme.weightMedium, color: Theme.slate },
        body: { size: 14, line: 20, weight: Theme.weightRegular, color: Theme.slateLight },
        note: { size: 12, line: 16, weight: Theme.weightRegular, color: Theme.slateLight }
    })[textStyle]

    font.family: Theme.fontFamily
    font.pixelSize: metrics.size
    font.weight: metrics.weight
    color: metrics.color
    lineHeight: metrics.line
    lineHeightMode: Text.FixedHeight
    verticalAlignment: Text.AlignVCenter
    wrapMode: Text.Wrap
}
