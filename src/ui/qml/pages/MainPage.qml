import QtQuick
import QtQuick.Layouts
import Corvane

// The home page: protection status with its pause controls, the session's statistics, the policy in
// force, the connection and the privacy notice. It only binds to its model.
PageFrame {
    id: page

    required property MainPageModel main

    // Counts a timed pause's minutes down while the page shows (the state does not change on its own
    // as time passes): the model's countdown runs on the program's clock.
    Binding {
        target: page.main
        property: "counting"
        value: page.visible && page.Window.window !== null && page.Window.window.visible
    }

    HeaderBar {
        Layout.fillWidth: true

        HeaderButton {
            objectName: "settingsButton"
            iconName: "settings"
            text: "Settings"
            onClicked: page.main.openSettings()
        }
    }

    ScrollingContent {
        Layout.fillWidth: true
        Layout.fillHeight: true

        Card {
            objectName: "statusCard"
            Layout.fillWidth: true
            enterDelay: 0
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                StatusDot {
                    objectName: "statusDot"
                    status: page.main.active ? "active" : "paused"
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0

                    StyledText {
                        objectName: "statusHeading"
                        Layout.fillWidth: true
                        textStyle: "heading"
                        font.weight: Theme.weightSemibold
                        text: page.main.heading
                    }

                    StyledText {
                        objectName: "statusText"
                        Layout.fillWidth: true
                        text: page.main.statusText
                    }

                    StyledText {
                        objectName: "clipboardNotice"
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: page.main.clipboardNotice
                    }
                }
            }

            Flow {
                Layout.fillWidth: true
                spacing: 8

                Button {
                    objectName: "resumeButton"
                    visible: page.main.paused
                    size: "sm"
                    iconName: "play"
                    iconSpacing: 6
                    text: "Resume"
                    onClicked: page.main.resume()
                }

                Button {
                    objectName: "pauseButton"
                    visible: !page.main.paused
                    variant: "outline"
                    size: "sm"
                    iconName: "pause"
                    iconSpacing: 6
                    text: "Pause"
                    onClicked: page.main.pause()
                }

                Button {
                    objectName: "pause5MinButton"
                    visible: !page.main.paused
                    variant: "outline"
                    size: "sm"
                    iconName: "clock"
                    iconSpacing: 6
                    text: "5 min"
                    onClicked: page.main.pauseFor5Minutes()
                }

                Button {
                    objectName: "pause1HourButton"
                    visible: !page.main.paused
                    variant: "outline"
                    size: "sm"
                    iconName: "clock"
                    iconSpacing: 6
                    text: "1 hour"
                    onClicked: page.main.pauseFor1Hour()
                }
            }
        }

        Card {
            objectName: "statsCard"
            Layout.fillWidth: true
            enterDelay: 100
            spacing: 12

            StyledText {
                textStyle: "sectionHeading"
                text: "Session Statistics"
            }

            GridLayout {
                Layout.fillWidth: true
                columns: 4
                columnSpacing: 8
                rowSpacing: 8

                Repeater {
                    model: [
                        { label: "Blocked", value: page.main.blocked, color: Theme.red600 },
                        { label: "Warned", value: page.main.warned, color: Theme.amber600 },
                        { label: "Sanitized", value: page.main.sanitized, color: Theme.blue600 },
                        { label: "Allowed", value: page.main.allowed, color: Theme.slate }
                    ]

                    StatItem {
                        required property var modelData

                        objectName: "stat" + modelData.label
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: modelData.label
                        value: modelData.value
                        valueColor: modelData.color
                    }
                }
            }
        }

        Card {
            objectName: "policyCard"
            Layout.fillWidth: true
            enterDelay: 200
            spacing: 8

            RowLayout {
                Layout.fillWidth: true

                StyledText {
                    Layout.fillWidth: true
                    textStyle: "sectionHeading"
                    text: "Active Policy"
                }

                Pill {
                    objectName: "policyBadge"
                    text: page.main.policyBadge
                }
            }

            StyledText {
                objectName: "policyLine"
                Layout.fillWidth: true
                text: page.main.policyLine
            }
        }

        Card {
            objectName: "connectionCard"
            Layout.fillWidth: true
            enterDelay: 300

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                Icon {
                    name: page.main.localOnly ? "lock" : "refresh-cw"
                    size: 16
                    color: Theme.slateLight
                }

                StyledText {
                    objectName: "connectionLine"
                    Layout.fillWidth: true
                    text: page.main.connectionLine
                    elide: Text.ElideRight
                    wrapMode: Text.NoWrap
                }

                StyledText {
                    objectName: "syncText"
                    visible: text !== ""
                    textStyle: "note"
                    text: page.main.syncText
                    wrapMode: Text.NoWrap
                }
            }
        }

        PrivacyNotice {
            Layout.fillWidth: true
            enterDelay: 400
            text: "All detection happens locally on your device. Your clipboard content is never stored or transmitted."
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: footerButton.implicitHeight + 24 + 1
        color: Theme.cream

        Rectangle {
            width: parent.width
            height: 1
            color: Theme.slate10
        }

        Button {
            id: footerButton

            objectName: "openSettingsButton"
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 13
            anchors.bottomMargin: 12
            variant: "ghost"
            size: "sm"
            iconName: "square-arrow-out-up-right"
            text: "Open Settings"
            onClicked: page.main.openSettings()
        }
    }
}
