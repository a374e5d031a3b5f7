import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic as Controls
import Corvane

// The review of one detection: what was found, the sanitized preview, and the ways out ("Copy
// Safe", "Keep Original", back, a pause). Without a detection it draws nothing.
Rectangle {
    id: page

    required property QtObject model

    color: Theme.cream

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: page.model.hasDetection

        // The header band: red when severe, amber otherwise.
        Rectangle {
            objectName: "detectionHeader"
            Layout.fillWidth: true
            implicitHeight: headerRow.implicitHeight + 32 + 1
            color: page.model.severe ? Theme.red50 : Theme.amber50

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: page.model.severe ? Theme.red200 : Theme.amber200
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
                    onClicked: page.model.back()
                }

                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: Theme.radiusCard
                    color: page.model.severe ? Theme.red100 : Theme.amber100

                    Icon {
                        anchors.centerIn: parent
                        name: page.model.severe ? "octagon-alert" : "triangle-alert"
                        size: 20
                        color: page.model.severe ? Theme.red600 : Theme.amber600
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
                        color: page.model.severe ? Theme.red700 : Theme.amber700
                        text: page.model.title
                    }

                    StyledText {
                        objectName: "issueCount"
                        Layout.fillWidth: true
                        textStyle: "note"
                        text: page.model.issueCountText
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
                        model: page.model.categories

                        Rectangle {
                            id: chip

                            required property var modelData
                            readonly property var colors: Theme.severityColors(modelData.severity)

                            objectName: "categoryChip"
                            implicitWidth: chipRow.implicitWidth + 24
                            implicitHeight: chipRow.implicitHeight + 12
                            radius: height / 2
                            color: colors.chip

                            Row {
                                id: chipRow

                                anchors.centerIn: parent
                                spacing: 6

                                Text {
                                    text: chip.modelData.label
                                    color: chip.colors.chipText
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 12
                                    font.weight: Theme.weightMedium
                                }

                                Text {
                                    text: "(" + chip.modelData.matchCount + ")"
                                    color: chip.colors.chipText
                                    opacity: 0.7
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 12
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
                visible: page.model.hasSanitizedText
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
                            text: page.model.preview
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            color: Theme.slate
                            font.family: Theme.monoFamily
                            font.pixelSize: 14
                            lineHeight: 20
                            lineHeightMode: Text.FixedHeight
                        }

                        TextMetrics {
                            id: longestWord

                            font: previewText.font
                            text: page.model.preview.split(" ").reduce((a, b) => b.length > a.length ? b : a, "")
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
                        visible: page.model.hasSanitizedText
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        variant: "success"
                        iconName: page.model.copied ? "check" : "shield-check"
                        text: page.model.copied ? "Copied!" : "Copy Safe"
                        enabled: !page.model.copied
                        onClicked: page.model.copySafe()
                    }

                    Button {
                        objectName: "keepOriginalButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.columnSpan: page.model.hasSanitizedText ? 1 : 2
                        variant: "outline"
                        iconName: "x"
                        text: "Keep Original"
                        onClicked: page.model.keepOriginal()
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
                            onClicked: page.model.pauseFor5Minutes()
                        }

                        Button {
                            objectName: "pause1HourButton"
                            variant: "ghost"
                            size: "sm"
                            iconName: "clock"
                            iconSize: 14
                            iconSpacing: 6
                            text: "1 hour"
                            onClicked: page.model.pauseFor1Hour()
                        }

                        Button {
                            objectName: "pauseUntilResumedButton"
                            variant: "ghost"
                            size: "sm"
                            text: "Until resumed"
                            onClicked: page.model.pauseUntilResumed()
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
                    model: page.model.details

                    Rectangle {
                        id: detail

                        required property var modelData
                        readonly property var colors: Theme.severityColors(modelData.severity)

                        objectName: "detailBox"
                        Layout.fillWidth: true
                        implicitHeight: detailColumn.implicitHeight + 24
                        radius: Theme.radiusTile
                        color: colors.detail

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
                                    color: detail.colors.tag

                                    Text {
                                        id: tag

                                        objectName: "severityTag"
                                        anchors.centerIn: parent
                                        text: detail.modelData.severity
                                        color: detail.colors.tagText
                                        font.family: Theme.fontFamily
                                        font.pixelSize: 12
                                        font.weight: Theme.weightMedium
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
