import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic as Controls
import Corvane

// The review of one detection: what was found, the sanitized preview, and the ways out ("Copy
// Safe", "Keep Original", back, a pause). Without a detection it draws nothing.
Rectangle {
    id: page

    required property DetectionPageModel detection

    color: Theme.cream

    // Escape leaves as the back arrow does, counting the same, wherever the focus is.
    Shortcut {
        sequence: "Escape"
        enabled: page.visible && page.detection.hasDetection
        onActivated: page.detection.back()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: page.detection.hasDetection

        // The header band: red when severe, amber otherwise.
        Rectangle {
            id: header

            readonly property var colors: Theme.severityColors(page.detection.headerSeverity)

            objectName: "detectionHeader"
            Layout.fillWidth: true
            implicitHeight: headerRow.implicitHeight + 32 + 1
            color: colors.background

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: header.colors.line
            }

            RowLayout {
                id: headerRow

                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 16
                spacing: 12

                HeaderButton {
                    objectName: "backButton"
                    iconName: "arrow-left"
                    text: "Back"
                    iconColor: Theme.slateLight
                    hoverIconColor: Theme.slate
                    hoverColor: Theme.black5
                    onClicked: page.detection.back()
                }

                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: Theme.radiusCard
                    color: header.colors.soft

                    Icon {
                        anchors.centerIn: parent
                        name: page.detection.headerIcon
                        size: 20
                        color: header.colors.strong
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0

                    StyledText {
                        objectName: "detectionTitle"
                        Layout.fillWidth: true
                        textStyle: "heading"
                        font.weight: Theme.weightSemibold
                        color: header.colors.text
                        text: page.detection.title
                    }

                    StyledText {
                        objectName: "issueCount"
                        Layout.fillWidth: true
                        textStyle: "note"
                        text: page.detection.issueCountText
                    }
                }
            }
        }

        ScrollingContent {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Card {
                objectName: "categoriesCard"
                Layout.fillWidth: true
                enterDelay: 0
                spacing: 12

                StyledText {
                    textStyle: "sectionHeading"
                    text: "Detected Categories"
                }

                Flow {
                    Layout.fillWidth: true
                    spacing: 8

                    Repeater {
                        model: page.detection.categories

                        Rectangle {
                            id: chip

                            required property var modelData
                            readonly property var colors: Theme.severityColors(modelData.severity)

                            objectName: "categoryChip"
                            Accessible.role: Accessible.StaticText
                            Accessible.name: chip.modelData.label + " (" + chip.modelData.matchCount + ")"
                            Accessible.ignored: !visible
                            implicitWidth: chipRow.implicitWidth + 24
                            implicitHeight: chipRow.implicitHeight + 12
                            radius: height / 2
                            color: colors.background

                            Row {
                                id: chipRow

                                anchors.centerIn: parent
                                spacing: 6

                                Text {
                                    text: chip.modelData.label
                                    color: chip.colors.text
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.textSmall
                                    font.weight: Theme.weightMedium
                                }

                                Text {
                                    text: "(" + chip.modelData.matchCount + ")"
                                    color: chip.colors.text
                                    opacity: 0.7
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.textSmall
                                    font.weight: Theme.weightMedium
                                }
                            }
                        }
                    }
                }
            }

            Card {
                objectName: "previewCard"
                Layout.fillWidth: true
                visible: page.detection.hasSanitizedText
                enterDelay: 100
                spacing: 12

                StyledText {
                    textStyle: "sectionHeading"
                    text: "Sanitized Preview"
                }

                // The box scrolls inside its border: the 12 px padding scrolls with the text, and the
                // scroll bars run along the border's inner edge.
                Rectangle {
                    objectName: "previewFrame"
                    Layout.fillWidth: true
                    implicitHeight: Math.min(128, previewText.implicitHeight + 2 * (1 + 12))
                    radius: Theme.radiusTile
                    color: Theme.green50
                    border.width: 1
                    border.color: Theme.green200

                    Flickable {
                        id: previewBox

                        anchors.fill: parent
                        anchors.margins: 1
                        clip: true
                        contentWidth: previewText.width + 2 * 12
                        contentHeight: previewText.implicitHeight + 2 * 12
                        boundsBehavior: Flickable.StopAtBounds

                        Controls.ScrollBar.vertical: ThemedScrollBar { objectName: "previewScrollBar" }
                        Controls.ScrollBar.horizontal: ThemedScrollBar {}

                        Text {
                            id: previewText

                            objectName: "previewText"
                            x: 12
                            y: 12
                            // Wraps between words; a word wider than the box makes it scroll sideways.
                            width: Math.max(previewBox.width - 2 * 12, longestWord.advanceWidth)
                            text: page.detection.preview
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            color: Theme.slate
                            font.family: Theme.monoFamily
                            font.pixelSize: Theme.textBase
                            lineHeight: Theme.lineBase
                            lineHeightMode: Text.FixedHeight
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            Accessible.ignored: !visible
                        }

                        TextMetrics {
                            id: longestWord

                            font: previewText.font
                            text: page.detection.previewLongestWord
                        }
                    }
                }
            }

            Block {
                Layout.fillWidth: true
                enterDelay: 150

                GridLayout {
                    Layout.fillWidth: true
                    columns: 2
                    columnSpacing: 12

                    Button {
                        objectName: "copySafeButton"
                        visible: page.detection.hasSanitizedText
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        variant: "success"
                        iconName: page.detection.copied ? "check" : "shield-check"
                        text: page.detection.copied ? "Copied!" : "Copy Safe"
                        enabled: !page.detection.copied
                        onClicked: page.detection.copySafe()
                    }

                    Button {
                        objectName: "keepOriginalButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.columnSpan: page.detection.hasSanitizedText ? 1 : 2
                        variant: "outline"
                        iconName: "x"
                        text: "Keep Original"
                        onClicked: page.detection.keepOriginal()
                    }
                }
            }

            Rectangle {
                id: pausePanel

                objectName: "pausePanel"
                Layout.fillWidth: true
                implicitHeight: pauseColumn.implicitHeight + 32
                radius: Theme.radiusCard
                color: Theme.slate5

                Entrance { target: pausePanel; delay: 200 }

                ColumnLayout {
                    id: pauseColumn

                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 12

                    StyledText {
                        Layout.fillWidth: true
                        text: "Pause protection temporarily:"
                    }

                    Flow {
                        Layout.fillWidth: true
                        spacing: 8

                        Button {
                            objectName: "pause5MinButton"
                            variant: "ghost"
                            size: "sm"
                            iconName: "clock"
                            iconSize: 14
                            iconSpacing: 6
                            text: "5 min"
                            onClicked: page.detection.pauseFor5Minutes()
                        }

                        Button {
                            objectName: "pause1HourButton"
                            variant: "ghost"
                            size: "sm"
                            iconName: "clock"
                            iconSize: 14
                            iconSpacing: 6
                            text: "1 hour"
                            onClicked: page.detection.pauseFor1Hour()
                        }

                        Button {
                            objectName: "pauseUntilResumedButton"
                            variant: "ghost"
                            size: "sm"
                            text: "Until resumed"
                            onClicked: page.detection.pauseUntilResumed()
                        }
                    }
                }
            }

            Card {
                objectName: "detailsCard"
                Layout.fillWidth: true
                enterDelay: 250
                spacing: 12

                StyledText {
                    textStyle: "sectionHeading"
                    text: "Detection Details"
                }

                Repeater {
                    model: page.detection.details

                    Rectangle {
                        id: detail

                        required property var modelData
                        readonly property var colors: Theme.severityColors(modelData.severity)

                        objectName: "detailBox"
                        Layout.fillWidth: true
                        implicitHeight: detailColumn.implicitHeight + 24
                        radius: Theme.radiusTile
                        color: colors.background

                        ColumnLayout {
                            id: detailColumn

                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 0

                            // The label and the severity tag, the two ends apart. Anchored rather than
                            // laid out: a row layout inside these repeated boxes kept a stale height.
                            Item {
                                Layout.fillWidth: true
                                Layout.bottomMargin: 6
                                implicitHeight: Math.max(detailLabel.implicitHeight, severityTag.implicitHeight)

                                StyledText {
                                    id: detailLabel

                                    objectName: "detailLabel"
                                    anchors.left: parent.left
                                    anchors.right: severityTag.left
                                    anchors.rightMargin: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    textStyle: "sectionHeading"
                                    text: detail.modelData.label
                                }

                                Rectangle {
                                    id: severityTag

                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    implicitWidth: tag.implicitWidth + 16
                                    implicitHeight: tag.implicitHeight + 4
                                    radius: Theme.radiusTag
                                    color: detail.colors.soft

                                    Text {
                                        id: tag

                                        objectName: "severityTag"
                                        anchors.centerIn: parent
                                        text: detail.modelData.severity
                                        color: detail.colors.text
                                        font.family: Theme.fontFamily
                                        font.pixelSize: Theme.textSmall
                                        font.weight: Theme.weightMedium
                                        Accessible.role: Accessible.StaticText
                                        Accessible.name: text
                                        Accessible.ignored: !visible
                                    }
                                }
                            }

                            StyledText {
                                Layout.fillWidth: true
                                text: detail.modelData.description
                            }

                            StyledText {
                                objectName: "matchCount"
                                Layout.fillWidth: true
                                Layout.topMargin: 6
                                textStyle: "note"
                                text: detail.modelData.matchText
                            }
                        }
                    }
                }
            }
        }
    }
}
