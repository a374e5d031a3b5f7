import QtQuick
import Corvane

// Text in one of the theme's text styles: size, line height, weight and colour come from the style;
// a caller may still set any of them.
Text {
    // "pageTitle", "headerTitle", "heading", "sectionHeading", "body" or "note".
    property string textStyle: "body"

    readonly property var metrics: Theme.textStyles[textStyle]

    font.family: Theme.fontFamily
    font.pixelSize: metrics.size
    font.weight: metrics.weight
    color: metrics.color
    lineHeight: metrics.line
    lineHeightMode: Text.FixedHeight
    verticalAlignment: Text.AlignVCenter
    wrapMode: Text.Wrap

    // Every shown text is read out; titles and headings as headings.
    Accessible.role: textStyle === "body" || textStyle === "note" ? Accessible.StaticText : Accessible.Heading
    Accessible.name: text
    Accessible.ignored: !visible
}
