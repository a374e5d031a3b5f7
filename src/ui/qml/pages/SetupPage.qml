import QtQuick
import QtQuick.Layouts
import Corvane

// The first-run page: what the program does, the notification permission, the protection choice,
// and "Get Started", which ends the first run.
PageFrame {
    id: page

    required property SetupPageModel setup

    Component.onCompleted: setup.shown()

    HeaderBar {
        Layout.fillWidth: true
    }

    CentredContent {
        Layout.fillWidth: true
        Layout.fillHeight: true
        spacing: 0

        TitleBlock {
            title: "Welcome to Corvane"
            subtitle: "Protect your sensitive data from accidental leaks"
        }

        // Why the choices are not stored (the settings file cannot be used, or a save failed): at
        // the top, where it is read before anything is chosen. Takes no room while there is none.
        ErrorLine {
            objectName: "setupProblem"
            Layout.bottomMargin: 16
            horizontalAlignment: Text.AlignHCenter
            error: page.setup.problemText
        }

        Repeater {
            model: page.setup.features

            Card {
                id: feature

                required property var modelData
                required property int index

                objectName: "featureCard"
                Layout.fillWidth: true
                Layout.bottomMargin: index < 2 ? 12 : 16
                enterDelay: 100 + 100 * index

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12

                    IconTile {
                        Layout.alignment: Qt.AlignTop
                        iconName: feature.modelData.icon
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0

                        StyledText {
                            Layout.fillWidth: true
                            textStyle: "heading"
                            text: feature.modelData.title
                        }

                        StyledText {
                            Layout.fillWidth: true
                            text: feature.modelData.description
                        }
                    }
                }
            }
        }

        Card {
            objectName: "notificationsCard"
            Layout.fillWidth: true
            Layout.bottomMargin: 16
            enterDelay: 400

            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                Rectangle {
                    implicitWidth: 36
                    implicitHeight: 36
                    radius: Theme.radiusTile
                    color: page.setup.permissionGranted ? Theme.green100 : Theme.amber100

                    Icon {
                        anchors.centerIn: parent
                        name: page.setup.permissionGranted ? "circle-check-big" : "bell"
                        size: 20
                        color: page.setup.permissionGranted ? Theme.green600 : Theme.amber600
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0

                    StyledText {
                        Layout.fillWidth: true
                        textStyle: "heading"
                        text: "Notifications"
                    }

                    StyledText {
                        objectName: "notificationsText"
                        Layout.fillWidth: true
                        text: page.setup.notificationsText
                    }
                }

                Button {
                    objectName: "enableNotificationsButton"
                    visible: !page.setup.permissionGranted
                    variant: "outline"
                    size: "sm"
                    text: page.setup.enableButtonText
                    enabled: !page.setup.requestingPermission
                    onClicked: page.setup.requestPermission()
                }
            }
        }

        Card {
            objectName: "protectionCard"
            Layout.fillWidth: true
            Layout.bottomMargin: 24
            enterDelay: 500

            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                StatusDot {
                    status: page.setup.protectionOn ? "active" : "inactive"
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0

                    StyledText {
                        Layout.fillWidth: true
                        textStyle: "heading"
                        text: "Enable Protection"
                    }

                    StyledText {
                        objectName: "protectionText"
                        Layout.fillWidth: true
                        text: page.setup.protectionText
                    }
                }

                Switch {
                    objectName: "protectionSwitch"
                    checked: page.setup.protectionOn
                    Accessible.name: "Enable Protection"
                    onCheckedChange: page.setup.toggleProtection()
                }
            }
        }

        Block {
            Layout.fillWidth: true
            enterDelay: 600

            Button {
                objectName: "setupMainButton"
                Layout.fillWidth: true
                text: page.setup.mainButtonText
                enabled: page.setup.mainButtonEnabled
                onClicked: page.setup.continueSetup()
            }
        }

        Block {
            Layout.fillWidth: true
            Layout.topMargin: 16
            enterDelay: 700
            enterFrom: "none"

            TextButton {
                objectName: "privacyLink"
                Layout.alignment: Qt.AlignHCenter
                text: "Privacy Policy"
                iconName: "square-arrow-out-up-right"
                iconSize: 12
                iconSpacing: 6
                iconAfter: true
                hoverTextColor: Theme.orange
                onClicked: page.setup.openPrivacyPolicy()
            }
        }
    }
}
